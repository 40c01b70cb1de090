#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Prints the results of vantrel_bench (Google Benchmark JSON) as Markdown
tables.

vantrel_bench times every contender of a case and text in the same rounds
and reports, per round, each contender's time per call and MB/s and each of
the library's contenders' speed over every other contender's in that round;
Google Benchmark's statistics give the median over the rounds and the
spread (interquartile range over the median). So:

  - MB/s of input (ns per call for the short text) are medians over rounds;
  - a ratio is the median over rounds of the library's speed over the
    fastest peer's in the same round (the fastest peer: the highest median),
    and its spread is that of the per-round ratios, in %;
  - the GB18030 table gives the library's GB18030 speed over its own GBK
    speed on the same text, timed in the same rounds (vantrel_gbk);
  - the short-call table gives, per contender, the fastest, median and
    slowest of the 256 buffer placements (each a median over rounds).

Peers are iconv, ICU, encoding_rs and OpenCC; the plain table loop is shown
for scale but is no peer.

Exits with 1 when a contender gave a wrong answer (it is then not timed).

Usage: ratios.py vantrel_bench.json
"""
import json
import sys

OURS = "vantrel"
PHRASE = "vantrel_phrase"  # the mapping by phrase (s2t, t2s)
GBK_TWIN = "vantrel_gbk"   # in the GB18030 cases: the GBK converter on the GBK form
PEERS = ["iconv", "icu", "encoding_rs", "opencc"]
COLUMNS = [OURS, PHRASE] + PEERS + ["table_loop"]
CASES = ["gbk_to_utf8", "utf8_to_gbk", "utf8_to_gbk_terminated", "gbk_to_utf16", "s2t", "t2s",
         "standard_gbk_to_utf8", "standard_utf8_to_gbk", "standard_gbk_to_utf16",
         "standard_utf16_to_gbk", "gb18030_to_utf8", "utf8_to_gb18030", "gb18030_to_utf16"]
TEXTS = ["han", "mixed", "whole", "four", "short"]
# Rows of another contender of a case: UTF_8ToGBK (terminated input) is
# timed in the rounds of utf8_to_gbk, against the same peers.
ROW_OF = {"utf8_to_gbk_terminated": ("utf8_to_gbk", "vantrel_terminated")}


def read(path):
    """{(case, text): {"median": counters, "spread": counters or None, "label": str}}"""
    with open(path, encoding="utf-8") as f:
        runs = json.load(f)["benchmarks"]
    results = {}
    for r in runs:
        key = tuple(r.get("run_name", r["name"]).split("/")[:2])
        entry = results.setdefault(key, {"median": None, "spread": None, "label": "",
                                         "error": None, "rounds": []})
        if r.get("error_occurred"):
            entry["error"] = r.get("error_message", "error")
            continue
        entry["label"] = r.get("label", "") or entry["label"]
        if r.get("run_type") == "aggregate":
            if r.get("aggregate_name") in ("median", "spread"):
                entry[r["aggregate_name"]] = r
        else:
            entry["rounds"].append(r)
    for entry in results.values():
        if entry["median"] is None and entry["rounds"]:  # a single round
            entry["median"] = entry["rounds"][0]
    return results


def value(entry, counter, aggregate="median"):
    run = entry and entry.get(aggregate)
    if not run or counter not in run:
        return None
    return run[counter]


def percent(entry, counter):
    s = value(entry, counter, "spread")
    return "" if s is None else f"±{100 * s:.1f}%"


def cell(entry, contender, short):
    if short:
        ns = value(entry, contender + "_ns")
        return "" if ns is None else f"{ns:.1f} ns"
    rate = value(entry, contender + "_MB/s")
    return "" if rate is None else f"{rate:.0f}"


def fastest_peer(entry):
    rates = {c: value(entry, c + "_MB/s") for c in PEERS}
    rates = {c: v for c, v in rates.items() if v is not None}
    return max(rates, key=rates.get) if rates else None


def main_table(results):
    print("MB/s of input (ns per call for the short text), medians over rounds; ratio = "
          f"{OURS} / fastest peer ({', '.join(PEERS)}), median over rounds, ± its spread "
          "(interquartile range / median)\n")
    print("| case | text | " + " | ".join(COLUMNS) + " | fastest peer | ratio | spread |"
          " phrase ratio | spread | phrase / vantrel |")
    print("|---|---|" + "---:|" * len(COLUMNS) + "---|---:|---:|---:|---:|---:|")
    for case in CASES:
        source, ours = ROW_OF.get(case, (case, OURS))
        for text in TEXTS:
            entry = results.get((source, text))
            if entry is None or entry["median"] is None:
                continue
            short = text == "short"
            cells = []
            for c in COLUMNS:
                if c == OURS:
                    cells.append(cell(entry, ours, short))
                elif c == "table_loop" and ours != OURS:
                    cells.append("")
                else:
                    cells.append(cell(entry, c, short))
            best = fastest_peer(entry)
            ratio = spread = phrase_ratio = phrase_spread = share = ""
            if best and value(entry, f"{ours}/{best}") is not None:
                ratio = f"{value(entry, f'{ours}/{best}'):.2f}x"
                spread = percent(entry, f"{ours}/{best}")
            if best and value(entry, f"{PHRASE}/{best}") is not None:
                phrase_ratio = f"{value(entry, f'{PHRASE}/{best}'):.2f}x"
                phrase_spread = percent(entry, f"{PHRASE}/{best}")
                if value(entry, f"{PHRASE}/{OURS}") is not None:
                    share = f"{value(entry, f'{PHRASE}/{OURS}'):.2f}"
            print(f"| {case} | {text} | {' | '.join(cells)} | {best or ''} | {ratio} | {spread} |"
                  f" {phrase_ratio} | {phrase_spread} | {share} |")


def gb18030_table(results):
    rows = []
    for case in ("gb18030_to_utf8", "utf8_to_gb18030", "gb18030_to_utf16"):
        for text in TEXTS:
            entry = results.get((case, text))
            share = value(entry, f"{OURS}/{GBK_TWIN}")
            if share is None:
                continue
            four = value(entry, "four_byte_sequences")
            short = text == "short"
            rows.append(f"| {case} | {text} | {four:.0f} | {cell(entry, OURS, short)} |"
                        f" {cell(entry, GBK_TWIN, short)} | {share:.2f} |"
                        f" {percent(entry, f'{OURS}/{GBK_TWIN}')} |")
    if not rows:
        return
    print("\nGB18030 against the library's own GBK on the same text (the GBK converter of "
          "the same direction on the text's GBK form, in the same rounds): share = GB18030 "
          "speed / GBK speed, median over rounds\n")
    print("| case | text | four-byte sequences | GB18030 | GBK | share | spread |")
    print("|---|---|---:|---:|---:|---:|---:|")
    print("\n".join(rows))


def gb18030_goals(results):
    """The GB18030 goals: to and from UTF-8 at least 3x the fastest peer on
    every text, and at least 0.8 of the library's GBK speed on every text
    without four-byte sequences."""
    peers_met, peers_missed, share_met, share_missed = [], [], [], []
    for case in ("gb18030_to_utf8", "utf8_to_gb18030"):
        for text in TEXTS:
            entry = results.get((case, text))
            if entry is None or entry["median"] is None:
                continue
            best = fastest_peer(entry)
            ratio = best and value(entry, f"{OURS}/{best}")
            if ratio is not None:
                (peers_met if ratio >= 3 else peers_missed).append(f"{case}/{text} {ratio:.2f}x")
            share = value(entry, f"{OURS}/{GBK_TWIN}")
            if share is not None and value(entry, "four_byte_sequences") == 0:
                (share_met if share >= 0.8 else share_missed).append(f"{case}/{text} {share:.2f}")
    if not (peers_met or peers_missed):
        return
    print("\nGB18030 goals")
    print(f"- to and from UTF-8, 3x the fastest peer: met on {len(peers_met)} of "
          f"{len(peers_met) + len(peers_missed)}"
          + (f"; not met: {', '.join(peers_missed)}" if peers_missed else ""))
    print(f"- 0.8 of the library's GBK speed, texts without four-byte sequences: met on "
          f"{len(share_met)} of {len(share_met) + len(share_missed)}"
          + (f"; not met: {', '.join(share_missed)}" if share_missed else ""))


def placements_table(results):
    rows = []
    for case in CASES:
        source, ours = ROW_OF.get(case, (case, OURS))
        entry = results.get((source, "short"))
        if entry is None or entry["median"] is None:
            continue
        for c in [ours] + PEERS + ["table_loop"]:
            if c == "table_loop" and ours != OURS:
                continue
            ns = value(entry, c + "_ns")
            if ns is None:
                continue
            rows.append(f"| {case} | {c} | {value(entry, c + '_fastest_ns'):.1f} | {ns:.1f} |"
                        f" {value(entry, c + '_slowest_ns'):.1f} | {percent(entry, c + '_ns')} |")
    if not rows:
        return
    print("\nShort calls over 256 buffer placements (16 input offsets x 16 output offsets): "
          "ns per call at the fastest placement, the median one and the slowest, each a "
          "median over rounds; spread of the median over rounds\n")
    print("| case | contender | fastest | median | slowest | spread |")
    print("|---|---|---:|---:|---:|---:|")
    print("\n".join(rows))


def main():
    results = read(sys.argv[1])
    main_table(results)
    gb18030_table(results)
    gb18030_goals(results)
    placements_table(results)
    errors = []
    for (case, text), entry in sorted(results.items()):
        if entry["error"]:
            errors.append(f"{case}/{text}: {entry['error']}")
        elif entry["label"].startswith("wrong output"):
            errors.append(f"{case}/{text}: {entry['label']}")
    if not any(value(e, "encoding_rs_MB/s") is not None for e in results.values()):
        print("\nencoding_rs: not built in (no cargo when vantrel_bench was configured)")
    if errors:
        print("\nnot timed:\n  " + "\n  ".join(errors), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
