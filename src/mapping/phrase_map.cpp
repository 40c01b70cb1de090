// SPDX-License-Identifier: Apache-2.0
// Simplified <-> traditional mapping by phrase, in place: forward maximum
// matching over a phrase dictionary, single characters where no phrase
// starts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dispatch/kernels.h"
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

// The record of the longest phrase that starts at c, a double-byte
// character with three bytes after it before end, or null.
inline const unsigned char* longest_at(const tables::PhraseDictionary& dictionary,
                                       const unsigned char* c, const unsigned char* end) {
    const std::uint32_t first = (c[0] - 0x81u) * 256u + c[1];
    const std::uint32_t second = c[2] | static_cast<std::uint32_t>(c[3]) << 8;
    if (!tables::has_phrases(dictionary, first, second)) return nullptr;
    return longest_record(tables::find_phrases(dictionary, first, second), c, end);
}

// Whether some phrase that changes the text starts at c, a double-byte
// character with three bytes after it before end: a look at the small index
// of those phrases alone, which most places that the change filter lets
// pass leave without reading the dictionary.
inline bool change_may_start(const tables::PhraseDictionary& dictionary, const unsigned char* c,
                             const unsigned char* end) {
    const std::uint32_t first = (c[0] - 0x81u) * 256u + c[1];
    const std::uint32_t second = c[2] | static_cast<std::uint32_t>(c[3]) << 8;
    const unsigned char* e = tables::changing_phrases(dictionary, first, second);
    if (e == nullptr) return false;
    const auto room = static_cast<std::size_t>(end - c);
    for (; *e != 0; e += 1 + (2u * *e - 4)) {
        const std::size_t tail_bytes = 2u * *e - 4;
        if (tail_bytes + 4 > room) continue;
        std::size_t i = 0;
        while (i < tail_bytes && c[4 + i] == e[1 + i]) ++i;
        if (i == tail_bytes) return true;
    }
    return false;
}

// Whether the phrase of `record`, found at c, maps otherwise than its
// characters do one at a time.
inline bool changes_mapping(const std::uint16_t* table, const unsigned char* record,
                            const unsigned char* c) {
    const std::size_t bytes = 2u * *record;
    const unsigned char* const mapped = record + 1 + (bytes - 4);
    for (std::size_t i = 0; i < bytes; i += 2) {
        const unsigned pair = table[(c[i] - 0x81u) * 256u + c[i + 1]];
        if (pair != (static_cast<unsigned>(mapped[i]) << 8 | mapped[i + 1])) return true;
    }
    return false;
}

// The walk a character at a time, with a lookup at each double-byte
// character, from p (a segment start) while p is before stop; returns where
// it stopped, a segment start (or end).
unsigned char* walk_exactly(const tables::PhraseDictionary& dictionary,
                            const std::uint16_t* table, unsigned char* p,
                            const unsigned char* stop, unsigned char* end) {
    while (p < stop) {
        const unsigned lead = *p;
        if (lead - 0x81u < 0x7Eu) {  // a lead byte 0x81-0xFE
            if (end - p >= 4) {      // the bigram lies before end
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
                return p + 1;
            }
            store_pair(p, table[(lead - 0x81u) * 256u + p[1]]);
            p += 2;
        } else if (lead < 0x80) {
            p = skip_ascii(p, end);
        } else {  // 0x80 and 0xFF are single-byte characters
            ++p;
        }
    }
    return p;
}

// The mapping by phrase of a long text, a chunk of up to 4 KB at a time.
//
// The mapping by phrase differs from the mapping by character only inside
// the phrases the walk takes that map otherwise than their characters do
// (most of a dictionary's phrases do not: they are there to keep the walk
// from taking a shorter one that does). The walk takes such a phrase at c
// only when it is the longest phrase at c and c is where the walk stands,
// the start of a segment. So each chunk is
//   1. mapped by character into a buffer, and the characters found that
//      pass the change filter with the character and two bytes after them
//      (no phrase that changes the text starts anywhere else), in 64-byte
//      blocks, without a branch per character (the level's kernel, or plain
//      loops);
//   2. cut after its last byte that no phrase can hold: an ASCII byte, 0x80,
//      0xFF, a lead byte with no trail, or a character of no phrase
//      (kPhraseCharacters). No phrase runs across such a byte, so the walk
//      starts a segment after it, and the next chunk starts there;
//   3. at each character of step 1 before the cut, in order, the small
//      index of the phrases that change the text is asked whether one may
//      start there, and if so the dictionary for the longest phrase; if that
//      phrase changes the text, the walk is run from a place known to start
//      a segment up to c, to learn whether c starts one: where the last walk
//      stopped, or the character after a byte of step 2. The phrases the
//      walk takes that change the text are copied over the buffer. When no
//      phrase holds the character before c followed by the one at c (the
//      filter of such pairs says so), c starts a segment without a walk: no
//      segment can run across them;
//   4. copied back from the buffer up to the cut.
// The lookups read the text as it was: nothing is written to it before
// step 4. A chunk whose cut would leave most of it for the next chunk (a
// long run of characters that phrases hold) is walked a character at a
// time instead, past its end.
class ChunkWalk {
public:
    ChunkWalk(ScriptMapping mapping, const tables::PhraseDictionary& dictionary, unsigned char* end)
        : mapping_(mapping),
          table_(tables::character_table(mapping)),
          dictionary_(dictionary),
          end_(end),
          blocks_(codec::active_kernels.phrase_block_loop(codec::Kernel::phrase_blocks)) {}

    // Maps `blocks` (1 to 64) blocks from p, a segment start; returns where
    // it stopped, a segment start at most 32 bytes past the blocks. Reads up
    // to 64 bytes past the blocks and looks phrases up to the end of the
    // text.
    unsigned char* map_chunk(unsigned char* p, std::size_t blocks);

private:
    static constexpr std::size_t kMaxBlocks = 64;

    void map_blocks(const unsigned char* p, std::size_t blocks);
    bool starts_character(const unsigned char* c) const {
        const auto offset = static_cast<std::size_t>(c - base_);
        return (starts_[offset / 64] >> (offset % 64) & 1u) != 0;
    }
    unsigned char* segment_start_before(unsigned char* c) const;
    // Whether the character at c and the one after it may follow each other
    // inside some phrase.
    bool pair_may_be_inner(const unsigned char* c) const {
        return tables::may_be_inner(dictionary_, (c[0] - 0x81u) * 256u + c[1],
                                    c[2] | static_cast<std::uint32_t>(c[3]) << 8);
    }
    unsigned char* walk(unsigned char* from, const unsigned char* to);
    void keep(const unsigned char* at, const unsigned char* record) {
        const std::size_t bytes = 2u * *record;
        std::memcpy(out_ + (at - base_), record + 1 + (bytes - 4), bytes);
    }

    ScriptMapping mapping_;
    const std::uint16_t* table_;
    const tables::PhraseDictionary& dictionary_;
    unsigned char* end_;
    codec::PhraseBlockLoop* blocks_;
    unsigned char* base_ = nullptr;   // the chunk's first byte
    unsigned char* known_ = nullptr;  // where the last walk stopped, a segment start
    std::uint64_t starts_[kMaxBlocks];
    std::uint64_t candidates_[kMaxBlocks];
    unsigned char out_[kMaxBlocks * kBlockBytes + 1];  // the chunk mapped
};

void ChunkWalk::map_blocks(const unsigned char* p, std::size_t blocks) {
    if (blocks_ != nullptr) {
        blocks_(dictionary_.characters_and_followers, dictionary_.change_filter,
                dictionary_.change_bits, p, blocks, out_, starts_, candidates_);
        return;
    }
    std::uint64_t carry = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        const unsigned char* const block = p + kBlockBytes * b;
        const std::uint64_t block_starts = pair_starts(lead_range_mask(block) & ~carry);
        carry = block_starts >> 63;
        starts_[b] = block_starts;
        std::uint64_t found = 0;
        for (std::uint64_t rest = block_starts; rest != 0; rest &= rest - 1) {
            const auto i = static_cast<unsigned>(__builtin_ctzll(rest));
            const unsigned char* const c = block + i;
            if (c[2] - 0x81u >= 0x7Eu) continue;
            if (tables::may_change(dictionary_, c)) found |= std::uint64_t{1} << i;
        }
        candidates_[b] = found;
    }
    const std::size_t bytes = kBlockBytes * blocks + static_cast<std::size_t>(carry);
    std::memcpy(out_, p, bytes);
    map_characters(mapping_, out_, bytes);
}

// The last place at or before c (a character of the chunk, at or after
// known_) known to start a segment: known_, or the character after a byte
// that no phrase can hold.
unsigned char* ChunkWalk::segment_start_before(unsigned char* c) const {
    while (c - known_ >= 2) {
        unsigned char* const before = c - 2;
        // Not a character at c - 2: the byte at c - 1 stands alone.
        if (!starts_character(before)) return c;
        if (!tables::in_some_phrase(dictionary_, (before[0] - 0x81u) * 256u + before[1])) return c;
        c = before;
    }
    return c == known_ + 1 ? c : known_;
}

// Walks from `from`, a segment start, to the first segment start at or
// after `to`, over double-byte characters only, keeping the phrases it
// takes that change the text; returns where it stopped.
unsigned char* ChunkWalk::walk(unsigned char* from, const unsigned char* to) {
    while (from < to) {
        const unsigned char* const record = longest_at(dictionary_, from, end_);
        if (record == nullptr) {
            from += 2;
            continue;
        }
        if (changes_mapping(table_, record, from)) keep(from, record);
        from += 2u * *record;
    }
    return from;
}

unsigned char* ChunkWalk::map_chunk(unsigned char* p, std::size_t blocks) {
    base_ = p;
    known_ = p;
    map_blocks(p, blocks);
    // The chunk ends after its last character (a character at the last
    // byte of its blocks takes the byte after them).
    unsigned char* const chunk_end =
        p + kBlockBytes * blocks + static_cast<std::size_t>(starts_[blocks - 1] >> 63);
    unsigned char* const cut = segment_start_before(chunk_end);
    if (static_cast<std::size_t>(cut - p) < kBlockBytes * blocks / 2) {
        return walk_exactly(dictionary_, table_, p, chunk_end, end_);
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::uint64_t rest = candidates_[b]; rest != 0; rest &= rest - 1) {
            unsigned char* const c = p + kBlockBytes * b + __builtin_ctzll(rest);
            if (c >= cut) break;
            if (c < known_) continue;  // inside a segment the last walk took
            if (!change_may_start(dictionary_, c, end_)) continue;
            const unsigned char* const record = longest_at(dictionary_, c, end_);
            if (record == nullptr || !changes_mapping(table_, record, c)) continue;
            unsigned char* const start = segment_start_before(c);
            unsigned char* const at =
                c - start >= 2 && starts_character(c - 2) && !pair_may_be_inner(c - 2)
                    ? c
                    : walk(start, c);
            if (at == c) {
                keep(c, record);
                known_ = c + 2u * *record;
            } else {
                known_ = at;
            }
        }
    }
    std::memcpy(p, out_, static_cast<std::size_t>(cut - p));
    return cut;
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
    // Chunks while each has its blocks, the 64 bytes its scan reads after
    // them and the longest phrase after that before limit.
    constexpr std::size_t kMargin = 2 * kBlockBytes + 32;
    if (limit - p >= static_cast<std::ptrdiff_t>(kBlockBytes + kMargin)) {
        ChunkWalk chunks(mapping, dictionary, end);
        while (limit - p >= static_cast<std::ptrdiff_t>(kBlockBytes + kMargin)) {
            const auto room = static_cast<std::size_t>(limit - p) - kMargin;
            p = chunks.map_chunk(p, std::min<std::size_t>(room / kBlockBytes, 64));
        }
    }
    // Character by character: the rest.
    p = walk_exactly(dictionary, table, p, limit, end);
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
