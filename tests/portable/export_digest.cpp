// SPDX-License-Identifier: Apache-2.0
// The differential check's program. It runs a large deterministic set of
// inputs through every export of Vantrel.h: every code unit and byte pair
// through the single-character codecs, every converter on every kind of
// text at every length up to kMaxLength, the buffer-rule edge cases
// (non-positive counts, a character cut by the count, zero bytes), and
// every alignment of input and output within 64 bytes; then the modern
// interface's whole-text functions and streaming objects on every kind of
// text at every length up to kMaxModernLength, each split in two at its
// first and last three places, its middle and one random place, under both
// error policies (the streaming objects
// report bad input without throwing). For each group of
// cases it writes one line: the number of calls, the number of bytes
// digested and a 64-bit digest of every result and every output byte,
// including the bytes just past each output's room. The same source built
// for Linux and for Windows must write identical files.
//
// Usage: vantrel_export_digest OUTPUT_FILE
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Vantrel.h"
#include "vantrel.hpp"

namespace {

constexpr int kMaxLength = 3000;
constexpr std::size_t kMaxModernLength = 1200;
constexpr std::size_t kGuard = 32;  // bytes past an output's room, digested too
constexpr unsigned char kFill = 0xCC;

// Word-at-a-time multiplicative digest; any change of a byte, a result or a
// length changes it.
class Digest {
public:
    void add(const unsigned char* p, std::size_t n) {
        bytes_ += n;
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            mix(w);
        }
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        mix(w ^ static_cast<std::uint64_t>(n) << 59);
    }
    void add_int(long long v) {
        bytes_ += 8;
        mix(static_cast<std::uint64_t>(v) ^ 0x5555555555555555ull);
    }
    void call() { ++calls_; }
    std::uint64_t value() const { return h_; }
    std::uint64_t bytes() const { return bytes_; }
    std::uint64_t calls() const { return calls_; }

private:
    void mix(std::uint64_t w) {
        h_ = (h_ ^ w) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
    std::uint64_t bytes_ = 0;
    std::uint64_t calls_ = 0;
};

// splitmix64: the same numbers on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
    unsigned char byte_in(unsigned lo, unsigned hi) {
        return static_cast<unsigned char>(lo + below(hi - lo + 1));
    }

private:
    std::uint64_t s_;
};

// Kinds of text; each converter runs on every kind.
enum class Kind { Ascii, GbkHan, GbkAny, Bytes, Utf8Library, Utf8Standard };
constexpr Kind kKinds[] = {Kind::Ascii,  Kind::GbkHan,      Kind::GbkAny,
                           Kind::Bytes,  Kind::Utf8Library, Kind::Utf8Standard};
const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Ascii: return "ascii";
        case Kind::GbkHan: return "gbk-han";
        case Kind::GbkAny: return "gbk-any";
        case Kind::Bytes: return "bytes";
        case Kind::Utf8Library: return "utf8-library";
        case Kind::Utf8Standard: return "utf8-standard";
    }
    return "?";
}

void put_three_byte(std::vector<unsigned char>& t, unsigned unit) {
    t.push_back(static_cast<unsigned char>(0xE0 | unit >> 12));
    t.push_back(static_cast<unsigned char>(0x80 | (unit >> 6 & 0x3F)));
    t.push_back(static_cast<unsigned char>(0x80 | (unit & 0x3F)));
}

// At least n bytes of text of a kind (characters are not cut to fit, so
// a count of n may end inside one).
std::vector<unsigned char> make_text(Kind kind, std::size_t n, Random& r) {
    std::vector<unsigned char> t;
    while (t.size() < n) {
        const unsigned roll = r.below(100);
        switch (kind) {
            case Kind::Ascii:
                t.push_back(r.byte_in(1, 0x7F));
                break;
            case Kind::GbkHan:
                if (roll < 8) {
                    t.push_back(r.byte_in(0x20, 0x7E));
                } else {
                    t.push_back(r.byte_in(0xB0, 0xF7));
                    t.push_back(r.byte_in(0xA1, 0xFE));
                }
                break;
            case Kind::GbkAny:
                if (roll < 30) {
                    t.push_back(r.byte_in(1, 0x7F));
                } else if (roll < 33) {
                    t.push_back(roll == 30 ? 0x80 : 0xFF);
                } else {
                    t.push_back(r.byte_in(0x81, 0xFE));
                    t.push_back(r.byte_in(0x00, 0xFF));
                }
                break;
            case Kind::Bytes:
                t.push_back(static_cast<unsigned char>(r.next()));
                break;
            case Kind::Utf8Library:
                if (roll < 30) {
                    t.push_back(r.byte_in(1, 0x7F));
                } else if (roll < 80) {
                    put_three_byte(t, 0x4E00 + r.below(0x9FA6 - 0x4E00));
                } else {
                    put_three_byte(t, r.below(0x10000));
                }
                break;
            case Kind::Utf8Standard:
                if (roll < 30) {
                    t.push_back(r.byte_in(1, 0x7F));
                } else if (roll < 45) {  // two-byte form
                    const unsigned c = 0x80 + r.below(0x780);
                    t.push_back(static_cast<unsigned char>(0xC0 | c >> 6));
                    t.push_back(static_cast<unsigned char>(0x80 | (c & 0x3F)));
                } else if (roll < 80) {
                    put_three_byte(t, 0x800 + r.below(0xF800));
                } else if (roll < 95) {  // four-byte form
                    const unsigned c = 0x10000 + r.below(0x100000);
                    t.push_back(static_cast<unsigned char>(0xF0 | c >> 18));
                    t.push_back(static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F)));
                    t.push_back(static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F)));
                    t.push_back(static_cast<unsigned char>(0x80 | (c & 0x3F)));
                } else {  // stray continuation or lead byte
                    t.push_back(r.byte_in(0x80, 0xFF));
                }
                break;
        }
    }
    return t;
}

// A buffer whose data starts at a chosen offset from a 64-byte boundary.
class Buffer {
public:
    explicit Buffer(std::size_t size) : storage_(size + 128) {}
    unsigned char* at(std::size_t offset) {
        const auto base = reinterpret_cast<std::uintptr_t>(storage_.data());
        return storage_.data() + ((64 - base % 64) % 64) + offset;
    }

private:
    std::vector<unsigned char> storage_;
};

char* chars(unsigned char* p) { return reinterpret_cast<char*>(p); }

// The text converters, each with its output room for a count and whether it
// reads a terminated text. Every call's input is a text of `length` counted
// bytes followed by at least eight more bytes of the same kind of text, then
// (for the terminated ones) a zero byte at the count.
enum class Shape { Counted, Terminated, InPlace };
struct Converter {
    const char* name;
    Shape shape;
    std::size_t (*room)(int length);
    long long (*run)(unsigned char* out, unsigned char* in, int length);
};

std::size_t utf8_room(int n) { return n <= 0 ? 2 : 3 * ((static_cast<std::size_t>(n) + 1) / 2) + 2; }
std::size_t gbk_room(int n) { return n <= 0 ? 1 : static_cast<std::size_t>(n) + 2; }
std::size_t utf16_room(int n) { return n < 2 ? 0 : 2 * (static_cast<std::size_t>(n) / 2); }
std::size_t terminated_room(int n) { return static_cast<std::size_t>(n) + 2; }
std::size_t in_place_room(int n) { return static_cast<std::size_t>(n) + 1; }

const Converter kConverters[] = {
    {"GB2312ToUTF_8", Shape::Counted, utf8_room,
     [](unsigned char* o, unsigned char* i, int n) -> long long { return GB2312ToUTF_8(chars(o), chars(i), n); }},
    {"GBKToUTF_8", Shape::Counted, utf8_room,
     [](unsigned char* o, unsigned char* i, int n) -> long long { return GBKToUTF_8(chars(o), chars(i), n); }},
    {"UTF_8ToGB2312", Shape::Counted, gbk_room,
     [](unsigned char* o, unsigned char* i, int n) -> long long { return UTF_8ToGB2312(chars(o), chars(i), n); }},
    {"UTF_8ToGBK", Shape::Terminated, terminated_room,
     [](unsigned char* o, unsigned char* i, int) -> long long { return UTF_8ToGBK(chars(i), chars(o)); }},
    {"GB2312ToUnicode", Shape::Counted, utf16_room,
     [](unsigned char* o, unsigned char* i, int n) -> long long {
         GB2312ToUnicode(chars(o), chars(i), n);
         return 0;
     }},
    {"GBKToUnicode", Shape::Counted, utf16_room,
     [](unsigned char* o, unsigned char* i, int n) -> long long {
         GBKToUnicode(chars(o), chars(i), n);
         return 0;
     }},
    {"GB2312ToGBK", Shape::InPlace, in_place_room,
     [](unsigned char*, unsigned char* i, int) -> long long { return GB2312ToGBK(chars(i)); }},
    {"GBKToGB2321", Shape::InPlace, in_place_room,
     [](unsigned char*, unsigned char* i, int) -> long long { return GBKToGB2321(chars(i)); }},
};

// One call: `text` holds at least length + 8 bytes (all of it for a
// non-positive length); the input is placed at in_offset, the output at
// out_offset, and the result, the output room plus guard and (for
// in-place calls) the text are digested.
void run_case(const Converter& c, const std::vector<unsigned char>& text, int length,
              std::size_t in_offset, std::size_t out_offset, Buffer& in_buf, Buffer& out_buf,
              Digest& d) {
    const std::size_t counted = length > 0 ? static_cast<std::size_t>(length) : 0;
    const std::size_t in_size = c.shape == Shape::Counted ? counted + 8 : counted + 1;
    unsigned char* in = in_buf.at(in_offset);
    std::memcpy(in, text.data(), in_size);
    if (c.shape != Shape::Counted) in[counted] = 0;
    std::memset(in + in_size, kFill, kGuard);
    d.call();
    d.add_int(length);
    if (c.shape == Shape::InPlace) {
        d.add_int(c.run(nullptr, in, length));
        d.add(in, in_size + kGuard);
        return;
    }
    const std::size_t room = c.room(length);
    unsigned char* out = out_buf.at(out_offset);
    std::memset(out, kFill, room + kGuard);
    d.add_int(c.run(out, in, length));
    d.add(out, room + kGuard);
    d.add(in, in_size + kGuard);  // the input is left as it was
}

class Report {
public:
    explicit Report(std::FILE* f) : f_(f) {}
    void line(const std::string& group, const Digest& d) {
        std::fprintf(f_, "%-48s calls %10llu bytes %12llu digest %016llx\n", group.c_str(),
                     static_cast<unsigned long long>(d.calls()),
                     static_cast<unsigned long long>(d.bytes()),
                     static_cast<unsigned long long>(d.value()));
    }

private:
    std::FILE* f_;
};

void single_characters(Report& report) {
    Digest d;
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            char in[2] = {static_cast<char>(first), static_cast<char>(second)};
            unsigned short unit = 0xAAAA;
            Gb2312ToUnicode(&unit, in);
            d.call();
            d.add_int(unit);
        }
    }
    report.line("Gb2312ToUnicode/every-pair", d);

    d = Digest();
    for (unsigned u = 0; u < 0x10000; ++u) {
        unsigned char out[3] = {kFill, kFill, kFill};
        d.call();
        d.add_int(UnicodeToGB2312(chars(out), static_cast<unsigned short>(u)));
        d.add(out, 3);
    }
    report.line("UnicodeToGB2312/every-unit", d);

    d = Digest();
    for (unsigned u = 0; u < 0x10000; ++u) {
        unsigned char out[4] = {kFill, kFill, kFill, kFill};
        unsigned short unit = static_cast<unsigned short>(u);
        UnicodeToUTF_8(chars(out), &unit);
        d.call();
        d.add(out, 4);
    }
    report.line("UnicodeToUTF_8/every-unit", d);

    d = Digest();
    for (std::uint32_t v = 0; v < (1u << 24); ++v) {
        char in[3] = {static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
        unsigned short unit = 0xAAAA;
        d.call();
        d.add_int(UTF_8ToUnicode(&unit, in));
        d.add_int(unit);
    }
    report.line("UTF_8ToUnicode/every-three-bytes", d);
}

// Every converter on every kind of text at every length up to kMaxLength;
// one line per converter, kind and 500 lengths.
void every_length(Report& report, Buffer& in_buf, Buffer& out_buf) {
    for (const Converter& c : kConverters) {
        for (Kind kind : kKinds) {
            Random r(0x5EED0000u + static_cast<unsigned>(kind));
            Digest d;
            for (int length = 0; length <= kMaxLength; ++length) {
                const std::vector<unsigned char> text =
                    make_text(kind, static_cast<std::size_t>(length) + 8, r);
                run_case(c, text, length, 0, 0, in_buf, out_buf, d);
                if (length % 500 == 499 || length == kMaxLength) {
                    report.line(std::string(c.name) + "/" + kind_name(kind) + "/to-" +
                                    std::to_string(length),
                                d);
                    d = Digest();
                }
            }
        }
    }
}

// The edge cases of the buffer rules, on every converter.
void edge_cases(Report& report, Buffer& in_buf, Buffer& out_buf) {
    const std::vector<std::vector<unsigned char>> texts = {
        {},
        {0x41},
        {0x80},
        {0xFF},
        {0xD6},              // a lead byte alone
        {0xD6, 0xD0},        // 中
        {0x41, 0xD6},        // a lead byte last
        {0xD6, 0x00, 0xD0},  // a zero second byte
        {0x00, 0x41, 0x00},
        {0xE4},
        {0xE4, 0xB8},        // a three-byte sequence cut short
        {0xE4, 0xB8, 0xAD},  // 中 in UTF-8
        {0x41, 0xE4, 0xB8, 0xAD, 0xE4},
        {0xE4, 0x00, 0xAD},
        {0xC3, 0xA9},        // é in standard UTF-8
        {0xF0, 0x9F, 0x98, 0x80},  // an emoji
        {0x81, 0x40, 0xFE, 0xFE, 0xA1, 0xA1, 0xA8, 0xA6, 0x80, 0xFF},
    };
    for (const Converter& c : kConverters) {
        Digest d;
        for (const auto& base : texts) {
            std::vector<unsigned char> text = base;
            text.resize(base.size() + 16, 0xE4);  // bytes past the count: a lead byte again
            for (int length : {INT_MIN, -1000, -2, -1, 0}) {
                if (c.shape != Shape::Counted && length < 0) continue;
                run_case(c, text, length, 0, 0, in_buf, out_buf, d);
            }
            for (int length = 1; length <= static_cast<int>(base.size()); ++length)
                run_case(c, text, length, 0, 0, in_buf, out_buf, d);
        }
        report.line(std::string(c.name) + "/edge-cases", d);
    }
}

// Every alignment of input and output within 64 bytes, for lengths around
// the converters' block sizes.
void every_alignment(Report& report, Buffer& in_buf, Buffer& out_buf) {
    const int lengths[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 47, 48, 49,
                           63, 64, 65, 95, 127, 128, 129, 255, 256, 257, 1023, 1025};
    for (const Converter& c : kConverters) {
        Digest d;
        Random r(0xA11600u);
        for (int length : lengths) {
            const Kind kind = kKinds[static_cast<unsigned>(length) % 6];
            const std::vector<unsigned char> text =
                make_text(kind, static_cast<std::size_t>(length) + 8, r);
            for (std::size_t in_offset = 0; in_offset < 64; ++in_offset)
                for (std::size_t out_offset = 0; out_offset < 64; ++out_offset)
                    run_case(c, text, length, in_offset, out_offset, in_buf, out_buf, d);
        }
        report.line(std::string(c.name) + "/every-alignment", d);
    }
}

void sample_items(Report& report) {
    Digest d;
    d.call();
    d.add_int(fnVantrel());
    d.add_int(nVantrel);
    CVantrel a;
    CVantrel b;
    d.add_int(&(a = b) == &a);
    d.add_int(nVantrel);
    report.line("samples", d);
}


void add_result(Digest& d, const vantrel::coder_result& r) {
    d.add_int(static_cast<long long>(r.status));
    d.add_int(static_cast<long long>(r.read));
    d.add_int(static_cast<long long>(r.written));
    d.add_int(static_cast<long long>(r.replaced));
}

void add_error(Digest& d, const vantrel::bad_input& e) {
    d.add_int(static_cast<long long>(e.offset));
    d.add_int(static_cast<long long>(e.length));
    d.add_int(static_cast<long long>(e.code_point));
    d.add(e.bytes, e.byte_count);
}

// Feeds `input` to a streaming object in two chunks cut at `cut`, with
// output room for whole chunks, going on after each bad input; digests
// every call's result, every error and the output. The room always takes
// the whole text, so output_full is a fault (digested, then given up).
template <class Coder, class In, class Out>
void stream(Coder coder, const std::basic_string<In>& input, std::size_t cut, Digest& d) {
    std::vector<Out> out(Coder::max_output_length(input.size()) + 8);
    std::size_t written = 0;
    const std::basic_string_view<In> whole(input);
    for (int part = 0; part < 2; ++part) {
        std::basic_string_view<In> chunk = part == 0 ? whole.substr(0, cut) : whole.substr(cut);
        for (;;) {
            const vantrel::coder_result r =
                coder.convert(chunk, out.data() + written, out.size() - written, part == 1);
            d.call();
            add_result(d, r);
            written += r.written;
            chunk = chunk.substr(r.read);
            if (r.status == vantrel::coder_status::input_empty) break;
            if (r.status == vantrel::coder_status::output_full) return;  // digested: a fault
            add_error(d, coder.error());
        }
    }
    d.add(reinterpret_cast<const unsigned char*>(out.data()), written * sizeof(Out));
}

// Where a text of `length` elements is cut in two.
std::vector<std::size_t> cuts(std::size_t length, Random& r) {
    std::vector<std::size_t> at;
    for (std::size_t k = 0; k < 3 && k <= length; ++k) {
        at.push_back(k);
        at.push_back(length - k);
    }
    at.push_back(length / 2);
    at.push_back(r.below(static_cast<unsigned>(length) + 1));
    return at;
}

std::u16string make_utf16(std::size_t n, Random& r) {
    std::u16string t;
    while (t.size() < n) {
        const unsigned roll = r.below(100);
        if (roll < 30) {
            t.push_back(static_cast<char16_t>(r.byte_in(1, 0x7F)));
        } else if (roll < 75) {
            t.push_back(static_cast<char16_t>(0x4E00 + r.below(0x9FA6 - 0x4E00)));
        } else if (roll < 85) {  // a surrogate pair
            t.push_back(static_cast<char16_t>(0xD800 + r.below(0x400)));
            t.push_back(static_cast<char16_t>(0xDC00 + r.below(0x400)));
        } else {  // anything, lone surrogates included
            t.push_back(static_cast<char16_t>(r.below(0x10000)));
        }
    }
    t.resize(n);
    return t;
}

void modern_interface(Report& report) {
    using vantrel::on_error;
    for (Kind kind : kKinds) {
        Random r(0x3D0DE000u + static_cast<unsigned>(kind));
        Digest whole;
        Digest streamed;
        for (std::size_t length = 0; length <= kMaxModernLength; ++length) {
            std::vector<unsigned char> bytes = make_text(kind, length, r);
            const std::string text(bytes.begin(), bytes.begin() + static_cast<long>(length));
            const std::string utf8 = vantrel::gbk_to_utf8(text);
            const std::string gbk = vantrel::utf8_to_gbk(text);
            const std::u16string utf16 = vantrel::gbk_to_utf16(text);
            whole.call();
            whole.add(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size());
            whole.add(reinterpret_cast<const unsigned char*>(gbk.data()), gbk.size());
            whole.add(reinterpret_cast<const unsigned char*>(utf16.data()), 2 * utf16.size());
            for (std::size_t cut : cuts(length, r)) {
                for (on_error mode : {on_error::replace, on_error::fail}) {
                    stream<vantrel::gbk_to_utf8_decoder, char, char>(
                        vantrel::gbk_to_utf8_decoder(mode), text, cut, streamed);
                    stream<vantrel::gbk_to_utf16_decoder, char, char16_t>(
                        vantrel::gbk_to_utf16_decoder(mode), text, cut, streamed);
                    stream<vantrel::utf8_to_gbk_encoder, char, char>(
                        vantrel::utf8_to_gbk_encoder(mode), text, cut, streamed);
                }
            }
        }
        report.line(std::string("modern/whole/") + kind_name(kind), whole);
        report.line(std::string("modern/streams/") + kind_name(kind), streamed);
    }
    Random r(0x3D0DE016u);
    Digest whole;
    Digest streamed;
    for (std::size_t length = 0; length <= kMaxModernLength; ++length) {
        const std::u16string text = make_utf16(length, r);
        const std::string gbk = vantrel::utf16_to_gbk(text);
        whole.call();
        whole.add(reinterpret_cast<const unsigned char*>(gbk.data()), gbk.size());
        for (std::size_t cut : cuts(length, r))
            for (on_error mode : {on_error::replace, on_error::fail})
                stream<vantrel::utf16_to_gbk_encoder, char16_t, char>(
                    vantrel::utf16_to_gbk_encoder(mode), text, cut, streamed);
    }
    report.line("modern/whole/utf16", whole);
    report.line("modern/streams/utf16", streamed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    Report report(f);
    Buffer in_buf(kMaxLength + 256);
    Buffer out_buf(3 * kMaxLength + 256);
    sample_items(report);
    single_characters(report);
    edge_cases(report, in_buf, out_buf);
    every_length(report, in_buf, out_buf);
    every_alignment(report, in_buf, out_buf);
    modern_interface(report);
    if (std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
