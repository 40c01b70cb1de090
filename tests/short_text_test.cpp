// SPDX-License-Identifier: Apache-2.0
// Short texts (0 to 64 elements, alone or after a long valid start) through
// the eight streaming converters, at every level: texts put together from
// tables of units, each a character or a bad input with its output written
// out here by hand, so that the expected result of a whole call is the
// units' outputs joined, cut at the first bad unit under on_error::fail.
// Every length with a bad input at every place; every room from none to
// enough (output_full at the last whole unit that fits); a character cut by
// the chunk's end under last = false, then completed or left cut.
// Inputs and outputs lie in buffers of their exact size, so that the
// sanitizers catch a read past the input or a write past the room.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "levels.h"
#include "vantrel.hpp"

namespace {

class ShortTexts : public vantrel_test::EveryLevel {};
VANTREL_AT_EVERY_LEVEL(ShortTexts);

using vantrel::coder_result;
using vantrel::coder_status;
using vantrel::on_error;

constexpr coder_status kMalformed = coder_status::malformed;
constexpr coder_status kUnmappable = coder_status::unmappable;
constexpr coder_status kOk = coder_status::input_empty;

// One unit of a text: its input, its output (the replacement for bad
// input), and for bad input the status under on_error::fail and the
// elements the error covers (from the unit's start).
template <class In, class Out>
struct Unit {
    std::basic_string<In> in;
    std::basic_string<Out> out;
    coder_status status = kOk;
    std::size_t error_length = 0;
};

// A conversion's units: valid ones, and bad ones each followed by the units
// that must come after it (the byte after a bad lead is read again, so
// that it must be ASCII to end the bad input where the table says).
template <class In, class Out>
struct Units {
    std::vector<Unit<In, Out>> valid;
    std::vector<std::vector<Unit<In, Out>>> bad;
};

using ByteUnits = Units<char, char>;

Unit<char, char> ok(const char* in, const char* out) { return {in, out, kOk, 0}; }
Unit<char, char> bad(const char* in, const char* out, coder_status status,
                     std::size_t error_length) {
    return {in, out, status, error_length};
}

// The UTF-16 units of UTF-8 text (the tables below are written in UTF-8).
std::u16string u16(const std::string& utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<std::size_t>(n);
    }
    return out;
}

// The same units with UTF-16 in place of UTF-8 on the side `utf16_in`
// (input) or the other (output).
template <class In, class Out, class F, class G>
Units<In, Out> convert_units(const ByteUnits& from, F in_of, G out_of) {
    Units<In, Out> to;
    auto one = [&](const Unit<char, char>& u) {
        return Unit<In, Out>{in_of(u.in), out_of(u.out), u.status, u.error_length};
    };
    for (const auto& u : from.valid) to.valid.push_back(one(u));
    for (const auto& group : from.bad) {
        to.bad.emplace_back();
        for (const auto& u : group) to.bad.back().push_back(one(u));
    }
    return to;
}

// ASCII units: letters, digits, a space, a zero byte; the first units of
// every table.
const char* const kAscii[] = {"a", "Z", "0", " ", "!", "~"};
constexpr std::size_t kAsciiUnits = 7;
void add_ascii(ByteUnits& units) {
    for (const char* a : kAscii) units.valid.push_back(ok(a, a));
    units.valid.push_back({std::string(1, '\0'), std::string(1, '\0'), kOk, 0});
}

// GBK to UTF-8. U+FFFD is EF BF BD.
ByteUnits gbk_decoding() {
    ByteUnits u;
    add_ascii(u);
    for (const auto& v : {ok("\xD6\xD0", "中"), ok("\xCE\xC4", "文"), ok("\x81\x40", "\xE4\xB8\x82"),
                          ok("\xA1\xA1", "\xE3\x80\x80"), ok("\xA1\xA4", "\xC2\xB7"),
                          ok("\xA8\xA6", "\xC3\xA9"), ok("\xFE\x4F", "\xEF\xA8\xA9"),
                          ok("\x80", "\xE2\x82\xAC"), ok("\xFF", "\xEF\xA3\xB5")}) {
        u.valid.push_back(v);
    }
    // A lead byte followed by no trail byte: bad alone, the next byte read again.
    u.bad = {{bad("\x81", "\xEF\xBF\xBD", kMalformed, 1), ok("!", "!")},
             {bad("\xD6", "\xEF\xBF\xBD", kMalformed, 1), ok("\x7F", "\x7F")},
             {bad("\xFE", "\xEF\xBF\xBD", kMalformed, 1), ok("0", "0")}};
    return u;
}

// GB18030 to UTF-8.
ByteUnits gb18030_decoding() {
    ByteUnits u;
    add_ascii(u);
    for (const auto& v :
         {ok("\xD6\xD0", "中"), ok("\xCE\xC4", "文"), ok("\x81\x40", "\xE4\xB8\x82"),
          ok("\xA1\xA4", "\xC2\xB7"), ok("\xA8\xA6", "\xC3\xA9"), ok("\xA2\xE3", "€"),
          ok("\x81\x30\x81\x30", "\xC2\x80"), ok("\x81\x30\x8A\x31", "ä"),
          ok("\x82\x37\xCF\x35", "가"), ok("\x84\x31\xA4\x39", "\xEF\xBF\xBF"),
          ok("\x94\x39\xFC\x36", "😀")}) {
        u.valid.push_back(v);
    }
    u.bad = {{bad("\x80", "\xEF\xBF\xBD", kMalformed, 1)},
             {bad("\xFF", "\xEF\xBF\xBD", kMalformed, 1)},
             {bad("\x81", "\xEF\xBF\xBD", kMalformed, 1), ok("!", "!")},
             // A four-byte code cut by a byte out of its range: bad from its
             // lead, the bytes after it read again.
             {bad("\x81", "\xEF\xBF\xBD", kMalformed, 1), ok("0", "0"), ok("!", "!")},
             {bad("\x81", "\xEF\xBF\xBD", kMalformed, 1), ok("0", "0"), ok("\xD6\xD0", "中"),
              ok("Z", "Z")},
             // A well-formed four-byte code that maps to nothing.
             {bad("\x84\x31\xA5\x30", "\xEF\xBF\xBD", kMalformed, 4)}};
    return u;
}

// UTF-8 to GBK: '?' replaces.
ByteUnits gbk_encoding() {
    ByteUnits u;
    add_ascii(u);
    for (const auto& v : {ok("中", "\xD6\xD0"), ok("文", "\xCE\xC4"), ok("\xC2\xB7", "\xA1\xA4"),
                          ok("\xC3\xA9", "\xA8\xA6"), ok("€", "\x80"),
                          ok("\xEF\xA3\xB5", "\xFF"), ok("\xE3\x80\x80", "\xA1\xA1")}) {
        u.valid.push_back(v);
    }
    u.bad = {{bad("가", "?", kUnmappable, 3)},
             {bad("😀", "?", kUnmappable, 4)},
             {bad("\x80", "?", kMalformed, 1)},
             {bad("\xC0", "?", kMalformed, 1)},
             {bad("\xE4\xB8", "?", kMalformed, 2), ok("!", "!")},
             {bad("\xF0\x9F\x98", "?", kMalformed, 3), ok("a", "a")},
             {bad("\xED", "?", kMalformed, 1), bad("\xA0", "?", kMalformed, 1),
              bad("\x80", "?", kMalformed, 1)},
             // A lead byte whose next byte ends it, though the one after
             // would continue it (E4 B8 AD is 中, and x is 78: B8's low bits).
             {bad("\xE4", "?", kMalformed, 1), ok("x", "x"), bad("\xAD", "?", kMalformed, 1)}};
    return u;
}

// UTF-8 to GB18030: U+FFFD's form 84 31 A4 37 replaces.
ByteUnits gb18030_encoding() {
    ByteUnits u;
    add_ascii(u);
    for (const auto& v :
         {ok("中", "\xD6\xD0"), ok("文", "\xCE\xC4"), ok("\xC2\xB7", "\xA1\xA4"),
          ok("\xC3\xA9", "\xA8\xA6"), ok("€", "\xA2\xE3"), ok("ä", "\x81\x30\x8A\x31"),
          ok("\xC2\x80", "\x81\x30\x81\x30"), ok("가", "\x82\x37\xCF\x35"),
          ok("\xEF\xBF\xBF", "\x84\x31\xA4\x39"), ok("😀", "\x94\x39\xFC\x36")}) {
        u.valid.push_back(v);
    }
    const char* const r = "\x84\x31\xA4\x37";
    u.bad = {{bad("\x80", r, kMalformed, 1)},
             {bad("\xC0", r, kMalformed, 1)},
             {bad("\xE4\xB8", r, kMalformed, 2), ok("!", "!")},
             {bad("\xF0\x9F\x98", r, kMalformed, 3), ok("a", "a")},
             {bad("\xED", r, kMalformed, 1), bad("\xA0", r, kMalformed, 1),
              bad("\x80", r, kMalformed, 1)},
             {bad("\xE4", r, kMalformed, 1), ok("x", "x"), bad("\xAD", r, kMalformed, 1)}};
    return u;
}

// UTF-16 to GBK or GB18030 from the UTF-8 tables, with the bad input of
// UTF-16 in place of UTF-8's.
Units<char16_t, char> utf16_encoding(const ByteUnits& utf8, bool gb18030) {
    ByteUnits valid_only = utf8;
    valid_only.bad.clear();
    auto units = convert_units<char16_t, char>(valid_only, u16, [](const std::string& x) { return x; });
    const std::string r = gb18030 ? "\x84\x31\xA4\x37" : "?";
    using U = Unit<char16_t, char>;
    units.bad = {{U{u"\xDC00", r, kMalformed, 1}},
                 {U{u"\xD83D", r, kMalformed, 1}, U{u"a", "a", kOk, 0}},
                 {U{u"\xDFFF", r, kMalformed, 1}, U{u"\xD800", r, kMalformed, 1},
                  U{u"!", "!", kOk, 0}}};
    if (!gb18030) {
        units.bad.push_back({U{u"\xAC00", r, kUnmappable, 1}});
        units.bad.push_back({U{u"\xD83D\xDE00", r, kUnmappable, 2}});
    }
    return units;
}

// A text of units and where each unit starts in the input and the output.
template <class In, class Out>
struct Text {
    std::vector<Unit<In, Out>> units;
    std::basic_string<In> input;
    std::vector<std::size_t> in_at{0}, out_at{0};  // one more than units

    void add(const Unit<In, Out>& u) {
        units.push_back(u);
        input += u.in;
        in_at.push_back(in_at.back() + u.in.size());
        out_at.push_back(out_at.back() + u.out.size());
    }
};

// Random valid units up to `length` input elements.
template <class In, class Out>
Text<In, Out> random_text(const Units<In, Out>& units, std::size_t length, std::mt19937& rng) {
    Text<In, Out> t;
    while (t.input.size() < length) {
        const auto& u = units.valid[rng() % units.valid.size()];
        t.add(u.in.size() <= length - t.input.size() ? u : units.valid[0]);
    }
    return t;
}

// The text with the bad group in place of unit `at`.
template <class In, class Out>
Text<In, Out> with_bad(const Text<In, Out>& text, std::size_t at,
                       const std::vector<Unit<In, Out>>& group) {
    Text<In, Out> t;
    for (std::size_t k = 0; k < text.units.size(); ++k) {
        if (k == at) {
            for (const auto& u : group) t.add(u);
        } else {
            t.add(text.units[k]);
        }
    }
    if (at == text.units.size()) {
        for (const auto& u : group) t.add(u);
    }
    return t;
}

// One call of a fresh converter on input of exactly its size into room of
// exactly `room` elements.
template <class Coder, class In, class Out>
struct Call {
    coder_result r;
    std::basic_string<Out> out;
    vantrel::bad_input error;
};

template <class Coder, class In, class Out>
Call<Coder, In, Out> call(Coder& coder, const std::basic_string<In>& input, std::size_t room,
                          bool last) {
    std::unique_ptr<In[]> in(new In[input.size()]);
    for (std::size_t k = 0; k < input.size(); ++k) in[k] = input[k];
    std::unique_ptr<Out[]> out(new Out[room]);
    const coder_result r =
        coder.convert(std::basic_string_view<In>(in.get(), input.size()), out.get(), room, last);
    return {r, std::basic_string<Out>(out.get(), r.written), coder.error()};
}

template <class Coder, class In, class Out>
Call<Coder, In, Out> whole(const std::basic_string<In>& input, on_error mode, std::size_t room) {
    Coder coder(mode);
    return call<Coder, In, Out>(coder, input, room, true);
}

// The units' outputs joined, and what a whole call must give.
template <class Coder, class In, class Out>
void expect_whole(const Text<In, Out>& t, const std::string& what) {
    SCOPED_TRACE(what);
    const std::size_t room = Coder::max_output_length(t.input.size());
    std::basic_string<Out> all;
    std::size_t bad_units = 0;
    std::size_t first_bad = t.units.size();
    for (std::size_t k = 0; k < t.units.size(); ++k) {
        all += t.units[k].out;
        if (t.units[k].status != kOk) {
            ++bad_units;
            if (first_bad == t.units.size()) first_bad = k;
        }
    }
    const auto replaced = whole<Coder, In, Out>(t.input, on_error::replace, room);
    EXPECT_EQ(replaced.r.status, kOk);
    EXPECT_EQ(replaced.r.read, t.input.size());
    EXPECT_EQ(replaced.r.written, all.size());
    EXPECT_EQ(replaced.r.replaced, bad_units);
    EXPECT_TRUE(replaced.out == all);

    const auto failed = whole<Coder, In, Out>(t.input, on_error::fail, room);
    if (first_bad == t.units.size()) {
        EXPECT_EQ(failed.r.status, kOk);
        EXPECT_EQ(failed.r.read, t.input.size());
        EXPECT_TRUE(failed.out == all);
    } else {
        const Unit<In, Out>& u = t.units[first_bad];
        EXPECT_EQ(failed.r.status, u.status);
        EXPECT_EQ(failed.r.read, t.in_at[first_bad] + u.error_length);
        EXPECT_EQ(failed.r.written, t.out_at[first_bad]);
        EXPECT_TRUE(failed.out == all.substr(0, t.out_at[first_bad]));
        EXPECT_EQ(failed.error.offset, t.in_at[first_bad]);
        EXPECT_EQ(failed.error.length, u.error_length);
    }
    EXPECT_EQ(failed.r.replaced, 0u);
}

// Every room from none to enough, under on_error::replace: the call stops
// at the last whole unit that fits.
template <class Coder, class In, class Out>
void expect_every_room(const Text<In, Out>& t, const std::string& what) {
    SCOPED_TRACE(what);
    const std::size_t total = t.out_at.back();
    for (std::size_t room = 0; room <= total; ++room) {
        SCOPED_TRACE("room " + std::to_string(room));
        std::size_t k = 0;
        while (k < t.units.size() && t.out_at[k + 1] <= room) ++k;
        std::size_t bad_units = 0;
        for (std::size_t j = 0; j < k; ++j) bad_units += t.units[j].status != kOk;
        const auto c = whole<Coder, In, Out>(t.input, on_error::replace, room);
        EXPECT_EQ(c.r.status, k == t.units.size() ? kOk : coder_status::output_full);
        EXPECT_EQ(c.r.read, t.in_at[k]);
        EXPECT_EQ(c.r.written, t.out_at[k]);
        EXPECT_EQ(c.r.replaced, bad_units);
        if (testing::Test::HasFailure()) return;
    }
}

// A valid unit of several elements cut after `cut` of them by a chunk's
// end under last = false: kept, then completed by the next chunk, or bad
// as a whole when the text ends there.
template <class Coder, class In, class Out>
void expect_cut(const Text<In, Out>& t, const Unit<In, Out>& u, std::size_t cut,
                const std::string& what) {
    SCOPED_TRACE(what + ", unit cut after " + std::to_string(cut));
    std::basic_string<Out> before;
    for (const auto& v : t.units) before += v.out;
    const std::size_t room = Coder::max_output_length(t.input.size() + u.in.size() + 1);
    const std::basic_string<In> head = t.input + u.in.substr(0, cut);
    const std::basic_string<In> tail = u.in.substr(cut) + static_cast<In>('!');
    {
        Coder coder(on_error::fail);
        const auto first = call<Coder, In, Out>(coder, head, room, false);
        EXPECT_EQ(first.r.status, kOk);
        EXPECT_EQ(first.r.read, head.size());
        EXPECT_TRUE(first.out == before);
        const auto second = call<Coder, In, Out>(coder, tail, room, true);
        EXPECT_EQ(second.r.status, kOk);
        EXPECT_EQ(second.r.read, tail.size());
        EXPECT_TRUE(second.out == u.out + static_cast<Out>('!'));
    }
    for (on_error mode : {on_error::fail, on_error::replace}) {
        Coder coder(mode);
        const auto first = call<Coder, In, Out>(coder, head, room, false);
        EXPECT_TRUE(first.out == before);
        const auto end = call<Coder, In, Out>(coder, std::basic_string<In>(), room, true);
        if (mode == on_error::fail) {
            EXPECT_EQ(end.r.status, kMalformed);
            EXPECT_EQ(end.error.offset, t.input.size());
            EXPECT_EQ(end.error.length, cut);
        } else {
            EXPECT_EQ(end.r.status, kOk);
            EXPECT_EQ(end.r.replaced, 1u);
            EXPECT_FALSE(end.out.empty());
        }
    }
}

// A long valid start (the level's block loop) before the short text.
template <class In, class Out>
Text<In, Out> long_start(const Units<In, Out>& units, std::mt19937& rng) {
    return random_text(units, 100 + rng() % 60, rng);
}

template <class In, class Out>
Text<In, Out> joined(const Text<In, Out>& a, const Text<In, Out>& b) {
    Text<In, Out> t = a;
    for (const auto& u : b.units) t.add(u);
    return t;
}

template <class Coder, class In, class Out>
void check_conversion(const Units<In, Out>& units, std::uint32_t seed) {
    std::mt19937 rng(seed);
    for (std::size_t length = 0; length <= 64; ++length) {
        for (int start = 0; start < 2; ++start) {
            const std::string what = "length " + std::to_string(length) +
                                     (start ? " after a long start" : "") + ", seed " +
                                     std::to_string(seed);
            const Text<In, Out> prefix = start ? long_start(units, rng) : Text<In, Out>{};
            const Text<In, Out> text = random_text(units, length, rng);
            const Text<In, Out> t = joined(prefix, text);
            expect_whole<Coder>(t, what);
            // A bad group at every place of the short text (and after it).
            for (std::size_t at = 0; at <= text.units.size(); ++at) {
                const auto& group = units.bad[(at + length) % units.bad.size()];
                expect_whole<Coder>(joined(prefix, with_bad(text, at, group)),
                                    what + ", bad at unit " + std::to_string(at));
            }
            // ASCII alone, then each other unit after it: runs of every
            // length.
            Units<In, Out> ascii = units;
            ascii.valid.resize(kAsciiUnits);
            const Text<In, Out> run = random_text(ascii, length, rng);
            expect_whole<Coder>(joined(prefix, run), what + ", ASCII");
            for (std::size_t k = kAsciiUnits; k < units.valid.size(); ++k) {
                Text<In, Out> tail = run;
                tail.add(units.valid[k]);
                expect_whole<Coder>(joined(prefix, tail), what + ", ASCII then a character");
            }
            if (start == 0) {
                expect_every_room<Coder>(run, what + ", ASCII");
                expect_every_room<Coder>(t, what);
                const auto& group = units.bad[length % units.bad.size()];
                expect_every_room<Coder>(with_bad(text, text.units.size() / 2, group),
                                         what + ", bad in the middle");
            }
            for (const auto& u : units.valid) {
                for (std::size_t cut = 1; cut < u.in.size(); ++cut) expect_cut<Coder>(t, u, cut, what);
            }
            if (testing::Test::HasFailure()) return;
        }
    }
}

std::string same(const std::string& x) { return x; }

TEST_P(ShortTexts, GbkToUtf8) {
    check_conversion<vantrel::gbk_to_utf8_decoder>(gbk_decoding(), 1);
}

TEST_P(ShortTexts, GbkToUtf16) {
    check_conversion<vantrel::gbk_to_utf16_decoder>(
        convert_units<char, char16_t>(gbk_decoding(), same, u16), 2);
}

TEST_P(ShortTexts, Gb18030ToUtf8) {
    check_conversion<vantrel::gb18030_to_utf8_decoder>(gb18030_decoding(), 3);
}

TEST_P(ShortTexts, Gb18030ToUtf16) {
    check_conversion<vantrel::gb18030_to_utf16_decoder>(
        convert_units<char, char16_t>(gb18030_decoding(), same, u16), 4);
}

TEST_P(ShortTexts, Utf8ToGbk) {
    check_conversion<vantrel::utf8_to_gbk_encoder>(gbk_encoding(), 5);
}

TEST_P(ShortTexts, Utf8ToGb18030) {
    check_conversion<vantrel::utf8_to_gb18030_encoder>(gb18030_encoding(), 6);
}

TEST_P(ShortTexts, Utf16ToGbk) {
    check_conversion<vantrel::utf16_to_gbk_encoder>(utf16_encoding(gbk_encoding(), false), 7);
}

TEST_P(ShortTexts, Utf16ToGb18030) {
    check_conversion<vantrel::utf16_to_gb18030_encoder>(
        utf16_encoding(gb18030_encoding(), true), 8);
}

}  // namespace
