// SPDX-License-Identifier: Apache-2.0
// Simplified <-> traditional lookups of code page 936 characters and phrases,
// over tables generated from OpenCC's dictionaries (tools/gen_script_tables.py
// for single characters, tools/gen_phrase_tables.py for phrases). The lookups
// are inline so that the mapping walks keep them in their inner loops.
#ifndef VANTREL_PLATFORM_SCRIPT_TABLES_H
#define VANTREL_PLATFORM_SCRIPT_TABLES_H

#include <cstddef>
#include <cstdint>

namespace vantrel {
namespace platform {

#if defined(__GNUC__)
#define VANTREL_TABLE_VISIBILITY __attribute__((visibility("hidden")))
#else
#define VANTREL_TABLE_VISIBILITY
#endif

namespace script_internal {
// One table per direction: 126 x 256 units (63 KB each), index
// (lead - 0x81) * 256 + trail. Every entry holds the pair after mapping, as
// lead << 8 | trail: the counterpart of a character that has one, the pair
// itself otherwise (a character that keeps its form, and every pair whose
// trail byte cannot end a character: 0x00-0x3F, 0x7F, 0xFF).
extern const std::uint16_t kToTraditional[126 * 256] VANTREL_TABLE_VISIBILITY;
extern const std::uint16_t kToSimplified[126 * 256] VANTREL_TABLE_VISIBILITY;
}  // namespace script_internal

// A phrase dictionary of one direction. Phrases are found by their first two
// characters, the bigram: four code page 936 bytes read as a little-endian
// 32-bit key. The key sits in one of two slots of `keys` (two-choice
// hashing, see has_phrases); `groups` gives, for that slot, the offset in `entries` of the
// phrases that start with the bigram, longest first, each as
//   n (one byte, characters in the phrase, at least 2)
//   the phrase's characters after the bigram (2 * (n - 2) bytes)
//   the mapped phrase (2 * n bytes)
// and a 0 byte after the last one. Every character of a phrase and of its
// mapped form is a double-byte character, so a phrase maps in place.
struct PhraseDictionary {
    const std::uint32_t* keys;
    const std::uint32_t* groups;
    const unsigned char* entries;
    unsigned slot_bits;
    std::size_t max_phrase_bytes;  // the longest phrase, in bytes
};

extern const PhraseDictionary kPhrasesToTraditional VANTREL_TABLE_VISIBILITY;
extern const PhraseDictionary kPhrasesToSimplified VANTREL_TABLE_VISIBILITY;

#undef VANTREL_TABLE_VISIBILITY

enum class ScriptMapping { to_traditional, to_simplified };

inline const std::uint16_t* character_table(ScriptMapping mapping) {
    return mapping == ScriptMapping::to_traditional ? script_internal::kToTraditional
                                                     : script_internal::kToSimplified;
}

inline const PhraseDictionary& phrase_dictionary(ScriptMapping mapping) {
    return mapping == ScriptMapping::to_traditional ? kPhrasesToTraditional
                                                     : kPhrasesToSimplified;
}

// The two slots a bigram may sit in (the generator places keys the same way).
constexpr std::uint64_t kPhraseHash1 = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kPhraseHash2 = 0xC2B2AE3D27D4EB4Full;

// Whether some phrase starts with `bigram`. Both slots are read and
// compared without a branch, so the two loads go out together.
inline bool has_phrases(const PhraseDictionary& d, std::uint32_t bigram) {
    const unsigned shift = 64 - d.slot_bits;
    const auto first = static_cast<std::size_t>((bigram * kPhraseHash1) >> shift);
    const auto second = static_cast<std::size_t>((bigram * kPhraseHash2) >> shift);
    return (d.keys[first] == bigram) | (d.keys[second] == bigram);
}

// The phrases that start with `bigram`, longest first (format above), or
// null when no phrase does.
inline const unsigned char* find_phrases(const PhraseDictionary& d, std::uint32_t bigram) {
    const unsigned shift = 64 - d.slot_bits;
    const auto first = static_cast<std::size_t>((bigram * kPhraseHash1) >> shift);
    const auto second = static_cast<std::size_t>((bigram * kPhraseHash2) >> shift);
    if (d.keys[first] == bigram) return d.entries + d.groups[first];
    if (d.keys[second] == bigram) return d.entries + d.groups[second];
    return nullptr;
}

}  // namespace platform
}  // namespace vantrel

#endif  // VANTREL_PLATFORM_SCRIPT_TABLES_H
