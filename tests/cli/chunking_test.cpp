// SPDX-License-Identifier: Apache-2.0
// The tool streams its input in chunks, yet writes exactly what one call of
// the library on the whole input writes: no character is split between
// chunks, a character cut off by the end of the input converts as in a
// whole-text call, and zero bytes pass through. Every subcommand runs over
// every input at chunk sizes from one byte up.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Vantrel.h"
#include "tool_runner.h"
#include "whole_text_reference.h"

namespace vantrel_test {
namespace {

using namespace std::string_literals;

struct Subcommand {
    const char* name;
    std::string (*reference)(const std::string&);
};

constexpr Subcommand kSubcommands[] = {
    {"gbk-to-utf8", reference_gbk_to_utf8}, {"utf8-to-gbk", reference_utf8_to_gbk},
    {"gbk-to-utf16", reference_gbk_to_utf16}, {"s2t", reference_s2t},
    {"t2s", reference_t2s},
};

constexpr std::size_t kChunkSizes[] = {1, 2, 3, 4, 5, 7, 16, 4096, 65536};

constexpr const char* kRealText = "/usr/share/games/fortunes/chinese";

// Bytes where chunking can go wrong, for both readings of the input.
const std::string kEdgeBytes =
    // GBK: ASCII, 中, 国/國, 0x80 taking an ASCII trail, 0xFF, a lead with a
    // trail the mapping rejects, a lead just before a zero, é.
    "A\xD6\xD0\xB9\xFA\x87\xF8\x80\x41\xFF\xFF\x81\x20\xB9\x00\xB9\xFA\xA8\xA6\xD6\x41"s +
    // The library's UTF-8: 中, an overlong A, the euro sign (one byte 0x80),
    // U+F8F5 (one byte 0xFF), a two-byte form taking an ASCII byte, a
    // character outside the code page, the unit 0 and a four-byte form.
    "\xE4\xB8\xAD\xE0\x81\x81\xE2\x82\xAC\xEF\xA3\xB5\xC3\xA9\x41\xE0\xB8\x81\xE0\x80\x80"
    "\xF0\x9F\x98\x80z\x00\x00"s;

std::string random_bytes(std::size_t size) {
    std::mt19937 gen(20240531);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(gen() & 0xFF);
    return bytes;
}

// The start of a real Chinese text, as the library's UTF-8 and as GBK.
std::string real_utf8(std::size_t size) {
    std::string text = read_file(kRealText);
    if (text.empty()) ADD_FAILURE() << kRealText << " is missing: install fortunes-zh";
    text.resize(std::min(text.size(), size));
    return text;
}

struct Input {
    const char* name;
    std::string bytes;
};

std::vector<Input> inputs() {
    const std::string real = real_utf8(8 * 1024);
    return {
        {"edge bytes", kEdgeBytes},
        {"edge bytes ending in a lead byte", kEdgeBytes + "\xD6"},
        {"edge bytes ending in two bytes of a sequence", kEdgeBytes + "\xE4\xB8"},
        {"random bytes", random_bytes(3000)},
        {"real text as GBK", reference_utf8_to_gbk(real)},
        {"real text as UTF-8", real},
    };
}

ToolResult run_on(const ScratchDir& dir, const char* subcommand, std::size_t chunk,
                  const std::string& bytes) {
    write_file(dir.file("in"), bytes);
    return run_tool(dir, {"--chunk-size=" + std::to_string(chunk), subcommand, "in"});
}

TEST(Chunking, EveryChunkSizeWritesWhatOneWholeInputCallWrites) {
    ScratchDir dir;
    for (const Input& input : inputs()) {
        for (const Subcommand& sub : kSubcommands) {
            const std::string expected = sub.reference(input.bytes);
            for (std::size_t chunk : kChunkSizes) {
                SCOPED_TRACE(std::string(sub.name) + " on " + input.name + ", chunk size " +
                             std::to_string(chunk));
                const ToolResult r = run_on(dir, sub.name, chunk, input.bytes);
                ASSERT_EQ(r.exit_code, 0) << r.err;
                EXPECT_EQ(r.out, expected);
            }
        }
    }
}

// What the whole-input results are, in bytes, where the streaming has to
// get the text's end, zero bytes or the reading of a lead byte right.
TEST(Chunking, KnownResults) {
    struct Case {
        const char* subcommand;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        // ASCII stays one unit, so mixed text keeps its alignment.
        {"gbk-to-utf16", "A\xD6\xD0z"s, "A\0\x2D\x4Ez\0"s},
        {"gbk-to-utf16", "\xD6\xD0\x00\xCE\xC4"s, "\x2D\x4E\0\0\x87\x65"s},
        // A lead byte cut off by the end pairs with a zero, as before a
        // terminator: no valid character, so '?'.
        {"gbk-to-utf16", "A\xD6"s, "A\0?\0"s},
        {"gbk-to-utf8", "A\xD6"s, "A\xE0\x80\xBF"s},
        {"gbk-to-utf8", "a\0b"s, "a\0b"s},
        // A sequence cut off by the end takes zeros: E4 B8 is U+4E00.
        {"utf8-to-gbk", "A\xE4\xB8"s, "A\xD2\xBB"s},
        {"utf8-to-gbk", "a\0b\xE0\x80\x80"s, "a\0b\0"s},
        {"utf8-to-gbk", "\xE2\x82\xAC\xEF\xA3\xB5\xE4\xB8\xAD"s, "\x80\xFF\xD6\xD0"s},
        // The mapping reads 0x80 as a byte of its own, so 国 after it maps.
        {"s2t", "\x80\xB9\xFA"s, "\x80\x87\xF8"s},
        // Zero bytes pass and the text goes on mapping after them; a lead
        // just before a zero is left alone.
        {"s2t", "\xB9\xFA\xB9\x00\xB9\xFA"s, "\x87\xF8\xB9\x00\x87\xF8"s},
        {"t2s", "\x87\xF8\x00\x00\x87\xF8\x87"s, "\xB9\xFA\x00\x00\xB9\xFA\x87"s},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{65536}}) {
            SCOPED_TRACE(std::string(c.subcommand) + ", chunk size " + std::to_string(chunk));
            const ToolResult r = run_on(dir, c.subcommand, chunk, c.input);
            ASSERT_EQ(r.exit_code, 0) << r.err;
            EXPECT_EQ(r.out, c.expected);
        }
    }
}

// The mapping works on terminated text, so the tool maps each stretch
// between zero bytes on its own. That equals reading a lead byte and the
// zero after it as one invalid pair: the mapping leaves a lead without a
// valid trail alone, and the terminator is such a trail.
TEST(Chunking, ALeadBeforeTheEndOfATextIsLeftAlone) {
    for (const char lead : {'\x81', '\xB9', '\xFE'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(lead)));
        char text[] = {'\xB9', '\xFA', lead, '\0'};
        ASSERT_EQ(GB2312ToGBK(text), 0);
        EXPECT_EQ(std::string(text, 3), std::string("\x87\xF8") + lead);
    }
}

// The whole real text through standard input, at the default chunk size;
// each named file is a text of its own, so the outputs just follow each
// other.
TEST(Chunking, StandardInputAndSeveralFiles) {
    ScratchDir dir;
    const std::string real = read_file(kRealText);
    ASSERT_FALSE(real.empty()) << kRealText << " is missing: install fortunes-zh";
    write_file(dir.file("real"), real);
    const ToolResult whole = run_tool(dir, {"utf8-to-gbk"}, dir.file("real"));
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    EXPECT_EQ(whole.out, reference_utf8_to_gbk(real));

    const std::string first = "\xB9\xFA\xD6";  // ends in a lead byte
    const std::string second = "\xD0\xCE\xC4";
    write_file(dir.file("first"), first);
    write_file(dir.file("second"), second);
    write_file(dir.file("stdin"), whole.out);
    for (const Subcommand& sub : kSubcommands) {
        SCOPED_TRACE(sub.name);
        const ToolResult r = run_tool(dir, {sub.name, "first", "-", "second"}, dir.file("stdin"));
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, sub.reference(first) + sub.reference(whole.out) + sub.reference(second));
    }
}

}  // namespace
}  // namespace vantrel_test
