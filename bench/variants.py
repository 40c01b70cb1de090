#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Prints the output of vantrel_variants_bench: for each converter with more
than one variant on this processor, the plain variant's and each other
level's ns per call on the benchmark's texts, on short texts of 1 to 64
bytes and on pieces of 128 bytes to 4 KB of a text shuffled anew, the
speed (plain time / variant time, above 1: the variant is faster) and the
share of paired batches the variant won, then a verdict:
faster on every text and at every length where the variant runs, or not;
and apart from it, the verdict on the texts whose branches the processor
cannot learn over the rounds (`whole`, the texts shuffled anew, `han_fresh`
and `mixed_fresh`, and the pieces of the latter, `fresh_NNNN`), on which
the choice at load rests.
At a length where the variant's kernel does not run both sides execute the
same code: those rows show the measurement's noise.

Usage: variants.py vantrel_variants_bench.tsv
"""
import sys

# The texts a processor's branch predictor cannot learn over the rounds.
UNLEARNT = ("whole", "han_fresh", "mixed_fresh")


def unlearnt(text):
    return text in UNLEARNT or text.startswith("fresh_")


def main():
    rows = []
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f:
            case, text, level, plain, variant, won, runs = line.rstrip("\n").split("\t")
            rows.append((case, text, level, float(plain), float(variant), float(won), runs == "1"))
    if not rows:
        print("No converter kernel has more than one variant on this processor.")
        return
    for case, level in sorted({(r[0], r[2]) for r in rows}):
        mine = [r for r in rows if r[0] == case and r[2] == level]
        print(f"\n{case}, {level} against plain: ns per call, speed = plain / {level}\n")
        print(f"| text | plain | {level} | speed | pairs won | {level} runs |")
        print("|---|---:|---:|---:|---:|---|")
        for _, text, _, plain, variant, won, runs in mine:
            print(f"| {text} | {plain:.1f} | {variant:.1f} | {plain / variant:.3f} | {won:.0%} | "
                  + ("yes |" if runs else "no (same code) |"))
        running = [r for r in mine if r[6]]
        same = [r[3] / r[4] for r in mine if not r[6]]
        slower = [r[1] for r in running if r[4] >= r[3]]
        speeds = ", ".join(f"{r[1]} {r[3] / r[4]:.3f}" for r in running)
        noise = f"; same code: {min(same):.3f} to {max(same):.3f}" if same else ""
        verdict = "faster wherever it runs" if not slower else "NOT faster at " + " ".join(slower)
        unlearnt_rows = [r for r in running if unlearnt(r[1])]
        if unlearnt_rows:
            behind = [r[1] for r in unlearnt_rows if r[4] >= r[3]]
            verdict += ("; on text not learnt: faster" if not behind
                        else "; on text not learnt: NOT faster at " + " ".join(behind))
        print(f"\n{case}/{level}: {speeds}{noise}; {verdict}")


if __name__ == "__main__":
    main()
