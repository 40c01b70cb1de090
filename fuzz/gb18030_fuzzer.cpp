// SPDX-License-Identifier: Apache-2.0
// GB18030 through vantrel.hpp, on the same bytes read three ways.
//
// Input: the first two bytes seed the chunking; the rest is the text.
//
// Checks:
// - the text read as scalar values (three bytes each, taken modulo
//   U+110000, surrogates skipped) goes UTF-8 -> GB18030 -> UTF-8 and
//   UTF-16 -> GB18030 -> UTF-16 unchanged, except the 2005 one-way Private
//   Use Area code points, which come back as the characters 2022 gave their
//   codes;
// - the text read as GB18030, UTF-8 and UTF-16: on_error::replace never
//   throws (and writes well-formed UTF-8); on_error::fail throws exactly
//   where replace first substitutes: the text before the offset converts
//   without replacement to the start of replace's output, and the
//   replacement comes next;
// - the streaming objects over the text in chunks of pseudo-random sizes,
//   writing into output buffers of pseudo-random sizes (each a heap block of
//   exactly its size), give the whole-text output.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "vantrel.hpp"

using vantrel::coder_status;
using vantrel::on_error;
using vantrel_fuzz::ExactBuffer;

namespace {

// The Private Use Area code points that encode one way (to the two-byte
// codes of the characters GB 18030-2022 moved out of the area).
constexpr char32_t kOneWay[] = {0xE78D, 0xE78E, 0xE78F, 0xE790, 0xE791, 0xE792, 0xE793, 0xE794,
                                0xE795, 0xE796, 0xE816, 0xE817, 0xE818, 0xE81E, 0xE826, 0xE82B,
                                0xE82C, 0xE831, 0xE832, 0xE83B, 0xE843, 0xE854, 0xE855, 0xE864};

bool one_way(char32_t cp) {
    for (char32_t c : kOneWay) {
        if (c == cp) return true;
    }
    return false;
}

struct Sizes {
    std::uint32_t state;
    std::size_t next(std::size_t limit) {
        state = state * 1103515245u + 12345u;
        return 1 + (state >> 8) % limit;
    }
};

void append_utf8(std::string& s, char32_t cp) {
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

void append_utf16(std::u16string& s, char32_t cp) {
    if (cp < 0x10000) {
        s += static_cast<char16_t>(cp);
    } else {
        s += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        s += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
}

// Well-formed UTF-8: what utf8_to_gb18030 takes under on_error::fail.
bool well_formed_utf8(const std::string& s) {
    try {
        (void)vantrel::utf8_to_gb18030(s, on_error::fail);
        return true;
    } catch (const vantrel::encoding_error&) {
        return false;
    }
}

// The streaming object over `text` in pseudo-random chunks and buffers.
template <class Coder, class Out, class In>
Out streamed(const In& text, Sizes& sizes) {
    using InChar = typename In::value_type;
    using OutChar = typename Out::value_type;
    Coder coder(on_error::replace);
    Out out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t n = std::min(sizes.next(9) - 1, text.size() - pos);
        const bool last = pos + n == text.size();
        ExactBuffer chunk(text.data() + pos, n * sizeof(InChar));
        std::basic_string_view<InChar> rest(reinterpret_cast<const InChar*>(chunk.get()), n);
        for (;;) {
            const std::size_t room = sizes.next(8) - 1;
            ExactBuffer buf(room * sizeof(OutChar));
            const vantrel::coder_result r =
                coder.convert(rest, reinterpret_cast<OutChar*>(buf.get()), room, last);
            FUZZ_CHECK(r.written <= room);
            out.append(reinterpret_cast<const OutChar*>(buf.get()), r.written);
            rest.remove_prefix(r.read);
            if (r.status == coder_status::input_empty) break;
            FUZZ_CHECK(r.status == coder_status::output_full);
        }
        FUZZ_CHECK(rest.empty());
        pos += n;
        if (last) return out;
    }
}

// on_error::fail stops where on_error::replace first substitutes
// (`replacement` is the replacement's form in the output).
template <class Out, class In, class Convert>
void fail_stops_where_replace_substitutes(const In& text, Convert convert,
                                          const Out& replacement) {
    const Out replaced = convert(text, on_error::replace);
    try {
        const Out strict = convert(text, on_error::fail);
        FUZZ_CHECK(strict == replaced);
    } catch (const vantrel::encoding_error& e) {
        FUZZ_CHECK(e.offset() < text.size() + 1);
        const In before = text.substr(0, e.offset());
        const Out head = convert(before, on_error::fail);  // must not throw
        FUZZ_CHECK(replaced.compare(0, head.size(), head) == 0);
        FUZZ_CHECK(replaced.compare(head.size(), replacement.size(), replacement) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Sizes sizes{static_cast<std::uint32_t>(data[0] | data[1] << 8)};
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    // Round trip of scalar values.
    std::string utf8;
    std::u16string utf16;
    std::string expected8;
    for (std::size_t k = 0; k + 3 <= text.size(); k += 3) {
        const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(
                                                static_cast<unsigned char>(text[k + i])); };
        char32_t cp = (b(0) << 16 | b(1) << 8 | b(2)) % 0x110000;
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        if (utf8.empty() && cp == 0xFEFF) continue;  // a leading byte order mark is skipped
        append_utf8(utf8, cp);
        append_utf16(utf16, cp);
        if (!one_way(cp)) append_utf8(expected8, cp);
    }
    const std::string gb = vantrel::utf8_to_gb18030(utf8, on_error::fail);
    FUZZ_CHECK(vantrel::utf16_to_gb18030(utf16, on_error::fail) == gb);
    const std::string back = vantrel::gb18030_to_utf8(gb, on_error::fail);
    if (expected8.size() == utf8.size()) {
        FUZZ_CHECK(back == utf8);
        FUZZ_CHECK(vantrel::gb18030_to_utf16(gb, on_error::fail) == utf16);
    }
    FUZZ_CHECK(vantrel::utf8_to_gb18030(back, on_error::fail) == gb);
    FUZZ_CHECK((streamed<vantrel::utf8_to_gb18030_encoder, std::string>(utf8, sizes)) == gb);

    // The text as GB18030.
    const std::string decoded = vantrel::gb18030_to_utf8(text);
    FUZZ_CHECK(well_formed_utf8(decoded));
    FUZZ_CHECK((streamed<vantrel::gb18030_to_utf8_decoder, std::string>(text, sizes)) == decoded);
    FUZZ_CHECK((streamed<vantrel::gb18030_to_utf16_decoder, std::u16string>(text, sizes)) ==
               vantrel::gb18030_to_utf16(text));
    fail_stops_where_replace_substitutes(
        text, [](const std::string& t, on_error m) { return vantrel::gb18030_to_utf8(t, m); },
        std::string("\xEF\xBF\xBD"));
    fail_stops_where_replace_substitutes(
        text, [](const std::string& t, on_error m) { return vantrel::gb18030_to_utf16(t, m); },
        std::u16string(u"\uFFFD"));

    // The text as UTF-8 and as UTF-16.
    const std::string replacement("\x84\x31\xA4\x37");
    FUZZ_CHECK((streamed<vantrel::utf8_to_gb18030_encoder, std::string>(text, sizes)) ==
               vantrel::utf8_to_gb18030(text));
    fail_stops_where_replace_substitutes(
        text, [](const std::string& t, on_error m) { return vantrel::utf8_to_gb18030(t, m); },
        replacement);
    std::u16string units;
    for (std::size_t k = 0; k + 2 <= text.size(); k += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(text[k]) |
                                       static_cast<unsigned char>(text[k + 1]) << 8);
    }
    FUZZ_CHECK((streamed<vantrel::utf16_to_gb18030_encoder, std::string>(units, sizes)) ==
               vantrel::utf16_to_gb18030(units));
    fail_stops_where_replace_substitutes(
        units,
        [](const std::u16string& t, on_error m) { return vantrel::utf16_to_gb18030(t, m); },
        replacement);
    return 0;
}
