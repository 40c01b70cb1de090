// SPDX-License-Identifier: Apache-2.0
// Texts of fewer than 64 bytes of GBK or GB18030 (standard/codes.h) to
// UTF-8 or UTF-16, and of UTF-8 to GBK or GB18030, taken whole: the high bits of all their bytes
// are found at once (reading only inside the text), a run of ASCII is then
// found in one step and copied exactly, and after it come characters of two
// or more bytes one at a time until the next run. Only ASCII and the common
// characters are taken here (pairs with a character for the decoders; for
// the encoders two- and three-byte characters with a two-byte code, or a
// four-byte one in GB18030): at anything else, or with less room than the
// whole text may need, the plain level's character loop takes the rest of
// the text as it would have taken the whole. Nothing here replaces, so that
// the count of replacements is that loop's.
//
// A call on a short text does little else, so the steps a character loop
// takes to find its way (bounds checked per character, blocks of 16 bytes
// tried and left) are most of its time; here they are one bit scan a run.
#ifndef VANTREL_STANDARD_SHORT_TEXTS_H
#define VANTREL_STANDARD_SHORT_TEXTS_H

#include <cstddef>
#include <cstdint>

#include "generic/ascii_run.h"
#include "generic/code_layout.h"
#include "generic/small_copy.h"
#include "generic/unaligned.h"
#include "standard/codes.h"
#include "standard/gbk_pairs.h"
#include "standard/gbk_to_utf16_loop.h"
#include "standard/kernel.h"
#include "standard/utf8_to_gbk_loop.h"

namespace vantrel {
namespace codec {
namespace standard {

// The longest text taken here: the high bits of its bytes and one more bit
// that marks its end fit in 64 bits.
constexpr std::size_t kShortText = 63;

// GBK or GB18030 to UTF-8. ASCII is 1 to 1 and a pair 2 to at most 3 bytes,
// stored as its table word of 4: with room for 1.5 output bytes an input
// byte and 1 more, every store lies inside the room.
template <class Code>
VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, unsigned char> short_text_to_utf8(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace, kernel_fn<unsigned char, unsigned char>* rest) {
    const auto n = static_cast<std::size_t>(end - in);
    if (n > kShortText || static_cast<std::size_t>(out_end - out) < n + n / 2 + 1) {
        return rest(in, end, out, out_end, replace);
    }
    const std::uint32_t* const words = Code::utf8_words();
    // Bit k: the byte at in + k is 80-FF; bit n marks the end.
    std::uint64_t high = high_bits_of(in, n) | std::uint64_t{1} << n;
    for (;;) {
        take_run(in, out, high);
        if (in == end) return {in, out, kernel_stop::input_end, 0};
        do {  // pairs while they come, two at a time where they can
            if ((high & 5) == 5 && end - in >= 4) {
                const std::uint32_t first = words[pair_index(in)];
                const std::uint32_t second = words[pair_index(in + 2)];
                const unsigned first_length = utf8_word_length(first);
                const unsigned second_length = utf8_word_length(second);
                if (first_length != 0 && second_length != 0) {
                    store_u32(out, first);
                    store_u32(out + first_length, second);
                    in += 4;
                    out += first_length + second_length;
                    high >>= 4;
                    if (in == end) return {in, out, kernel_stop::input_end, 0};
                    continue;
                }
            }
            const std::uint32_t w = end - in >= 2 ? words[pair_index(in)] : 0;
            const unsigned length = utf8_word_length(w);
            if (length == 0) return rest(in, end, out, out_end, replace);
            store_u32(out, w);
            in += 2;
            out += length;
            high >>= 2;
            if (in == end) return {in, out, kernel_stop::input_end, 0};
        } while (high & 1);
    }
}

// GBK or GB18030 to UTF-16. Every input byte gives at most one unit: with
// room for one unit a byte, a run of ASCII may be widened 8 bytes at a
// time past its end while 8 bytes remain.
template <class Code>
VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, char16_t> short_text_to_utf16(
    const unsigned char* in, const unsigned char* end, char16_t* out, char16_t* out_end,
    bool replace, kernel_fn<unsigned char, char16_t>* rest) {
    const auto n = static_cast<std::size_t>(end - in);
    if (n > kShortText || static_cast<std::size_t>(out_end - out) < n) {
        return rest(in, end, out, out_end, replace);
    }
    const std::uint16_t* const units = Code::units();
    std::uint64_t high = high_bits_of(in, n) | std::uint64_t{1} << n;
    for (;;) {
        unsigned run = static_cast<unsigned>(__builtin_ctzll(high));
        high >>= run;
        for (; run >= 8; run -= 8) {
            widen8(out, in);
            in += 8;
            out += 8;
        }
        if (end - in >= 8) {
            widen8(out, in);
        } else {
            for (unsigned k = 0; k < run; ++k) out[k] = in[k];
        }
        in += run;
        out += run;
        if (in == end) return {in, out, kernel_stop::input_end, 0};
        do {
            const char16_t u = end - in >= 2 ? units[pair_index(in)] : 0;
            if (u == 0) return rest(in, end, out, out_end, replace);
            *out++ = u;
            in += 2;
            high >>= 2;
            if (in == end) return {in, out, kernel_stop::input_end, 0};
        } while (high & 1);
    }
}

// UTF-8 to GBK or GB18030. A two- or three-byte character gives 2 bytes, or
// in GB18030 4: with room for 1 byte an input byte (GBK) or 2 (GB18030),
// every store lies inside the room.
template <class Code>
VANTREL_ALWAYS_INLINE inline kernel_result<unsigned char, unsigned char> short_text_from_utf8(
    const unsigned char* in, const unsigned char* end, unsigned char* out, unsigned char* out_end,
    bool replace, kernel_fn<unsigned char, unsigned char>* rest) {
    const auto n = static_cast<std::size_t>(end - in);
    if (n > kShortText || static_cast<std::size_t>(out_end - out) < (Code::kFourByte ? 2 * n : n)) {
        return rest(in, end, out, out_end, replace);
    }
    const std::uint16_t* const fast_codes = Code::fast();
    FourByteCodes four_bytes;
    std::uint64_t high = high_bits_of(in, n) | std::uint64_t{1} << n;
    for (;;) {
        take_run(in, out, high);
        if (in == end) return {in, out, kernel_stop::input_end, 0};
        do {  // characters of two or more bytes while they come
            // A three-byte character with a two-byte code, read as a word
            // of 4 bytes when they lie inside the text (the end's bit lies
            // above them): form and code point in a few steps.
            if (kLittleEndian && high > 15) {
                const std::uint32_t w = load_u32(in);
                if ((w & 0xC0C0F0u) == 0x8080E0u) {
                    const std::uint32_t unit = (w & 0x0Fu) << 12 | (w >> 2 & 0xFC0u) | (w >> 16 & 0x3Fu);
                    const std::uint16_t code = fast_codes[unit];
                    if (code & kLeadBit) {
                        store_u16(out, code);
                        in += 3;
                        out += 2;
                        high >>= 3;
                        continue;  // (4 bytes lay inside the text: it does not end here)
                    }
                }
            }
            const unsigned char* const at = in;
            if (!step_one_utf8<Code>(in, end - in, out, out_end - out, fast_codes, four_bytes)) {
                return rest(in, end, out, out_end, replace);
            }
            high >>= in - at;
            if (in == end) return {in, out, kernel_stop::input_end, 0};
        } while (high & 1);
    }
}

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_SHORT_TEXTS_H
