#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Generate the simplified <-> traditional phrase dictionaries used by src/tables/.

Source data: OpenCC's phrase dictionaries STPhrases (simplified to
traditional) and TSPhrases (traditional to simplified) from the Debian package
libopencc-data (Apache License 2.0, see NOTICE), dumped to text with
`opencc_dict` (package opencc). Each phrase keeps its first candidate. A pair
is kept only where both sides have the same number of characters and every
character of the phrase is a double-byte character of code page 936 (read
from the committed table src/tables/generated/cp936_encode.inc), so that a
phrase maps in place; the generator prints the pairs it dropped. A character
of the mapped side that the code page does not hold stays as the phrase has
it (朱鹮 -> 朱䴉 is kept as 朱鹮 -> 朱鹮): the phrase still takes its place in the
segmentation, so that the characters around it map as OpenCC maps them.

The dictionary is looked up by the first two characters of a phrase, its
bigram. The phrases that share a first character have a region of their own,
so that the regions of a text's frequent characters stay in cache, and a
lookup reads one 4-byte region entry and one 8-byte bucket. Per direction the
output file defines, in the namespace that includes it:

- kFirstRegions[126 * 256]: for the first character (lead, trail), index
  (lead - 0x81) * 256 + trail, its region as first bucket << 4 | bits: 2^bits
  buckets; 0 (bucket 0, which holds no character) for a character that
  starts no phrase.
- kBuckets[kBucketCount]: four 16-bit lanes each (lane k in bits 16k to
  16k + 15), a lane holding the second character of a bigram as
  lead | trail << 8, or 0xFFFF. Second character s of a region of 2^bits
  buckets sits in bucket (s * kHash mod 2^32) >> (32 - bits) (bucket 0 when
  bits is 0).
- kGroups[4 * kBucketCount]: for each lane, the offset in kEntries of the
  phrases that start with its bigram; 0 (an empty group) for an empty lane.
- kEntries: byte 0 is an empty group; then per bigram, the phrases longest
  first, each as one byte n (its number of characters), the phrase's
  characters after the bigram (2 * (n - 2) bytes) and the whole mapped
  phrase (2 * n bytes); a 0 byte ends each group. Eight zero bytes follow the
  last group, so that a lookup may read eight bytes at any tail.
- kWidePhrases: for text that can hold them (UTF-8), the characters of
  phrases kept in part (see above) as OpenCC has them: per character, the
  offset of its phrase's record in kEntries (its byte n), its index in the
  phrase and its code point; 0, 0, 0 ends the list.
- kMaxPhraseBytes: the longest phrase in bytes.
- kChangeBits, kChangeFilter[2^kChangeBits]: a filter of fingerprints of
  the starts of the phrases that change the text: those whose mapped form
  differs from their characters mapped one at a time (read from the
  committed table src/tables/generated/script_to_*.inc). Most of a
  dictionary's phrases map as their characters do, and only the others can
  make the mapping by phrase differ from the mapping by character, so the
  walk asks the dictionary only where this filter lets a place pass
  (mapping/phrase_map.cpp says why that keeps OpenCC's segmentation). A
  place is its bigram (first, second), first = (lead - 0x81) * 256 + trail
  of its first character and second = lead | trail << 8 of its second, key
  k = first << 16 | second, and the two bytes after the bigram as third =
  byte | next byte << 8. Its bucket is kChangeFilter[(k * kHash mod 2^32) >>
  (32 - kChangeBits)], two 16-bit lanes (lane j in bits 16j to 16j + 15, 0
  when empty), and with g = k * 0x85EBCA6B mod 2^32 its fingerprints are the
  bigram's, (g >> 16) | 1, and its three characters', (((g ^ third) * kHash
  mod 2^32) >> 16) | 1. The place passes when a lane holds either, or when
  its bucket is 0xFFFFFFFF. A changing phrase's bigram puts in its bucket
  the bigram's fingerprint when one of the bigram's changing phrases has two
  characters or they have more than two third characters, else the
  fingerprints of their three first characters. A bucket that would hold
  more than two has the three-character fingerprints of its bigram with the
  most of them replaced by that bigram's, until it fits or has only
  bigrams' left; one that still does not fit is 0xFFFFFFFF (it lets every
  place pass). There are at least four buckets per changing bigram. The
  bigrams of frequent words start many changing phrases but rarely with
  their third characters: on the benchmark's 6.8 MB `whole` (s2t), 38,000
  places hold a changing phrase's bigram and 5,500 its two or three first
  characters, and where a bit per bigram (one bit in 64 set, 64 KB) let
  51,200 places pass, this 128 KB filter lets 10,500.
- kChangeSlotBits, kChangeSlots[2^kChangeSlotBits], kChangeTails: the
  phrases that change the text alone, by bigram, for the places where the
  change filter lets a bigram pass: a bigram whose key (first << 16 |
  second, as above) is k sits in the first slot from (k * kHash mod 2^32) >>
  (32 - kChangeSlotBits) on (wrapping) whose low 32 bits are k or
  0xFFFFFFFF (an empty slot; at most half of the slots are full). The slot's
  high 32 bits are the offset in kChangeTails of its phrases, each as n (one
  byte, its characters) and the characters after the bigram, a 0 byte after
  the last one; key and offset share a slot so that a lookup reads one
  cache line. 24 zero bytes follow the last group.
- kPhraseCharacters[126 * 256 / 64]: one bit per double-byte character
  (index (lead - 0x81) * 256 + trail, bit b % 64 of word b / 64), set for
  every character that some phrase holds. No phrase runs across any other
  character, so the walk's segmentation starts afresh after it.
- kInnerBits, kInnerPairs[2^kInnerBits / 64]: a filter over the pairs of
  characters that follow each other inside some phrase, one bit each: the
  pair (first, second), as a bigram's key above, sets bit ((first << 16 |
  second) * kHash mod 2^32) >> (32 - kInnerBits), bit b being bit b % 64 of
  word b / 64. At most one bit in 16 is set. No phrase runs across two
  characters whose pair it does not set, so a segment of the walk starts at
  the second of them, and the walk need not be run to learn that (s2t, on
  the benchmark's `whole`: 18,700 lookups of the walks to the places where
  a changing phrase starts before this filter, 6,400 with it; 295 to 41 on
  `mixed`).

- kCharactersAndFollowers[126 * 256]: for each double-byte character
  (index (lead - 0x81) * 256 + trail), its mapped form as the character
  table has it (lead << 8 | trail, the low 16 bits) and above it a mask of
  the characters that follow it in the phrases that change the text and
  start with it: a changing phrase whose first two characters have indices
  f and s sets bit 16 + ((s * kHash mod 2^32) >> 28) of entry f. The block
  loop reads each character's mapped form and mask in one load, and only
  the places whose next character's bit is set go on to the change filter
  (s2t, on the benchmark's `han`: 20% of the places followed by a
  double-byte character).

Usage: gen_phrase_tables.py [OUTPUT_DIR]   (default: src/tables/generated)
"""

import os
import re
import subprocess
import sys
import tempfile

from opencc_source import read_cp936_encode, read_dictionary

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

HASH = 0x9E3779B1
LANES = 4
MASK32 = (1 << 32) - 1
EMPTY = 0xFFFF
LEADS = 126  # 0x81-0xFE

# (output file, phrase dictionary, direction in words, character table)
TABLES = [
    ("phrase_to_traditional.inc", "STPhrases", "simplified to traditional",
     "script_to_traditional.inc"),
    ("phrase_to_simplified.inc", "TSPhrases", "traditional to simplified",
     "script_to_simplified.inc"),
]


def read_character_table(name):
    """The committed character-by-character table of a direction: 126 * 256
    pairs, lead << 8 | trail, index (lead - 0x81) * 256 + trail."""
    values = []
    with open(os.path.join(ROOT, "src", "tables", "generated", name)) as f:
        for line in f:
            if not line.startswith("//"):
                values.extend(int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{4})", line))
    if len(values) != LEADS * 256:
        sys.exit("unexpected size of %s" % name)
    return values


def by_character(key, table):
    """The code page 936 bytes of `key` mapped one character at a time."""
    out = bytearray()
    for i in range(0, len(key), 2):
        pair = table[(key[i] - 0x81) * 256 + key[i + 1]]
        out += bytes((pair >> 8, pair & 0xFF))
    return bytes(out)


FINGERPRINT_HASH = 0x85EBCA6B
FILTER_LANES = 2
MAX_THIRDS = 2  # a bigram with more third characters has its own fingerprint
BUCKETS_PER_BIGRAM = 4
INNER_BITS_PER_PAIR = 16
WILDCARD = 0xFFFFFFFF


def start_fingerprints(key, third):
    """(bigram fingerprint, three-character fingerprint) of a place whose
    bigram has key `key` and whose two bytes after the bigram are `third`
    (byte | next byte << 8)."""
    g = (key * FINGERPRINT_HASH) & MASK32
    return g >> 16 | 1, ((((g ^ third) * HASH) & MASK32) >> 16) | 1


def start_filter_of(changing):
    """(bits, buckets) of the filter of fingerprints of the starts of the
    phrases `changing` (see above)."""
    thirds = {}  # bigram key -> its third characters, or None: the bigram passes
    for key in changing:
        k = ((key[0] - 0x81) * 256 + key[1]) << 16 | key[2] | key[3] << 8
        if len(key) == 4 or thirds.get(k, ()) is None:
            thirds[k] = None
        else:
            thirds.setdefault(k, set()).add(key[4] | key[5] << 8)
    for k, held in thirds.items():
        if held is not None and len(held) > MAX_THIRDS:
            thirds[k] = None
    bits = 1
    while (1 << bits) < BUCKETS_PER_BIGRAM * len(thirds):
        bits += 1
    by_bucket = {}
    for k, held in sorted(thirds.items()):
        prints = ({start_fingerprints(k, 0)[0]} if held is None else
                  {start_fingerprints(k, t)[1] for t in held})
        by_bucket.setdefault(((k * HASH) & MASK32) >> (32 - bits), {})[k] = prints
    buckets = [0] * (1 << bits)
    for index, bucket in by_bucket.items():
        while len(set().union(*bucket.values())) > FILTER_LANES:
            wider = [k for k, prints in bucket.items() if len(prints) > 1]
            if not wider:
                break
            k = max(wider, key=lambda k: (len(bucket[k]), k))
            bucket[k] = {start_fingerprints(k, 0)[0]}
        values = sorted(set().union(*bucket.values()))
        if len(values) > FILTER_LANES:
            buckets[index] = WILDCARD
            continue
        for lane, value in enumerate(values):
            buckets[index] |= value << (16 * lane)
    return bits, buckets


def inner_pair_filter_of(phrases):
    """(bits, words) of the filter of the pairs of characters that follow
    each other inside some phrase (see above)."""
    keys = set()
    for key in phrases:
        for i in range(0, len(key) - 2, 2):
            keys.add(((key[i] - 0x81) * 256 + key[i + 1]) << 16 | key[i + 2] | key[i + 3] << 8)
    bits = 6
    while (1 << bits) < INNER_BITS_PER_PAIR * len(keys):
        bits += 1
    words = [0] * ((1 << bits) // 64)
    for k in keys:
        bit = ((k * HASH) & MASK32) >> (32 - bits)
        words[bit // 64] |= 1 << (bit % 64)
    return bits, words


def characters_and_followers(changing, table):
    """The character table with the masks of the characters that follow
    each character in the phrases of `changing` (see above)."""
    entries = list(table)
    for key in changing:
        second = (key[2] - 0x81) * 256 + key[3]
        entries[(key[0] - 0x81) * 256 + key[1]] |= 1 << (16 + (((second * HASH) & MASK32) >> 28))
    return entries


def to_gbk(text, encode):
    """The code page 936 bytes of `text` if every character is double-byte, else None."""
    out = bytearray()
    for ch in text:
        pair = encode.get(ord(ch)) if ord(ch) < 0x10000 else None
        if pair is None:
            return None
        out += bytes((pair >> 8, pair & 0xFF))
    return bytes(out)


def bucket_of(second, bits):
    return ((second * HASH) & MASK32) >> (32 - bits) if bits else 0


def place_region(seconds):
    """One first character's second characters in 2^bits buckets of four
    lanes, each in the bucket its hash names: (bits, buckets)."""
    bits = 0
    while (LANES << bits) < 2 * len(seconds):
        bits += 1
    while True:
        buckets = [[] for _ in range(1 << bits)]
        for second in seconds:
            buckets[bucket_of(second, bits)].append(second)
        if all(len(b) <= LANES for b in buckets):
            return bits, [b + [EMPTY] * (LANES - len(b)) for b in buckets]
        bits += 1


def change_index(changing):
    """(slot bits, keys, groups, tails) of the index of the phrases that change
    the text, by bigram (see above)."""
    by_key = {}
    for key in changing:
        first = (key[0] - 0x81) * 256 + key[1]
        second = key[2] | key[3] << 8
        by_key.setdefault(first << 16 | second, []).append(key)
    slot_bits = 1
    while (1 << slot_bits) < 2 * len(by_key):
        slot_bits += 1
    slots = [0xFFFFFFFF] * (1 << slot_bits)
    tails = bytearray()
    for k in sorted(by_key):
        slot = ((k * HASH) & MASK32) >> (32 - slot_bits)
        while slots[slot] != 0xFFFFFFFF:
            slot = (slot + 1) % len(slots)
        slots[slot] = len(tails) << 32 | k
        for key in sorted(by_key[k], key=lambda p: (-len(p), p)):
            tails.append(len(key) // 2)
            tails += key[4:]
        tails.append(0)
    tails += bytes(24)  # room for the reads of a tail past the last group
    return slot_bits, slots, bytes(tails)


def build(rows, encode, table):
    """Returns (first regions, buckets, groups, entries, max bytes, pairs kept,
    dropped rows, kept rows with characters left as they are, wide phrases,
    change filter (bits, buckets), phrase characters, change index)."""
    phrases = {}
    dropped = []
    partial = []
    wide_targets = {}  # key -> the whole target, for phrases kept in part
    for source, candidates in rows:
        target = candidates[0]
        key = to_gbk(source, encode)
        if len(source) < 2 or len(source) != len(target) or key is None:
            dropped.append((source, target))
            continue
        kept = "".join(t if to_gbk(t, encode) else s for s, t in zip(source, target))
        if kept != target:
            partial.append((source, target))
            wide_targets[key] = target
        phrases[key] = to_gbk(kept, encode)
    by_bigram = {}
    for key, value in phrases.items():
        by_bigram.setdefault(key[:4], []).append((key, value))
    entries = bytearray(b"\0")  # offset 0: the empty group
    wide_phrases = []
    offset_of = {}
    for bigram in sorted(by_bigram):
        offset_of[bigram] = len(entries)
        for key, value in sorted(by_bigram[bigram], key=lambda kv: (-len(kv[0]), kv[0])):
            if key in wide_targets:
                for index, ch in enumerate(wide_targets[key]):
                    if to_gbk(ch, encode) is None:
                        wide_phrases += [len(entries), index, ord(ch)]
            entries.append(len(key) // 2)
            entries += key[4:]
            entries += value
        entries.append(0)
    entries += bytes(8)  # room for eight-byte reads past the last group
    by_first = {}
    for bigram in by_bigram:
        by_first.setdefault(bigram[:2], []).append(bigram[2] | bigram[3] << 8)
    first_regions = [0] * (LEADS * 256)
    buckets = [[EMPTY] * LANES]  # region 0: one bucket that holds no character
    for first in sorted(by_first):
        bits, region = place_region(sorted(by_first[first]))
        first_regions[(first[0] - 0x81) * 256 + first[1]] = len(buckets) << 4 | bits
        buckets += region
    groups = []
    first_of_bucket = [None] * len(buckets)
    for first in sorted(by_first):
        info = first_regions[(first[0] - 0x81) * 256 + first[1]]
        start = info >> 4
        for k in range(start, start + (1 << (info & 15))):
            first_of_bucket[k] = first
    for k, bucket in enumerate(buckets):
        for second in bucket:
            groups.append(0 if second == EMPTY else
                          offset_of[first_of_bucket[k] + bytes((second & 0xFF, second >> 8))])
    max_bytes = max(len(key) for key in phrases)
    wide_phrases += [0, 0, 0]  # the end of the list
    changing = sorted(key for key, value in phrases.items() if by_character(key, table) != value)
    change_filter = start_filter_of(changing)
    change_tables = change_index(changing)
    phrase_characters = [0] * (LEADS * 256 // 64)
    for key in phrases:
        for i in range(0, len(key), 2):
            index = (key[i] - 0x81) * 256 + key[i + 1]
            phrase_characters[index // 64] |= 1 << (index % 64)
    inner_pairs = inner_pair_filter_of(phrases)
    return (first_regions, buckets, groups, bytes(entries), max_bytes, len(phrases), dropped,
            partial, wide_phrases, change_filter, phrase_characters, change_tables, inner_pairs,
            characters_and_followers(changing, table))


def package_version(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package],
                         capture_output=True, text=True)
    return out.stdout.strip() if out.returncode == 0 else "unknown version"


def array_lines(values, fmt, per_line):
    return [",".join(fmt % v for v in values[i:i + per_line]) + ","
            for i in range(0, len(values), per_line)]


def write_file(path, dictionary, direction, built):
    (first_regions, buckets, groups, entries, max_bytes, kept, dropped, partial, wide_phrases,
     (change_bits, change_filter), phrase_characters,
     (slot_bits, change_slots, change_tails), (inner_bits, inner_pairs), followers) = built
    size = (4 * len(first_regions) + 8 * len(buckets) + 4 * len(groups) + len(entries) +
            4 * len(change_filter) + 8 * len(phrase_characters) +
            8 * len(change_slots) + len(change_tails) + 8 * len(inner_pairs) + 4 * len(followers))
    lines = [
        "// SPDX-License-Identifier: Apache-2.0",
        "// Generated by tools/gen_phrase_tables.py from OpenCC's %s dictionary" % dictionary,
        "// (libopencc-data %s, Apache License 2.0, see NOTICE). Do not edit;"
        % package_version("libopencc-data"),
        "// rerun the generator.",
        "// Code page 936 phrases, %s: %d phrases (%d with a character kept as it is"
        % (direction, kept, len(partial)),
        "// because the code page lacks OpenCC's), %d dropped (characters outside the"
        % len(dropped),
        "// code page, or sides of different length); %d bytes of tables." % size,
        "constexpr std::size_t kMaxPhraseBytes = %d;" % max_bytes,
        "constexpr std::size_t kBucketCount = %d;" % len(buckets),
        "alignas(64) const std::uint32_t kFirstRegions[126 * 256] = {",
    ]
    lines += array_lines(first_regions, "0x%X", 16)
    lines += ["};", "alignas(64) const std::uint64_t kBuckets[kBucketCount] = {"]
    lines += array_lines([sum(v << (16 * k) for k, v in enumerate(b)) for b in buckets],
                         "0x%016X", 4)
    lines += ["};", "const std::uint32_t kGroups[4 * kBucketCount] = {"]
    lines += array_lines(groups, "%d", 16)
    lines += ["};", "const std::uint32_t kWidePhrases[%d] = {" % len(wide_phrases)]
    lines += array_lines(wide_phrases, "0x%X", 3)
    lines += ["};", "const unsigned char kEntries[%d] = {" % len(entries)]
    lines += array_lines(list(entries), "0x%02X", 16)
    lines += ["};", "constexpr unsigned kChangeBits = %d;" % change_bits,
              "alignas(64) const std::uint32_t kChangeFilter[%d] = {" % len(change_filter)]
    lines += array_lines(change_filter, "0x%08X", 8)
    lines += ["};", "alignas(64) const std::uint64_t kPhraseCharacters[%d] = {"
              % len(phrase_characters)]
    lines += array_lines(phrase_characters, "0x%016X", 4)
    lines += ["};", "constexpr unsigned kChangeSlotBits = %d;" % slot_bits,
              "alignas(64) const std::uint64_t kChangeSlots[%d] = {" % len(change_slots)]
    lines += array_lines(change_slots, "0x%X", 8)
    lines += ["};", "const unsigned char kChangeTails[%d] = {" % len(change_tails)]
    lines += array_lines(list(change_tails), "0x%02X", 16)
    lines += ["};", "constexpr unsigned kInnerBits = %d;" % inner_bits,
              "alignas(64) const std::uint64_t kInnerPairs[%d] = {" % len(inner_pairs)]
    lines += array_lines(inner_pairs, "0x%016X", 4)
    lines += ["};", "alignas(64) const std::uint32_t kCharactersAndFollowers[126 * 256] = {"]
    lines += array_lines(followers, "0x%X", 8)
    lines += ["};"]
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        ROOT, "src", "tables", "generated")
    os.makedirs(out_dir, exist_ok=True)
    encode = read_cp936_encode()
    with tempfile.TemporaryDirectory() as work_dir:
        for file_name, dictionary, direction, character_table in TABLES:
            built = build(read_dictionary(dictionary, work_dir), encode,
                          read_character_table(character_table))
            write_file(os.path.join(out_dir, file_name), dictionary, direction, built)
            kept, dropped, partial = built[5], built[6], built[7]
            print("%s: %d phrases kept, %d of them with characters outside the code page "
                  "left as they are%s\n%d dropped%s" % (
                      dictionary, kept, len(partial),
                      "".join("\n  %s -> %s" % pair for pair in partial), len(dropped),
                      "".join("\n  %s -> %s" % pair for pair in dropped)), file=sys.stderr)


if __name__ == "__main__":
    main()
