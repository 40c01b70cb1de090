#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Prints the results of vantrel_bench (Google Benchmark JSON) and of
encoding_rs_bench (tab-separated) as one Markdown table: per case and text,
each contender's MB/s of input (nanoseconds per call for the short text) and
the library's ratio to the fastest peer; for the mapping also the ratio of
the mapping by phrase (vantrel_phrase) to the fastest peer and to the
library's mapping by character (vantrel).

Peers are iconv, ICU, encoding_rs and OpenCC; the plain table loop is shown
for scale but is no peer. Times are CPU time of the timing thread. With
repetitions, the median repetition counts.

Exits with 1 when a contender gave a wrong answer (it is then not timed).

Usage: ratios.py vantrel_bench.json encoding_rs_bench.tsv
"""
import json
import sys

OURS = "vantrel"
PHRASE = "vantrel_phrase"  # the mapping by phrase (s2t, t2s)
PEERS = ["iconv", "icu", "encoding_rs", "opencc"]
COLUMNS = [OURS, PHRASE] + PEERS + ["table_loop"]
CASES = ["gbk_to_utf8", "utf8_to_gbk", "utf8_to_gbk_terminated", "gbk_to_utf16", "s2t", "t2s",
         "standard_gbk_to_utf8", "standard_utf8_to_gbk", "standard_gbk_to_utf16",
         "standard_utf16_to_gbk"]
TEXTS = ["han", "mixed", "whole", "short"]
# Cases of the library only, compared with the peers of another case (the
# terminated UTF-8 input of UTF_8ToGBK against the peers' counted one).
PEERS_OF = {"utf8_to_gbk_terminated": "utf8_to_gbk"}


def read_google_benchmark(path):
    """{(case, text, contender): (bytes per second, ns per call) or error text}"""
    with open(path, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    repeated = any(r.get("run_type") == "aggregate" for r in runs)
    results = {}
    for r in runs:
        key = tuple(r.get("run_name", r["name"]).split("/")[:3])
        if r.get("error_occurred"):
            results[key] = r.get("error_message", "error")
            continue
        if repeated and r.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[r.get("time_unit", "ns")]
        results[key] = (r["bytes_per_second"], r["cpu_time"] * scale)
    return results


def read_tsv(path):
    results = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            name, rate, ns = line.rstrip("\n").split("\t")
            key = tuple(name.split("/")[:3])
            results[key] = "error" if rate == "error" else (float(rate), float(ns))
    return results


def cell(value, short):
    if value is None:
        return ""
    if isinstance(value, str):
        return "wrong output" if value.startswith("wrong output") else value
    rate, ns = value
    return f"{ns:.1f} ns" if short else f"{rate / 1e6:.0f}"


def main():
    results = read_google_benchmark(sys.argv[1])
    results.update(read_tsv(sys.argv[2]))
    print("MB/s of input (ns per call for the short text); ratio = "
          f"{OURS} / fastest peer ({', '.join(PEERS)})\n")
    print("| case | text | " + " | ".join(COLUMNS) + " | fastest peer | ratio | phrase ratio |"
          " phrase / vantrel |")
    print("|---|---|" + "---:|" * len(COLUMNS) + "---|---:|---:|---:|")
    for case in CASES:
        for text in TEXTS:
            peer_case = PEERS_OF.get(case, case)
            row = {c: results.get((case if c in (OURS, PHRASE) else peer_case, text, c))
                   for c in COLUMNS}
            if case in PEERS_OF:
                row["table_loop"] = None
            if all(v is None for v in row.values()):
                continue
            short = text == "short"
            timed = {c: v for c, v in row.items() if isinstance(v, tuple)}
            peers = [c for c in PEERS if c in timed]
            best = max(peers, key=lambda c: timed[c][0]) if peers else None
            ratio = phrase_ratio = phrase_share = ""
            if best and OURS in timed:
                ratio = f"{timed[OURS][0] / timed[best][0]:.2f}x"
            if best and PHRASE in timed:
                phrase_ratio = f"{timed[PHRASE][0] / timed[best][0]:.2f}x"
                if OURS in timed:
                    phrase_share = f"{timed[PHRASE][0] / timed[OURS][0]:.2f}"
            cells = " | ".join(cell(row[c], short) for c in COLUMNS)
            print(f"| {case} | {text} | {cells} | {best or ''} | {ratio} | {phrase_ratio} |"
                  f" {phrase_share} |")
    errors = sorted("/".join(k) + ": " + v for k, v in results.items() if isinstance(v, str))
    if errors:
        print("\nnot timed:\n  " + "\n  ".join(errors), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
