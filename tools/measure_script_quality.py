#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Measure how often the library's simplified <-> traditional mapping agrees
with OpenCC's phrase-aware conversion, over the Han characters of real text.

For each text (UTF-8), the part that code page 936 can hold (`iconv -c`) is
mapped by the library (GB2312ToGBK, through ctypes) and by `opencc -c s2t.json`;
the two results are compared character by character at every position that
holds a Han character in the source. The ceiling is the best agreement that
any character-for-character table within the code page could reach on the
same texts. For the other direction the text is first
made traditional with `opencc -c s2t.json`, then compared the same way between
GBKToGB2321 and `opencc -c t2s.json`. Lines whose conversions differ in length
cannot be aligned and are left out (and counted).

Needs: opencc, libopencc-data, iconv (libc-bin); texts from fortunes-zh by default.
Usage: measure_script_quality.py [--lib build/libvantrel.so] [--show N] [TEXT...]
"""

import argparse
import collections
import ctypes
import os
import subprocess
import sys

DEFAULT_TEXTS = ["/usr/share/games/fortunes/" + name for name in ("chinese", "tang300", "song100")]


def is_han(ch):
    cp = ord(ch)
    return (0x4E00 <= cp <= 0x9FFF or 0x3400 <= cp <= 0x4DBF or 0xF900 <= cp <= 0xFAFF
            or 0x20000 <= cp <= 0x3FFFF)


def in_code_page(ch):
    try:
        return len(ch.encode("gbk")) == 2
    except UnicodeEncodeError:
        return False


def run(args, data):
    return subprocess.run(args, input=data, capture_output=True, check=True).stdout


def to_gbk(text):
    return run(["iconv", "-c", "-f", "UTF-8", "-t", "CP936"], text.encode("utf-8"))


def from_gbk(data):
    return run(["iconv", "-f", "CP936", "-t", "UTF-8"], data).decode("utf-8")


def opencc(config, text):
    return run(["opencc", "-c", config], text.encode("utf-8")).decode("utf-8")


def library_map(function, gbk):
    buffer = ctypes.create_string_buffer(gbk)
    if function(buffer) != 0:
        sys.exit("the library reported a failure")
    return buffer.raw[:len(gbk)]


class Tally:
    def __init__(self):
        self.agree = 0
        self.total = 0
        self.unaligned = 0
        self.misses = collections.Counter()
        self.oracle = collections.defaultdict(collections.Counter)

    def add(self, source, ours, oracle):
        for s_line, o_line, r_line in zip(source.split("\n"), ours.split("\n"),
                                          oracle.split("\n")):
            han = [i for i, ch in enumerate(s_line) if is_han(ch)]
            if not (len(s_line) == len(o_line) == len(r_line)):
                self.unaligned += len(han)
                continue
            for i in han:
                self.total += 1
                self.oracle[s_line[i]][r_line[i]] += 1
                if o_line[i] == r_line[i]:
                    self.agree += 1
                else:
                    self.misses[(s_line[i], o_line[i], r_line[i])] += 1

    def ceiling(self):
        """The agreement of the best table any character-for-character mapping
        within the code page could have on these texts: per source character,
        OpenCC's most frequent result that the code page holds."""
        best = 0
        for results in self.oracle.values():
            best += max((n for ch, n in results.items() if in_code_page(ch)), default=0)
        return best

    def line(self, label):
        def share(n):
            return 100.0 * n / self.total if self.total else 0.0
        return "%-24s %8d Han %8d agree %8.3f%%  ceiling %8.3f%%  (%d unaligned)" % (
            label, self.total, self.agree, share(self.agree), share(self.ceiling()),
            self.unaligned)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lib", default=os.path.join("build", "libvantrel.so"))
    parser.add_argument("--show", type=int, default=0,
                        help="list the N most frequent disagreements per direction")
    parser.add_argument("texts", nargs="*", default=DEFAULT_TEXTS)
    options = parser.parse_args()

    lib = ctypes.CDLL(os.path.abspath(options.lib))
    # The exports have C++ linkage: int GB2312ToGBK(char*), int GBKToGB2321(char*).
    to_traditional = lib["_Z11GB2312ToGBKPc"]
    to_simplified = lib["_Z11GBKToGB2321Pc"]
    for function in (to_traditional, to_simplified):
        function.argtypes = [ctypes.c_char_p]
        function.restype = ctypes.c_int

    totals = {"s2t": Tally(), "t2s": Tally()}
    for path in options.texts:
        with open(path, encoding="utf-8", errors="replace") as f:
            original = f.read()
        # Simplified to traditional, on what the code page holds of the text.
        gbk = to_gbk(original)
        simplified = from_gbk(gbk)
        per_text = {"s2t": Tally(), "t2s": Tally()}
        for tally in (per_text["s2t"], totals["s2t"]):
            tally.add(simplified, from_gbk(library_map(to_traditional, gbk)),
                      opencc("s2t.json", simplified))
        # Traditional to simplified, on OpenCC's traditional form of the text.
        traditional_gbk = to_gbk(opencc("s2t.json", original))
        traditional = from_gbk(traditional_gbk)
        for tally in (per_text["t2s"], totals["t2s"]):
            tally.add(traditional, from_gbk(library_map(to_simplified, traditional_gbk)),
                      opencc("t2s.json", traditional))
        for direction in ("s2t", "t2s"):
            print(per_text[direction].line("%s %s" % (direction, os.path.basename(path))))
    for direction in ("s2t", "t2s"):
        print(totals[direction].line("%s all texts" % direction))
    for direction in ("s2t", "t2s"):
        if options.show:
            print("\n%s: most frequent disagreements (source ours opencc count)" % direction)
            for (source, ours, oracle), count in totals[direction].misses.most_common(options.show):
                print("  %s %s %s %d" % (source, ours, oracle, count))


if __name__ == "__main__":
    main()
