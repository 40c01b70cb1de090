// SPDX-License-Identifier: Apache-2.0
// Times each instruction-set version of the converters' kernels (the
// registry of dispatch/kernels.h) against the plain one, so that a version
// is kept only where it is faster here: on the benchmark's texts, on two of
// them shuffled anew in each copy (han_fresh, mixed_fresh: text whose
// branches the processor cannot learn over the rounds, as on a text
// converted once), on short texts of every length from 1 to 64 bytes and on
// pieces of 128 bytes to 4 KB of a text shuffled anew, each converted once.
// Links the library's static archive to switch the kernels table
// (src/dispatch/kernels.h) between calls: the plain table, and the same
// with the case's own kernel at the level, so that a case times its
// kernel's versions alone (the whole UTF-8 to GBK calls are kernels of
// their own, whose long texts use the long loop's).
//
// The comparison is paired, so that the load of a shared machine falls on
// both sides alike: batches of calls of the plain variant and of the other
// one alternate, each batch timed with the time-stamp counter, and each side
// keeps the median of its batches. A batch that another process interrupts
// is an outlier that the median drops.
//
// Usage: vantrel_variants_bench --data=DIR [--rounds=N] [--quick]
// Prints one line per case, text and level: case, text (han, mixed, whole,
// han_fresh, mixed_fresh, len_NN for NN bytes or fresh_NNNN for pieces of
// NNNN bytes of mixed_fresh), level, ns per call of the plain variant and of
// the level's, the share of pairs in which the level's batch was the
// faster, and whether the level's kernel runs at all on that text (1) or
// both sides run the same code (0, a measure of the noise) (tab-separated).
// bench/variants.py prints the comparison.
#include <x86intrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "corpus.h"
#include "dispatch/kernels.h"
#include "dispatch/targets.h"
#include "legacy/converters.h"
#include "mapping/script_map.h"
#include "standard/converters.h"
#include "standard/gb18030.h"
#include "standard/kernel.h"
#include "tables/script_tables.h"

namespace {

using vantrel::codec::Isa;
using vantrel::codec::Kernel;

using Convert = int (*)(unsigned char*, const unsigned char*, int);

int utf8_to_gbk(unsigned char* out, const unsigned char* in, int length) {
    return vantrel::codec::utf8_to_gbk(out, in, length);
}

// A terminated text: the piece is copied behind the output's room and
// terminated there, for both sides alike (the output buffer holds
// 3 * length + 16 bytes; the conversion writes at most length + 2).
int terminated_utf8_to_gbk(unsigned char* out, const unsigned char* in, int length) {
    unsigned char* text = out + length + 8;
    std::memcpy(text, in, static_cast<std::size_t>(length));
    text[length] = 0;
    return vantrel::codec::terminated_utf8_to_gbk(text, out);
}

int gbk_to_utf8(unsigned char* out, const unsigned char* in, int length) {
    return vantrel::codec::gbk_to_utf8(out, in, length);
}

int gbk_to_utf16(unsigned char* out, const unsigned char* in, int length) {
    vantrel::codec::gbk_to_utf16(out, in, length);
    return 0;
}

// The mapping works in place: on a copy of the piece, for both sides alike.
int s2t(unsigned char* out, const unsigned char* in, int length) {
    std::memcpy(out, in, static_cast<std::size_t>(length));
    vantrel::mapping::map_characters(vantrel::tables::ScriptMapping::to_traditional, out,
                                    static_cast<std::size_t>(length));
    return 0;
}

// The mapping by phrase, in place as well; its blocks run on texts of 224
// bytes or more (the chunk walk of mapping/phrase_map.cpp).
int s2t_phrase(unsigned char* out, const unsigned char* in, int length) {
    std::memcpy(out, in, static_cast<std::size_t>(length));
    vantrel::mapping::map_phrases(vantrel::tables::ScriptMapping::to_traditional, out,
                                  static_cast<std::size_t>(length), false);
    return 0;
}

// Pieces of one text, called in turn, so that a short length is timed on
// varied content rather than one learnt pattern.
struct Pieces {
    std::string text;  // the source, with room for the documented over-read
    std::vector<std::size_t> starts;
    int length = 0;
};

// `count` pieces of `length` bytes of `text`, each starting at a character
// (`is_start` tells which bytes start one), spread over the text.
Pieces make_pieces(const std::string& text, int length, std::size_t count,
                   bool (*is_start)(const std::string&, std::size_t)) {
    Pieces p;
    p.text = text + std::string(8, '\0');
    p.length = length;
    const std::size_t span = text.size() - static_cast<std::size_t>(length);
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t at = span * k / count;
        while (at > 0 && !is_start(text, at)) --at;
        p.starts.push_back(at);
    }
    return p;
}

// Standard UTF-8 to GBK (the modern API's kernel), with replacement so that
// a piece cut inside a character is timed like any other.
int standard_utf8_to_gbk(unsigned char* out, const unsigned char* in, int length) {
    const auto r = vantrel::codec::standard::utf8_to_gbk(in, in + length, out, out + 3 * length + 16,
                                                         true);
    return static_cast<int>(r.out - out);
}

// GBK to standard UTF-8 (the modern API's kernel), with replacement.
int standard_gbk_to_utf8(unsigned char* out, const unsigned char* in, int length) {
    const auto r = vantrel::codec::standard::gbk_to_utf8(in, in + length, out,
                                                         out + 3 * length + 16, true);
    return static_cast<int>(r.out - out);
}

// GBK to UTF-16 (the modern API's kernel), with replacement.
int standard_gbk_to_utf16(unsigned char* out, const unsigned char* in, int length) {
    auto* units = reinterpret_cast<char16_t*>(out);
    const auto r = vantrel::codec::standard::gbk_to_utf16(in, in + length, units, units + length,
                                                          true);
    return static_cast<int>(r.out - units);
}

// UTF-16 to GBK (the modern API's kernel), with replacement; `length`
// bytes of UTF-16LE.
int standard_utf16_to_gbk(unsigned char* out, const unsigned char* in, int length) {
    const auto* units = reinterpret_cast<const char16_t*>(in);
    const auto r = vantrel::codec::standard::utf16_to_gbk(units, units + length / 2, out,
                                                          out + 3 * length + 16, true);
    return static_cast<int>(r.out - out);
}

// The same four for GB18030.
int gb18030_to_utf8(unsigned char* out, const unsigned char* in, int length) {
    const auto r = vantrel::codec::standard::gb18030_to_utf8(in, in + length, out,
                                                             out + 3 * length + 16, true);
    return static_cast<int>(r.out - out);
}

int gb18030_to_utf16(unsigned char* out, const unsigned char* in, int length) {
    auto* units = reinterpret_cast<char16_t*>(out);
    const auto r = vantrel::codec::standard::gb18030_to_utf16(in, in + length, units,
                                                              units + length, true);
    return static_cast<int>(r.out - units);
}

int utf8_to_gb18030(unsigned char* out, const unsigned char* in, int length) {
    const auto r = vantrel::codec::standard::utf8_to_gb18030(in, in + length, out,
                                                             out + 3 * length + 16, true);
    return static_cast<int>(r.out - out);
}

int utf16_to_gb18030(unsigned char* out, const unsigned char* in, int length) {
    const auto* units = reinterpret_cast<const char16_t*>(in);
    const auto r = vantrel::codec::standard::utf16_to_gb18030(units, units + length / 2, out,
                                                              out + 3 * length + 16, true);
    return static_cast<int>(r.out - out);
}

bool utf16_start(const std::string& text, std::size_t at) {
    if (at % 2 != 0) return false;
    const unsigned unit = static_cast<unsigned char>(text[at]) |
                          static_cast<unsigned>(static_cast<unsigned char>(text[at + 1])) << 8;
    return unit < 0xDC00 || unit > 0xDFFF;
}

// The text of a case: UTF-16LE (".std.u16") is made from the standard UTF-8.
std::string read_text(const std::string& dir, const std::string& name, const std::string& suffix) {
    if (suffix == ".std.u16") return bench::utf8_to_utf16le(bench::read_file(dir + "/" + name + ".std.utf8"));
    return bench::read_file(dir + "/" + name + suffix);
}

bool utf8_start(const std::string& text, std::size_t at) {
    return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// After an ASCII byte (or a trail byte in the ASCII range, rare in these
// texts: a piece then starts inside a character, alike for both sides).
bool gbk_start(const std::string& text, std::size_t at) {
    return at == 0 || static_cast<unsigned char>(text[at - 1]) < 0x80;
}

// Time-stamp counter ticks per nanosecond, measured once.
double ticks_per_ns() {
    const auto t0 = std::chrono::steady_clock::now();
    const unsigned long long c0 = __rdtsc();
    for (;;) {
        const auto t1 = std::chrono::steady_clock::now();
        if (t1 - t0 >= std::chrono::milliseconds(200)) {
            const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count();
            return static_cast<double>(__rdtsc() - c0) / ns;
        }
    }
}

// Ticks for `calls` calls of the active kernels on the pieces, in turn from
// piece `first`.
unsigned long long batch(Convert convert, const Pieces& p, std::vector<unsigned char>& out,
                         long calls, std::size_t first) {
    const auto* base = reinterpret_cast<const unsigned char*>(p.text.data());
    const std::size_t n = p.starts.size();
    std::size_t k = first % n;
    int sink = 0;
    const unsigned long long start = __rdtsc();
    for (long i = 0; i < calls; ++i) {
        sink += convert(out.data(), base + p.starts[k], p.length);
        __asm__ __volatile__("" : : "r"(out.data()) : "memory");
        if (++k == n) k = 0;
    }
    const unsigned long long end = __rdtsc();
    __asm__ __volatile__("" : : "r"(sink));
    return end - start;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `plain` with one kernel's version taken from the target's table: a case
// times its own kernel's versions alone.
vantrel::codec::Kernels with_version_of(vantrel::codec::Kernels table, Kernel kernel,
                                        const vantrel::codec::Target& target) {
    const vantrel::codec::Kernels level = vantrel::codec::kernels_for(target.isa, target.family);
    const std::size_t k = vantrel::codec::index_of(kernel);
    table.variant[k] = level.variant[k];
    table.function[k] = level.function[k];
    return table;
}

void compare(const char* name, const char* text, Kernel kernel,
             const vantrel::codec::Target& target, Convert convert, const Pieces& p, int rounds,
             double tick_ns, bool runs) {
    const vantrel::codec::Kernels plain_table = vantrel::codec::kernels_for(Isa::plain);
    const vantrel::codec::Kernels variant_table = with_version_of(plain_table, kernel, target);
    std::vector<unsigned char> out(3 * static_cast<std::size_t>(p.length) + 16);
    // About 20 microseconds a batch.
    const long calls = std::max(1L, 20000L / (4 + p.length / 2));
    std::vector<double> plain, variant;
    int variant_faster = 0;
    // Both sides of a round take the same pieces; each round the next ones,
    // so that over the rounds the calls go through all the pieces.
    std::size_t first = 0;
    for (int r = -2; r < rounds; ++r) {  // two rounds of warm-up
        // Each side goes first in every other round, so that neither gains
        // from its place.
        double a = 0, b = 0;
        for (int side = 0; side < 2; ++side) {
            const bool plain_now = (side == 0) == (r % 2 == 0);
            vantrel::codec::active_kernels = plain_now ? plain_table : variant_table;
            (plain_now ? a : b) = static_cast<double>(batch(convert, p, out, calls, first));
        }
        first += static_cast<std::size_t>(calls);
        if (r < 0) continue;
        plain.push_back(a);
        variant.push_back(b);
        variant_faster += b < a;
    }
    const double per_call = 1.0 / (tick_ns * static_cast<double>(calls));
    std::printf("%s\t%s\t%s\t%.2f\t%.2f\t%.2f\t%d\n", name, text,
                vantrel::codec::target_name(target).c_str(),
                median(plain) * per_call, median(variant) * per_call,
                static_cast<double>(variant_faster) / rounds, runs ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string data_dir;
    int rounds = 301;
    std::string only;          // --only=NAME[,NAME...]: these kernels' cases alone
    bool texts_only = false;  // --texts: the texts, no pieces
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--data=", 7) == 0) data_dir = argv[i] + 7;
        else if (std::strncmp(argv[i], "--only=", 7) == 0) only = "," + std::string(argv[i] + 7) + ",";
        else if (std::strcmp(argv[i], "--texts") == 0) texts_only = true;
        else if (std::strncmp(argv[i], "--rounds=", 9) == 0) rounds = std::atoi(argv[i] + 9);
        else if (std::strcmp(argv[i], "--quick") == 0) rounds = 5;
        else data_dir.clear(), i = argc;
    }
    if (data_dir.empty() || rounds < 1) {
        std::fprintf(stderr,
                     "usage: %s --data=DIR [--rounds=N] [--quick] [--only=CASE,...] [--texts]\n",
                     argv[0]);
        return 2;
    }
    try {
        const double tick_ns = ticks_per_ns();
        // The driver of each kernel the benchmark times; its versions come
        // from the registry (dispatch/kernels.h).
        struct Case {
            const char* name;
            Kernel kernel;
            const char* suffix;
            Convert convert;
            bool (*is_start)(const std::string&, std::size_t);
            int min_length;  // the shortest text the kernel runs on
            // The longest text on which its versions differ (the whole
            // calls' long texts go the same way at every level); 0: any.
            int max_length = 0;
            bool differs_at(int length) const {
                return length >= min_length && (max_length == 0 || length <= max_length);
            }
        };
        const Case cases[] = {
            {"utf8_to_gbk", Kernel::utf8_to_gbk_long, ".utf8", utf8_to_gbk, utf8_start, 64},
            // The whole calls: their versions differ on short texts alone.
            {"utf8_to_gbk_text", Kernel::utf8_to_gbk_text, ".utf8", utf8_to_gbk, utf8_start, 1, 63},
            {"terminated_utf8_to_gbk_text", Kernel::terminated_utf8_to_gbk_text, ".utf8",
             terminated_utf8_to_gbk, utf8_start, 1, 63},
            {"gbk_to_utf8", Kernel::gbk_to_utf8_long, ".gbk", gbk_to_utf8, gbk_start, 128},
            {"gbk_to_utf16", Kernel::gbk_to_utf16_long, ".gbk", gbk_to_utf16, gbk_start, 32},
            {"s2t", Kernel::map_characters_long, ".gbk", s2t, gbk_start, 65},
            {"s2t_phrase", Kernel::phrase_blocks, ".gbk", s2t_phrase, gbk_start, 224},
            {"standard_gbk_to_utf8", Kernel::standard_gbk_to_utf8, ".std.gbk",
             standard_gbk_to_utf8, gbk_start, 65},
            {"standard_gbk_to_utf16", Kernel::standard_gbk_to_utf16, ".std.gbk",
             standard_gbk_to_utf16, gbk_start, 65},
            // Its versions may differ at any length: every length counts.
            {"standard_utf8_to_gbk", Kernel::standard_utf8_to_gbk, ".std.utf8",
             standard_utf8_to_gbk, utf8_start, 1},
            {"standard_utf16_to_gbk", Kernel::standard_utf16_to_gbk, ".std.u16",
             standard_utf16_to_gbk, utf16_start, 130},
            // GB18030: the standard texts are GB18030 as well (they hold no
            // euro sign, the one character whose code differs there).
            {"gb18030_to_utf8", Kernel::gb18030_to_utf8, ".std.gbk", gb18030_to_utf8, gbk_start,
             65},
            {"gb18030_to_utf16", Kernel::gb18030_to_utf16, ".std.gbk", gb18030_to_utf16,
             gbk_start, 65},
            {"utf8_to_gb18030", Kernel::utf8_to_gb18030, ".std.utf8", utf8_to_gb18030,
             utf8_start, 65},
            {"utf16_to_gb18030", Kernel::utf16_to_gb18030, ".std.u16", utf16_to_gb18030,
             utf16_start, 130},
        };
        for (const Case& c : cases) {
            if (!only.empty() && only.find("," + std::string(c.name) + ",") == std::string::npos) {
                continue;
            }
            // The target of each version of this kernel above plain that
            // the processor runs (each is the one chosen at its level for its
            // families).
            std::vector<vantrel::codec::Target> levels;
            for (const vantrel::codec::Variant& v : vantrel::codec::variants()) {
                if (v.kernel == c.kernel && v.level != Isa::plain && vantrel::codec::runs(v)) {
                    levels.push_back({v.level, v.only_on});
                }
            }
            if (levels.empty()) continue;
            for (const char* text : {"han", "mixed", "whole", "han_fresh", "mixed_fresh"}) {
                std::string whole;
                try {
                    whole = read_text(data_dir, text, c.suffix);
                } catch (const std::exception&) {
                    continue;  // a text that this case's preparation does not make
                }
                const Pieces p = make_pieces(whole, static_cast<int>(whole.size()), 1, c.is_start);
                const int text_rounds = whole.size() > 1000000 ? std::min(rounds, 31) : rounds;
                for (const vantrel::codec::Target& target : levels) {
                    compare(c.name, text, c.kernel, target, c.convert, p, text_rounds, tick_ns,
                            c.differs_at(p.length));
                }
            }
            if (texts_only) continue;
            // `count` pieces of `length` bytes of `source`, named `text`.
            const auto compare_pieces = [&](const std::string& source, int length,
                                            std::size_t count, const char* text) {
                const Pieces p = make_pieces(source, length, count, c.is_start);
                for (const vantrel::codec::Target& target : levels) {
                    compare(c.name, text, c.kernel, target, c.convert, p, rounds, tick_ns,
                            c.differs_at(length));
                }
            };
            char text[16];
            const std::string mixed = read_text(data_dir, "mixed", c.suffix);
            for (int length = 1; length <= 64; ++length) {
                std::snprintf(text, sizeof text, "len_%02d", length);
                compare_pieces(mixed, length, 64, text);
            }
            // Texts of 128 bytes to 4 KB converted once: each call takes the
            // next of 2,000 pieces spread over a text not learnt.
            const std::string fresh = read_text(data_dir, "mixed_fresh", c.suffix);
            for (const int length : {128, 256, 512, 1024, 4096}) {
                std::snprintf(text, sizeof text, "fresh_%04d", length);
                compare_pieces(fresh, length, 2000, text);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel_variants_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
