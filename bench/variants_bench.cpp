// SPDX-License-Identifier: Apache-2.0
// Times each instruction-set variant of the converters' kernels against the
// plain one in one process, so that a variant is kept only where it is
// faster here: on the benchmark's texts and on short texts of every length
// from 1 to 64 bytes. Links the library's static archive to switch the
// kernels table (src/codec/kernels.h) between benchmarks.
//
// Usage: vantrel_variants_bench --data=DIR [Google Benchmark flags]
// Benchmarks are named variants/<case>/<text>/<level>, the text being han,
// mixed, whole or len_NN (NN bytes). bench/variants.py prints the comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <deque>
#include <vector>

#include "codec/converters.h"
#include "codec/kernels.h"
#include "corpus.h"

namespace {

using vantrel::codec::Isa;
using vantrel::codec::Kernels;

using Convert = int (*)(unsigned char*, const unsigned char*, int);

int gbk_to_utf8(unsigned char* out, const unsigned char* in, int length) {
    return vantrel::codec::gbk_to_utf8(out, in, length);
}

int utf8_to_gbk(unsigned char* out, const unsigned char* in, int length) {
    return vantrel::codec::utf8_to_gbk(out, in, length);
}

// The inputs of one benchmark: pieces of one text, called in turn, so that a
// short length is timed on varied content rather than one learnt pattern.
struct Pieces {
    std::string text;               // the source; pieces point into it
    std::vector<std::size_t> starts;
    int length = 0;
};

// `count` pieces of `length` bytes of `text`, each starting at a character
// (`is_start` tells which bytes start one), spread over the text.
template <class IsStart>
Pieces make_pieces(const std::string& text, int length, std::size_t count, IsStart is_start) {
    Pieces p;
    p.text = text + std::string(8, '\0');  // the documented over-read stays inside
    p.length = length;
    const std::size_t span = text.size() - static_cast<std::size_t>(length);
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t at = span * k / count;
        while (at > 0 && !is_start(text, at)) --at;
        p.starts.push_back(at);
    }
    return p;
}

bool gbk_start(const std::string& text, std::size_t at) {
    // A byte starts a character when an even number of bytes of 0x80 or
    // above stands between it and the last ASCII byte before it.
    std::size_t high = 0;
    while (at > high && static_cast<unsigned char>(text[at - high - 1]) >= 0x80) ++high;
    return high % 2 == 0;
}

bool utf8_start(const std::string& text, std::size_t at) {
    return (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

void add(const std::string& name, Isa isa, Convert convert, const Pieces& pieces) {
    benchmark::RegisterBenchmark(name.c_str(), [isa, convert, &pieces](benchmark::State& state) {
        vantrel::codec::use_kernels_for(isa);
        std::vector<unsigned char> out(3 * static_cast<std::size_t>(pieces.length) + 16);
        const auto* base = reinterpret_cast<const unsigned char*>(pieces.text.data());
        std::size_t k = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(convert(out.data(), base + pieces.starts[k], pieces.length));
            benchmark::ClobberMemory();
            if (++k == pieces.starts.size()) k = 0;
        }
        state.SetBytesProcessed(state.iterations() * pieces.length);
    });
}

// The levels whose kernel for this case differs from the level below.
std::vector<Isa> distinct_levels(bool (*differs)(const Kernels&, const Kernels&)) {
    std::vector<Isa> levels = {Isa::plain};
    for (Isa isa : {Isa::avx2, Isa::avx512}) {
        if (isa > vantrel::codec::supported_isa()) break;
        if (differs(vantrel::codec::kernels_for(levels.back()), vantrel::codec::kernels_for(isa))) {
            levels.push_back(isa);
        }
    }
    return levels;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data_dir;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--data=", 7) == 0) data_dir = argv[i] + 7;
        else args.push_back(argv[i]);
    }
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    if (data_dir.empty() || benchmark::ReportUnrecognizedArguments(nargs, args.data())) {
        std::fprintf(stderr, "usage: %s --data=DIR [benchmark flags]\n", argv[0]);
        return 2;
    }
    static std::deque<Pieces> pieces;  // stays in place as it grows
    try {
        struct Case {
            const char* name;
            const char* suffix;
            Convert convert;
            bool (*is_start)(const std::string&, std::size_t);
            bool (*differs)(const Kernels&, const Kernels&);
        };
        const Case cases[] = {
            {"gbk_to_utf8", ".gbk", gbk_to_utf8, gbk_start,
             [](const Kernels& a, const Kernels& b) { return a.gbk_to_utf8_short != b.gbk_to_utf8_short; }},
            {"utf8_to_gbk", ".utf8", utf8_to_gbk, utf8_start,
             [](const Kernels& a, const Kernels& b) { return a.utf8_to_gbk_long != b.utf8_to_gbk_long; }},
        };
        for (const Case& c : cases) {
            const std::vector<Isa> levels = distinct_levels(c.differs);
            if (levels.size() < 2) continue;  // nothing to compare on this processor
            const std::string mixed = bench::read_file(data_dir + "/mixed" + c.suffix);
            for (const char* text : {"han", "mixed", "whole"}) {
                const std::string whole = bench::read_file(data_dir + "/" + text + c.suffix);
                pieces.push_back(make_pieces(whole, static_cast<int>(whole.size()), 1, c.is_start));
                for (Isa isa : levels) {
                    add(std::string("variants/") + c.name + "/" + text + "/" +
                            vantrel::codec::isa_name(isa),
                        isa, c.convert, pieces.back());
                }
            }
            for (int length = 1; length <= 64; ++length) {
                pieces.push_back(make_pieces(mixed, length, 64, c.is_start));
                char text[16];
                std::snprintf(text, sizeof text, "len_%02d", length);
                for (Isa isa : levels) {
                    add(std::string("variants/") + c.name + "/" + text + "/" +
                            vantrel::codec::isa_name(isa),
                        isa, c.convert, pieces.back());
                }
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel_variants_bench: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
