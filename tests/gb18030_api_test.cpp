// SPDX-License-Identifier: Apache-2.0
// GB18030 through vantrel.hpp: the whole-text functions under both modes
// (the thrown error's offset and words), the streaming classes with output
// buffers too small for a character and with cut chunks, and their
// max_output_length against the C interface's.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "vantrel.hpp"

namespace {

using vantrel::coder_status;
using vantrel::on_error;

// FFFD is U+FFFD in UTF-8, what the decoders write for bad input; GB_FFFD is the four-byte GB18030
// form the encoders write in its place.
#define FFFD "\xEF\xBF\xBD"
#define GB_FFFD "\x84\x31\xA4\x37"

// One whole-text case: its decoding under on_error::replace and, when error is not empty, the
// message and offset that on_error::fail throws with.
struct WholeRow {
    const char* what;
    std::string gb18030;
    std::string utf8;          // under on_error::replace
    std::string error;         // what() under on_error::fail, "" when none
    // Read only when error is not empty; it counts bytes from the start of gb18030.
    std::size_t error_offset;
};

const WholeRow kDecodeRows[] = {
    {"text", "Zo\x81\x30\x8A\x35 \xD6\xD0 \x95\x32\x82\x36",
     "Zo\xC3\xAB \xE4\xB8\xAD \xF0\xA0\x80\x80", "", 0},
    {"2005 form", "\x84\x31\x82\x36", "\xEF\xB8\x90", "", 0},
    {"lead then space", "ab\x81\x20", "ab" FFFD " ", "invalid GB18030 sequence 81 20 at byte 2",
     2},
    {"cut four-byte code", "\x81\x30\x81\x41", FFFD "0\xE4\xB8\x84",
     "invalid GB18030 sequence 81 30 81 41 at byte 0", 0},
    {"code of nothing", "x\x84\x31\xA5\x30", "x" FFFD,
     "invalid GB18030 sequence 84 31 A5 30 at byte 1", 1},
    {"80", "\x80", FFFD, "invalid GB18030 sequence 80 at byte 0", 0},
    {"cut at the end", "\xD6", FFFD, "invalid GB18030 sequence D6 at byte 0", 0},
};

// Each row is decoded to UTF-8 and to UTF-16 under both modes; only the UTF-8 output is spelled
// out in the table.
TEST(Gb18030Api, WholeTextDecoding) {
    for (const WholeRow& row : kDecodeRows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(vantrel::gb18030_to_utf8(row.gb18030), row.utf8);
        const std::u16string utf16 = vantrel::gb18030_to_utf16(row.gb18030);
        // Encoding both decodings back to GB18030 and comparing them checks the UTF-16 decoding
        // against the UTF-8 one without a UTF-16 literal per row.
        EXPECT_EQ(vantrel::utf16_to_gb18030(utf16), vantrel::utf8_to_gb18030(row.utf8));
        // With no bad input, fail mode must give exactly what replace gives.
        if (row.error.empty()) {
            EXPECT_EQ(vantrel::gb18030_to_utf8(row.gb18030, on_error::fail), row.utf8);
            continue;
        }
        // Under fail the call must throw; reaching ADD_FAILURE means it returned.
        try {
            (void)vantrel::gb18030_to_utf8(row.gb18030, on_error::fail);
            ADD_FAILURE() << "no error";
        } catch (const vantrel::encoding_error& e) {
            EXPECT_EQ(std::string(e.what()), row.error);
            EXPECT_EQ(e.offset(), row.error_offset);
        }
        // The UTF-16 decoder must word the error the same way; only its message is compared here.
        try {
            (void)vantrel::gb18030_to_utf16(row.gb18030, on_error::fail);
            ADD_FAILURE() << "no error";
        } catch (const vantrel::encoding_error& e) {
            EXPECT_EQ(std::string(e.what()), row.error);
        }
    }
}

TEST(Gb18030Api, WholeTextEncoding) {
    // The leading byte order mark is dropped, so the output starts with "Zo".
    EXPECT_EQ(vantrel::utf8_to_gb18030("\xEF\xBB\xBFZo\xC3\xAB \xF0\x9F\x98\x80"),
              "Zo\x81\x30\x8A\x35 \x94\x39\xFC\x36");
    // C0 and 80 are replaced one by one, giving two GB_FFFD codes for two bytes.
    EXPECT_EQ(vantrel::utf8_to_gb18030("a\xC0\x80"), "a" GB_FFFD GB_FFFD);
    // A lone low surrogate becomes one GB_FFFD and the units around it are kept.
    EXPECT_EQ(vantrel::utf16_to_gb18030(std::u16string{u'a', 0xDC00, u'b'}), "a" GB_FFFD "b");
    try {
        (void)vantrel::utf8_to_gb18030("ab\xE4\xB8", on_error::fail);
        ADD_FAILURE() << "no error";
    } catch (const vantrel::encoding_error& e) {
        // The offset is where the cut sequence begins, not where the text ends.
        EXPECT_EQ(std::string(e.what()), "malformed UTF-8 E4 B8 at byte 2");
        EXPECT_EQ(e.offset(), 2u);
    }
    try {
        (void)vantrel::utf16_to_gb18030(std::u16string{u'a', 0xD83D}, on_error::fail);
        ADD_FAILURE() << "no error";
    } catch (const vantrel::encoding_error& e) {
        EXPECT_EQ(e.offset(), 1u);
    }
}

// A streaming object over `input` cut at `cuts`, each call given `room`
// elements; the output of the whole, or the first error under fail.
template <class Coder, class Out, class In>
Out stream(const In& input, const std::vector<std::size_t>& cuts, std::size_t room,
           on_error mode, vantrel::bad_input* error = nullptr) {
    Coder coder(mode);
    Out output;
    std::size_t start = 0;
    // The loop runs cuts.size() + 1 times; the last pass takes the rest of the input up to its
    // end, and only that pass is marked last.
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t stop = k < cuts.size() ? cuts[k] : input.size();
        const bool last = k == cuts.size();
        std::basic_string_view<typename In::value_type> chunk(input.data() + start, stop - start);
        // The guard ends a coder that never reaches input_empty, so a stuck loop fails the test
        // instead of hanging it.
        for (int guard = 0; guard < 100000; ++guard) {
            // Each call gets a fresh buffer of exactly room elements; only the first r.written of
            // them are kept.
            Out buf(room, typename Out::value_type{});
            const vantrel::coder_result r = coder.convert(chunk, &buf[0], room, last);
            output.append(buf, 0, r.written);
            chunk.remove_prefix(r.read);
            // input_empty means the chunk is used up, so the next chunk is taken.
            if (r.status == coder_status::input_empty) break;
            // Any status but input_empty and output_full ends the whole stream, after the coder's
            // error is stored when asked for.
            if (r.status != coder_status::output_full) {
                if (error != nullptr) *error = coder.error();
                return output;
            }
        }
        start = stop;
    }
    return output;
}

TEST(Gb18030Api, StreamingInSmallRoomAndCutChunks) {
    // A fixed seed gives the same texts and cuts on every run.
    std::mt19937 rng(2022);
    // The pieces mix valid two- and four-byte codes with bad bytes, cut codes and codes that map
    // to nothing.
    const std::vector<std::string> pieces = {"a", "\x80", "\x81", "\x81\x30", "\x81\x30\x81",
                                             "\xD6\xD0", "\xFE\x51", "\x81\x30\x81\x30",
                                             "\x84\x31\xA5\x30", "\x90\x30\x81\x30",
                                             "\x84\x31\x82\x36", "\x81\x20", "\xE3\x32\x9A\x35"};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 30);
        for (int k = 0; k < n; ++k) text += pieces[rng() % pieces.size()];
        std::vector<std::size_t> cuts;
        for (std::size_t k = 1; k < text.size(); ++k) {
            if (rng() % 4 == 0) cuts.push_back(k);
        }
        // room runs from 1 to 6, and is raised per coder below.
        const std::size_t room = 1 + rng() % 6;
        const std::string utf8 = vantrel::gb18030_to_utf8(text);
        const std::u16string utf16 = vantrel::gb18030_to_utf16(text);
        // room + 3 gives the UTF-8 decoder 4 to 9 bytes per call.
        EXPECT_EQ((stream<vantrel::gb18030_to_utf8_decoder, std::string>(text, cuts, room + 3,
                                                                          on_error::replace)),
                  utf8);
        // room + 1 gives the UTF-16 decoder 2 to 7 units per call.
        EXPECT_EQ((stream<vantrel::gb18030_to_utf16_decoder, std::u16string>(text, cuts, room + 1,
                                                                              on_error::replace)),
                  utf16);
        // The GB18030 text encoded back from the UTF-8 decoding is what both encoders must give.
        const std::string back = vantrel::utf8_to_gb18030(utf8);
        EXPECT_EQ(vantrel::utf16_to_gb18030(utf16), back);
        std::vector<std::size_t> cuts8;
        for (std::size_t k = 1; k < utf8.size(); ++k) {
            if (rng() % 4 == 0) cuts8.push_back(k);
        }
        EXPECT_EQ((stream<vantrel::utf8_to_gb18030_encoder, std::string>(utf8, cuts8, room + 3,
                                                                          on_error::replace)),
                  back);
        // The UTF-16 encoder is fed whole; only its room varies.
        EXPECT_EQ((stream<vantrel::utf16_to_gb18030_encoder, std::string>(utf16, {}, room + 3,
                                                                           on_error::replace)),
                  back);
        // Under fail, the output up to the first error, and the error where
        // the whole-text function reports it.
        vantrel::bad_input error{};
        // Under fail the stream stops at the first error, storing it in error.
        const std::string before = stream<vantrel::gb18030_to_utf8_decoder, std::string>(
            text, cuts, room + 3, on_error::fail, &error);
        // When the whole-text call does not throw, the text has no bad input and the streamed
        // output must match it.
        try {
            EXPECT_EQ(vantrel::gb18030_to_utf8(text, on_error::fail), before);
        } catch (const vantrel::encoding_error& e) {
            EXPECT_EQ(e.offset(), error.offset);
            // What was written before the error must be the start of the replace output.
            EXPECT_EQ(utf8.compare(0, before.size(), before), 0);
        }
    }
}

// The sizes near SIZE_MAX check that the two agree where a multiplied length cannot fit in size_t.
TEST(Gb18030Api, MaxOutputLengthIsTheCInterfaces) {
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{1000},
                          SIZE_MAX / 4, SIZE_MAX / 3, SIZE_MAX - 3, SIZE_MAX}) {
        EXPECT_EQ(vantrel::gb18030_to_utf8_decoder::max_output_length(n),
                  vantrel_max_output_length(VANTREL_GB18030_TO_UTF8, n));
        EXPECT_EQ(vantrel::gb18030_to_utf16_decoder::max_output_length(n),
                  vantrel_max_output_length(VANTREL_GB18030_TO_UTF16, n));
        EXPECT_EQ(vantrel::utf8_to_gb18030_encoder::max_output_length(n),
                  vantrel_max_output_length(VANTREL_UTF8_TO_GB18030, n));
        EXPECT_EQ(vantrel::utf16_to_gb18030_encoder::max_output_length(n),
                  vantrel_max_output_length(VANTREL_UTF16_TO_GB18030, n));
    }
}

}  // namespace
