// SPDX-License-Identifier: Apache-2.0
// The registry of the converters' kernels and their dispatch: every version
// carries its kernel's function, each one the processor runs is chosen at
// its own level, VANTREL_ISA picks the table at load time, and every level
// this processor runs gives byte-for-byte the same results as the plain
// one on texts that reach every kernel (short, long, and the lengths
// between), the mapping in place included. The debug-build checks of the
// fast paths' preconditions fire.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "Vantrel.h"
#include "dispatch/kernels.h"
#include "generic/debug_check.h"
#include "guard_page.h"
#include "legacy/converters.h"
#include "levels.h"
#include "vantrel.hpp"

namespace {

using vantrel::codec::Isa;
using vantrel::codec::Kernel;
using vantrel::codec::KernelFunction;
using vantrel::codec::Kernels;
using vantrel::codec::Variant;
using vantrel_test::GuardedBuffer;
using vantrel_test::supported_levels;

// Puts back the table chosen at load when a test is done.
class Dispatch : public testing::Test {
protected:
    void TearDown() override { vantrel::codec::active_kernels = loaded_; }

private:
    Kernels loaded_ = vantrel::codec::active_kernels;
};

// Which member of KernelFunction a kernel's versions set, and how many
// members a version sets.
int function_slot(Kernel k) {
    switch (k) {
        case Kernel::gbk_to_utf8_long:
        case Kernel::gbk_to_utf16_long:
        case Kernel::utf8_to_gbk_long: return 0;
        case Kernel::map_characters_long: return 1;
        case Kernel::standard_utf8_to_gbk:
        case Kernel::standard_gbk_to_utf8:
        case Kernel::utf8_to_gb18030:
        case Kernel::gb18030_to_utf8: return 2;
        case Kernel::standard_gbk_to_utf16:
        case Kernel::gb18030_to_utf16: return 3;
        case Kernel::standard_utf16_to_gbk:
        case Kernel::utf16_to_gb18030: return 4;
        case Kernel::phrase_blocks: return 5;
        case Kernel::utf8_to_gbk_text: return 6;
        case Kernel::terminated_utf8_to_gbk_text: return 7;
    }
    return -1;
}

std::vector<bool> set_slots(const KernelFunction& f) {
    return {f.long_loop != nullptr, f.map_loop != nullptr, f.byte_loop != nullptr,
            f.decode_utf16_loop != nullptr, f.encode_utf16_loop != nullptr,
            f.phrase_block_loop != nullptr, f.counted_text_call != nullptr,
            f.terminated_text_call != nullptr};
}

std::string variant_name(const Variant& v) {
    return std::string(v.name) + "_" + vantrel::codec::isa_name(v.level) +
           (v.only_on != 0 ? "_zen" : "");
}

TEST(Registry, EveryVersionCarriesItsKernelsFunction) {
    std::set<std::tuple<unsigned, Isa, unsigned>> seen;
    for (const Variant& v : vantrel::codec::variants()) {
        SCOPED_TRACE(variant_name(v));
        std::vector<bool> want(8, false);
        want.at(static_cast<std::size_t>(function_slot(v.kernel))) = true;
        EXPECT_EQ(set_slots(v.function), want);
        EXPECT_TRUE(seen.insert({static_cast<unsigned>(v.kernel), v.level, v.only_on}).second)
            << "two versions of one kernel at one level for the same families";
    }
}

// The fallbacks: each version the processor runs is the one chosen at its
// own level for its own families (so none is hidden by another), and the
// plain level runs only plain versions.
TEST(Registry, EachVersionTheProcessorRunsIsChosenAtItsLevel) {
    for (const Variant& v : vantrel::codec::variants()) {
        if (!vantrel::codec::runs(v)) continue;
        SCOPED_TRACE(variant_name(v));
        EXPECT_EQ(vantrel::codec::kernels_for(v.level, v.only_on)
                      .variant[vantrel::codec::index_of(v.kernel)],
                  &v);
    }
    const Kernels plain = vantrel::codec::kernels_for(Isa::plain);
    EXPECT_EQ(plain.isa, Isa::plain);
    for (const Variant* v : plain.variant) {
        if (v != nullptr) {
            EXPECT_EQ(v->level, Isa::plain) << variant_name(*v);
        }
    }
    // A level above the processor's is lowered to it.
    EXPECT_EQ(vantrel::codec::kernels_for(Isa::avx512).isa, vantrel::codec::supported_isa());
}

// A version measured slower on this processor's family is passed over at
// load for the next lower one that runs or for one of its own level for
// that family, and is still in the table the tests use at its level; a
// version for other families alone is not chosen; the others are chosen as
// the tests run them.
TEST(Registry, FamilyChoiceOnlyPassesOverVersionsSlowerOnIt) {
    const unsigned family =
        vantrel::codec::family_bits(vantrel::codec::read_cpu_features());
    for (const Variant& v : vantrel::codec::variants()) {
        if (!vantrel::codec::runs(v)) continue;
        SCOPED_TRACE(variant_name(v));
        const std::size_t k = vantrel::codec::index_of(v.kernel);
        const Variant* chosen = vantrel::codec::chosen_kernels_for(v.level).variant[k];
        EXPECT_EQ(vantrel::codec::kernels_for(v.level, v.only_on).variant[k], &v);
        if ((v.slower_on & family) != 0) {
            EXPECT_NE(chosen, &v);
            if (chosen != nullptr && chosen->level == v.level) {
                EXPECT_NE(chosen->only_on & family, 0u);
            } else if (chosen != nullptr) {
                EXPECT_LT(chosen->level, v.level);
            }
        } else if (v.only_on != 0 && (v.only_on & family) == 0) {
            EXPECT_NE(chosen, &v);
        } else {
            EXPECT_EQ(chosen, &v);
        }
    }
}

TEST(Registry, LevelNames) {
    const struct {
        const char* value;
        Isa level;
    } kCases[] = {
        {"plain", Isa::plain},   {"avx2", Isa::avx2}, {"avx512", Isa::avx512},
        {nullptr, Isa::avx512},  {"", Isa::avx512},   {"AVX2", Isa::avx512},
        {"avx2 ", Isa::avx512},  {"sse2", Isa::avx512},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
        EXPECT_EQ(vantrel::codec::isa_named(c.value), c.level);
    }
}

// The table in place when the tests start is the one chosen at load (the
// fixture puts it back after each test). ctest runs this once more with
// VANTREL_ISA=plain.
TEST_F(Dispatch, LoadTimeChoiceFollowsTheEnvironment) {
    const char* value = std::getenv("VANTREL_ISA");
    const Kernels expected = vantrel::codec::chosen_kernels_for(vantrel::codec::isa_named(value));
    const Kernels& active = vantrel::codec::active_kernels;
    EXPECT_EQ(active.isa, expected.isa);
    for (std::size_t k = 0; k < vantrel::codec::kKernelCount; ++k) {
        EXPECT_EQ(active.variant[k], expected.variant[k]) << "kernel " << k;
    }
    if (value != nullptr && std::strcmp(value, "plain") == 0) {
        EXPECT_EQ(active.isa, Isa::plain);
    }
}

// A GBK text of runs of ASCII and of valid pairs, with now and then a byte
// pair outside the table, `length` bytes and one more readable byte.
std::string random_gbk(std::mt19937& rng, std::size_t length) {
    std::string text;
    while (text.size() < length + 1) {
        const unsigned run = 1 + rng() % 24;
        const bool ascii = (rng() & 1) != 0;
        for (unsigned k = 0; k < run; ++k) {
            if (ascii) {
                text.push_back(static_cast<char>(rng() % 0x80));
            } else {
                text.push_back(static_cast<char>(0x81 + rng() % 0x7E));
                text.push_back(static_cast<char>(0x40 + rng() % 0xBF));
            }
        }
    }
    text.resize(length + 1);
    return text;
}

// What every export gives for one text at the active level.
std::string convert_all(const std::string& text, int length) {
    std::string result;
    const std::size_t room8 = 3 * ((static_cast<std::size_t>(length) + 1) / 2) + 2;
    GuardedBuffer in(text.size());
    in.assign(text.data(), text.size());
    GuardedBuffer utf8(room8);
    utf8.fill(0xAA);
    const int n = GB2312ToUTF_8(utf8.chars(), in.chars(), length);
    result.append(reinterpret_cast<const char*>(utf8.data()), room8);
    result += std::to_string(n) + "|";

    // UTF-8 back to GBK, counted and terminated.
    const std::size_t u = static_cast<std::size_t>(n);
    GuardedBuffer back_in(u + 3);
    back_in.assign(utf8.data(), u);
    std::memset(back_in.data() + u, 0, 3);
    GuardedBuffer back(u + 2);
    back.fill(0xAA);
    UTF_8ToGB2312(back.chars(), back_in.chars(), n);
    result.append(reinterpret_cast<const char*>(back.data()), u + 2);
    back.fill(0xAA);
    UTF_8ToGBK(back_in.chars(), back.chars());
    result.append(reinterpret_cast<const char*>(back.data()), u + 2);

    const std::size_t pairs = static_cast<std::size_t>(length) / 2;
    GuardedBuffer utf16(2 * pairs + 1);
    utf16.fill(0xAA);
    GB2312ToUnicode(utf16.chars(), in.chars(), length);
    result.append(reinterpret_cast<const char*>(utf16.data()), 2 * pairs + 1);

    // The mapping in place, both ways, on the text up to its first zero.
    for (int (*map)(char*) : {GB2312ToGBK, GBKToGB2321}) {
        std::string copy = text.substr(0, static_cast<std::size_t>(length));
        copy.push_back('\0');
        result += std::to_string(map(copy.data())) + copy + "|";
    }

    // The modern interface: to standard UTF-8 and back, and the same bytes
    // read as UTF-8 (mostly malformed).
    const std::string gbk = text.substr(0, static_cast<std::size_t>(length));
    result += vantrel::utf8_to_gbk(vantrel::gbk_to_utf8(gbk)) + "|" + vantrel::utf8_to_gbk(gbk);
    return result;
}

TEST_F(Dispatch, EveryLevelGivesTheSameResults) {
    const std::vector<vantrel::codec::Target> levels = supported_levels();
    std::mt19937 rng(20261212);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
    for (std::size_t n : {255u, 256u, 1000u, 4097u, 65536u}) lengths.push_back(n);
    for (std::size_t length : lengths) {
        for (int round = 0; round < (length < 200 ? 20 : 3); ++round) {
            const std::string text = random_gbk(rng, length);
            vantrel::codec::use_kernels_for(Isa::plain);
            const std::string want = convert_all(text, static_cast<int>(length));
            for (const vantrel::codec::Target& isa : levels) {
                SCOPED_TRACE(testing::Message() << vantrel::codec::target_name(isa) << ", length "
                                                << length << ", round " << round);
                vantrel::codec::use_kernels_for(isa);
                ASSERT_EQ(vantrel::codec::active_kernels.isa, isa.isa);
                ASSERT_TRUE(convert_all(text, static_cast<int>(length)) == want);
            }
        }
    }
}

// GBK text for the standard decoder's blocks: long runs of ASCII and of
// Chinese (three UTF-8 bytes each), with now and then something the blocks
// leave to the plain loop: a character below U+0800 (two UTF-8 bytes), 80
// (the euro sign), FF, a lead byte with a bad trail byte.
std::string random_standard_gbk(std::mt19937& rng, std::size_t length) {
    static const char* const kRare[] = {"\xA1\xA4", "\xA1\xC1", "\xA8\xA6", "\xA6\xC1",
                                        "\x80",     "\xFF",     "\x81\x30", "\x81\x7F"};
    std::string text;
    while (text.size() < length) {
        const unsigned kind = rng() % 16;
        if (kind == 0) {
            text += kRare[rng() % 8];
        } else if (kind < 6) {
            for (unsigned k = 1 + rng() % 40; k > 0; --k) {
                text.push_back(static_cast<char>(0x20 + rng() % 0x5F));
            }
        } else {
            for (unsigned k = 1 + rng() % 40; k > 0; --k) {
                text.push_back(static_cast<char>(0xB0 + rng() % 0x48));
                text.push_back(static_cast<char>(0xA1 + rng() % 0x5E));
            }
        }
    }
    text.resize(length);
    return text;
}

// The bytes of a string or string view of any unit type, for comparing
// results.
template <class Text>
std::string bytes_of(const Text& text) {
    return std::string(reinterpret_cast<const char*>(text.data()),
                       text.size() * sizeof(*text.data()));
}

// A whole-text conversion under on_error::replace, then under
// on_error::fail: its result, or the error and its offset.
template <class Text, class Convert>
std::string replaced_then_failed(const Text& text, Convert convert) {
    std::string result = bytes_of(convert(text, vantrel::on_error::replace)) + "|";
    try {
        result += bytes_of(convert(text, vantrel::on_error::fail));
    } catch (const vantrel::encoding_error& e) {
        result += std::string(e.what()) + " at " + std::to_string(e.offset());
    }
    return result;
}

// The steps of a stream of `text` through a new `Coder` into an output
// buffer of `room` elements, one call after another.
template <class Coder, class In, class Out>
std::string stream_steps(std::basic_string_view<In> text, std::size_t room) {
    Coder coder;
    std::string result;
    std::vector<Out> out(room);
    for (;;) {
        const vantrel::coder_result r = coder.convert(text, out.data(), out.size(), true);
        result += "|" + std::to_string(static_cast<int>(r.status)) + " " + std::to_string(r.read) +
                  " " + std::to_string(r.replaced) + " " +
                  bytes_of(std::basic_string_view<Out>(out.data(), r.written));
        text.remove_prefix(r.read);
        if (r.status == vantrel::coder_status::input_empty) return result;
    }
}

// What the standard decoders give for one text at the active level: the
// whole text replaced and under on_error::fail, and the steps of a stream
// into a small output buffer, to UTF-8 and to UTF-16.
std::string decode_standard(const std::string& gbk, std::size_t room) {
    return replaced_then_failed(gbk, [](const std::string& t, vantrel::on_error mode) {
               return vantrel::gbk_to_utf8(t, mode);
           }) +
           replaced_then_failed(gbk, [](const std::string& t, vantrel::on_error mode) {
               return vantrel::gbk_to_utf16(t, mode);
           }) +
           stream_steps<vantrel::gbk_to_utf8_decoder, char, char>(gbk, room) +
           stream_steps<vantrel::gbk_to_utf16_decoder, char, char16_t>(gbk, room / 2);
}

// UTF-16 for the standard encoder's blocks: long runs of ASCII and of
// Chinese, with now and then something the blocks leave to the plain
// loop: a character below U+0800, the euro sign (one byte in GBK), a
// character with no GBK form, a surrogate pair, a lone surrogate.
std::u16string random_utf16(std::mt19937& rng, std::size_t length) {
    static const char16_t* const kRare[] = {u"\u00B7", u"\u00E9", u"\u20AC", u"\u0E01",
                                            u"\U0001F600", u"\xD800"};
    std::u16string text;
    while (text.size() < length) {
        const unsigned kind = rng() % 16;
        if (kind == 0) {
            text += kRare[rng() % 6];
        } else if (kind < 6) {
            for (unsigned k = 1 + rng() % 40; k > 0; --k) {
                text.push_back(static_cast<char16_t>(0x20 + rng() % 0x5F));
            }
        } else {
            for (unsigned k = 1 + rng() % 40; k > 0; --k) {
                text.push_back(static_cast<char16_t>(0x4E00 + rng() % 0x51A6));
            }
        }
    }
    text.resize(length);
    return text;
}

// What the standard UTF-16 encoder gives for one text at the active level,
// as decode_standard above.
std::string encode_standard(const std::u16string& utf16, std::size_t room) {
    return replaced_then_failed(utf16, [](const std::u16string& t, vantrel::on_error mode) {
               return vantrel::utf16_to_gbk(t, mode);
           }) +
           stream_steps<vantrel::utf16_to_gbk_encoder, char16_t, char>(utf16, room);
}

// `convert` of texts made by `make` (several lengths from 65 units up, as
// the block loops take them), with output buffers of 64 to 163 elements,
// at every level this processor runs, against the plain level.
template <class Make, class Convert>
void expect_every_level_agrees(std::uint32_t seed, Make make, Convert convert) {
    const std::vector<vantrel::codec::Target> levels = supported_levels();
    std::mt19937 rng(seed);
    for (std::size_t length : {65u, 96u, 97u, 130u, 200u, 333u, 1000u, 4099u}) {
        for (int round = 0; round < 40; ++round) {
            const auto text = make(rng, length);
            const std::size_t room = 64 + rng() % 100;
            vantrel::codec::use_kernels_for(Isa::plain);
            const std::string want = convert(text, room);
            for (const vantrel::codec::Target& isa : levels) {
                SCOPED_TRACE(testing::Message() << vantrel::codec::target_name(isa) << ", length "
                                                << length << ", round " << round);
                vantrel::codec::use_kernels_for(isa);
                ASSERT_TRUE(convert(text, room) == want);
            }
        }
    }
}

TEST_F(Dispatch, StandardDecodersGiveTheSameResultsAtEveryLevel) {
    expect_every_level_agrees(20261213, random_standard_gbk, decode_standard);
}

TEST_F(Dispatch, StandardUtf16EncoderGivesTheSameResultsAtEveryLevel) {
    expect_every_level_agrees(20261214, random_utf16, encode_standard);
}

// GB18030 text for the same blocks: runs of ASCII and of two-byte codes,
// with now and then a four-byte code (of the BMP, above it, or mapping to
// nothing), a code of one of the few pairs that differ from GBK, or bad
// input of each kind.
std::string random_gb18030(std::mt19937& rng, std::size_t length) {
    static const char* const kRare[] = {
        "00", "1¤7", "00", "9Ú3",
        "1¥0", "ã26", "þQ",         "¢ã",
        "¦Ù",         "¡¤",         "",             "ÿ",
        "0 ",     "0A", " ",         "ÿ",
        "57", "9ï0"};
    constexpr std::size_t kRareCount = sizeof kRare / sizeof kRare[0];
    std::string text;
    while (text.size() < length) {
        const unsigned kind = rng() % 16;
        if (kind == 0) {
            text += kRare[rng() % kRareCount];
        } else if (kind == 1) {
            // Hangul (four bytes each) and other four-byte codes of the BMP.
            for (unsigned k = 1 + rng() % 20; k > 0; --k) {
                const unsigned linear = rng() % 39420;
                text += static_cast<char>(0x81 + linear / 12600);
                text += static_cast<char>(0x30 + linear / 1260 % 10);
                text += static_cast<char>(0x81 + linear / 10 % 126);
                text += static_cast<char>(0x30 + linear % 10);
            }
        } else if (kind < 6) {
            for (unsigned k = 1 + rng() % 40; k > 0; --k) {
                text.push_back(static_cast<char>(0x20 + rng() % 0x5F));
            }
        } else {
            for (unsigned k = 1 + rng() % 40; k > 0; --k) {
                text.push_back(static_cast<char>(0x81 + rng() % 0x7E));
                text.push_back(static_cast<char>(0x80 + rng() % 0x7F));
            }
        }
    }
    text.resize(length);
    return text;
}

std::string decode_gb18030(const std::string& text, std::size_t room) {
    return replaced_then_failed(text, [](const std::string& t, vantrel::on_error mode) {
               return vantrel::gb18030_to_utf8(t, mode);
           }) +
           replaced_then_failed(text, [](const std::string& t, vantrel::on_error mode) {
               return vantrel::gb18030_to_utf16(t, mode);
           }) +
           stream_steps<vantrel::gb18030_to_utf8_decoder, char, char>(text, room) +
           stream_steps<vantrel::gb18030_to_utf16_decoder, char, char16_t>(text, room / 2);
}

// The UTF-8 of UTF-16, a lone surrogate written as the three bytes that
// UTF-8 forbids (ED A0 80: bad input of three bytes).
std::string utf8_of(const std::u16string& utf16) {
    std::string s;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        std::uint32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[++i] - 0xDC00u);
        }
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | cp >> 6);
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | cp >> 12);
            s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | cp >> 18);
            s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return s;
}

// UTF-16 and its UTF-8 through both GB18030 encoders.
std::string encode_gb18030(const std::u16string& utf16, std::size_t room) {
    const std::string utf8 = utf8_of(utf16);
    return replaced_then_failed(utf16, [](const std::u16string& t, vantrel::on_error mode) {
               return vantrel::utf16_to_gb18030(t, mode);
           }) +
           replaced_then_failed(utf8, [](const std::string& t, vantrel::on_error mode) {
               return vantrel::utf8_to_gb18030(t, mode);
           }) +
           stream_steps<vantrel::utf16_to_gb18030_encoder, char16_t, char>(utf16, room) +
           stream_steps<vantrel::utf8_to_gb18030_encoder, char, char>(utf8, room);
}

TEST_F(Dispatch, Gb18030DecodersGiveTheSameResultsAtEveryLevel) {
    expect_every_level_agrees(20261215, random_gb18030, decode_gb18030);
}

TEST_F(Dispatch, Gb18030EncodersGiveTheSameResultsAtEveryLevel) {
    expect_every_level_agrees(20261216, random_utf16, encode_gb18030);
}

// The short texts' kernels take 1 to 31 bytes; the debug build says so
// rather than writing out of bounds.
TEST(DebugChecks, ShortKernelRefusesALongText) {
    if (!vantrel::codec::debug_checks_built()) GTEST_SKIP() << "built without debug checks";
    std::vector<unsigned char> in(64, 'a');
    std::vector<unsigned char> out(128);
    EXPECT_DEATH(vantrel::codec::gbk_to_utf8_short(out.data(), in.data(), 40),
                 "check failed: length >= 1 && length <= 31");
}

}  // namespace
