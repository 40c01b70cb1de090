#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Generate the simplified <-> traditional phrase dictionaries used by src/platform/.

Source data: OpenCC's phrase dictionaries STPhrases (simplified to
traditional) and TSPhrases (traditional to simplified) from the Debian package
libopencc-data (Apache License 2.0, see NOTICE), dumped to text with
`opencc_dict` (package opencc). Each phrase keeps its first candidate. A pair
is kept only where both sides have the same number of characters and every
character of the phrase is a double-byte character of code page 936 (read
from the committed table src/platform/generated/cp936_encode.inc), so that a
phrase maps in place; the generator prints the pairs it dropped. A character
of the mapped side that the code page does not hold stays as the phrase has
it (朱鹮 -> 朱䴉 is kept as 朱鹮 -> 朱鹮): the phrase still takes its place in the
segmentation, so that the characters around it map as OpenCC maps them.

The dictionary is looked up by the first two characters of a phrase (its
bigram: four code page 936 bytes, read as a little-endian 32-bit key). Per
direction the output file defines, in the namespace that includes it:

- kSlotBits, kSlots: a two-choice hash table of 2^kSlotBits slots. A key sits
  in slot (key * kHash1) >> (64 - kSlotBits) or in slot
  (key * kHash2) >> (64 - kSlotBits), arithmetic modulo 2^64; 0 = empty.
- kKeys[kSlots]: the bigram of each slot.
- kGroups[kSlots]: for an occupied slot, the offset in kEntries of the
  phrases that start with its bigram.
- kEntries: per bigram, the phrases longest first, each as one byte n (its
  number of characters), the key's characters after the bigram (2 * (n - 2)
  bytes) and the whole mapped phrase (2 * n bytes); a 0 byte ends the group.
- kMaxPhraseBytes: the longest key in bytes.

Usage: gen_phrase_tables.py [OUTPUT_DIR]   (default: src/platform/generated)
"""

import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OPENCC_DIR = "/usr/share/opencc"
CP936_ENCODE = os.path.join(ROOT, "src", "platform", "generated", "cp936_encode.inc")

HASH1 = 0x9E3779B97F4A7C15
HASH2 = 0xC2B2AE3D27D4EB4F
MASK64 = (1 << 64) - 1

# (output file, phrase dictionary, direction in words)
TABLES = [
    ("phrase_to_traditional.inc", "STPhrases", "simplified to traditional"),
    ("phrase_to_simplified.inc", "TSPhrases", "traditional to simplified"),
]


def read_cp936_encode():
    """Unit -> lead << 8 | trail for the double-byte characters of the code page."""
    values = []
    with open(CP936_ENCODE) as f:
        for line in f:
            if not line.startswith("//"):
                values.extend(int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{4})", line))
    if len(values) != 65536:
        sys.exit("unexpected size of %s" % CP936_ENCODE)
    return {unit: pair for unit, pair in enumerate(values) if pair >= 0x100}


def read_dictionary(name, work_dir):
    """OpenCC dictionary `name` as (source, [candidates]) rows, in file order."""
    text_path = os.path.join(work_dir, name + ".txt")
    subprocess.run(["opencc_dict", "-i", os.path.join(OPENCC_DIR, name + ".ocd2"),
                    "-o", text_path, "-f", "ocd2", "-t", "text"],
                   check=True, stdout=subprocess.DEVNULL)
    rows = []
    with open(text_path, encoding="utf-8") as f:
        for line in f:
            source, _, targets = line.rstrip("\n").partition("\t")
            if source and targets:
                rows.append((source, targets.split(" ")))
    return rows


def to_gbk(text, encode):
    """The code page 936 bytes of `text` if every character is double-byte, else None."""
    out = bytearray()
    for ch in text:
        pair = encode.get(ord(ch)) if ord(ch) < 0x10000 else None
        if pair is None:
            return None
        out += bytes((pair >> 8, pair & 0xFF))
    return bytes(out)


def slot(key, multiplier, bits):
    return ((key * multiplier) & MASK64) >> (64 - bits)


def build_hash(keys):
    """Two-choice cuckoo placement of `keys` (sorted, for a reproducible table)."""
    bits = 1
    while (1 << bits) < 2 * len(keys):
        bits += 1
    while True:
        table = [0] * (1 << bits)
        ok = True
        for key in keys:
            current = key
            position = slot(current, HASH1, bits)
            for _ in range(500):
                table[position], current = current, table[position]
                if current == 0:
                    break
                first = slot(current, HASH1, bits)
                position = slot(current, HASH2, bits) if position == first else first
            if current != 0:
                ok = False
                break
        if ok:
            for key in keys:  # every key in one of its two slots
                assert key in (table[slot(key, HASH1, bits)], table[slot(key, HASH2, bits)])
            return bits, table
        bits += 1


def build(rows, encode):
    """Returns (bits, keys, groups, entries, max bytes, pairs kept, dropped rows,
    kept rows with characters left as they are)."""
    phrases = {}
    dropped = []
    partial = []
    for source, candidates in rows:
        target = candidates[0]
        key = to_gbk(source, encode)
        if len(source) < 2 or len(source) != len(target) or key is None:
            dropped.append((source, target))
            continue
        kept = "".join(t if to_gbk(t, encode) else s for s, t in zip(source, target))
        if kept != target:
            partial.append((source, target))
        phrases[key] = to_gbk(kept, encode)
    by_bigram = {}
    for key, value in phrases.items():
        by_bigram.setdefault(int.from_bytes(key[:4], "little"), []).append((key, value))
    bits, table = build_hash(sorted(by_bigram))
    entries = bytearray()
    offset_of = {}
    for bigram in sorted(by_bigram):
        offset_of[bigram] = len(entries)
        for key, value in sorted(by_bigram[bigram], key=lambda kv: (-len(kv[0]), kv[0])):
            entries.append(len(key) // 2)
            entries += key[4:]
            entries += value
        entries.append(0)
    groups = [offset_of.get(k, 0) for k in table]
    max_bytes = max(len(key) for key in phrases)
    return bits, table, groups, bytes(entries), max_bytes, len(phrases), dropped, partial


def package_version(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                         capture_output=True, text=True)
    return out.stdout.strip() if out.returncode == 0 else "unknown version"


def array_lines(values, fmt, per_line):
    return [",".join(fmt % v for v in values[i:i + per_line]) + ","
            for i in range(0, len(values), per_line)]


def write_file(path, dictionary, direction, built):
    bits, keys, groups, entries, max_bytes, kept, dropped, partial = built
    size = 4 * len(keys) + 4 * len(groups) + len(entries)
    lines = [
        "// Generated by tools/gen_phrase_tables.py from OpenCC's %s dictionary" % dictionary,
        "// (libopencc-data %s, Apache License 2.0, see NOTICE). Do not edit;"
        % package_version("libopencc-data"),
        "// rerun the generator.",
        "// Code page 936 phrases, %s: %d phrases (%d with a character kept as it is"
        % (direction, kept, len(partial)),
        "// because the code page lacks OpenCC's), %d dropped (characters outside the"
        % len(dropped),
        "// code page, or sides of different length); %d bytes of tables." % size,
        "constexpr unsigned kSlotBits = %d;" % bits,
        "constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;",
        "constexpr std::size_t kMaxPhraseBytes = %d;" % max_bytes,
        "alignas(64) const std::uint32_t kKeys[kSlots] = {",
    ]
    lines += array_lines(keys, "0x%08X", 8)
    lines += ["};", "const std::uint32_t kGroups[kSlots] = {"]
    lines += array_lines(groups, "%d", 16)
    lines += ["};", "const unsigned char kEntries[%d] = {" % len(entries)]
    lines += array_lines(list(entries), "0x%02X", 16)
    lines += ["};"]
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        ROOT, "src", "platform", "generated")
    os.makedirs(out_dir, exist_ok=True)
    encode = read_cp936_encode()
    with tempfile.TemporaryDirectory() as work_dir:
        for file_name, dictionary, direction in TABLES:
            built = build(read_dictionary(dictionary, work_dir), encode)
            write_file(os.path.join(out_dir, file_name), dictionary, direction, built)
            dropped, partial = built[6], built[7]
            print("%s: %d phrases kept, %d of them with characters outside the code page "
                  "left as they are%s\n%d dropped%s" % (
                      dictionary, built[5], len(partial),
                      "".join("\n  %s -> %s" % pair for pair in partial), len(dropped),
                      "".join("\n  %s -> %s" % pair for pair in dropped)), file=sys.stderr)


if __name__ == "__main__":
    main()
