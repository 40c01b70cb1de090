// SPDX-License-Identifier: Apache-2.0
// The two codes that the validating loops (standard/*_loop.h) convert:
// code page 936 (Gbk) and GB18030, which shares its two-byte codes but for a
// few and adds four-byte ones. A code gives the loops its tables (the
// shapes of tables/derived_tables.h) and its steps for one character.
#ifndef VANTREL_STANDARD_CODES_H
#define VANTREL_STANDARD_CODES_H

#include <cstdint>

#include "generic/ascii_run.h"
#include "standard/gb18030.h"
#include "standard/kernel.h"
#include "tables/codepage.h"
#include "tables/derived_tables.h"

namespace vantrel {
namespace codec {
namespace standard {

// One character or bad sequence read from the bytes at in (its first byte
// 80-FF): `used` bytes (0: a start that the input's end cuts short), the
// character when not `bad`.
struct decoded {
    char32_t cp;
    int used;
    bool bad;
};

struct Gbk {
    static constexpr bool kFourByte = false;  // no four-byte codes

    static const std::uint32_t* utf8_words() { return kUtf8PairWords.word; }
    static const std::uint16_t* units() { return kPairUnits.unit; }
    static const std::uint16_t* fast() { return kFast.code; }

    // 80 and FF are characters; a lead byte followed by no trail byte is
    // bad on its own, and the byte after it is read again.
    static decoded read(const unsigned char* in, const unsigned char* end) {
        const unsigned char c = *in;
        if (is_gbk_single_high(c)) return {gbk_single_high(c), 1, false};
        if (end - in < 2) return {0, 0, false};
        if (is_gbk_trail(in[1])) return {gbk_pair(c, in[1]), 2, false};
        return {0, 1, true};
    }

    // The two-byte code (lead << 8 | trail) of a BMP code point, 0 when its
    // code has one byte or it has none.
    static std::uint16_t two_byte_code(char16_t u) {
        const std::uint16_t code = tables::cp936_encode(u);
        return code > 0xFF ? code : 0;
    }

    // The form of a code point at out: its length, 0 when it has none.
    static int write(char32_t cp, unsigned char* out) { return gbk_encode(cp, out); }

    // What bad input (and a character with no form) becomes when replaced.
    static constexpr const unsigned char* replacement = &tables::kDefaultChar;
    static constexpr int replacement_length = 1;
};

struct Gb18030 {
    static constexpr bool kFourByte = true;

    static const std::uint32_t* utf8_words() { return kGb18030Utf8PairWords.word; }
    static const std::uint16_t* units() { return kGb18030PairUnits.unit; }
    static const std::uint16_t* fast() { return kGb18030Fast.code; }

    static decoded read(const unsigned char* in, const unsigned char* end) {
        const gb18030_char c = read_gb18030(in, static_cast<std::size_t>(end - in), false);
        if (c.length < 0) return {0, -c.length, true};
        return {c.cp, c.length, false};
    }

    static std::uint16_t two_byte_code(char16_t u) { return tables::gb18030::kEncodeBmp.code[u]; }

    // Every scalar value has a form.
    static int write(char32_t cp, unsigned char* out) { return write_gb18030(out, cp); }

    static constexpr const unsigned char* replacement = kGb18030Replacement;  // U+FFFD
    static constexpr int replacement_length = 4;
};

// Puts one character's form at out, in the encoders' validating step: the
// n bytes at `bytes`, or (n == 0: bad input, or a character with no form)
// the code's replacement when replacing. Returns input_end when done (out
// moved past it), bad when not replacing, output_full when it does not fit
// in `room`.
template <class Code>
inline kernel_stop put_form(const unsigned char* bytes, int n, unsigned char*& out,
                            std::ptrdiff_t room, bool replace, std::size_t& replaced) {
    if (n == 0) {
        if (!replace) return kernel_stop::bad;
        if (room < Code::replacement_length) return kernel_stop::output_full;
        for (int k = 0; k < Code::replacement_length; ++k) out[k] = Code::replacement[k];
        out += Code::replacement_length;
        ++replaced;
        return kernel_stop::input_end;
    }
    if (room < n) return kernel_stop::output_full;
    for (int k = 0; k < n; ++k) out[k] = bytes[k];
    out += n;
    return kernel_stop::input_end;
}

// The input elements a level's block loop gives to a round of the character
// loop when a block is not its own (standard::character_round): more for
// GB18030, whose four-byte codes no block takes, so that text rich in them
// spends little time going in and out of rounds.
template <class Code>
constexpr std::ptrdiff_t kRound = Code::kFourByte ? 256 : 64;

// Bit k set when byte k of the 16 at p is 30-39 (the second byte of a
// four-byte GB18030 code when it follows a lead byte).
inline unsigned digit_bits16(const unsigned char* p) {
#if VANTREL_HAVE_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed compares: bytes 80-FF are below both bounds.
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x2F)),
                                        _mm_cmplt_epi8(v, _mm_set1_epi8(0x3A)));
    return static_cast<unsigned>(_mm_movemask_epi8(digit));
#else
    unsigned bits = 0;
    for (unsigned k = 0; k < 16; ++k) bits |= static_cast<unsigned>(is_gb18030_digit(p[k])) << k;
    return bits;
#endif
}

// The row of a BMP four-byte code's linear index, by one multiplication,
// and the first two bytes of each such row.
constexpr std::uint32_t bmp_row(std::uint32_t linear) { return (linear * 26631u) >> 25; }
constexpr std::uint32_t kBmpRows =
    (tables::gb18030::kBmpLinearCount + kFourByteRow - 1) / kFourByteRow;
struct BmpRowBytes {
    std::uint16_t bytes[kBmpRows];
};
constexpr BmpRowBytes make_bmp_row_bytes() {
    BmpRowBytes t{};
    for (std::uint32_t row = 0; row < kBmpRows; ++row) t.bytes[row] = four_byte_row_bytes(row);
    return t;
}
inline constexpr BmpRowBytes kBmpRowBytes = make_bmp_row_bytes();
constexpr bool bmp_row_is_exact() {
    for (std::uint32_t linear = 0; linear < tables::gb18030::kBmpLinearCount; ++linear) {
        if (bmp_row(linear) != linear / kFourByteRow) return false;
    }
    return true;
}
static_assert(bmp_row_is_exact(), "the multiplication gives the row of every BMP index");

// Four-byte codes of the BMP for a loop: the dense Latin area from small
// direct tables (tables/gb18030.h); elsewhere text in one script keeps to one
// range of them (Hangul, Thai) or goes between a few (Vietnamese: the
// letters with two marks of U+1EA0-U+1EF9 and those of the small ranges
// below U+0200, such as U+0103 and U+01B0), so the last two ranges found
// are tried first.
class FourByteCodes {
public:
    // The four-byte code at p (4 bytes readable, p[0] 80-FF, p[1] 30-39) as
    // a code point, 0 when p holds no four-byte code that maps to one.
    VANTREL_ALWAYS_INLINE char32_t read(const unsigned char* p) {
        if (!is_gb18030_lead(p[0]) || !is_gb18030_lead(p[2]) || !is_gb18030_digit(p[3])) return 0;
        const std::uint32_t linear =
            ((static_cast<std::uint32_t>(p[0] - 0x81) * 10 + (p[1] - 0x30)) * 126 +
             (p[2] - 0x81)) * 10 + (p[3] - 0x30);
        if (linear - decoding_.linear < decoding_.count) {
            return decoding_.cp + (linear - decoding_.linear);
        }
        if (linear < tables::gb18030::kLowLinearCount) {
            const char16_t cp = tables::gb18030::kLowLinearCp.cp[linear];
            if (cp != 0) return cp;
        }
        if (linear - decoded_before_.linear < decoded_before_.count) {
            const tables::gb18030::range r = decoded_before_;
            decoded_before_ = decoding_;
            decoding_ = r;
            return r.cp + (linear - r.linear);
        }
        if (linear < tables::gb18030::kBmpLinearCount) {
            const tables::gb18030::range r = tables::gb18030::four_byte_range_of_linear(linear);
            if (r.count != 0) {
                decoded_before_ = decoding_;
                decoding_ = r;
                return r.cp + (linear - r.linear);
            }
        }
        return gb18030_four_byte(p);  // above the BMP, one way, or nothing
    }

    // Writes the four bytes of the form of a BMP code point (not a
    // surrogate) that has no two-byte code.
    VANTREL_ALWAYS_INLINE void write(char16_t cp, unsigned char* out) {
        std::uint32_t linear;
        if (static_cast<unsigned>(cp - encoding_.cp) < encoding_.count) {
            linear = encoding_.linear + static_cast<unsigned>(cp - encoding_.cp);
        } else if (cp >= tables::gb18030::kLowCpFirst && cp < tables::gb18030::kLowCpEnd) {
            linear = tables::gb18030::kLowCpLinear.linear[cp - tables::gb18030::kLowCpFirst];
        } else {
            const tables::gb18030::range r =
                static_cast<unsigned>(cp - encoded_before_.cp) < encoded_before_.count
                    ? encoded_before_
                    : tables::gb18030::four_byte_range(cp);
            encoded_before_ = encoding_;
            encoding_ = r;
            linear = r.linear + static_cast<unsigned>(cp - r.cp);
        }
        // The row by one multiplication, its first two bytes from a table:
        // no branch on whether the row changed, which four in five Hangul
        // codes of Korean text do.
        const std::uint32_t row = bmp_row(linear);
        write_four_byte_in_row(out, kBmpRowBytes.bytes[row], linear - row * kFourByteRow);
    }

private:
    // The ranges found last and the one before it, each way.
    tables::gb18030::range decoding_{0, 0, 0};
    tables::gb18030::range decoded_before_{0, 0, 0};
    tables::gb18030::range encoding_{0, 0, 0};
    tables::gb18030::range encoded_before_{0, 0, 0};
};

// A loop's FourByteCodes, which starts from the one that a level's block
// loop keeps across its rounds of the loop (`kept`, when not null) and goes
// back there when the loop returns: each round (of 256 bytes or more) then
// finds its ranges already there, where a new one would search them again.
class KeptFourByteCodes {
public:
    explicit KeptFourByteCodes(FourByteCodes* kept) : kept_(kept) {
        if (kept != nullptr) codes = *kept;
    }
    ~KeptFourByteCodes() {
        if (kept_ != nullptr) *kept_ = codes;
    }
    KeptFourByteCodes(const KeptFourByteCodes&) = delete;
    KeptFourByteCodes& operator=(const KeptFourByteCodes&) = delete;

    FourByteCodes codes;

private:
    FourByteCodes* kept_;
};

}  // namespace standard
}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_STANDARD_CODES_H
