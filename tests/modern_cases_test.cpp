// SPDX-License-Identifier: Apache-2.0
// The modern interface's rules for bad input, one table per input kind,
// each row run whole under both policies and through the streaming objects
// split at every point; then random texts split at random; then the
// examples of the README.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <random>
#include <string>
#include <vector>

#include "levels.h"
#include "vantrel.hpp"

namespace {

// Each test at every level this processor runs.
class ModernCases : public vantrel_test::EveryLevel {};
// Runs every test below at each level levels.h lists, so the whole-text functions and streaming
// objects of every level meet the same rows.
VANTREL_AT_EVERY_LEVEL(ModernCases);

using vantrel::coder_result;
using vantrel::coder_status;
using vantrel::on_error;

// As fail_offset, this value marks a row with no bad input. The fail run must then produce the
// replace output and end in input_empty.
constexpr std::size_t kNoError = static_cast<std::size_t>(-1);

// One row: input, the output under on_error::replace and its count of
// replacements, and under on_error::fail the offset of the first bad input
// and what the error shows (its bytes, or the code point for UTF-16 and
// unmappable characters).
template <class InType, class Out>
struct Case {
    using In = InType;
    const char* what;
    InType input;
    // The output under on_error::replace. It is also the fail output when fail_offset is kNoError.
    Out replaced_output;
    // The count of substitutions under replace. "lead, bad trail, lead at end" counts 2: the 81
    // before 0A, and the lone FE.
    std::size_t replaced;
    std::size_t fail_offset;  // kNoError: converts under fail too
    // The status a streaming run stops with under fail. It is ignored for kNoError rows.
    coder_status fail_status;
    // check_case compares the code point form when this starts with "U+", and the hex bytes
    // otherwise.
    std::string shown;        // error bytes as "81 20", or the code point as "U+1F600"
};

using GbkCase = Case<std::string, std::string>;
using Utf8Case = Case<std::string, std::string>;
using Utf16Case = Case<std::u16string, std::string>;

constexpr coder_status kMalformed = coder_status::malformed;
constexpr coder_status kUnmappable = coder_status::unmappable;
// input_empty is the status of a run that read all of its input without stopping, so rows without
// an error expect it.
constexpr coder_status kOk = coder_status::input_empty;

// GBK to UTF-8. U+FFFD is EF BF BD.
const GbkCase kGbkCases[] = {
    {"ascii with zero", std::string("a\0b", 3), std::string("a\0b", 3), 0, kNoError, kOk, ""},
    {"first pair", "\x81\x40", "\xE4\xB8\x82", 0, kNoError, kOk, ""},
    {"trail 7E", "\x81\x7E", "\xE4\xBA\x8A", 0, kNoError, kOk, ""},
    {"trail 80", "\x81\x80", "\xE4\xBA\x90", 0, kNoError, kOk, ""},
    {"trail FE", "\x81\xFE", "\xE4\xBE\xA2", 0, kNoError, kOk, ""},
    {"lead FE", "\xFE\x40", "\xEF\xA8\x8C", 0, kNoError, kOk, ""},
    {"last pair", "\xFE\xFE", "\xEE\x93\x85", 0, kNoError, kOk, ""},
    {"lead byte as trail", "\x81\x81\x40", "\xE4\xBA\x96@", 0, kNoError, kOk, ""},
    {"two-byte UTF-8 middle dot", "\xC1\xD0\xB7\xF2\xA1\xA4\xCD\xD0", "\xE5\x88\x97\xE5\xA4\xAB\xC2\xB7\xE6\x89\x98", 0, kNoError, kOk, ""},
    {"e acute", "caf\xA8\xA6", "caf\xC3\xA9", 0, kNoError, kOk, ""},
    {"80 is the euro sign", "\x80", "\xE2\x82\xAC", 0, kNoError, kOk, ""},
    {"FF is U+F8F5", "\xFF", "\xEF\xA3\xB5", 0, kNoError, kOk, ""},
    {"trail 30 not swallowed", "\x81\x30", "\xEF\xBF\xBD" "0", 1, 0, kMalformed, "81 30"},
    {"trail 3F", "a\x81\x3F", "a\xEF\xBF\xBD?", 1, 1, kMalformed, "81 3F"},
    {"trail 7F", "\x81\x7F", "\xEF\xBF\xBD\x7F", 1, 0, kMalformed, "81 7F"},
    {"trail FF", "\x81\xFF", "\xEF\xBF\xBD\xEF\xA3\xB5", 1, 0, kMalformed, "81 FF"},
    {"trail 00", std::string("\xFE\0", 2), std::string("\xEF\xBF\xBD\0", 4), 1, 0, kMalformed, "FE 00"},
    {"space after lead", "\xD6\xD0\x81 x", "\xE4\xB8\xAD\xEF\xBF\xBD x", 1, 2, kMalformed, "81 20"},
    {"lead at the end", "ab\xD6", "ab\xEF\xBF\xBD", 1, 2, kMalformed, "D6"},
    {"lead, bad trail, lead at end", "\x81\x0A\xFE", "\xEF\xBF\xBD\n\xEF\xBF\xBD", 2, 0, kMalformed, "81 0A"},
};

// UTF-8 to GBK.
const Utf8Case kUtf8Cases[] = {
    {"ascii", "Hello", "Hello", 0, kNoError, kOk, ""},
    {"byte order mark skipped", "\xEF\xBB\xBF" "A", "A", 0, kNoError, kOk, ""},
    {"only a byte order mark", "\xEF\xBB\xBF", "", 0, kNoError, kOk, ""},
    {"second byte order mark kept", "\xEF\xBB\xBF\xEF\xBB\xBF", "?", 1, 3, kUnmappable, "U+FEFF"},
    {"U+FEFF inside", "A\xEF\xBB\xBF", "A?", 1, 1, kUnmappable, "U+FEFF"},
    {"cut byte order mark at the end", "\xEF\xBB", "?", 1, 0, kMalformed, "EF BB"},
    {"C2 80 unmappable", "\xC2\x80", "?", 1, 0, kUnmappable, "U+0080"},
    {"middle dot", "\xC2\xB7", "\xA1\xA4", 0, kNoError, kOk, ""},
    {"e acute", "\xC3\xA9", "\xA8\xA6", 0, kNoError, kOk, ""},
    {"DF BF unmappable", "\xDF\xBF", "?", 1, 0, kUnmappable, "U+07FF"},
    {"C2 then ASCII", "\xC2\x41", "?A", 1, 0, kMalformed, "C2 41"},
    {"C2 at the end", "x\xC2", "x?", 1, 1, kMalformed, "C2"},
    {"C0 80 overlong", "\xC0\x80", "??", 2, 0, kMalformed, "C0"},
    {"C1 BF overlong", "\xC1\xBF", "??", 2, 0, kMalformed, "C1"},
    {"E0 80 80 overlong", "\xE0\x80\x80", "???", 3, 0, kMalformed, "E0 80"},
    {"E0 9F BF overlong", "\xE0\x9F\xBF", "???", 3, 0, kMalformed, "E0 9F"},
    {"E0 A0 80 smallest", "\xE0\xA0\x80", "?", 1, 0, kUnmappable, "U+0800"},
    {"zhong", "\xE4\xB8\xAD", "\xD6\xD0", 0, kNoError, kOk, ""},
    {"euro sign", "\xE2\x82\xAC", "\x80", 0, kNoError, kOk, ""},
    {"U+F8F5", "\xEF\xA3\xB5", "\xFF", 0, kNoError, kOk, ""},
    {"E4 B8 then ASCII", "\xE4\xB8" "A", "?A", 1, 0, kMalformed, "E4 B8 41"},
    {"E4 then ASCII", "\xE4" "AB", "?AB", 1, 0, kMalformed, "E4 41"},
    {"E4 B8 at the end", "\xE4\xB8", "?", 1, 0, kMalformed, "E4 B8"},
    {"ED 9F BF last before surrogates", "\xED\x9F\xBF", "?", 1, 0, kUnmappable, "U+D7FF"},
    {"ED A0 80 surrogate", "\xED\xA0\x80", "???", 3, 0, kMalformed, "ED A0"},
    {"ED BF BF surrogate", "\xED\xBF\xBF", "???", 3, 0, kMalformed, "ED BF"},
    {"EF BF BF", "\xEF\xBF\xBF", "?", 1, 0, kUnmappable, "U+FFFF"},
    {"F0 8F BF BF overlong", "\xF0\x8F\xBF\xBF", "????", 4, 0, kMalformed, "F0 8F"},
    {"F0 90 80 80 smallest", "\xF0\x90\x80\x80", "?", 1, 0, kUnmappable, "U+10000"},
    {"emoji is one character", "a\xF0\x9F\x98\x80" "b", "a?b", 1, 1, kUnmappable, "U+1F600"},
    {"F0 9F 98 then ASCII", "\xF0\x9F\x98" "A", "?A", 1, 0, kMalformed, "F0 9F 98 41"},
    {"F0 9F 98 at the end", "\xF0\x9F\x98", "?", 1, 0, kMalformed, "F0 9F 98"},
    {"F4 8F BF BF largest", "\xF4\x8F\xBF\xBF", "?", 1, 0, kUnmappable, "U+10FFFF"},
    {"F4 90 80 80 too large", "\xF4\x90\x80\x80", "????", 4, 0, kMalformed, "F4 90"},
    {"F5 lead", "\xF5\x80", "??", 2, 0, kMalformed, "F5"},
    {"FF byte", "a\xFF", "a?", 1, 1, kMalformed, "FF"},
    {"continuation 80 alone", "\x80" "a", "?a", 1, 0, kMalformed, "80"},
    {"continuation 9F alone", "\x9F", "?", 1, 0, kMalformed, "9F"},
    {"continuation A0 alone", "\xA0", "?", 1, 0, kMalformed, "A0"},
    {"continuation BF alone", "\xBF", "?", 1, 0, kMalformed, "BF"},
    {"C0 as a continuation", "\xE4\xC0", "??", 2, 0, kMalformed, "E4 C0"},
    {"three-byte form of ASCII", "\xE0\x81\x81", "???", 3, 0, kMalformed, "E0 81"},
};

// UTF-16 to GBK.
const Utf16Case kUtf16Cases[] = {
    {"ascii", u"Hi", "Hi", 0, kNoError, kOk, ""},
    {"byte order mark skipped", u"\uFEFFA", "A", 0, kNoError, kOk, ""},
    {"U+FEFF inside", u"A\uFEFF", "A?", 1, 1, kUnmappable, "U+FEFF"},
    {"zhong, euro, U+F8F5", u"\u4E2D\u20AC\uF8F5", "\xD6\xD0\x80\xFF", 0, kNoError, kOk, ""},
    {"pair is one character", u"a\U0001F600b", "a?b", 1, 1, kUnmappable, "U+1F600"},
    {"high surrogate alone", std::u16string{0xD83D, u'x'}, "?x", 1, 0, kMalformed, "U+D83D"},
    {"high surrogate at the end", std::u16string{u'x', 0xDBFF}, "x?", 1, 1, kMalformed, "U+DBFF"},
    {"low surrogate alone", std::u16string{0xDC00, u'x'}, "?x", 1, 0, kMalformed, "U+DC00"},
    {"two highs then a low", std::u16string{0xD83D, 0xD83D, 0xDE00}, "??", 2, 0, kMalformed, "U+D83D"},
    {"unmappable BMP", u"\u0080", "?", 1, 0, kUnmappable, "U+0080"},
};

// Joins the error's first byte_count bytes as upper-case two-digit hex separated by single spaces,
// the form of Case::shown. Bytes 81 20 give "81 20", and b holds " XX" plus its terminator.
std::string show_bytes(const vantrel::bad_input& e) {
    std::string s;
    char b[4];
    for (unsigned k = 0; k < e.byte_count; ++k) {
        std::snprintf(b, sizeof b, k ? " %02X" : "%02X", e.bytes[k]);
        s += b;
    }
    return s;
}

// Prints at least four hex digits, so both "U+0080" and "U+1F600" match their rows.
std::string show_code_point(const vantrel::bad_input& e) {
    char b[16];
    std::snprintf(b, sizeof b, "U+%04X", static_cast<unsigned>(e.code_point));
    return b;
}

// The streaming object over `input` cut into the given chunks, writing into
// output buffers of at most `room` elements (growing the result). Stops at
// the first error under on_error::fail.
template <class Coder, class In, class Out>
struct StreamRun {
    // The written part of every buffer, appended in call order.
    Out output;
    std::size_t replaced = 0;
    // Stays input_empty unless some call returned a status other than input_empty or output_full.
    coder_status status = coder_status::input_empty;
    // Filled from coder.error() only at the call that stopped the run.
    vantrel::bad_input error{};
};

// Each chunk runs from the previous cut to the next, and the last one from the final cut to the
// end. With cuts {2} over 4 elements, the chunks are [0,2) and [2,4), and only the second passes
// last = true. Empty cuts give one chunk holding the whole input.
template <class Coder, class Out, class In>
StreamRun<Coder, In, Out> stream(const In& input, const std::vector<std::size_t>& cuts,
                                 std::size_t room, on_error mode) {
    Coder coder(mode);
    StreamRun<Coder, In, Out> run;
    std::size_t start = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t stop = k < cuts.size() ? cuts[k] : input.size();
        const bool last = k == cuts.size();
        // The chunk is a copy, so the coder sees no input beyond the cut. A sequence split by a
        // cut has to carry over between calls.
        In chunk = input.substr(start, stop - start);
        std::size_t done = 0;
        // Flags a chunk that takes more than 100000 calls.
        for (int guard = 0;; ++guard) {
            EXPECT_LT(guard, 100000);
            // A fresh buffer for each call; only the first r.written elements are kept.
            Out buf(room, typename Out::value_type{});
            const coder_result r =
                coder.convert(std::basic_string_view<typename In::value_type>(chunk).substr(done),
                              &buf[0], room, last);
            EXPECT_LE(r.written, room);
            run.output.append(buf, 0, r.written);
            run.replaced += r.replaced;
            done += r.read;
            // input_empty is accepted only once the whole chunk has been read.
            if (r.status == coder_status::input_empty) {
                EXPECT_EQ(done, chunk.size());
                break;
            }
            // Any other status, such as malformed or unmappable under fail, records the error and
            // returns with the output so far, leaving later chunks unread.
            if (r.status != coder_status::output_full) {
                run.status = r.status;
                run.error = coder.error();
                return run;
            }
        }
        start = stop;
    }
    return run;
}

// Runs the whole-text function under both policies, then the streaming object under every split
// and two room sizes. max_char_output is the room for one character's output: 3 for UTF-8, 1 for
// UTF-16, 2 for GBK.
template <class Coder, class Out, class C, class Whole>
void check_case(const C& c, Whole whole, std::size_t max_char_output) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(whole(c.input, on_error::replace), c.replaced_output);
    if (c.fail_offset == kNoError) {
        EXPECT_EQ(whole(c.input, on_error::fail), c.replaced_output);
    } else {
        // The row must throw encoding_error at fail_offset. Returning instead counts as a failure.
        try {
            whole(c.input, on_error::fail);
            ADD_FAILURE() << "no encoding_error";
        } catch (const vantrel::encoding_error& e) {
            EXPECT_EQ(e.offset(), c.fail_offset);
        }
    }
    // Every split into two chunks, and every position of one chunk per
    // element; the output in the largest buffers and one character at a
    // time.
    std::vector<std::vector<std::size_t>> splits = {{}};
    // For a 3-element input, the splits are {}, {0}, {1}, {2}, {3} and {1, 2}. The cuts at 0 and
    // at the size leave an empty chunk at one end.
    for (std::size_t k = 0; k <= c.input.size(); ++k) splits.push_back({k});
    std::vector<std::size_t> each;
    for (std::size_t k = 1; k < c.input.size(); ++k) each.push_back(k);
    splits.push_back(each);
    for (const auto& cuts : splits) {
        // max_output_length of the whole input lets each chunk finish in one call. max_char_output
        // forces output_full after about every character.
        for (std::size_t room : {Coder::max_output_length(c.input.size()), max_char_output}) {
            SCOPED_TRACE(::testing::Message() << "cuts " << cuts.size() << " room " << room);
            const auto r = stream<Coder, Out>(c.input, cuts, room, on_error::replace);
            EXPECT_EQ(r.output, c.replaced_output);
            EXPECT_EQ(r.replaced, c.replaced);
            // Under replace, no split may end in an error.
            EXPECT_EQ(r.status, coder_status::input_empty);
            const auto f = stream<Coder, Out>(c.input, cuts, room, on_error::fail);
            if (c.fail_offset == kNoError) {
                EXPECT_EQ(f.status, coder_status::input_empty);
                EXPECT_EQ(f.output, c.replaced_output);
                continue;
            }
            EXPECT_EQ(f.status, c.fail_status);
            EXPECT_EQ(f.error.offset, c.fail_offset);
            // What the error shows.
            const bool code_point = c.shown.rfind("U+", 0) == 0;
            EXPECT_EQ(code_point ? show_code_point(f.error) : show_bytes(f.error), c.shown);
            // Under fail, the output stops exactly where replace first
            // substituted.
            EXPECT_EQ(f.output, r.output.substr(0, f.output.size()));
        }
    }
}

// The same row inside a long text (40 characters of 中 before and after),
// so that the bad input meets the converters' block paths: the output is
// the row's with the context's around it, the offset moves by the prefix.
template <class Coder, class Out, class C, class Whole>
void check_in_context(const C& c, Whole whole, const typename C::In& context,
                      const Out& context_out) {
    // The prefix and suffix are each 40 copies of the context, with the expected output built the
    // same way. In GBK the prefix is 80 bytes, so a row's fail_offset of 2 becomes 82.
    SCOPED_TRACE(c.what);
    typename C::In prefix, suffix;
    Out out_prefix, out_suffix;
    for (int k = 0; k < 40; ++k) {
        prefix += context;
        out_prefix += context_out;
    }
    suffix = prefix;
    out_suffix = out_prefix;
    const typename C::In input = prefix + c.input + suffix;
    // A bad sequence cut by the row's end may take the context's first
    // byte with it; such rows (and leading byte order marks) stay short.
    EXPECT_EQ(whole(input, on_error::replace), out_prefix + c.replaced_output + out_suffix);
    // Rows without bad input stop after the whole-text check under replace.
    if (c.fail_offset == kNoError) return;
    try {
        whole(input, on_error::fail);
        ADD_FAILURE() << "no encoding_error";
    } catch (const vantrel::encoding_error& e) {
        EXPECT_EQ(e.offset(), prefix.size() + c.fail_offset);
    }
    // Cuts one element before the row, one element into it, and one element past its end into the
    // suffix. With GBK context, cuts 79 and row-end + 1 each split a D6 D0 pair of the context.
    for (std::size_t cut : {prefix.size() - 1, prefix.size() + 1, input.size() - suffix.size() + 1}) {
        const auto r = stream<Coder, Out>(input, {cut}, Coder::max_output_length(input.size()),
                                          on_error::replace);
        EXPECT_EQ(r.output, out_prefix + c.replaced_output + out_suffix);
    }
}

// Room 3 holds the UTF-8 of any one character in these rows, none of which is longer than three
// bytes.
TEST_P(ModernCases, InvalidGbk) {
    for (const auto& c : kGbkCases) {
        check_case<vantrel::gbk_to_utf8_decoder, std::string>(
            c, [](const std::string& in, on_error m) { return vantrel::gbk_to_utf8(in, m); }, 3);
        // The same rows to UTF-16: the UTF-8 output read back by the UTF-8
        // rules is the expected UTF-16.
    }
}

// Reuses the GBK rows for UTF-16 output. The input is the same, so the counts, offsets and shown
// bytes carry over. Every row's output is one unit per character, hence room 1.
TEST_P(ModernCases, InvalidGbkToUtf16) {
    for (const auto& c : kGbkCases) {
        SCOPED_TRACE(c.what);
        // Decode the expected UTF-8 of the row (valid by construction) with
        // ICU, independent of the library.
        UErrorCode status = U_ZERO_ERROR;
        // Each UTF-8 byte yields at most one UTF-16 unit, so size + 1 units is enough.
        // ucnv_convert returns bytes, which are halved at 813.
        std::u16string expected(c.replaced_output.size() + 1, u'\0');
        const int32_t n = ucnv_convert("UTF-16LE", "UTF-8", reinterpret_cast<char*>(&expected[0]),
                                       static_cast<int32_t>(2 * expected.size()),
                                       c.replaced_output.data(),
                                       static_cast<int32_t>(c.replaced_output.size()), &status);
        ASSERT_TRUE(U_SUCCESS(status));
        expected.resize(static_cast<std::size_t>(n) / 2);
        Case<std::string, std::u16string> c16{c.what,      c.input,       expected, c.replaced,
                                              c.fail_offset, c.fail_status, c.shown};
        check_case<vantrel::gbk_to_utf16_decoder, std::u16string>(
            c16, [](const std::string& in, on_error m) { return vantrel::gbk_to_utf16(in, m); }, 1);
    }
}

// Room 2 holds the longest GBK character.
TEST_P(ModernCases, MalformedUtf8) {
    for (const auto& c : kUtf8Cases) {
        check_case<vantrel::utf8_to_gbk_encoder, std::string>(
            c, [](const std::string& in, on_error m) { return vantrel::utf8_to_gbk(in, m); }, 2);
    }
}

TEST_P(ModernCases, MalformedUtf16) {
    for (const auto& c : kUtf16Cases) {
        check_case<vantrel::utf16_to_gbk_encoder, std::string>(
            c, [](const std::u16string& in, on_error m) { return vantrel::utf16_to_gbk(in, m); },
            2);
    }
}

// The error messages of encoding_error.
bool cut_at_end(const std::string& in, bool gbk) {
    // A row whose last character is incomplete would join the context.
    if (in.empty()) return false;
    // Walks the row as pairs and single bytes. A lead 0x81..0xFE followed by a trail of 0x40 or
    // more, other than 0x7F and 0xFF, takes two bytes; anything else takes one. The result is true
    // only when a lead is the last byte: "ab\xD6" gives true, and "\x81\x30" gives false.
    if (gbk) {
        std::size_t k = 0;
        while (k < in.size()) {
            const unsigned char b = static_cast<unsigned char>(in[k]);
            if (b >= 0x81 && b <= 0xFE && k + 1 == in.size()) return true;
            k += (b >= 0x81 && b <= 0xFE && static_cast<unsigned char>(in[k + 1]) >= 0x40 &&
                  in[k + 1] != 0x7F && static_cast<unsigned char>(in[k + 1]) != 0xFF)
                     ? 2
                     : 1;
        }
        return false;
    }
    // True when converting the row alone differs from converting it with "a" appended, after
    // dropping that output's last byte.
    return vantrel::utf8_to_gbk(in) != vantrel::utf8_to_gbk(in + "a").substr(0, vantrel::utf8_to_gbk(in + "a").size() - 1);
}

// Skips rows that the context would read differently. A GBK row ending on a lead would pair with
// the context's D6. UTF-8 rows starting with EF BB, and UTF-16 rows starting with U+FEFF, lose
// their byte order mark only at the start of a text. UTF-16 rows ending on a high surrogate are
// skipped as well.
TEST_P(ModernCases, RowsInsideLongTexts) {
    for (const auto& c : kGbkCases) {
        if (cut_at_end(c.input, true)) continue;
        check_in_context<vantrel::gbk_to_utf8_decoder, std::string>(
            c, [](const std::string& in, on_error m) { return vantrel::gbk_to_utf8(in, m); },
            std::string("\xD6\xD0"), std::string("\xE4\xB8\xAD"));
    }
    for (const auto& c : kUtf8Cases) {
        if (c.input.rfind("\xEF\xBB", 0) == 0 || cut_at_end(c.input, false)) continue;
        check_in_context<vantrel::utf8_to_gbk_encoder, std::string>(
            c, [](const std::string& in, on_error m) { return vantrel::utf8_to_gbk(in, m); },
            std::string("\xE4\xB8\xAD"), std::string("\xD6\xD0"));
    }
    for (const auto& c : kUtf16Cases) {
        if (c.input[0] == 0xFEFF || (c.input.back() >= 0xD800 && c.input.back() <= 0xDBFF)) continue;
        check_in_context<vantrel::utf16_to_gbk_encoder, std::string>(
            c, [](const std::u16string& in, on_error m) { return vantrel::utf16_to_gbk(in, m); },
            std::u16string(u"\u4E2D"), std::string("\xD6\xD0"));
    }
}

// Each call must throw, and message returns what() or "no error". GBK and UTF-8 offsets count
// bytes (81 follows "abcde" at byte 5), while UTF-16 offsets count units. An unmappable character
// is reported at its first byte: three bytes precede the four-byte sequence, hence byte 3.
TEST_P(ModernCases, ErrorMessages) {
    auto message = [](auto f) -> std::string {
        try {
            f();
        } catch (const vantrel::encoding_error& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([] { vantrel::gbk_to_utf8("abcde\x81 ", on_error::fail); }),
              "invalid GBK sequence 81 20 at byte 5");
    EXPECT_EQ(message([] { vantrel::utf8_to_gbk("ab\xC0\x80", on_error::fail); }),
              "malformed UTF-8 C0 at byte 2");
    EXPECT_EQ(message([] { vantrel::utf8_to_gbk("\xE4\xB8\xAD\xF0\x9F\x98\x80", on_error::fail); }),
              "U+1F600 has no GBK form (at byte 3)");
    EXPECT_EQ(message([] { vantrel::utf16_to_gbk(std::u16string{u'a', 0xDC00}, on_error::fail); }),
              "malformed UTF-16: unpaired surrogate DC00 at unit 1");
    EXPECT_EQ(message([] { vantrel::gbk_to_utf16("\xD6", on_error::fail); }),
              "invalid GBK sequence D6 at byte 0");
}

// Random texts of valid characters, bad bytes and byte order marks, split
// at random places into output buffers of random sizes: the same output and
// count as the whole text in one call.
TEST_P(ModernCases, RandomSplitsEqualWholeText) {
    // The fixed seed makes rounds repeatable. The pieces include lone leads, 80, FF, zero bytes,
    // unpaired surrogates, byte order marks, and '0' (0x30), which cannot be a trail.
    std::mt19937 rng(12345);
    const std::vector<std::string> gbk_pieces = {"a", "\n", "\xD6\xD0", "\xA1\xA4", "\x81", "\x80", "\xFF",
                                                 "\xFE\xFE", "\x81\x81", std::string(1, '\0'), "0"};
    const std::vector<std::string> utf8_pieces = {
        "a", "\xEF\xBB\xBF", "\xE4\xB8\xAD", "\xC2\xB7", "\xF0\x9F\x98\x80", "\xE4\xB8", "\xC0",
        "\x80", "\xF4\x90", "\xED\xA0\x80", "\xC3\xA9", "\xE2\x82\xAC", "\xEF\xA3\xB5"};
    const std::vector<std::u16string> utf16_pieces = {u"a", u"\uFEFF", u"\u4E2D", u"\U0001F600",
                                                      std::u16string(1, 0xD800),
                                                      std::u16string(1, 0xDC00), u"\u00E9"};
    // Steps of 1 to 7 elements from 0, keeping only cuts strictly inside the text. For size 5 with
    // steps 2 then 4, the cuts are {2}; size 0 gives no cuts.
    auto random_cuts = [&](std::size_t size) {
        std::vector<std::size_t> cuts;
        std::size_t at = 0;
        while (size != 0 && (at += 1 + rng() % 7) < size) cuts.push_back(at);
        return cuts;
    };
    for (int round = 0; round < 300; ++round) {
        std::string gbk, utf8;
        std::u16string utf16;
        const int pieces = static_cast<int>(rng() % 40);
        for (int k = 0; k < pieces; ++k) {
            gbk += gbk_pieces[rng() % gbk_pieces.size()];
            utf8 += utf8_pieces[rng() % utf8_pieces.size()];
            utf16 += utf16_pieces[rng() % utf16_pieces.size()];
        }
        // Rooms of 3 to 7 elements, each enough for one character's output in every direction.
        const std::size_t room = 3 + rng() % 5;
        for (on_error mode : {on_error::replace, on_error::fail}) {
            // Each reference run is the whole text with no cuts in 4096-element buffers. Its split
            // run must match its output and error offset, plus its replaced count for three of the
            // four coders.
            const auto g = stream<vantrel::gbk_to_utf8_decoder, std::string>(gbk, {}, 1 << 12, mode);
            const auto gs = stream<vantrel::gbk_to_utf8_decoder, std::string>(gbk, random_cuts(gbk.size()), room, mode);
            EXPECT_EQ(gs.output, g.output);
            EXPECT_EQ(gs.replaced, g.replaced);
            EXPECT_EQ(gs.error.offset, g.error.offset);
            const auto h = stream<vantrel::gbk_to_utf16_decoder, std::u16string>(gbk, {}, 1 << 12, mode);
            const auto hs = stream<vantrel::gbk_to_utf16_decoder, std::u16string>(gbk, random_cuts(gbk.size()), room, mode);
            EXPECT_EQ(hs.output, h.output);
            EXPECT_EQ(hs.error.offset, h.error.offset);
            const auto u = stream<vantrel::utf8_to_gbk_encoder, std::string>(utf8, {}, 1 << 12, mode);
            const auto us = stream<vantrel::utf8_to_gbk_encoder, std::string>(utf8, random_cuts(utf8.size()), room, mode);
            EXPECT_EQ(us.output, u.output);
            EXPECT_EQ(us.replaced, u.replaced);
            EXPECT_EQ(us.error.offset, u.error.offset);
            const auto w = stream<vantrel::utf16_to_gbk_encoder, std::string>(utf16, {}, 1 << 12, mode);
            const auto ws = stream<vantrel::utf16_to_gbk_encoder, std::string>(utf16, random_cuts(utf16.size()), room, mode);
            EXPECT_EQ(ws.output, w.output);
            EXPECT_EQ(ws.replaced, w.replaced);
            EXPECT_EQ(ws.error.offset, w.error.offset);
            // Under replace, the whole-text functions must also equal the streamed output.
            if (mode == on_error::replace) {
                EXPECT_EQ(g.output, vantrel::gbk_to_utf8(gbk));
                EXPECT_EQ(u.output, vantrel::utf8_to_gbk(utf8));
                EXPECT_EQ(w.output, vantrel::utf16_to_gbk(utf16));
                EXPECT_EQ(h.output, vantrel::gbk_to_utf16(gbk));
            }
        }
    }
}

// Converts with glibc's iconv; false when iconv rejects the input.
bool iconv_accepts(const std::string& from, const std::string& text) {
    // Converts to UTF-16LE only to learn whether iconv accepts the text, and discards the output.
    // Each UTF-8 byte gives at most two output bytes, so 4 * size + 8 leaves room for any text.
    iconv_t cd = iconv_open("UTF-16LE", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = text;
    std::string out(4 * text.size() + 8, '\0');
    char* ip = &in[0];
    char* op = &out[0];
    std::size_t il = in.size(), ol = out.size();
    // Success needs both a return other than -1 and every input byte consumed.
    const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    return r != static_cast<std::size_t>(-1) && il == 0;
}

// The two texts of the README.
TEST_P(ModernCases, ReadmeExamples) {
    // The text mixes ASCII, two-byte UTF-8 characters and one four-byte character. expected_utf8
    // puts '?' in place of the character at CE AD and of the four-byte one, and ICU turns that
    // into the expected GBK.
    const std::string typed = "25\xC2\xB0" "C \xC3\x97 3, caf\xC3\xA9, \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1, \xF0\x9F\x98\x80 x\n";
    // ICU's GBK of the text with its two unmappable characters as '?'.
    const std::string expected_utf8 = "25\xC2\xB0" "C \xC3\x97 3, caf\xC3\xA9, \xCE\xA9\xCE\xBC?\xCE\xB3\xCE\xB1, ? x\n";
    UErrorCode status = U_ZERO_ERROR;
    char buf[64];
    const int32_t n = ucnv_convert("windows-936-2000", "UTF-8", buf, sizeof buf, expected_utf8.data(),
                                   static_cast<int32_t>(expected_utf8.size()), &status);
    ASSERT_TRUE(U_SUCCESS(status));
    const std::string expected(buf, static_cast<std::size_t>(n));

    // With max_output_length room and last = true, one call must read everything, replacing 2
    // characters.
    vantrel::utf8_to_gbk_encoder encoder;
    std::string out(vantrel::utf8_to_gbk_encoder::max_output_length(typed.size()), '\0');
    const coder_result r = encoder.convert(typed, &out[0], out.size(), true);
    EXPECT_EQ(r.status, coder_status::input_empty);
    EXPECT_EQ(r.replaced, 2u);
    EXPECT_EQ(out.substr(0, r.written), expected);
    EXPECT_EQ(vantrel::utf8_to_gbk(typed), expected);
    try {
        vantrel::utf8_to_gbk(typed, on_error::fail);
        ADD_FAILURE() << "no error";
    } catch (const vantrel::encoding_error& e) {
        // The offset is the byte position of CE AD in typed: 2 + 2 + 2 + 2 + 4 + 3 + 2 + 2 + 2 + 2
        // = 23.
        EXPECT_EQ(e.offset(), typed.find("\xCE\xAD"));
        EXPECT_STREQ(e.what(), "U+03AD has no GBK form (at byte 23)");
    }

    // 列夫·托尔斯泰 in GBK: standard UTF-8 that iconv accepts, and back.
    const std::string name = "\xC1\xD0\xB7\xF2\xA1\xA4\xCD\xD0\xB6\xFB\xCB\xB9\xCC\xA9";
    // The GBK name must convert under fail, give UTF-8 that iconv accepts (its separator is the
    // two-byte C2 B7), and convert back to the same bytes.
    const std::string utf8 = vantrel::gbk_to_utf8(name, on_error::fail);
    EXPECT_EQ(utf8, "\xE5\x88\x97\xE5\xA4\xAB\xC2\xB7\xE6\x89\x98\xE5\xB0\x94\xE6\x96\xAF\xE6\xB3\xB0");
    EXPECT_TRUE(iconv_accepts("UTF-8", utf8));
    EXPECT_EQ(vantrel::utf8_to_gbk(utf8, on_error::fail), name);
}

}  // namespace
