// SPDX-License-Identifier: Apache-2.0
// Simplified <-> traditional lookups of code page 936 characters and phrases,
// over tables generated from OpenCC's dictionaries (tools/gen_script_tables.py
// for single characters, tools/gen_phrase_tables.py for phrases). The lookups
// are inline so that the mapping walks keep them in their inner loops.
#ifndef VANTREL_TABLES_SCRIPT_TABLES_H
#define VANTREL_TABLES_SCRIPT_TABLES_H

#include <cstddef>
#include <cstdint>

#include "generic/visibility.h"

namespace vantrel {
namespace tables {

namespace script_internal {
// One table per direction: 126 x 256 units (63 KB each), index
// (lead - 0x81) * 256 + trail. Every entry holds the pair after mapping, as
// lead << 8 | trail: the counterpart of a character that has one, the pair
// itself otherwise (a character that keeps its form, and every pair whose
// trail byte cannot end a character: 0x00-0x3F, 0x7F, 0xFF).
extern const std::uint16_t kToTraditional[126 * 256] VANTREL_HIDDEN;
extern const std::uint16_t kToSimplified[126 * 256] VANTREL_HIDDEN;
}  // namespace script_internal

// The characters of the code page whose counterpart it does not hold (the
// tables above keep their form), with that counterpart, for text that can
// hold it: `count` entries of three units, lead << 8 | trail, then the
// code point's high and low 16 bits, sorted by the first.
struct WideCharacters {
    const std::uint16_t* units;
    std::size_t count;
};

extern const WideCharacters kWideToTraditional VANTREL_HIDDEN;
extern const WideCharacters kWideToSimplified VANTREL_HIDDEN;

// A phrase dictionary of one direction, looked up by the first two
// characters of a phrase (its bigram). The phrases that share a first
// character have a region of their own, so the regions of a text's frequent
// characters stay in cache, and a lookup reads one region entry and one
// 8-byte bucket:
//   first_regions[(lead - 0x81) * 256 + trail] of the first character is
//     its region, first bucket << 4 | bits: 2^bits buckets (0, the one empty
//     bucket 0, for a character that starts no phrase);
//   buckets[] hold four 16-bit lanes (lane k in bits 16k to 16k + 15), each
//     the second character of a bigram as lead | trail << 8, or 0xFFFF;
//     second character s sits in bucket bucket_of(s, bits) of its region;
//   groups[4 * bucket + lane] is the offset in `entries` of the phrases that
//     start with that bigram (0, an empty group, for an empty lane): longest
//     first, each as
//       n (one byte, characters in the phrase, at least 2)
//       the phrase's characters after the bigram (2 * (n - 2) bytes)
//       the mapped phrase (2 * n bytes)
//     and a 0 byte after the last one; eight bytes follow the last group;
//   change_filter holds 2^change_bits buckets of two 16-bit fingerprint
//     lanes (0 when empty): a place, the bigram at it and the two bytes
//     after the bigram, passes when the bucket key_place() names holds
//     one of its start_fingerprints() or is all ones, which it does at the
//     start of every phrase whose mapped form differs from its characters
//     mapped one at a time (tools/gen_phrase_tables.py says how the buckets
//     are filled);
//   change_slots and change_tails index the phrases that change the text
//     alone, by bigram: the bigram of key first << 16 | second sits in the
//     first of the 2^change_slot_bits slots from (key * kPhraseHash) >>
//     (32 - change_slot_bits) on whose low 32 bits are that key or
//     0xFFFFFFFF (empty); its high 32 bits are the offset in change_tails of
//     its phrases, each as n and the characters after the bigram, and a 0
//     byte after the last one;
//   phrase_characters has bit (lead - 0x81) * 256 + trail set (bit b % 64
//     of word b / 64) for every character that some phrase holds;
//   inner_pairs has the bit of may_be_inner() set (2^inner_bits bits, at
//     most one in 16 set) for each pair of characters that follow each
//     other inside some phrase;
//   characters_and_followers[(lead - 0x81) * 256 + trail] is the
//     character's mapped form as the character table has it (low 16 bits)
//     and above it a mask: bit 16 + follower_bit(s) is set for the second
//     character s of every phrase that changes the text and starts with the
//     character, so that a place whose next character's bit is clear starts
//     no such phrase;
//   wide_phrases lists the characters of mapped phrases that the code page
//     does not hold (the phrase keeps the source character there), for text
//     that can hold them: the offset of the phrase's record (its byte n) in
//     `entries`, the character's index in the phrase, its code point; three
//     zeros end the list.
// Every character of a phrase and of its mapped form is a double-byte
// character, so a phrase maps in place.
struct PhraseDictionary {
    const std::uint32_t* first_regions;
    const std::uint64_t* buckets;
    const std::uint32_t* groups;
    const unsigned char* entries;
    const std::uint32_t* wide_phrases;
    std::size_t max_phrase_bytes;  // the longest phrase, in bytes
    const std::uint32_t* change_filter;
    unsigned change_bits;
    const std::uint64_t* phrase_characters;
    const std::uint64_t* change_slots;
    const unsigned char* change_tails;
    unsigned change_slot_bits;
    const std::uint64_t* inner_pairs;
    unsigned inner_bits;
    const std::uint32_t* characters_and_followers;
};

extern const PhraseDictionary kPhrasesToTraditional VANTREL_HIDDEN;
extern const PhraseDictionary kPhrasesToSimplified VANTREL_HIDDEN;

enum class ScriptMapping { to_traditional, to_simplified };

inline const std::uint16_t* character_table(ScriptMapping mapping) {
    return mapping == ScriptMapping::to_traditional ? script_internal::kToTraditional
                                                     : script_internal::kToSimplified;
}

inline const WideCharacters& wide_characters(ScriptMapping mapping) {
    return mapping == ScriptMapping::to_traditional ? kWideToTraditional : kWideToSimplified;
}

inline const PhraseDictionary& phrase_dictionary(ScriptMapping mapping) {
    return mapping == ScriptMapping::to_traditional ? kPhrasesToTraditional
                                                     : kPhrasesToSimplified;
}

// The bucket of second character `second` in a region of 2^bits buckets
// (the generator places them the same way).
constexpr std::uint32_t kPhraseHash = 0x9E3779B1u;

inline std::uint32_t bucket_of(std::uint32_t second, unsigned bits) {
    return static_cast<std::uint32_t>(second * kPhraseHash) >> (31 - bits) >> 1;
}

// The place of the bigram of key `key` (first << 16 | second: first
// character (lead - 0x81) * 256 + trail, second character lead | trail <<
// 8) among 2^bits places: the change filter's buckets, the slots of the
// changing phrases, the bits of the inner pairs.
inline std::uint32_t key_place(std::uint32_t key, unsigned bits) {
    return (key * kPhraseHash) >> (32 - bits);
}

// The bit of the mask of characters_and_followers that the character of
// index `second` ((lead - 0x81) * 256 + trail) sets when it follows the
// first character of a phrase that changes the text: 0 to 15.
constexpr unsigned kFollowerShift = 28;

inline unsigned follower_bit(std::uint32_t second) { return (second * kPhraseHash) >> kFollowerShift; }

// The fingerprints of a place: its bigram's (low 16 bits) and its three
// first characters' (high 16 bits), from the bigram's key and the two bytes
// after the bigram (`third`, byte | next byte << 8). Both odd, so never an
// empty lane.
constexpr std::uint32_t kFingerprintHash = 0x85EBCA6Bu;

inline std::uint32_t start_fingerprints(std::uint32_t key, std::uint32_t third) {
    const std::uint32_t g = key * kFingerprintHash;
    return (g >> 16 | 1u) | (((g ^ third) * kPhraseHash) >> 16 | 1u) << 16;
}

// The phrases that change the text and start with the bigram of first
// character `first` and second character `second` (format above), or null
// when none does.
inline const unsigned char* changing_phrases(const PhraseDictionary& d, std::uint32_t first,
                                             std::uint32_t second) {
    const std::uint32_t key = first << 16 | second;
    const std::uint32_t last = (1u << d.change_slot_bits) - 1;
    for (std::uint32_t slot = key_place(key, d.change_slot_bits);;
         slot = (slot + 1) & last) {
        const std::uint64_t held = d.change_slots[slot];
        if (static_cast<std::uint32_t>(held) == key) return d.change_tails + (held >> 32);
        if (static_cast<std::uint32_t>(held) == 0xFFFFFFFFu) return nullptr;
    }
}

// Whether some phrase holds the character of index `first` ((lead - 0x81) *
// 256 + trail).
inline bool in_some_phrase(const PhraseDictionary& d, std::uint32_t first) {
    return (d.phrase_characters[first / 64] >> (first % 64) & 1u) != 0;
}

// Whether the characters of index `first` ((lead - 0x81) * 256 + trail)
// and `second` (lead | trail << 8) may follow each other inside some
// phrase: always when they do.
inline bool may_be_inner(const PhraseDictionary& d, std::uint32_t first, std::uint32_t second) {
    const std::uint32_t bit = key_place(first << 16 | second, d.inner_bits);
    return (d.inner_pairs[bit / 64] >> (bit % 64) & 1u) != 0;
}

// The bucket where the bigram of first character `first` ((lead - 0x81) *
// 256 + trail) and second character `second` (lead | trail << 8) would be.
inline std::uint32_t phrase_bucket(const PhraseDictionary& d, std::uint32_t first,
                                   std::uint32_t second) {
    const std::uint32_t region = d.first_regions[first];
    return (region >> 4) + bucket_of(second, region & 15u);
}

// The lanes of `bucket` that hold `second`, as the high bit of each such
// 16-bit lane. A lane above one that holds it may show too (the borrow of
// the subtraction), so the lowest bit set is always a lane that holds it,
// and the mask is 0 only when none does.
inline std::uint64_t lanes_holding(std::uint64_t bucket, std::uint32_t second) {
    constexpr std::uint64_t kLaneOnes = 0x0001000100010001ull;
    const std::uint64_t x = bucket ^ (second * kLaneOnes);
    return (x - kLaneOnes) & ~x & (kLaneOnes << 15);
}

// Whether some phrase starts with that bigram: one bucket, its four lanes
// compared at once, no branch.
inline bool has_phrases(const PhraseDictionary& d, std::uint32_t first, std::uint32_t second) {
    return lanes_holding(d.buckets[phrase_bucket(d, first, second)], second) != 0;
}

// Whether the change filter lets the place at c (a double-byte character,
// the character after it double-byte, and two bytes after that) pass:
// always when a phrase that maps otherwise than its characters do starts
// there.
inline bool may_change(const PhraseDictionary& d, const unsigned char* c) {
    const std::uint32_t key = ((c[0] - 0x81u) * 256u + c[1]) << 16 | c[2] |
                              static_cast<std::uint32_t>(c[3]) << 8;
    const std::uint32_t bucket = d.change_filter[key_place(key, d.change_bits)];
    const std::uint32_t prints =
        start_fingerprints(key, c[4] | static_cast<std::uint32_t>(c[5]) << 8);
    const std::uint32_t bigram = prints & 0xFFFFu, three = prints >> 16;
    const std::uint32_t low = bucket & 0xFFFFu, high = bucket >> 16;
    return bucket == 0xFFFFFFFFu || low == bigram || high == bigram || low == three ||
           high == three;
}

// The phrases that start with that bigram, longest first (format above); an
// empty group when none does.
inline const unsigned char* find_phrases(const PhraseDictionary& d, std::uint32_t first,
                                         std::uint32_t second) {
    const std::uint32_t bucket = phrase_bucket(d, first, second);
    const std::uint64_t lanes = lanes_holding(d.buckets[bucket], second);
    if (lanes == 0) return d.entries;
    const auto lane = static_cast<unsigned>(__builtin_ctzll(lanes)) / 16;
    return d.entries + d.groups[4 * bucket + lane];
}

}  // namespace tables
}  // namespace vantrel

#endif  // VANTREL_TABLES_SCRIPT_TABLES_H
