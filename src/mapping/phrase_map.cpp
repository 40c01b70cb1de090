// SPDX-License-Identifier: Apache-2.0
// Simplified <-> traditional mapping by phrase, in place: forward maximum
// matching over a phrase dictionary, single characters where no phrase
// starts.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "mapping/pair_starts.h"
#include "mapping/script_map.h"
#include "mapping/walk_steps.h"

namespace vantrel {
namespace mapping {
namespace {

// The record of the longest phrase of `group` (the dictionary's phrases that
// share the bigram at p, longest first) that the text at p holds before
// end, or null. A record is n, the characters after the bigram, the mapped
// phrase.
inline const unsigned char* longest_record(const unsigned char* group, const unsigned char* p,
                                           const unsigned char* end) {
    const auto room = static_cast<std::size_t>(end - p);
    for (const unsigned char* e = group; *e != 0;) {
        const std::size_t bytes = 2u * *e;
        const unsigned char* const tail = e + 1;  // the characters after the bigram
        const std::size_t tail_bytes = bytes - 4;
        if (bytes <= room) {
            std::size_t i = 0;
            while (i < tail_bytes && p[4 + i] == tail[i]) ++i;
            if (i == tail_bytes) return e;
        }
        e = tail + tail_bytes + bytes;
    }
    return nullptr;
}

// Replaces the longest phrase that the text at p holds and returns its
// length in bytes; 0 when there is none.
inline std::size_t replace_longest(const unsigned char* group, unsigned char* p,
                                   const unsigned char* end) {
    const unsigned char* const record = longest_record(group, p, end);
    if (record == nullptr) return 0;
    const std::size_t bytes = 2u * *record;
    std::memcpy(p, record + 1 + (bytes - 4), bytes);
    return bytes;
}

// Replaces the longest phrase that starts at c, a lead byte with three
// bytes after it before end, and returns its length in bytes; 0 when none
// does, and the character is left to the caller. The caller's next step does
// not wait for the lookup: a branch, not a data dependency, tells a phrase.
// The dictionary's bigram filter is asked first.
inline std::size_t replace_filtered_phrase_at(const tables::PhraseDictionary& dictionary,
                                     unsigned char* c, const unsigned char* end) {
    const std::uint32_t first = (c[0] - 0x81u) * 256u + c[1];
    const std::uint32_t second = c[2] | static_cast<std::uint32_t>(c[3]) << 8;
    if (!tables::may_have_phrases(dictionary, first, second)) return 0;
    if (!tables::has_phrases(dictionary, first, second)) return 0;
    return replace_longest(tables::find_phrases(dictionary, first, second), c, end);
}

// For a dictionary with a filter, where most characters start no phrase:
// maps from p, a character, a 64-byte block at a time while every character
// of the block is before limit and has its bigram before end, and returns
// where it stops, a character. The characters of a block are found at once
// (no branch at each switch between ASCII and Han), and a phrase that runs
// past the block moves the next block to where it ends.
unsigned char* map_filtered_blocks(const tables::PhraseDictionary& dictionary,
                                   const std::uint16_t* table, unsigned char* p,
                                   const unsigned char* limit, const unsigned char* end) {
    while (limit - p > static_cast<std::ptrdiff_t>(kBlockBytes) &&
           end - p >= static_cast<std::ptrdiff_t>(kBlockBytes + 3)) {
        const std::uint64_t leads = lead_range_mask(p);
        if (leads == 0) {
            p += kBlockBytes;
            continue;
        }
        std::uint64_t starts = pair_starts(leads);
        unsigned char* next = p + kBlockBytes + (starts >> 63);
        do {
            unsigned char* const c = p + __builtin_ctzll(starts);
            const std::size_t phrase = replace_filtered_phrase_at(dictionary, c, end);
            if (phrase == 0) {
                store_pair(c, table[(c[0] - 0x81u) * 256u + c[1]]);
                starts &= starts - 1;
                continue;
            }
            const auto after = static_cast<std::size_t>(c - p) + phrase;
            if (after >= kBlockBytes) {
                next = p + after;
                break;
            }
            // The characters of a phrase are double-byte characters, so the
            // next one starts where a start of the block is, or later.
            starts &= ~std::uint64_t{0} << after;
        } while (starts != 0);
        p = next;
    }
    return p;
}

}  // namespace

// Aligned to a cache line: the speed of the character-by-character loop
// below varies by a third with where its jumps fall (on processors that slow
// a jump crossing a 32-byte boundary), and this placement is the fast one.
#if defined(__GNUC__)
__attribute__((aligned(64)))
#endif
std::size_t map_phrases(ScriptMapping mapping, unsigned char* text, std::size_t length,
                        bool more) noexcept {
    const std::uint16_t* const table = tables::character_table(mapping);
    // A copy in locals: the byte stores below could alias the tables'
    // pointers in memory, and the compiler would load them again each time.
    const tables::PhraseDictionary dictionary = tables::phrase_dictionary(mapping);
    unsigned char* p = text;
    unsigned char* const end = text + length;
    // The replacement at p depends on text[p, p + longest phrase) and on
    // nothing after it. With more text to come, the walk stops at the first
    // character that the bytes at hand cannot decide.
    const std::size_t window = dictionary.max_phrase_bytes;
    unsigned char* const limit = !more ? end : length >= window ? end - (window - 1) : text;
    if (dictionary.filter_bits != 0) p = map_filtered_blocks(dictionary, table, p, limit, end);
    // Character by character: the rest, or the whole text for a dictionary
    // without a filter (its lookups at most characters are faster in this
    // walk than in the blocks). Every bigram read below lies before end.
    unsigned char* const bigrams_end = length >= 3 ? end - 3 : text;
    while (p < limit) {
        const unsigned lead = *p;
        if (lead - 0x81u < 0x7Eu) {  // a lead byte 0x81-0xFE
            if (p < bigrams_end) {
                const std::uint32_t first = (lead - 0x81u) * 256u + p[1];
                const std::uint32_t second = p[2] | static_cast<std::uint32_t>(p[3]) << 8;
                if (tables::has_phrases(dictionary, first, second)) {
                    const std::size_t replaced = replace_longest(
                        tables::find_phrases(dictionary, first, second), p, end);
                    if (replaced != 0) {
                        p += replaced;
                        continue;
                    }
                }
            } else if (end - p < 2) {  // a lead byte at the very end stays
                ++p;
                break;
            }
            store_pair(p, table[(lead - 0x81u) * 256u + p[1]]);
            p += 2;
        } else if (lead < 0x80) {
            p = skip_ascii(p, end);
        } else {  // 0x80 and 0xFF are single-byte characters
            ++p;
        }
    }
    return static_cast<std::size_t>(p - text);
}

PhraseMatch longest_phrase(ScriptMapping mapping, const unsigned char* p,
                           const unsigned char* end) noexcept {
    if (end - p < 4) return {0, nullptr, nullptr};
    const tables::PhraseDictionary& dictionary = tables::phrase_dictionary(mapping);
    const std::uint32_t first = (p[0] - 0x81u) * 256u + p[1];
    const std::uint32_t second = p[2] | static_cast<std::uint32_t>(p[3]) << 8;
    const unsigned char* const record =
        longest_record(tables::find_phrases(dictionary, first, second), p, end);
    if (record == nullptr) return {0, nullptr, nullptr};
    const std::size_t bytes = 2u * *record;
    return {bytes, record + 1 + (bytes - 4), record};
}

char32_t wide_phrase_character(ScriptMapping mapping, const unsigned char* record,
                               std::size_t index) noexcept {
    const tables::PhraseDictionary& dictionary = tables::phrase_dictionary(mapping);
    const auto offset = static_cast<std::size_t>(record - dictionary.entries);
    for (const std::uint32_t* w = dictionary.wide_phrases; w[0] != 0; w += 3) {
        if (w[0] == offset && w[1] == index) return w[2];
    }
    return 0;
}

char32_t wide_character(ScriptMapping mapping, unsigned pair) noexcept {
    const tables::WideCharacters& wide = tables::wide_characters(mapping);
    std::size_t lo = 0, hi = wide.count;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const unsigned unit = wide.units[3 * mid];
        if (unit == pair) {
            return static_cast<char32_t>(wide.units[3 * mid + 1]) << 16 | wide.units[3 * mid + 2];
        }
        if (unit < pair) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return 0;
}

}  // namespace mapping
}  // namespace vantrel
