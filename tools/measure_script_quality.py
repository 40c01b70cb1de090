#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Measure how often the library's simplified <-> traditional mapping agrees
with OpenCC, per Han character of real text, by character and by phrase.

For each text (UTF-8), the part that code page 936 can hold (`iconv -c`) is
mapped by the library and by `opencc -c s2t.json`, and the two results are
compared at every position that holds a Han character in the source. For the
other direction the text is first made traditional with `opencc -c s2t.json`
(again through `iconv -c`), then mapped by the library and by
`opencc -c t2s.json`. The library maps GBK text in place, through ctypes:

- by character: the legacy exports GB2312ToGBK / GBKToGB2321;
- by phrase: vantrel::map_gbk_in_place of vantrel.hpp (map_unit::phrase).

Every position where the two disagree is a miss; each is listed with its
context, and marked when OpenCC's character has no GBK form (the library's
GBK text cannot hold it, so the source character stays). Lines whose
conversions differ in length cannot be aligned and are left out (and
counted).

Texts by default (when installed): fortunes-zh (chinese, tang300, song100),
manpages-zh (every zh_CN page, and every zh_TW page, each set as one text),
vim's Chinese tutors, gnupg's Chinese help.

Needs: opencc, libopencc-data, iconv (libc-bin), a built libvantrel.so.
Usage: measure_script_quality.py [--lib build/libvantrel.so] [--show N]
                                 [--markdown] [TEXT...]
"""

import argparse
import ctypes
import glob
import gzip
import os
import subprocess
import sys

FORTUNES = "/usr/share/games/fortunes/"
DEFAULT_TEXTS = [
    ("fortunes-zh chinese", [FORTUNES + "chinese"]),
    ("fortunes-zh tang300", [FORTUNES + "tang300"]),
    ("fortunes-zh song100", [FORTUNES + "song100"]),
    ("manpages-zh zh_CN", sorted(glob.glob("/usr/share/man/zh_CN/man*/*.gz"))),
    ("manpages-zh zh_TW", sorted(glob.glob("/usr/share/man/zh_TW/man*/*.gz"))),
    ("vim tutor zh_cn", ["/usr/share/vim/vim90/tutor/tutor.zh_cn.utf-8"]),
    ("vim tutor zh_tw", ["/usr/share/vim/vim90/tutor/tutor.zh_tw.utf-8"]),
    ("gnupg help zh_CN", ["/usr/share/gnupg/help.zh_CN.txt"]),
    ("gnupg help zh_TW", ["/usr/share/gnupg/help.zh_TW.txt"]),
]

S2T, T2S = 0, 1            # vantrel::script_mapping
BY_PHRASE, BY_CHARACTER = 0, 1  # vantrel::map_unit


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
    out = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", "CP936"],
                         input=text.encode("utf-8"), capture_output=True)
    if out.returncode not in (0, 1):  # 1: characters outside GBK were dropped
        sys.exit("iconv failed: " + out.stderr.decode(errors="replace"))
    return out.stdout


def from_gbk(data):
    return run(["iconv", "-f", "CP936", "-t", "UTF-8"], data).decode("utf-8")


def opencc(config, text):
    return run(["opencc", "-c", config], text.encode("utf-8")).decode("utf-8")


def read_text(paths):
    parts = []
    for path in paths:
        opener = gzip.open if path.endswith(".gz") else open
        with opener(path, "rb") as f:
            parts.append(f.read().decode("utf-8", errors="replace"))
    return "\n".join(parts)


class Library:
    def __init__(self, path):
        lib = ctypes.CDLL(os.path.abspath(path))
        # int GB2312ToGBK(char*), int GBKToGB2321(char*) (C++ linkage)
        self.by_character = [lib["_Z11GB2312ToGBKPc"], lib["_Z11GBKToGB2321Pc"]]
        for function in self.by_character:
            function.argtypes = [ctypes.c_char_p]
            function.restype = ctypes.c_int
        # std::size_t vantrel::map_gbk_in_place(script_mapping, char*, std::size_t,
        #                                       map_unit, bool) noexcept
        self.in_place = lib["_ZN7vantrel16map_gbk_in_placeENS_14script_mappingEPcmNS_8map_unitEb"]
        self.in_place.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int,
                                  ctypes.c_bool]
        self.in_place.restype = ctypes.c_size_t

    def map(self, direction, by_phrase, gbk):
        buffer = ctypes.create_string_buffer(gbk)
        if by_phrase:
            if self.in_place(direction, buffer, len(gbk), BY_PHRASE, False) != len(gbk):
                sys.exit("map_gbk_in_place did not map the whole text")
        elif self.by_character[direction](buffer) != 0:
            sys.exit("the export reported a failure")
        return buffer.raw[:len(gbk)]


class Tally:
    def __init__(self):
        self.agree = 0
        self.total = 0
        self.unaligned = 0
        self.misses = []  # (context, source, ours, opencc)

    def add(self, source, ours, oracle):
        for s_line, o_line, r_line in zip(source.split("\n"), ours.split("\n"),
                                          oracle.split("\n")):
            han = [i for i, ch in enumerate(s_line) if is_han(ch)]
            if not (len(s_line) == len(o_line) == len(r_line)):
                self.unaligned += len(han)
                continue
            for i in han:
                self.total += 1
                if o_line[i] == r_line[i]:
                    self.agree += 1
                else:
                    context = "%s[%s]%s" % (r_line[max(0, i - 8):i], r_line[i],
                                            r_line[i + 1:i + 9])
                    self.misses.append((context.strip(), s_line[i], o_line[i], r_line[i]))

    def share(self):
        return 100.0 * self.agree / self.total if self.total else 100.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lib", default=os.path.join("build", "libvantrel.so"))
    parser.add_argument("--show", type=int, default=10,
                        help="list at most N misses per text, direction and mode")
    parser.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    parser.add_argument("texts", nargs="*", help="UTF-8 texts (default: see above)")
    options = parser.parse_args()

    library = Library(options.lib)
    texts = ([(os.path.basename(t), [t]) for t in options.texts] if options.texts else
             [(name, paths) for name, paths in DEFAULT_TEXTS
              if paths and all(os.path.exists(p) for p in paths)])

    rows = []
    miss_lines = []
    for name, paths in texts:
        original = read_text(paths)
        gbk = to_gbk(original)
        simplified = from_gbk(gbk)
        traditional_gbk = to_gbk(opencc("s2t.json", original))
        traditional = from_gbk(traditional_gbk)
        oracle = {S2T: opencc("s2t.json", simplified), T2S: opencc("t2s.json", traditional)}
        source = {S2T: (simplified, gbk), T2S: (traditional, traditional_gbk)}
        row = {"name": name}
        for direction, label in ((S2T, "s2t"), (T2S, "t2s")):
            text, text_gbk = source[direction]
            for by_phrase, mode in ((False, "character"), (True, "phrase")):
                tally = Tally()
                tally.add(text, from_gbk(library.map(direction, by_phrase, text_gbk)),
                          oracle[direction])
                row[(label, mode)] = tally
                outside = sum(1 for m in tally.misses if not in_code_page(m[3]))
                if tally.misses and by_phrase:
                    miss_lines.append("%s, %s by phrase: %d misses (%d where OpenCC's character "
                                      "has no GBK form)" % (name, label, len(tally.misses),
                                                            outside))
                    for context, s, o, r in tally.misses[:options.show]:
                        miss_lines.append("  %s  %s -> ours %s, OpenCC %s%s" % (
                            context, s, o, r, "" if in_code_page(r) else " (no GBK form)"))
        rows.append(row)

    def pct(tally):
        return "%.3f%%" % tally.share() if tally.total else "-"

    columns = [("s2t", "character"), ("s2t", "phrase"), ("t2s", "character"), ("t2s", "phrase")]
    if options.markdown:
        print("| text | Han characters | s2t by character | s2t by phrase | t2s by character |"
              " t2s by phrase |")
        print("|---|---:|---:|---:|---:|---:|")
        for row in rows:
            print("| %s | %d | %s |" % (row["name"], row[("s2t", "phrase")].total,
                                        " | ".join(pct(row[c]) for c in columns)))
    else:
        print("%-22s %9s %12s %12s %12s %12s" % ("text", "Han", "s2t char", "s2t phrase",
                                                  "t2s char", "t2s phrase"))
        for row in rows:
            print("%-22s %9d %12s %12s %12s %12s" % (
                row["name"], row[("s2t", "phrase")].total, *(pct(row[c]) for c in columns)))
    unaligned = sum(row[c].unaligned for row in rows for c in columns)
    if unaligned:
        print("\n%d Han characters on lines that could not be aligned were left out" % unaligned)
    if miss_lines:
        print("\nMisses by phrase ([OpenCC's character] in OpenCC's text):")
        print("\n".join(miss_lines))


if __name__ == "__main__":
    main()
