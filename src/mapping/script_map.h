// SPDX-License-Identifier: Apache-2.0
// Simplified <-> traditional mapping of code page 936 text in place, by
// character and by phrase.
#ifndef VANTREL_MAPPING_SCRIPT_MAP_H
#define VANTREL_MAPPING_SCRIPT_MAP_H

#include <cstddef>

#include "tables/script_tables.h"

namespace vantrel {
namespace mapping {

using tables::ScriptMapping;

// The exports: map the terminated text in place, character by character.
// Every character keeps its width, so nothing can fail: both return 0.
int to_traditional(char* text) noexcept;
int to_simplified(char* text) noexcept;

// Rewrites text[0, length) in place, each double-byte character on its own.
//
// The walk reads code page 936: a lead byte 0x81-0xFE with a trail byte
// 0x40-0x7E or 0x80-0xFE is one character and is replaced when it has a
// counterpart; every other byte (ASCII, 0x80, 0xFF, a lead byte whose next
// byte is no trail, a lead byte at the end) stays as it is. A lead byte is
// always taken together with the byte after it: when that byte is no trail
// it cannot start a character either, so the walk is where it would be after
// taking the lead alone.
void map_characters(ScriptMapping mapping, unsigned char* text, std::size_t length) noexcept;

// Rewrites text[0, length) in place by phrase, as OpenCC converts: at each
// double-byte character the longest phrase of the dictionary that starts
// there is replaced as a whole, and the walk goes on after it; a character
// that starts no phrase is mapped on its own (as map_characters does). Every
// other byte stays as it is.
//
// For text that comes in chunks: with `more` false the whole text is mapped
// and `length` is returned. With `more` true, more text follows, and only the
// bytes whose mapping nothing after them can change are mapped: the call
// returns their number k, and text[k, length) is left as it was, to be given
// again at the start of the next call followed by the next chunk. Then the
// chunks map exactly as the whole text in one call. k is at least
// length - max_phrase_bytes(mapping) (when that is positive), so a chunk of
// more than that many bytes always makes progress.
std::size_t map_phrases(ScriptMapping mapping, unsigned char* text, std::size_t length,
                        bool more = false) noexcept;

// The longest phrase of the dictionary that the text at p holds before end
// (p at a double-byte character): its length in bytes (0 when no phrase
// starts at p), its mapped form, and its record for wide_phrase_character.
// map_phrases replaces exactly these.
struct PhraseMatch {
    std::size_t bytes;
    const unsigned char* mapped;
    const unsigned char* record;
};
PhraseMatch longest_phrase(ScriptMapping mapping, const unsigned char* p,
                           const unsigned char* end) noexcept;

// For text that can hold it (UTF-8): the counterpart of the double-byte
// character `pair` (lead << 8 | trail) when the code page lacks it and the
// character walks keep the character as it is; 0 otherwise.
char32_t wide_character(ScriptMapping mapping, unsigned pair) noexcept;

// Likewise for character `index` of the phrase of `record`: the character of
// OpenCC's mapped phrase that the code page lacks, or 0.
char32_t wide_phrase_character(ScriptMapping mapping, const unsigned char* record,
                               std::size_t index) noexcept;

// The longest phrase of a direction, in bytes.
inline std::size_t max_phrase_bytes(ScriptMapping mapping) {
    return tables::phrase_dictionary(mapping).max_phrase_bytes;
}

}  // namespace mapping
}  // namespace vantrel

#endif  // VANTREL_MAPPING_SCRIPT_MAP_H
