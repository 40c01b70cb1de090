// SPDX-License-Identifier: Apache-2.0
//
// vantrel.hpp: the modern C++ interface of the Vantrel library. Conversion
// between GBK (the library's code page 936) or GB18030 and standard UTF-8 or
// UTF-16, validating the input, with a clear error or a counted replacement
// for every bad input.
//
// Contents:
//   - on_error, encoding_error             what to do with bad input
//   - gbk_to_utf8, utf8_to_gbk,
//     gbk_to_utf16, utf16_to_gbk,
//     gb18030_to_utf8, utf8_to_gb18030,
//     gb18030_to_utf16, utf16_to_gb18030   whole texts, allocating the result
//   - gbk_to_utf8_decoder, gbk_to_utf16_decoder,
//     utf8_to_gbk_encoder, utf16_to_gbk_encoder,
//     gb18030_to_utf8_decoder, gb18030_to_utf16_decoder,
//     utf8_to_gb18030_encoder, utf16_to_gb18030_encoder
//                                          streaming over caller-owned buffers
//   - map_gbk_in_place, map_gbk, map_utf8,
//     utf8_script_mapper                   simplified <-> traditional Chinese
//
// This header is independent of the legacy header Vantrel.h, whose exports
// keep the library's three-byte UTF-8 form. Everything here speaks standard
// UTF-8 (shortest form) and UTF-16.
//
// Everything here is inline C++ over the C interface of vantrel_c.h: no C++
// type crosses the library's boundary, so the header works with any
// standard library and its ABI (libstdc++ with either string ABI, libc++,
// Microsoft's), and encoding_error is thrown in the caller's own module.
//
// Encodings:
//   GBK    Code page 936 as the library's tables hold it: a byte 00-7F is
//          ASCII; 80 is U+20AC and FF is U+F8F5, each one byte; a lead byte
//          81-FE followed by a trail byte 40-7E or 80-FE is one of the 23,940
//          two-byte characters. Every valid GBK text converts to UTF-8 or
//          UTF-16 and back to the same bytes.
//   UTF-8  Standard UTF-8: one to three bytes per character from GBK; read
//          as the Unicode standard defines it (see "Bad input").
//   UTF-16 char16_t code units holding their values in the host's byte
//          order: on little-endian hosts (x86, ARM) the memory of a
//          std::u16string is UTF-16LE. A surrogate pair is one character.
//
// Bad input, and what on_error::replace does with it:
//   - Invalid GBK: a lead byte 81-FE followed by a byte that is not a trail
//     byte (00-3F, 7F or FF), or with nothing after it at the end of the
//     input. It becomes U+FFFD, and the byte after the lead is never
//     swallowed: it is read again as the start of the next character
//     (81 30 gives U+FFFD then '0'; 81 41 is a valid pair).
//   - Malformed UTF-8: overlong forms (C0 80, E0 80 80), surrogates
//     (ED A0 80), values above U+10FFFF (F4 90 80 80), bytes that never
//     start a sequence (80-C1, F5-FF) and sequences cut short. Each maximal
//     subpart (the Unicode standard's best practice for U+FFFD substitution,
//     which WHATWG's encoders use too) becomes one '?' in GBK: E4 B8 41
//     gives '?' then 'A'; F0 9F 98 gives one '?'.
//   - Malformed UTF-16: a surrogate unit that is not part of a pair becomes
//     one '?'.
//   - Unmappable: a valid character with no GBK form (every character above
//     U+FFFF among them, so an emoji is one '?') becomes the one byte '?',
//     never a look-alike.
//   A byte order mark at the very start of UTF-8 (EF BB BF) or UTF-16
//   (U+FEFF) input is skipped, also when a chunk boundary cuts it.
//
// GB18030 (the gb18030_* functions and classes): GB 18030-2022 as glibc's
// iconv maps it, so every Unicode character has a form of one, two or four
// bytes and nothing is unmappable. Text of the 2005 edition stays
// readable: its four-byte codes of U+FE10-FE19 and U+9FB4-9FBB (84 31 82 36
// .. 84 31 83 35, 82 35 90 37 .. 82 35 91 34) decode to those characters,
// and the Private Use Area code points that held the characters 2022 moved
// (U+E78D-E796, U+E816 ...) encode to the same two-byte codes; both one way.
// Pick GBK for code page 936 text (Windows' ANSI code page: one-byte 80 is
// the euro sign), GB18030 for everything else Chinese, above all text with
// characters GBK lacks. Bad input, as the WHATWG gb18030 decoder reads it:
//   - 80 and FF (not characters in GB18030).
//   - A lead byte 81-FE followed by a byte that is neither a trail byte
//     (40-7E, 80-FE) nor 30-39: U+FFFD, and that byte is read again when it
//     is ASCII (81 20 gives U+FFFD and a space; 81 FF one U+FFFD).
//   - A four-byte code cut short: 81 30 followed by a byte outside 81-FE,
//     or 81 30 81 followed by one outside 30-39, is U+FFFD for the lead, and
//     the bytes after it are read again (81 30 81 41: U+FFFD, '0', 丄); cut
//     by the end of the input, one U+FFFD.
//   - A four-byte code that maps to nothing (84 31 A5 30, 85 30 81 30 ..
//     8F 39 FE 39, above E3 32 9A 35): one U+FFFD for all four bytes.
//   Malformed UTF-8 and unpaired surrogates become U+FFFD's form 84 31 A4 37.
//   Under on_error::fail the first bad input stops the conversion instead:
//   the whole-text functions throw encoding_error, the streaming objects
//   report it (coder_status::malformed or coder_status::unmappable).
//
// Offsets count input elements from the start of the whole input, the
// skipped byte order mark included: bytes for GBK and UTF-8 input, char16_t
// units for UTF-16 input.
//
// Memory and threads: the streaming objects allocate nothing and touch only
// their own state and the caller's buffers; the whole-text functions
// allocate only their result (and the exception's message). No state is
// shared: any number of threads may convert at once, each with its own
// streaming objects.
#ifndef VANTREL_HPP
#define VANTREL_HPP

// The interface needs C++17 (std::string_view, among others); an older
// standard gets this message first rather than errors from deep inside the
// header. MSVC keeps __cplusplus at 199711L unless given /Zc:__cplusplus,
// and tells the standard in _MSVC_LANG instead.
#if defined(_MSVC_LANG)
#if _MSVC_LANG < 201703L
#error "Vantrel's C++ API (vantrel.hpp) needs C++17 or later: compile with /std:c++17"
#endif
#elif !defined(__cplusplus) || __cplusplus < 201703L
#error "Vantrel's C++ API (vantrel.hpp) needs C++17 or later: compile with -std=c++17"
#endif

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vantrel_c.h"

namespace vantrel {

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

// What a conversion does with bad input (see the file comment): replace it
// and go on, or stop at the first one.
enum class on_error { replace, fail };

// Thrown by the whole-text functions under on_error::fail, and by nothing
// else. what() names the bad input and its position, for example
// "invalid GBK sequence 81 20 at byte 5", "malformed UTF-8 C0 at byte 2",
// "U+1F600 has no GBK form (at byte 7)".
class encoding_error : public std::runtime_error {
public:
    encoding_error(const std::string& what, std::size_t offset)
        : std::runtime_error(what), offset_(offset) {}

    // The position of the first bad input: a byte offset, or a char16_t unit
    // offset for UTF-16 input, counted from the start of the input.
    std::size_t offset() const noexcept { return offset_; }

private:
    std::size_t offset_;
};

namespace detail {
// Throws the encoding_error of a bad input that the library reported.
[[noreturn]] inline void throw_encoding_error(const vantrel_bad_input& bad) {
    char message[VANTREL_MESSAGE_MAX];
    vantrel_describe(&bad, message, sizeof message);
    throw encoding_error(message, bad.offset);
}
}  // namespace detail

// ---------------------------------------------------------------------------
// Whole texts
// ---------------------------------------------------------------------------
// Each converts the whole input and returns the result in a new string.
// Under on_error::replace they never throw (except std::bad_alloc); under
// on_error::fail they throw encoding_error at the first bad input.

namespace detail {
// Runs a coder over the whole input into a new string of `estimate`
// elements, grown by the worst case of what is left when that is short.
template <class Result, class Char>
Result convert_whole(vantrel_conversion conversion, std::basic_string_view<Char> input,
                     on_error mode, std::size_t estimate) {
    vantrel_coder coder;
    vantrel_coder_init(&coder, conversion, static_cast<vantrel_on_error>(mode));
    Result out;
    out.resize(estimate);
    std::size_t read = 0;
    std::size_t written = 0;
    for (;;) {
        const vantrel_result r =
            vantrel_coder_convert(&coder, input.data() + read, input.size() - read,
                                  &out[0] + written, out.size() - written, 1);
        read += r.read;
        written += r.written;
        if (r.status == VANTREL_INPUT_EMPTY) break;
        if (r.status == VANTREL_OUTPUT_FULL) {
            out.resize(written + vantrel_max_output_length(conversion, input.size() - read));
            continue;
        }
        vantrel_bad_input bad;
        vantrel_coder_bad_input(&coder, &bad);
        throw_encoding_error(bad);
    }
    out.resize(written);
    return out;
}
}  // namespace detail

// GBK to standard UTF-8. Invalid GBK becomes U+FFFD (EF BF BD).
inline std::string gbk_to_utf8(std::string_view gbk, on_error mode = on_error::replace) {
    // GBK text is mostly two-byte characters (2 to 3 bytes) and ASCII (1 to 1).
    return detail::convert_whole<std::string>(VANTREL_GBK_TO_UTF8, gbk, mode,
                                              gbk.size() + gbk.size() / 2 + 4);
}

// Standard UTF-8 to GBK. Malformed UTF-8 (per maximal subpart) and
// characters with no GBK form become '?'; a leading byte order mark is
// skipped.
inline std::string utf8_to_gbk(std::string_view utf8, on_error mode = on_error::replace) {
    return detail::convert_whole<std::string>(VANTREL_UTF8_TO_GBK, utf8, mode, utf8.size());
}

// GBK to UTF-16. Invalid GBK becomes U+FFFD. No byte order mark is written.
inline std::u16string gbk_to_utf16(std::string_view gbk, on_error mode = on_error::replace) {
    return detail::convert_whole<std::u16string>(VANTREL_GBK_TO_UTF16, gbk, mode, gbk.size());
}

// UTF-16 to GBK. Unpaired surrogates and characters with no GBK form become
// '?'; a leading U+FEFF is skipped. encoding_error::offset() counts units.
inline std::string utf16_to_gbk(std::u16string_view utf16, on_error mode = on_error::replace) {
    return detail::convert_whole<std::string>(VANTREL_UTF16_TO_GBK, utf16, mode,
                                              2 * utf16.size());
}

// GB18030 to standard UTF-8. Invalid GB18030 becomes U+FFFD.
inline std::string gb18030_to_utf8(std::string_view gb18030, on_error mode = on_error::replace) {
    return detail::convert_whole<std::string>(VANTREL_GB18030_TO_UTF8, gb18030, mode,
                                              gb18030.size() + gb18030.size() / 2 + 4);
}

// Standard UTF-8 to GB18030. Every character has a form; malformed UTF-8
// (per maximal subpart) becomes U+FFFD's form 84 31 A4 37; a leading byte
// order mark is skipped.
inline std::string utf8_to_gb18030(std::string_view utf8, on_error mode = on_error::replace) {
    return detail::convert_whole<std::string>(VANTREL_UTF8_TO_GB18030, utf8, mode,
                                              utf8.size() + 4);
}

// GB18030 to UTF-16. Invalid GB18030 becomes U+FFFD. No byte order mark is
// written.
inline std::u16string gb18030_to_utf16(std::string_view gb18030,
                                       on_error mode = on_error::replace) {
    return detail::convert_whole<std::u16string>(VANTREL_GB18030_TO_UTF16, gb18030, mode,
                                                 gb18030.size());
}

// UTF-16 to GB18030. Unpaired surrogates become 84 31 A4 37; a leading
// U+FEFF is skipped. encoding_error::offset() counts units.
inline std::string utf16_to_gb18030(std::u16string_view utf16,
                                    on_error mode = on_error::replace) {
    return detail::convert_whole<std::string>(VANTREL_UTF16_TO_GB18030, utf16, mode,
                                              2 * utf16.size() + 4);
}

// ---------------------------------------------------------------------------
// Streaming
// ---------------------------------------------------------------------------
// A decoder or encoder converts one text given in chunks of any size, cut
// anywhere. Each call of convert() takes the next chunk and an output buffer
// that the caller owns, and says how much it read and wrote and why it
// stopped. A character cut by the chunk's end is consumed and kept inside
// the object until the next call completes it, so the output of any split
// of the input equals that of the whole input in one call. Pass last = true
// with the final chunk (it may be empty): a character still incomplete then
// is bad input. Once a call with last = true has returned input_empty, the
// object is ready for a new text, as after reset().
//
// A call never writes part of a character: it stops with
// coder_status::output_full when the next character does not fit. An output
// buffer of max_output_length(chunk size) elements always takes a whole
// chunk (then output_full never happens). The whole output buffer may serve
// as scratch: the elements past `written` have unspecified values after a
// call; nothing outside output[0 .. output_size) is written.
//
// No member function allocates or throws. The objects are small, copyable
// values; copy one to save a conversion's state.

// Why convert() returned.
enum class coder_status {
    // The whole chunk is consumed (a cut character may be kept for the next
    // call). With last = true: the text is converted completely.
    input_empty,
    // The next character does not fit in the output. Call again with the
    // unread rest of the chunk (input.substr(read)) and more room.
    output_full,
    // on_error::fail only: malformed input. `read` includes the bad
    // sequence, `written` ends before it; error() describes it. Calling again
    // with the rest goes on after the bad sequence as if it were not there.
    malformed,
    // on_error::fail only: a valid character with no GBK form; as malformed
    // otherwise (error().code_point is the character).
    unmappable,
};

// What one call of convert() did.
struct coder_result {
    coder_status status;
    std::size_t read;      // input elements consumed by this call
    std::size_t written;   // output elements written by this call
    std::size_t replaced;  // bad inputs replaced by this call (on_error::replace)
};

// The first bad input that stopped a conversion under on_error::fail.
struct bad_input {
    // Position of the bad sequence's first element in the whole input
    // (bytes, or units for UTF-16 input), counted from the first chunk.
    std::size_t offset;
    // Elements of the bad sequence: the consumed part that stands for one
    // replacement. 1 for invalid GBK and a lone surrogate; 1 to 3 for a
    // malformed UTF-8 subpart; the character's length when unmappable.
    std::size_t length;
    // Unmappable: the character. Malformed UTF-16: the surrogate unit.
    // Otherwise 0.
    char32_t code_point;
    // Byte input (GBK, UTF-8): the bytes of the bad sequence, followed by
    // the byte that ended it when that byte is why it is bad (81 20,
    // E4 B8 41); for bytes bad on their own (C0, 80, F5) and sequences cut
    // by the end of the input, only the sequence. Unmappable characters:
    // their bytes when they fit. Not terminated; see byte_count.
    unsigned char bytes[4];
    unsigned char byte_count;
};

namespace detail {
// The frame of the four streaming classes: a vantrel_coder, and a copy of
// the last bad input it reported.
template <vantrel_conversion Conversion, class In, class Out>
class coder {
public:
    explicit coder(on_error mode) noexcept {
        vantrel_coder_init(&coder_, Conversion, static_cast<vantrel_on_error>(mode));
    }

    // Converts `input` into output[0 .. output_size), sizes in elements
    // (char16_t units for UTF-16). See "Streaming" above.
    coder_result convert(std::basic_string_view<In> input, Out* output,
                         std::size_t output_size, bool last) noexcept {
        const vantrel_result r = vantrel_coder_convert(&coder_, input.data(), input.size(),
                                                       output, output_size, last ? 1 : 0);
        if (r.status == VANTREL_MALFORMED || r.status == VANTREL_UNMAPPABLE) {
            vantrel_bad_input bad;
            vantrel_coder_bad_input(&coder_, &bad);
            error_.offset = bad.offset;
            error_.length = bad.length;
            error_.code_point = static_cast<char32_t>(bad.code_point);
            for (int k = 0; k < 4; ++k) error_.bytes[k] = bad.bytes[k];
            error_.byte_count = bad.byte_count;
        }
        return coder_result{static_cast<coder_status>(r.status), r.read, r.written, r.replaced};
    }

    // The bad input after coder_status::malformed or unmappable.
    const bad_input& error() const noexcept { return error_; }

    // Starts a new text: forgets a kept partial character, offsets from 0
    // again.
    void reset() noexcept { vantrel_coder_reset(&coder_); }

private:
    vantrel_coder coder_;
    bad_input error_{};
};
}  // namespace detail

// GBK to standard UTF-8.
class gbk_to_utf8_decoder : public detail::coder<VANTREL_GBK_TO_UTF8, char, char> {
public:
    explicit gbk_to_utf8_decoder(on_error mode = on_error::replace) noexcept : coder(mode) {}

    // convert(std::string_view gbk, char* utf8, size, last): invalid GBK
    // becomes U+FFFD under on_error::replace, or is coder_status::malformed
    // (there is no unmappable case here: every GBK character has a Unicode
    // form).

    // Worst-case UTF-8 bytes for `input_length` GBK bytes, a kept byte of the
    // previous call included: 3 per byte plus 3 (saturating).
    static constexpr std::size_t max_output_length(std::size_t input_length) noexcept {
        return input_length > (SIZE_MAX - 3) / 3 ? SIZE_MAX : 3 * input_length + 3;
    }
};

// GBK to UTF-16 (char16_t units).
class gbk_to_utf16_decoder : public detail::coder<VANTREL_GBK_TO_UTF16, char, char16_t> {
public:
    explicit gbk_to_utf16_decoder(on_error mode = on_error::replace) noexcept : coder(mode) {}

    // convert(std::string_view gbk, char16_t* utf16, size, last): sizes of
    // the output in units. Invalid GBK becomes U+FFFD under
    // on_error::replace.

    // Worst-case units for `input_length` GBK bytes: one per byte plus one.
    static constexpr std::size_t max_output_length(std::size_t input_length) noexcept {
        return input_length == SIZE_MAX ? SIZE_MAX : input_length + 1;
    }
};

// Standard UTF-8 to GBK.
class utf8_to_gbk_encoder : public detail::coder<VANTREL_UTF8_TO_GBK, char, char> {
public:
    explicit utf8_to_gbk_encoder(on_error mode = on_error::replace) noexcept : coder(mode) {}

    // convert(std::string_view utf8, char* gbk, size, last): malformed
    // subparts and unmappable characters become '?' under
    // on_error::replace. A byte order mark at the start of the text is
    // skipped.

    // Worst-case GBK bytes for `input_length` UTF-8 bytes, up to three kept
    // bytes of the previous call included: one per byte plus 3.
    static constexpr std::size_t max_output_length(std::size_t input_length) noexcept {
        return input_length > SIZE_MAX - 3 ? SIZE_MAX : input_length + 3;
    }
};

// UTF-16 (char16_t units) to GBK.
class utf16_to_gbk_encoder : public detail::coder<VANTREL_UTF16_TO_GBK, char16_t, char> {
public:
    explicit utf16_to_gbk_encoder(on_error mode = on_error::replace) noexcept : coder(mode) {}

    // convert(std::u16string_view utf16, char* gbk, size, last): `read` and
    // offsets count units. Unpaired surrogates and unmappable characters
    // become '?' under on_error::replace. A U+FEFF at the start of the text
    // is skipped.

    // Worst-case GBK bytes for `input_length` units, a kept high surrogate
    // included: two per unit plus one.
    static constexpr std::size_t max_output_length(std::size_t input_length) noexcept {
        return input_length > (SIZE_MAX - 1) / 2 ? SIZE_MAX : 2 * input_length + 1;
    }
};

// GB18030 to standard UTF-8.
class gb18030_to_utf8_decoder : public detail::coder<VANTREL_GB18030_TO_UTF8, char, char> {
public:
    explicit gb18030_to_utf8_decoder(on_error mode = on_error::replace) noexcept
        : coder(mode) {}

    // convert(std::string_view gb18030, char* utf8, size, last): invalid
    // GB18030 becomes U+FFFD under on_error::replace, or is
    // coder_status::malformed (never unmappable).

    // Worst-case UTF-8 bytes for `input_length` GB18030 bytes, up to three
    // kept bytes of the previous call included: 3 per byte plus 9
    // (saturating).
    static constexpr std::size_t max_output_length(std::size_t input_length) noexcept {
        return input_length > (SIZE_MAX - 9) / 3 ? SIZE_MAX : 3 * input_length + 9;
    }
};

// GB18030 to UTF-16 (char16_t units).
class gb18030_to_utf16_decoder
    : public detail::coder<VANTREL_GB18030_TO_UTF16, char, char16_t> {
public:
    explicit gb18030_to_utf16_decoder(on_error mode = on_error::replace) noexcept
        : coder(mode) {}

    // convert(std::string_view gb18030, char16_t* utf16, size, last): sizes
    // of the output in units. Invalid GB18030 becomes U+FFFD under
    // on_error::replace.

    // Worst-case units for `input_length` GB18030 bytes: one per byte plus 3.
    static constexpr std::size_t max_output_length(std::size_t input_length) noexcept {
        return input_length > SIZE_MAX - 3 ? SIZE_MAX : input_length + 3;
    }
};

// Standard UTF-8 to GB18030.
class utf8_to_gb18030_encoder : public detail::coder<VANTREL_UTF8_TO_GB18030, char, char> {
public:
    explicit utf8_to_gb18030_encoder(on_error mode = on_error::replace) noexcept
        : coder(mode) {}

    // convert(std::string_view utf8, char* gb18030, size, last): malformed
    // subparts become 84 31 A4 37 under on_error::replace (nothing is
    // unmappable). A byte order mark at the start of the text is skipped.

    // Worst-case GB18030 bytes for `input_length` UTF-8 bytes, up to three
    // kept bytes of the previous call included: 4 per byte plus 4.
    static constexpr std::size_t max_output_length(std::size_t input_length) noexcept {
        return input_length > (SIZE_MAX - 4) / 4 ? SIZE_MAX : 4 * input_length + 4;
    }
};

// UTF-16 (char16_t units) to GB18030.
class utf16_to_gb18030_encoder
    : public detail::coder<VANTREL_UTF16_TO_GB18030, char16_t, char> {
public:
    explicit utf16_to_gb18030_encoder(on_error mode = on_error::replace) noexcept
        : coder(mode) {}

    // convert(std::u16string_view utf16, char* gb18030, size, last): `read`
    // and offsets count units. Unpaired surrogates become 84 31 A4 37 under
    // on_error::replace. A U+FEFF at the start of the text is skipped.

    // Worst-case GB18030 bytes for `input_length` units, a kept high
    // surrogate included: 4 per unit plus 4.
    static constexpr std::size_t max_output_length(std::size_t input_length) noexcept {
        return input_length > (SIZE_MAX - 4) / 4 ? SIZE_MAX : 4 * input_length + 4;
    }
};

// ---------------------------------------------------------------------------
// Simplified and traditional Chinese
// ---------------------------------------------------------------------------
// Rewrites Chinese text with traditional characters (s2t) or simplified ones
// (t2s), with the dictionaries of OpenCC (Open Chinese Convert) restricted
// to the characters of GBK.
//
// By phrase (map_unit::phrase, the default) the result is OpenCC's
// (`opencc -c s2t.json` or `t2s.json`) for every character that GBK holds:
// at each character the longest phrase of the dictionary that starts there
// is mapped as a whole (白发 -> 白髮, 北斗 stays 北斗), and a character that
// starts no phrase is mapped on its own. By character (map_unit::character)
// each character is mapped on its own, as the legacy exports GB2312ToGBK and
// GBKToGB2321 do (白发 -> 白發, 北斗 -> 北鬥).
//
// Only two-byte GBK characters change, each into a two-byte GBK character,
// so a GBK text keeps its length and every character its place. Any other
// byte or character passes through unchanged, and it ends a phrase: ASCII,
// the one-byte 80 and FF, bytes that are no GBK character (GBK input is not
// validated), and in UTF-8 every character that GBK does not hold (emoji,
// é in a Chinese phrase, a byte order mark). A few of OpenCC's results lie
// outside GBK (騧 -> 䯄, 輗 -> 𫐐 in t2s): in GBK text such a character stays
// as it is; in UTF-8 it is written as OpenCC has it.
//
// Text in chunks: with more = true, the functions below stop before the
// characters whose result the text after them could still change (fewer than
// map_max_kept_bytes bytes at the end of the chunk) and say how far they
// got; give the rest again in front of the next chunk. Any split of a text
// then maps exactly as the whole text in one call.

// Which way to map.
enum class script_mapping {
    s2t,  // simplified to traditional
    t2s,  // traditional to simplified
};

// By phrase (OpenCC's result) or character by character (the legacy
// exports' result).
enum class map_unit { phrase, character };

// The most bytes that a call with more = true keeps back at the end of its
// chunk (the longest phrase, a cut character).
constexpr std::size_t map_max_kept_bytes = 64;

// Maps text[0 .. length), GBK, in place. Returns the number of leading bytes
// that are mapped: `length` when more is false; with more = true, the bytes
// from there on are untouched and belong in front of the next chunk (at
// least length - map_max_kept_bytes are mapped when length is larger).
// Allocates nothing, never fails, and reads and writes nothing outside the
// text.
inline std::size_t map_gbk_in_place(script_mapping mapping, char* text, std::size_t length,
                                    map_unit unit = map_unit::phrase, bool more = false) noexcept {
    return vantrel_map_gbk_in_place(static_cast<vantrel_script_mapping>(mapping),
                                    static_cast<vantrel_map_unit>(unit), text, length,
                                    more ? 1 : 0);
}

// Maps GBK text into a new string of the same length.
inline std::string map_gbk(script_mapping mapping, std::string_view gbk,
                           map_unit unit = map_unit::phrase) {
    std::string out(gbk);
    if (!out.empty()) map_gbk_in_place(mapping, &out[0], out.size(), unit, false);
    return out;
}

namespace detail {
// Maps `input`, the text after the first `position` bytes, and appends the
// result to `output`; returns the bytes of `input` mapped. Throws
// encoding_error for malformed UTF-8 under on_error::fail, `output` then
// holding the mapped text before it.
inline std::size_t map_utf8_chunk(script_mapping mapping, map_unit unit, on_error mode,
                                  std::size_t position, std::string_view input,
                                  std::string& output, bool more) {
    const std::size_t start = output.size();
    output.resize(start + vantrel_map_utf8_max_output_length(input.size()));
    vantrel_bad_input bad;
    const vantrel_result r = vantrel_map_utf8(
        static_cast<vantrel_script_mapping>(mapping), static_cast<vantrel_map_unit>(unit),
        static_cast<vantrel_on_error>(mode), position, input.data(), input.size(),
        &output[0] + start, output.size() - start, more ? 1 : 0, &bad);
    output.resize(start + r.written);
    if (r.status == VANTREL_MALFORMED) throw_encoding_error(bad);
    return r.read;
}
}  // namespace detail

// Maps standard UTF-8 text into a new string. Malformed UTF-8 (read as
// utf8_to_gbk reads it, per maximal subpart) becomes U+FFFD under
// on_error::replace; under on_error::fail the first one throws
// encoding_error ("malformed UTF-8 E4 B8 41 at byte 5"). Characters that
// GBK does not hold are not an error: they pass through unchanged. A byte
// order mark is kept.
inline std::string map_utf8(script_mapping mapping, std::string_view utf8,
                            on_error mode = on_error::replace,
                            map_unit unit = map_unit::phrase) {
    std::string out;
    detail::map_utf8_chunk(mapping, unit, mode, 0, utf8, out, false);
    return out;
}

// Maps one standard UTF-8 text given in chunks cut anywhere (a character
// may be cut too), appending each result to a string of the caller's.
// Offsets in errors count from the start of the whole text.
class utf8_script_mapper {
public:
    explicit utf8_script_mapper(script_mapping mapping, map_unit unit = map_unit::phrase,
                                on_error mode = on_error::replace) noexcept
        : mapping_(mapping), unit_(unit), mode_(mode), position_(0) {}

    // Maps `input` and appends the result to `output`; returns the number of
    // bytes of `input` that are mapped. With more = false that is all of
    // them. With more = true the rest (fewer than map_max_kept_bytes bytes:
    // a cut character, the start of a possible phrase) is left for the next
    // call, in front of the next chunk. Under on_error::fail, malformed
    // UTF-8 throws encoding_error; `output` then holds the mapped text before
    // it, and the mapper starts over with reset(). Throws std::bad_alloc
    // when `output` cannot grow.
    std::size_t map(std::string_view input, std::string& output, bool more) {
        const std::size_t mapped =
            detail::map_utf8_chunk(mapping_, unit_, mode_, position_, input, output, more);
        position_ += mapped;
        return mapped;
    }

    // Starts a new text: offsets from 0 again.
    void reset() noexcept { position_ = 0; }

private:
    script_mapping mapping_;
    map_unit unit_;
    on_error mode_;
    std::size_t position_;  // bytes of the whole text mapped before this call
};

}  // namespace vantrel

#endif  // VANTREL_HPP
