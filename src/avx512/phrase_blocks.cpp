// SPDX-License-Identifier: Apache-2.0
// The blocks of the mapping by phrase, AVX-512 level (with VBMI and VBMI2):
// a chunk's 64-byte blocks sixteen at a time, in steps that each go over
// the sixteen blocks, so that the table lookups of many blocks are made
// together, sixteen lanes at a time, and wait on nothing but their indices:
//   1. the characters that start in each block, their table indices
//      compressed out of the block and written in turn;
//   2. their entries gathered sixteen at a time: each entry holds the
//      character's new form and the mask of the characters that follow it
//      in phrases that change the text, so the one gather that maps a
//      character also rules out most places where such a phrase may start
//      (four in five on Chinese text);
//   3. each block with its new forms expanded back in place (as
//      avx512/map_characters.cpp does, but into a buffer), and its places
//      left that a double-byte character follows;
//   4. each such place's byte position made the 32-bit key of its bigram
//      and the two bytes after it by two two-register byte permutes, the
//      keys' filter buckets and fingerprints written in turn, and the
//      buckets gathered sixteen places at a time (about six places a block
//      on Chinese text).
// A block took two gathers for its characters and one for its places
// before, the latter waiting on the former. On AMD Zen 5, the mapping by
// phrase on the benchmark's `han` and `mixed`: 54.4 and 21.6 µs so, 48.8
// and 19.1 with the places alone batched (step 4), 45.0 and 16.4 with the
// characters too, in the fast state; 86 and 32.6 µs, then 66 and 23 in
// the slow one.
#include "avx512/begin.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "avx512/character_indices.h"
#include "dispatch/isa_target.h"
#include "dispatch/kernels.h"
#include "generic/code_layout.h"
#include "mapping/pair_starts.h"
#include "tables/script_tables.h"

#if VANTREL_X86_VARIANTS
namespace vantrel {
namespace codec {
namespace {

// Bytes 0x81-0xFE, the lead bytes' range.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline std::uint64_t lead_range(__m512i bytes) {
    return _mm512_mask_cmple_epu8_mask(
        _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(static_cast<char>(0x81))), bytes,
        _mm512_set1_epi8(static_cast<char>(0xFE)));
}

// The filter's bucket and fingerprints of the sixteen places at the byte
// positions of `positions` (in the low bytes of its 32-bit lanes), each
// with the character after it and the two bytes after that: the bucket's
// index, and the fingerprint of the place's bigram | that of its three
// characters << 16, each made odd.
struct Places {
    __m512i bucket;
    __m512i prints;
};

VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline Places places_at(__m512i positions,
                                                                        __m512i text,
                                                                        __m512i next,
                                                                        __m128i shift) {
    const __m512i spread = _mm512_mullo_epi32(positions, _mm512_set1_epi32(0x01010101));
    // Byte k of each lane from byte position + (2, 3, 1, 0)[k]: the key
    // (lead - 0x81) << 24 | trail << 16 | second trail << 8 | second lead.
    const __m512i key = _mm512_maskz_sub_epi32(
        0xFFFF,
        _mm512_permutex2var_epi8(
            text, _mm512_maskz_add_epi32(0xFFFF, spread, _mm512_set1_epi32(0x00010302)), next),
        _mm512_set1_epi32(static_cast<int>(0x81000000u)));
    // Bytes position + 4 and + 5 in the low half of each lane.
    const __m512i third = _mm512_maskz_permutex2var_epi8(
        0x3333333333333333ull, text,
        _mm512_maskz_add_epi32(0xFFFF, spread, _mm512_set1_epi32(0x0504)), next);
    const __m512i g =
        _mm512_mullo_epi32(key, _mm512_set1_epi32(static_cast<int>(tables::kFingerprintHash)));
    const __m512i three = _mm512_mullo_epi32(
        _mm512_xor_si512(g, third), _mm512_set1_epi32(static_cast<int>(tables::kPhraseHash)));
    return {_mm512_srl_epi32(_mm512_mullo_epi32(key, _mm512_set1_epi32(static_cast<int>(
                                                          tables::kPhraseHash))),
                             shift),
            _mm512_or_si512(_mm512_ternarylogic_epi32(
                                _mm512_srli_epi32(g, 16), three,
                                _mm512_set1_epi32(static_cast<int>(0xFFFF0000u)), 0xF8),
                            _mm512_set1_epi32(0x00010001))};
}

// The lanes of `lanes` whose place passes the filter: its bucket holds the
// fingerprint of its bigram or of its three characters, or is all ones. A
// lane's fingerprints are compared with its bucket's two 16-bit lanes as
// they are and swapped.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline __mmask16 pass_filter(
    __m512i bucket, __m512i prints, __mmask16 lanes, const std::uint32_t* filter) {
    const __m512i words =
        _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, bucket, filter, 4);
    const std::uint32_t equal = _mm512_cmpeq_epi16_mask(words, prints) |
                                _mm512_cmpeq_epi16_mask(_mm512_ror_epi32(words, 16), prints);
    const __mmask16 wild = _mm512_mask_cmpeq_epi32_mask(lanes, words, _mm512_set1_epi32(-1));
    return static_cast<__mmask16>((_pext_u32(equal | equal >> 1, 0x55555555u) & lanes) | wild);
}

// The lanes of `entries` (characters_and_followers of sixteen characters)
// whose mask holds the bit of the character in the same lane of `next`.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline __mmask16 followed_as_in_phrases(
    __m512i entries, __m512i next) {
    // 1 << (16 + follower_bit(next)).
    const __m512i bit = _mm512_sllv_epi32(
        _mm512_set1_epi32(0x10000),
        _mm512_srli_epi32(
            _mm512_mullo_epi32(next, _mm512_set1_epi32(static_cast<int>(tables::kPhraseHash))),
            tables::kFollowerShift));
    return _mm512_test_epi32_mask(entries, bit);
}

// The new form of the character whose lead byte is at `source[-1]` and
// trail byte at `source[0]`, written at `o[-1]` and `o[0]`: a character at
// a block's last byte.
inline void map_pair_across(const std::uint32_t* characters, const unsigned char* source,
                            unsigned char* o) {
    const unsigned pair = characters[(source[-1] - 0x81u) * 256u + source[0]];
    o[-1] = static_cast<unsigned char>(pair >> 8);
    o[0] = static_cast<unsigned char>(pair);
}

}  // namespace

VANTREL_TARGET_AVX512_VBMI void phrase_blocks_avx512(const std::uint32_t* characters,
                                                     const std::uint32_t* filter, unsigned bits,
                                                     const unsigned char* p, std::size_t blocks,
                                                     unsigned char* out, std::uint64_t* starts,
                                                     std::uint64_t* candidates) {
    const __m512i iota = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50,
                                         49, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36,
                                         35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22,
                                         21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7,
                                         6, 5, 4, 3, 2, 1, 0);
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(32 - bits));
    // Sixteen blocks at a time; a block holds at most 32 characters and
    // places, and each write is of sixteen lanes: the arrays have room for
    // both. The lanes past those written are never used.
    constexpr std::size_t kBatch = 16;
    constexpr std::size_t kRoom = kBatch * 32 + 32;
    std::uint32_t index[kRoom];      // the characters' table indices, in turn
    std::uint32_t entries[kRoom];    // their entries
    // Bit k: character k's mask holds the character after it; a word past
    // the last, for the 8-byte reads of the bits of a block.
    std::uint64_t follow[kRoom / 64 + 2];
    std::uint32_t first_of[kBatch];  // each block's first character
    std::uint32_t buckets[kRoom];
    std::uint32_t prints[kRoom];
    std::uint32_t where[kRoom];
    __m512i text = _mm512_loadu_si512(p);
    std::uint64_t leads = lead_range(text);
    std::uint64_t carry = 0;  // a character at the last byte of the block before
    for (std::size_t first = 0; first < blocks; first += kBatch) {
        const std::size_t count_blocks = blocks - first > kBatch ? kBatch : blocks - first;
        const unsigned char* const at = p + 64 * first;
        // The characters that start in each block (one at its last byte is
        // mapped with the next block), their indices written in turn, and
        // the characters that a double-byte character follows.
        std::size_t n = 0;
        for (std::size_t k = 0; k < count_blocks; ++k) {
            const __m512i next = _mm512_loadu_si512(at + 64 * k + 64);
            const std::uint64_t next_leads = lead_range(next);
            const std::uint64_t block_starts = mapping::pair_starts(leads & ~carry);
            carry = block_starts >> 63;
            starts[first + k] = block_starts;
            candidates[first + k] = block_starts & (leads >> 2 | next_leads << 62);
            const std::uint64_t whole = block_starts & ~(std::uint64_t{1} << 63);
            const __m512i lead_bytes = _mm512_maskz_compress_epi8(whole, text);
            const __m512i trail_bytes = _mm512_maskz_compress_epi8(whole << 1, text);
            _mm512_storeu_si512(index + n,
                                character_indices(_mm512_castsi512_si128(lead_bytes),
                                                  _mm512_castsi512_si128(trail_bytes)));
            const unsigned count = static_cast<unsigned>(__builtin_popcountll(whole));
            _mm512_storeu_si512(index + n + 16,
                                character_indices(_mm512_extracti32x4_epi32(lead_bytes, 1),
                                                  _mm512_extracti32x4_epi32(trail_bytes, 1)));
            first_of[k] = static_cast<std::uint32_t>(n);
            n += count;
            text = next;
            leads = next_leads;
        }
        index[n] = 0;
        // Their entries, sixteen at a time, and whether each one's mask
        // holds the character after it (for the last of a block, the next
        // block's first: it passes anyway).
        for (std::size_t i = 0; i < n; i += 16) {
            // (BZHI reads the low byte of its count alone.)
            const auto lanes = static_cast<__mmask16>(
                n - i >= 16 ? 0xFFFFu : _bzhi_u32(0xFFFFu, static_cast<unsigned>(n - i)));
            const __m512i found = _mm512_mask_i32gather_epi32(
                _mm512_setzero_si512(), lanes, _mm512_maskz_loadu_epi32(lanes, index + i),
                characters, 4);
            _mm512_storeu_si512(entries + i, found);
            const std::uint64_t held = followed_as_in_phrases(
                found, _mm512_maskz_loadu_epi32(lanes, index + i + 1));
            if (i % 64 == 0) follow[i / 64] = 0;
            follow[i / 64] |= held << (i % 64);
        }
        follow[n / 64 + 1] = 0;
        // Each block reads two vectors of entries: zeros past the last.
        const std::size_t rounded = (n + 15) & ~std::size_t{15};
        _mm512_storeu_si512(entries + rounded, _mm512_setzero_si512());
        _mm512_storeu_si512(entries + rounded + 16, _mm512_setzero_si512());
        // Each block with its characters' new forms, and its places where a
        // changing phrase may start as far as the masks tell: the
        // characters whose next character's bit is set in their mask, and
        // the last one.
        for (std::size_t k = 0; k < count_blocks; ++k) {
            const std::size_t b = first + k;
            unsigned char* const o = out + 64 * b;
            const __m512i here = _mm512_loadu_si512(at + 64 * k);
            const std::uint64_t whole = starts[b] & ~(std::uint64_t{1} << 63);
            std::uint64_t may_start = std::uint64_t{1} << 63;
            if (whole != 0) {
                const unsigned count = static_cast<unsigned>(__builtin_popcountll(whole));
                const std::uint32_t i = first_of[k];
                std::uint64_t bits_here;
                std::memcpy(&bits_here, reinterpret_cast<const unsigned char*>(follow) + i / 8, 8);
                const std::uint64_t followed =
                    _bzhi_u64(bits_here >> (i % 8), count - 1) | std::uint64_t{1} << (count - 1);
                may_start |= _pdep_u64(followed, whole);
                const __m512i new_lo = _mm512_loadu_si512(entries + i);
                const __m512i new_hi = _mm512_loadu_si512(entries + i + 16);
                const __m256i new_leads = _mm256_inserti128_si256(
                    _mm256_castsi128_si256(_mm512_cvtepi32_epi8(_mm512_srli_epi32(new_lo, 8))),
                    _mm512_cvtepi32_epi8(_mm512_srli_epi32(new_hi, 8)), 1);
                const __m256i new_trails = _mm256_inserti128_si256(
                    _mm256_castsi128_si256(_mm512_cvtepi32_epi8(new_lo)),
                    _mm512_cvtepi32_epi8(new_hi), 1);
                const __m512i result =
                    _mm512_mask_expand_epi8(here, whole, _mm512_zextsi256_si512(new_leads));
                _mm512_storeu_si512(
                    o, _mm512_mask_expand_epi8(result, whole << 1,
                                               _mm512_zextsi256_si512(new_trails)));
            } else {
                _mm512_storeu_si512(o, here);
            }
            // A character at the block before's last byte: its trail byte
            // is this block's first.
            if (b > 0 && (starts[b - 1] >> 63) != 0) map_pair_across(characters, at + 64 * k, o);
            candidates[b] &= may_start;
        }
        // The places a double-byte character follows: their buckets,
        // fingerprints and places (64 * block + byte) written in turn, then
        // the buckets gathered sixteen places at a time.
        std::size_t places = 0;
        for (std::size_t k = 0; k < count_blocks; ++k) {
            const std::uint64_t followed = candidates[first + k];
            candidates[first + k] = 0;
            if (followed == 0) continue;
            const __m512i here = _mm512_loadu_si512(at + 64 * k);
            const __m512i next = _mm512_loadu_si512(at + 64 * k + 64);
            const __m512i positions = _mm512_maskz_compress_epi8(followed, iota);
            const __m512i block_base = _mm512_set1_epi32(static_cast<int>(64 * k));
            // Sixteen places' buckets, fingerprints and places, from their
            // byte positions in 32-bit lanes, written from slot `at_slot`.
            const auto write = [&](__m512i byte_positions, std::size_t at_slot)
                                   VANTREL_TARGET_AVX512_VBMI {
                const Places lanes = places_at(byte_positions, here, next, shift);
                _mm512_storeu_si512(buckets + at_slot, lanes.bucket);
                _mm512_storeu_si512(prints + at_slot, lanes.prints);
                _mm512_storeu_si512(where + at_slot,
                                    _mm512_maskz_add_epi32(0xFFFF, byte_positions, block_base));
            };
            write(_mm512_cvtepu8_epi32(_mm512_castsi512_si128(positions)), places);
            const unsigned count = static_cast<unsigned>(__builtin_popcountll(followed));
            if (count > 16) {
                write(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(positions, 1)), places + 16);
            }
            places += count;
        }
        for (std::size_t i = 0; i < places; i += 16) {
            const auto lanes = static_cast<__mmask16>(
                places - i >= 16 ? 0xFFFFu : _bzhi_u32(0xFFFFu, static_cast<unsigned>(places - i)));
            for (unsigned pass = pass_filter(_mm512_maskz_loadu_epi32(lanes, buckets + i),
                                             _mm512_maskz_loadu_epi32(lanes, prints + i), lanes,
                                             filter);
                 pass != 0; pass &= pass - 1) {
                const std::uint32_t place = where[i + static_cast<unsigned>(__builtin_ctz(pass))];
                candidates[first + place / 64] |= std::uint64_t{1} << (place % 64);
            }
        }
    }
    // A character at the last block's last byte.
    if (carry != 0) map_pair_across(characters, p + 64 * blocks, out + 64 * blocks);
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
