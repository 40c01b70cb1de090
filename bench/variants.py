#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Prints the results of vantrel_variants_bench (Google Benchmark JSON): for
each converter with more than one variant on this processor, the time of
every variant on the benchmark's texts and on short texts of 1 to 64 bytes,
and its speed against the plain variant (above 1: faster). With
repetitions, the median repetition counts.

Usage: variants.py vantrel_variants_bench.json
"""
import json
import sys


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    repeated = any(r.get("run_type") == "aggregate" for r in runs)
    ns = {}
    for r in runs:
        if repeated and r.get("aggregate_name") != "median":
            continue
        _, case, text, level = r.get("run_name", r["name"]).split("/")[:4]
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[r.get("time_unit", "ns")]
        ns[(case, text, level)] = r["cpu_time"] * scale
    cases = sorted({k[0] for k in ns})
    if not cases:
        print("No converter has more than one variant on this processor.")
        return
    for case in cases:
        levels = [lv for lv in ("plain", "avx2", "avx512") if (case, "mixed", lv) in ns]
        texts = sorted({k[1] for k in ns if k[0] == case}, key=lambda t: (t.startswith("len"), t))
        print(f"\n{case}: ns per call; speed = plain time / variant time\n")
        print("| text | " + " | ".join(levels) + " | " +
              " | ".join(f"speed {lv}" for lv in levels[1:]) + " |")
        print("|---|" + "---:|" * (2 * len(levels) - 1))
        for text in texts:
            base = ns[(case, text, "plain")]
            times = " | ".join(f"{ns[(case, text, lv)]:.1f}" for lv in levels)
            speeds = " | ".join(f"{base / ns[(case, text, lv)]:.3f}" for lv in levels[1:])
            print(f"| {text} | {times} | {speeds} |")
        for lv in levels[1:]:
            short = [t for t in texts if t.startswith("len")]
            speeds = {t: ns[(case, t, "plain")] / ns[(case, t, lv)] for t in short}
            slower = [t[4:] for t in short if speeds[t] < 1]
            whole = [f"{t} {ns[(case, t, 'plain')] / ns[(case, t, lv)]:.3f}"
                     for t in texts if not t.startswith("len")]
            print(f"\n{case}/{lv}: texts {', '.join(whole)}; lengths 1-64: speed "
                  f"{min(speeds.values()):.3f} to {max(speeds.values()):.3f}, "
                  f"slower at {len(slower)} lengths" + (f" ({' '.join(slower)})" if slower else ""))


if __name__ == "__main__":
    main()
