#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Prints the output of vantrel_variants_bench: for each converter with more
than one variant on this processor, the plain variant's and each other
level's ns per call on the benchmark's texts and on short texts of 1 to 64
bytes, the speed (plain time / variant time, above 1: the variant is
faster) and the share of paired batches the variant won, then a verdict:
faster on every text and every length, or not.

Usage: variants.py vantrel_variants_bench.tsv
"""
import sys


def main():
    rows = []
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            case, text, level, plain, variant, won = line.rstrip("\n").split("\t")
            rows.append((case, text, level, float(plain), float(variant), float(won)))
    if not rows:
        print("No converter kernel has more than one variant on this processor.")
        return
    for case, level in sorted({(r[0], r[2]) for r in rows}):
        mine = [r for r in rows if r[0] == case and r[2] == level]
        print(f"\n{case}, {level} against plain: ns per call, speed = plain / {level}\n")
        print(f"| text | plain | {level} | speed | pairs won |")
        print("|---|---:|---:|---:|---:|")
        for _, text, _, plain, variant, won in mine:
            print(f"| {text} | {plain:.1f} | {variant:.1f} | {plain / variant:.3f} | {won:.0%} |")
        texts = [r for r in mine if not r[1].startswith("len")]
        short = [r for r in mine if r[1].startswith("len")]
        slower = [r[1][4:] for r in short if r[4] > r[3]]
        speeds = [r[3] / r[4] for r in short]
        text_speeds = ", ".join(f"{r[1]} {r[3] / r[4]:.3f}" for r in texts)
        faster = all(r[4] < r[3] for r in texts) and not slower
        print(f"\n{case}/{level}: texts {text_speeds}; lengths 1-64: speed "
              f"{min(speeds):.3f} to {max(speeds):.3f}, slower at {len(slower)} lengths"
              + (f" ({' '.join(slower)})" if slower else "")
              + ("; faster everywhere" if faster else "; NOT faster everywhere"))


if __name__ == "__main__":
    main()
