// SPDX-License-Identifier: Apache-2.0
// The blocks of the mapping by phrase, AVX-512 level (with VBMI and VBMI2),
// in two passes over a chunk's 64-byte blocks. The first maps each block's
// characters one at a time (as avx512/map_characters.cpp maps them, but
// into a buffer) and finds the places where a phrase that changes the text
// may start: each character's entry holds its new form and the mask of the
// characters that follow it in such phrases, so the one gather that maps a
// character also rules out most places (four in five on Chinese text) at
// no extra load. The second takes the places left that a double-byte
// character follows, sixteen blocks at a time: each place's byte position
// becomes the 32-bit key of its bigram and the two bytes after it through
// two two-register byte permutes, the keys' filter buckets and
// fingerprints are written out, and the buckets gathered sixteen places at
// a time across the blocks. A block holds about six such places on Chinese
// text: one gather for about three blocks, where each block took one, and
// the gathers wait on nothing the first pass computes. On AMD Zen 5 the
// mapping by phrase took 54.6 to 48.5 µs on the benchmark's `han` in the
// fast state, 86 to 77 µs with the filter in a second pass alone in the
// slow one (the same loop with both in one pass: the filter's gathers
// waited on the characters').
#include "avx512/begin.h"

#include <cstddef>
#include <cstdint>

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

// The table indices ((lead - 0x81) * 256 + trail) of sixteen characters,
// from their lead and trail bytes in the low bytes of two vectors.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline __m512i character_indices(__m128i leads,
                                                                              __m128i trails) {
    return _mm512_or_si512(
        _mm512_slli_epi32(_mm512_maskz_sub_epi32(0xFFFF, _mm512_cvtepu8_epi32(leads),
                                                 _mm512_set1_epi32(0x81)),
                          8),
        _mm512_cvtepu8_epi32(trails));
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

// The new forms of the characters that start at the set bits of `starts`
// in `text` (at most 32), put back in place; the other bytes as they were.
// `may_start` gets the starts where a phrase that changes the text may
// begin, as far as the characters' masks tell: those whose next character
// (the next start) has its bit set in their mask, and the last one, whose
// next character lies outside `starts`.
VANTREL_TARGET_AVX512_VBMI VANTREL_ALWAYS_INLINE inline __m512i map_block(
    const std::uint32_t* characters, __m512i text, std::uint64_t starts,
    std::uint64_t& may_start) {
    const unsigned count = static_cast<unsigned>(__builtin_popcountll(starts));
    const __m512i lead_bytes = _mm512_maskz_compress_epi8(starts, text);
    const __m512i trail_bytes = _mm512_maskz_compress_epi8(starts << 1, text);
    const __m512i index_lo = character_indices(_mm512_castsi512_si128(lead_bytes),
                                               _mm512_castsi512_si128(trail_bytes));
    // The second sixteen only where there are more than sixteen: else lane
    // 15's next character (zero here) belongs to the last lane, which
    // passes anyway.
    const __m512i index_hi =
        count > 16 ? character_indices(_mm512_extracti32x4_epi32(lead_bytes, 1),
                                       _mm512_extracti32x4_epi32(trail_bytes, 1))
                   : _mm512_setzero_si512();
    const __m512i new_lo =
        _mm512_mask_i32gather_epi32(_mm512_setzero_si512(),
                                    static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count)), index_lo,
                                    characters, 4);
    // Lane k's next character is lane k + 1's.
    std::uint32_t followed =
        followed_as_in_phrases(new_lo, _mm512_alignr_epi32(index_hi, index_lo, 1));
    __m256i new_leads = _mm256_zextsi128_si256(_mm512_cvtepi32_epi8(_mm512_srli_epi32(new_lo, 8)));
    __m256i new_trails = _mm256_zextsi128_si256(_mm512_cvtepi32_epi8(new_lo));
    if (count > 16) {
        const __m512i new_hi = _mm512_mask_i32gather_epi32(
            _mm512_setzero_si512(), static_cast<__mmask16>(_bzhi_u32(0xFFFFu, count - 16)),
            index_hi, characters, 4);
        followed |= static_cast<std::uint32_t>(followed_as_in_phrases(
                        new_hi, _mm512_alignr_epi32(_mm512_setzero_si512(), index_hi, 1)))
                    << 16;
        new_leads = _mm256_inserti128_si256(new_leads,
                                            _mm512_cvtepi32_epi8(_mm512_srli_epi32(new_hi, 8)), 1);
        new_trails = _mm256_inserti128_si256(new_trails, _mm512_cvtepi32_epi8(new_hi), 1);
    }
    may_start = _pdep_u64(followed | 1u << (count - 1), starts);
    const __m512i result = _mm512_mask_expand_epi8(text, starts, _mm512_zextsi256_si512(new_leads));
    return _mm512_mask_expand_epi8(result, starts << 1, _mm512_zextsi256_si512(new_trails));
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
    __m512i text = _mm512_loadu_si512(p);
    std::uint64_t leads = lead_range(text);
    std::uint64_t carry = 0;  // a character at the last byte of the block before
    for (std::size_t b = 0; b < blocks; ++b, p += 64, out += 64) {
        const __m512i next = _mm512_loadu_si512(p + 64);
        const std::uint64_t next_leads = lead_range(next);
        const std::uint64_t block_starts = mapping::pair_starts(leads & ~carry);
        starts[b] = block_starts;
        // A character at the last byte is mapped after the next block's
        // store, which holds its trail byte.
        const std::uint64_t whole = block_starts & ~(std::uint64_t{1} << 63);
        // The character at the last byte may start a phrase whatever its
        // mask says: the next character lies in the next block.
        std::uint64_t may_start = std::uint64_t{1} << 63;
        if (whole != 0) {
            std::uint64_t starts_here = 0;
            _mm512_storeu_si512(out, map_block(characters, text, whole, starts_here));
            may_start |= starts_here;
        } else {
            _mm512_storeu_si512(out, text);
        }
        if (carry != 0) {
            const unsigned pair = characters[(p[-1] - 0x81u) * 256u + p[0]];
            out[-1] = static_cast<unsigned char>(pair >> 8);
            out[0] = static_cast<unsigned char>(pair);
        }
        carry = block_starts >> 63;
        // Characters followed by a lead byte, that is by a double-byte
        // character.
        const std::uint64_t followed = block_starts & (leads >> 2 | next_leads << 62) & may_start;
        candidates[b] = followed;  // for the second pass
        text = next;
        leads = next_leads;
    }
    if (carry != 0) {
        const unsigned pair = characters[(p[-1] - 0x81u) * 256u + p[0]];
        out[-1] = static_cast<unsigned char>(pair >> 8);
        out[0] = static_cast<unsigned char>(pair);
    }
    // The places followed by a double-byte character, sixteen blocks at a
    // time: their buckets, fingerprints and places (64 * block + byte)
    // written out in turn, then the buckets gathered sixteen places at a
    // time. A block holds at most 32 places, and each write is of sixteen
    // lanes: the arrays have room for both. The lanes past the places
    // written are never loaded.
    constexpr std::size_t kBatch = 16;
    constexpr std::size_t kRoom = kBatch * 32 + 16;
    std::uint32_t buckets[kRoom];
    std::uint32_t prints[kRoom];
    std::uint32_t where[kRoom];
    p -= 64 * blocks;
    for (std::size_t first = 0; first < blocks; first += kBatch) {
        const std::size_t last = blocks - first > kBatch ? first + kBatch : blocks;
        std::size_t n = 0;
        for (std::size_t b = first; b < last; ++b) {
            const std::uint64_t followed = candidates[b];
            candidates[b] = 0;
            if (followed == 0) continue;
            const __m512i here = _mm512_loadu_si512(p + 64 * b);
            const __m512i next = _mm512_loadu_si512(p + 64 * b + 64);
            const __m512i positions = _mm512_maskz_compress_epi8(followed, iota);
            const __m512i block_base = _mm512_set1_epi32(static_cast<int>(64 * b));
            const __m512i low = _mm512_cvtepu8_epi32(_mm512_castsi512_si128(positions));
            const Places places = places_at(low, here, next, shift);
            _mm512_storeu_si512(buckets + n, places.bucket);
            _mm512_storeu_si512(prints + n, places.prints);
            _mm512_storeu_si512(where + n, _mm512_maskz_add_epi32(0xFFFF, low, block_base));
            const unsigned count = static_cast<unsigned>(__builtin_popcountll(followed));
            if (count > 16) {
                const __m512i high = _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(positions, 1));
                const Places more = places_at(high, here, next, shift);
                _mm512_storeu_si512(buckets + n + 16, more.bucket);
                _mm512_storeu_si512(prints + n + 16, more.prints);
                _mm512_storeu_si512(where + n + 16,
                                    _mm512_maskz_add_epi32(0xFFFF, high, block_base));
            }
            n += count;
        }
        for (std::size_t i = 0; i < n; i += 16) {
            // (BZHI reads the low byte of its count alone.)
            const auto lanes = static_cast<__mmask16>(
                n - i >= 16 ? 0xFFFFu : _bzhi_u32(0xFFFFu, static_cast<unsigned>(n - i)));
            for (unsigned pass = pass_filter(_mm512_maskz_loadu_epi32(lanes, buckets + i),
                                             _mm512_maskz_loadu_epi32(lanes, prints + i), lanes,
                                             filter);
                 pass != 0; pass &= pass - 1) {
                const std::uint32_t at = where[i + static_cast<unsigned>(__builtin_ctz(pass))];
                candidates[at / 64] |= std::uint64_t{1} << (at % 64);
            }
        }
    }
}

}  // namespace codec
}  // namespace vantrel
#endif

#include "avx512/end.h"
