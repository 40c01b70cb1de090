#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Generate the GB18030 tables used by src/tables/gb18030_tables.cpp.

Sources:
  - glibc's iconv converter "GB18030" (GB 18030-2022 mappings), called
    through ctypes: every two-byte code, every four-byte code of the BMP
    range (81 30 81 30 .. 84 31 A4 39) and every BMP scalar value.
  - ICU's gb18030 converter, read through `uconv` (ICU 72, GB 18030-2005
    mappings): the one-way forms that keep 2005 text readable, i.e. the
    four-byte codes ICU decodes and glibc refuses, and the BMP scalar values
    ICU encodes and glibc refuses.

The two-byte part is written as its differences from the committed code
page 936 decode table (src/tables/generated/cp936_decode.inc), the
four-byte BMP part as ranges of consecutive codes and code points.

Usage: gen_gb18030_tables.py [OUTPUT_DIR]   (default: src/tables/generated)
"""

import ctypes
import ctypes.util
import os
import re
import subprocess
import sys

from table_file import write_u16_table

HERE = os.path.dirname(os.path.abspath(__file__))
CP936_DECODE = os.path.join(HERE, "..", "src", "tables", "generated", "cp936_decode.inc")
BMP_LINEAR_COUNT = 39420  # 81 30 81 30 .. 84 31 A4 39


class Iconv:
    """One glibc iconv descriptor; convert() returns None for refused input."""

    def __init__(self, to_code, from_code):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        self.libc.iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
        self.cd = self.libc.iconv_open(to_code.encode(), from_code.encode())
        if self.cd in (None, ctypes.c_void_p(-1).value):
            sys.exit("iconv_open(%s, %s) failed" % (to_code, from_code))

    def convert(self, data):
        self.libc.iconv(self.cd, None, None, None, None)
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(64)
        inptr = ctypes.c_char_p(ctypes.addressof(inbuf))
        outptr = ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(len(data))
        outleft = ctypes.c_size_t(64)
        rc = self.libc.iconv(self.cd, ctypes.byref(inptr), ctypes.byref(inleft),
                             ctypes.byref(outptr), ctypes.byref(outleft))
        if rc == ctypes.c_size_t(-1).value or inleft.value != 0:
            return None
        return outbuf.raw[:64 - outleft.value]


def glibc_version():
    libc = ctypes.CDLL(ctypes.util.find_library("c"))
    libc.gnu_get_libc_version.restype = ctypes.c_char_p
    return libc.gnu_get_libc_version().decode()


def icu_version():
    out = subprocess.run(["uconv", "--version"], capture_output=True, text=True, check=True)
    return out.stdout.strip()


def uconv_each(direction, items):
    """Converts each item on its own line through uconv; None where refused."""
    results = []
    for data in items:
        args = ["uconv", "-f", "gb18030", "-t", "UTF-32BE"] if direction == "decode" else \
            ["uconv", "-f", "UTF-32BE", "-t", "gb18030"]
        p = subprocess.run(args + ["--from-callback", "stop", "--to-callback", "stop"],
                           input=data, capture_output=True)
        results.append(p.stdout if p.returncode == 0 and p.stdout else None)
    return results


def four_bytes(linear):
    b4 = linear % 10
    b3 = linear // 10 % 126
    b2 = linear // 1260 % 10
    b1 = linear // 12600
    return bytes([0x81 + b1, 0x30 + b2, 0x81 + b3, 0x30 + b4])


def read_cp936_decode():
    with open(CP936_DECODE) as f:
        data = "".join(line for line in f if not line.startswith("//"))
    values = [int(v, 16) for v in re.findall(r"0x([0-9A-F]{4})", data)]
    if len(values) != 128 * 256:
        sys.exit("cp936_decode.inc does not hold 128 x 256 units")
    return values


def trail_bytes():
    return list(range(0x40, 0x7F)) + list(range(0x80, 0xFF))


def build():
    decoder = Iconv("UTF-32BE", "GB18030")
    encoder = Iconv("GB18030", "UTF-32BE")
    cp936 = read_cp936_decode()

    # Two-byte codes: where GB18030 differs from code page 936.
    two_byte = {}
    differences = []
    for lead in range(0x81, 0xFF):
        for trail in trail_bytes():
            out = decoder.convert(bytes([lead, trail]))
            cp = int.from_bytes(out, "big") if out else 0
            if cp:
                two_byte[cp] = lead << 8 | trail
            if cp != cp936[(lead - 0x80) * 256 + trail]:
                differences += [lead << 8 | trail, cp >> 16, cp & 0xFFFF]

    # Four-byte codes of the BMP range, as runs of consecutive codes that
    # map to consecutive code points.
    linear_cp = []
    for linear in range(BMP_LINEAR_COUNT):
        out = decoder.convert(four_bytes(linear))
        linear_cp.append(int.from_bytes(out, "big") if out else None)
    ranges = []
    for linear, cp in enumerate(linear_cp):
        if cp is None:
            continue
        if ranges and ranges[-1][0] + ranges[-1][2] == linear and \
                ranges[-1][1] + ranges[-1][2] == cp:
            ranges[-1][2] += 1
        else:
            ranges.append([linear, cp, 1])

    # The four-byte supplementary codes follow U+10000 + n from 90 30 81 30.
    for cp in (0x10000, 0x10001, 0x2F9F4, 0x10FFFE, 0x10FFFF):
        linear = cp - 0x10000
        code = bytes([0x90 + linear // 12600, 0x30 + linear // 1260 % 10,
                      0x81 + linear // 10 % 126, 0x30 + linear % 10])
        if decoder.convert(code) != cp.to_bytes(4, "big") or \
                encoder.convert(cp.to_bytes(4, "big")) != code:
            sys.exit("U+%04X is not 90 30 81 30 + %d" % (cp, linear))

    # Every BMP scalar value: glibc's form must be the one the tables give;
    # those glibc refuses are the one-way candidates.
    in_ranges = {}
    for linear, cp, n in ranges:
        for k in range(n):
            in_ranges[cp + k] = linear + k
    refused = []
    for cp in list(range(0x80, 0x10000)) + [cp for cp in two_byte if cp > 0xFFFF]:
        if 0xD800 <= cp <= 0xDFFF:
            continue
        out = encoder.convert(cp.to_bytes(4, "big"))
        if out is None:
            refused.append(cp)
            continue
        expected = bytes([two_byte[cp] >> 8, two_byte[cp] & 0xFF]) if cp in two_byte else \
            four_bytes(in_ranges[cp]) if cp in in_ranges else None
        if out != expected:
            sys.exit("U+%04X encodes to %s, not the decoder's inverse" % (cp, out.hex()))

    # The 2005 forms that ICU 72 holds and glibc refuses.
    unmapped = [linear for linear, cp in enumerate(linear_cp) if cp is None]
    decoded_2005 = uconv_each("decode", [four_bytes(linear) for linear in unmapped])
    one_way_decode = []
    for linear, out in zip(unmapped, decoded_2005):
        if out and len(out) == 4:
            cp = int.from_bytes(out, "big")
            if cp in two_byte:  # a character 2022 moved to a two-byte code
                one_way_decode += [linear, cp]
    encoded_2005 = uconv_each("encode", [cp.to_bytes(4, "big") for cp in refused])
    one_way_encode = []
    for cp, out in zip(refused, encoded_2005):
        if out and len(out) == 2 and decoder.convert(out) is not None:
            one_way_encode += [cp, out[0] << 8 | out[1]]
    left = set(refused) - set(one_way_encode[0::2])
    if left:
        sys.exit("no form for %s" % ", ".join("U+%04X" % cp for cp in sorted(left)))

    flat_ranges = [v for r in ranges for v in r]
    return differences, flat_ranges, one_way_decode, one_way_encode


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "src", "tables",
                                                                  "generated")
    os.makedirs(out_dir, exist_ok=True)
    differences, ranges, one_way_decode, one_way_encode = build()
    source = ["Generated by tools/gen_gb18030_tables.py from glibc %s iconv \"GB18030\"" %
              glibc_version(),
              "(GB 18030-2022) and ICU's gb18030 converter (%s, GB 18030-2005)." % icu_version(),
              "Do not edit; rerun the generator."]
    write_u16_table(os.path.join(out_dir, "gb18030_two_byte.inc"), source + [
        "Two-byte codes where GB18030 differs from the code page 936 decode table:",
        "triples (lead << 8 | trail, code point >> 16, code point & 0xFFFF); code",
        "point 0: no character."],
        differences)
    write_u16_table(os.path.join(out_dir, "gb18030_ranges.inc"), source + [
        "Four-byte codes of the BMP: triples (first linear index, first code point,",
        "count); linear index of b1 b2 b3 b4 = ((b1-0x81)*10 + b2-0x30)*1260 +",
        "(b3-0x81)*10 + b4-0x30. Codes in no range map to nothing."], ranges)
    write_u16_table(os.path.join(out_dir, "gb18030_one_way.inc"), source + [
        "One-way forms of GB 18030-2005 (ICU), where glibc has none: the number of",
        "decode pairs, then pairs (four-byte linear index, code point), then pairs",
        "(code point, two-byte code) that encode one way."],
        [len(one_way_decode) // 2] + one_way_decode + one_way_encode)


if __name__ == "__main__":
    main()
