// SPDX-License-Identifier: Apache-2.0
// Simplified <-> traditional mapping of standard UTF-8 text with the code
// page 936 tables: the same walk as map_phrases and map_characters, written
// out as UTF-8, with the counterparts that the code page lacks.
#include "mapping/utf8_script_map.h"

#include <cstdint>
#include <cstring>

#include "standard/kernel.h"
#include "tables/codepage.h"

namespace vantrel {
namespace mapping {
namespace {

namespace standard = codec::standard;

// The double-byte form of a code point that code page 936 holds as a
// double-byte character and decodes back to the same code point, as
// lead << 8 | trail; 0 for every other character.
inline unsigned double_byte_form(char32_t cp) {
    if (cp < 0x80 || cp >= 0x10000) return 0;
    const std::uint16_t pair = tables::cp936_encode(static_cast<std::uint16_t>(cp));
    if (pair < 0x100) return 0;
    const auto lead = static_cast<unsigned char>(pair >> 8);
    const auto trail = static_cast<unsigned char>(pair);
    return tables::cp936_decode_lead(lead, trail) == cp ? pair : 0;
}

// A run of consecutive double-byte characters in code page 936 form, with
// the input offset of each, mapped and written out as UTF-8 when the run
// ends or its buffer fills.
class Run {
public:
    Run(ScriptMapping mapping, bool by_phrase, char*& out)
        : mapping_(mapping), by_phrase_(by_phrase), out_(out) {}

    bool full() const { return chars_ == kChars; }
    bool empty() const { return chars_ == 0; }
    std::size_t first_offset() const { return offsets_[0]; }

    void add(unsigned pair, std::size_t offset) {
        bytes_[2 * chars_] = static_cast<unsigned char>(pair >> 8);
        bytes_[2 * chars_ + 1] = static_cast<unsigned char>(pair);
        offsets_[chars_++] = offset;
    }

    // Maps the run, by phrase as map_phrases does or by character as
    // map_characters does, and writes out what is decided; with `more` (the
    // run may go on), the characters that later ones could change stay in
    // the run. A counterpart that the code page lacks (which the code page
    // 936 walks leave out) is written as OpenCC has it.
    void flush(bool more) {
        if (chars_ == 0) return;
        const std::size_t n = 2 * chars_;
        const unsigned char* const end = bytes_ + n;
        const std::size_t window = by_phrase_ ? max_phrase_bytes(mapping_) : 2;
        const unsigned char* const limit =
            !more ? end : n >= window ? end - (window - 1) : bytes_;
        const std::uint16_t* const table = tables::character_table(mapping_);
        const unsigned char* p = bytes_;
        while (p < limit) {
            if (by_phrase_) {
                const PhraseMatch m = longest_phrase(mapping_, p, end);
                if (m.bytes != 0) {
                    for (std::size_t i = 0; i < m.bytes / 2; ++i) {
                        const char32_t wide = wide_phrase_character(mapping_, m.record, i);
                        put(wide != 0 ? wide
                                      : standard::gbk_pair(m.mapped[2 * i], m.mapped[2 * i + 1]));
                    }
                    p += m.bytes;
                    continue;
                }
            }
            const char32_t wide =
                wide_character(mapping_, static_cast<unsigned>(p[0]) << 8 | p[1]);
            const unsigned pair = table[(p[0] - 0x81u) * 256u + p[1]];
            put(wide != 0 ? wide
                          : standard::gbk_pair(static_cast<unsigned char>(pair >> 8),
                                               static_cast<unsigned char>(pair)));
            p += 2;
        }
        const auto done = static_cast<std::size_t>(p - bytes_);
        const std::size_t kept = (n - done) / 2;
        std::memmove(bytes_, bytes_ + done, n - done);
        std::memmove(offsets_, offsets_ + done / 2, kept * sizeof offsets_[0]);
        chars_ = kept;
    }

private:
    // Appends the UTF-8 form of a code point.
    void put(char32_t cp) {
        unsigned char utf8[4];
        const int n = codec::standard::write_utf8(utf8, cp);
        std::memcpy(out_, utf8, static_cast<std::size_t>(n));
        out_ += n;
    }

    static constexpr std::size_t kChars = 256;
    ScriptMapping mapping_;
    bool by_phrase_;
    char*& out_;
    std::size_t chars_ = 0;
    unsigned char bytes_[2 * kChars];
    std::size_t offsets_[kChars];
};

}  // namespace

Utf8MapResult map_utf8(ScriptMapping mapping, bool by_phrase, const unsigned char* in,
                       std::size_t length, std::string& out, bool more, bool replace,
                       Utf8Fault* fault_info) {
    const std::size_t start = out.size();
    out.resize(start + kMapUtf8MaxGrowth * length);
    const Utf8MapResult r =
        map_utf8(mapping, by_phrase, in, length, out.data() + start, more, replace, fault_info);
    out.resize(start + r.written);
    return r;
}

Utf8MapResult map_utf8(ScriptMapping mapping, bool by_phrase, const unsigned char* in,
                       std::size_t length, char* out_begin, bool more, bool replace,
                       Utf8Fault* fault_info) {
    static_assert(2 * 256 > 64, "a run holds more than the longest phrase");
    Utf8MapResult result = {0, 0, false, 0};
    char* out = out_begin;
    // Appends n bytes at `from` to the output.
    auto append = [&out](const void* from, std::size_t n) {
        std::memcpy(out, from, n);
        out += n;
    };
    Run run(mapping, by_phrase, out);
    std::size_t pos = 0;
    while (pos < length) {
        if (in[pos] < 0x80) {  // ASCII: ends a run, and is copied as it is
            run.flush(false);
            const std::size_t from = pos;
            while (pos < length && in[pos] < 0x80) ++pos;
            append(in + from, pos - from);
            continue;
        }
        const standard::utf8_char c = standard::read_utf8(in + pos, length - pos);
        if (c.length == 0 && more) break;  // cut by the end of the chunk
        if (c.length <= 0) {
            run.flush(false);
            // The maximal subpart; a sequence cut by the end of the text is
            // all that is left.
            const std::size_t part =
                c.length < 0 ? static_cast<std::size_t>(-c.length) : length - pos;
            if (!replace) {
                fault_info->offset = pos;
                std::size_t shown = part;
                // The byte that ended a started sequence is shown with it.
                if (c.length < 0 && standard::is_utf8_lead(in[pos]) && pos + part < length) ++shown;
                fault_info->byte_count = static_cast<unsigned char>(shown);
                std::memcpy(fault_info->bytes, in + pos, shown);
                result.consumed = pos;
                result.fault = true;
                result.written = static_cast<std::size_t>(out - out_begin);
                return result;
            }
            append("\xEF\xBF\xBD", 3);
            ++result.replaced;
            pos += part;
            continue;
        }
        const auto len = static_cast<std::size_t>(c.length);
        const unsigned pair = double_byte_form(c.cp);
        if (pair != 0) {
            if (run.full()) run.flush(true);
            run.add(pair, pos);
        } else {  // a character outside the code page's double-byte set
            run.flush(false);
            append(in + pos, len);
        }
        pos += len;
    }
    if (more) {
        run.flush(true);
        result.consumed = run.empty() ? pos : run.first_offset();
    } else {
        run.flush(false);
        result.consumed = length;
    }
    result.written = static_cast<std::size_t>(out - out_begin);
    return result;
}

}  // namespace mapping
}  // namespace vantrel
