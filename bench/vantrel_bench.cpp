// SPDX-License-Identifier: Apache-2.0
// Times the library's exports, called through the shared library as a host
// calls them, against glibc iconv, ICU, OpenCC and plain table loops on the
// same texts in one process. Every contender's output is checked once before
// it is timed; a contender with a wrong answer is reported as an error and
// not timed.
//
// Usage: vantrel_bench --data=DIR [--quick] [Google Benchmark flags]
//   DIR    texts prepared by bench/run.sh (see bench/README.md)
//   quick  let the short calls run for the minimum time instead of a
//          million times (smoke runs)
// Benchmarks are named <case>/<text>/<contender>.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Vantrel.h"
#include "char_table_codec.h"
#include "char_table_map.h"
#include "corpus.h"
#include "iconv_peer.h"
#include "icu_peer.h"
#include "opencc_peer.h"
#include "standard_bench.h"
#include "vantrel.hpp"

namespace {

using bench::Corpus;

constexpr size_t kFailed = static_cast<size_t>(-1);

// The peers, opened once for the whole run.
struct Peers {
    bench::IconvPeer iconv_gbk_to_utf8{"UTF-8", "CP936"};
    bench::IconvPeer iconv_utf8_to_gbk{"CP936", "UTF-8"};
    bench::IconvPeer iconv_gbk_to_utf16{"UTF-16LE", "CP936"};
    bench::IcuPeer icu;
    bench::CharTableCodec table_codec;
    bench::OpenccPeer s2t{"s2t.json"};
    bench::OpenccPeer t2s{"t2s.json"};
    bench::CharTableMap table_s2t{[this](const std::string& ch) { return map_char(s2t, ch); }};
    bench::CharTableMap table_t2s{[this](const std::string& ch) { return map_char(t2s, ch); }};

    std::string gbk_to_utf8(const std::string& gbk) {
        std::vector<char> out(gbk.size() * 2 + 4);
        size_t n = iconv_gbk_to_utf8.convert(out.data(), out.size(), gbk.data(), gbk.size());
        return n == kFailed ? std::string() : std::string(out.data(), n);
    }
    std::string utf8_to_gbk(const std::string& utf8) {
        std::vector<char> out(utf8.size() + 4);
        size_t n = iconv_utf8_to_gbk.convert(out.data(), out.size(), utf8.data(), utf8.size());
        return n == kFailed ? std::string() : std::string(out.data(), n);
    }

private:
    // One GBK character through OpenCC, for the plain table.
    std::string map_char(bench::OpenccPeer& od, const std::string& gbk) {
        const std::string utf8 = gbk_to_utf8(gbk);
        return utf8.empty() ? std::string() : utf8_to_gbk(od.convert(utf8));
    }
};

std::string first_difference(std::string_view got, std::string_view want) {
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    char buf[96];
    std::snprintf(buf, sizeof buf, "wrong output: %zu bytes, want %zu, first difference at %zu",
                  got.size(), want.size(), i);
    return buf;
}

// A converter contender: convert(out, room, in, n) returns the bytes written
// (or kFailed); with `terminated` the output length is found by its terminator.
template <class Convert>
void add_converter(const std::string& name, const std::string& input, const std::string& expected,
                   size_t room, bool terminated, int64_t iterations, Convert convert) {
    auto* b = benchmark::RegisterBenchmark(
        name.c_str(), [&input, &expected, room, terminated, convert](benchmark::State& state) {
            std::string in = input;  // writable, as the exports take char*
            std::vector<char> out(room);
            size_t n = convert(out.data(), room, in.data(), in.size());
            if (terminated) n = std::strlen(out.data());
            if (n == kFailed || std::string_view(out.data(), n) != expected) {
                state.SkipWithError(first_difference(n == kFailed ? std::string_view()
                                                                   : std::string_view(out.data(), n),
                                                     expected)
                                        .c_str());
                return;
            }
            for (auto _ : state) {
                benchmark::DoNotOptimize(convert(out.data(), room, in.data(), in.size()));
                benchmark::ClobberMemory();
            }
            state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
        });
    if (iterations > 0) b->Iterations(iterations);
}

// Code points of standard UTF-8.
std::u32string code_points(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        if ((b & 0xC0) != 0x80 || out.empty()) out.push_back(b);
        else out.back() = (out.back() << 6) | (b & 0x3F);
    }
    return out;
}

// How far a mapping agrees with OpenCC: among the characters that either one
// changes, the share that both map to the same character. OpenCC works on
// phrases, a character table on single characters, so a good table agrees on
// most but not all of them.
double agreement(const std::string& source, const std::string& ours, const std::string& opencc) {
    const std::u32string s = code_points(source), a = code_points(ours), o = code_points(opencc);
    if (a.size() != s.size() || o.size() != s.size()) return 0;
    size_t changed = 0, same = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (a[i] == s[i] && o[i] == s[i]) continue;
        ++changed;
        same += a[i] == o[i];
    }
    return changed == 0 ? 0 : static_cast<double>(same) / changed;
}

// Below this a mapping is taken for a wrong answer.
constexpr double kMinAgreement = 0.80;

// The characters where a mapping by phrase differs from OpenCC, leaving out
// those where OpenCC's character has no GBK form (the GBK text cannot hold
// it, so the library keeps the source character there); -1 when the texts
// do not line up.
long phrase_differences(const std::string& ours, const std::string& opencc) {
    const std::u32string a = code_points(ours), o = code_points(opencc);
    if (a.size() != o.size()) return -1;
    long differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == o[i] || o[i] >= 0x10000) continue;
        if (o[i] < 0x800) {  // the texts hold no character from U+0080 to U+07FF
            ++differ;
            continue;
        }
        char utf8[4] = {static_cast<char>(0xE0 | (o[i] >> 12)),
                        static_cast<char>(0x80 | ((o[i] >> 6) & 0x3F)),
                        static_cast<char>(0x80 | (o[i] & 0x3F)), 0};
        if (vantrel::utf8_to_gbk(std::string_view(utf8, 3)).size() == 2) ++differ;
    }
    return differ;
}

// What a mapping contender's check finds: an empty error when the result is
// right, and the agreement with OpenCC where it was measured.
struct Verdict {
    std::string error;
    double agreement = -1;
};

// A mapping contender: map(work, n) rewrites the fresh copy of the input at
// work (terminated, n bytes) and returns a view of the result; check(result)
// gives the verdict. Every contender copies a fresh input each round. Bytes
// are counted in the GBK form of the text for every contender, OpenCC
// included, so MB/s compare the same text.
template <class Map, class Check>
void add_mapping(const std::string& name, const std::string& input, size_t gbk_bytes, Map map,
                 Check check) {
    benchmark::RegisterBenchmark(
        name.c_str(), [&input, gbk_bytes, map, check](benchmark::State& state) {
            std::vector<char> work(input.size() + 1);
            std::memcpy(work.data(), input.c_str(), input.size() + 1);
            const Verdict verdict = check(std::string(map(work.data(), input.size())));
            if (!verdict.error.empty()) {
                state.SkipWithError(verdict.error.c_str());
                return;
            }
            for (auto _ : state) {
                std::memcpy(work.data(), input.c_str(), input.size() + 1);
                benchmark::DoNotOptimize(map(work.data(), input.size()).data());
                benchmark::ClobberMemory();
            }
            state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(gbk_bytes));
            if (verdict.agreement >= 0) state.counters["agree_%"] = 100 * verdict.agreement;
        });
}

void add_converters(Peers& p, const Corpus& c, int64_t iterations) {
    const std::string& g = c.gbk;
    const size_t g2u_room = 3 * ((g.size() + 1) / 2) + 2;
    const std::string g2u = "gbk_to_utf8/" + c.name + "/";
    add_converter(g2u + "vantrel", g, c.utf8, g2u_room, false, iterations,
                  [](char* out, size_t, char* in, size_t n) -> size_t {
                      return static_cast<size_t>(GB2312ToUTF_8(out, in, static_cast<int>(n)));
                  });
    add_converter(g2u + "iconv", g, c.utf8, g2u_room, false, iterations,
                  [&p](char* out, size_t room, char* in, size_t n) {
                      return p.iconv_gbk_to_utf8.convert(out, room, in, n);
                  });
    add_converter(g2u + "icu", g, c.utf8, g2u_room, false, iterations,
                  [&p](char* out, size_t room, char* in, size_t n) {
                      return p.icu.gbk_to_utf8(out, room, in, n);
                  });
    add_converter(g2u + "table_loop", g, c.utf8, g2u_room, false, iterations,
                  [&p](char* out, size_t, char* in, size_t n) {
                      return p.table_codec.gbk_to_utf8(out, in, n);
                  });

    const size_t u2g_room = c.utf8.size() + 2;
    const std::string u2g = "utf8_to_gbk/" + c.name + "/";
    add_converter(u2g + "vantrel", c.utf8, g, u2g_room, true, iterations,
                  [](char* out, size_t, char* in, size_t n) -> size_t {
                      return static_cast<size_t>(UTF_8ToGB2312(out, in, static_cast<int>(n)));
                  });
    // The terminated form: UTF_8ToGBK measures the text itself (the input
    // copy in add_converter ends with std::string's terminator).
    add_converter("utf8_to_gbk_terminated/" + c.name + "/vantrel", c.utf8, g, u2g_room, true,
                  iterations, [](char* out, size_t, char* in, size_t) -> size_t {
                      return static_cast<size_t>(UTF_8ToGBK(in, out));
                  });
    add_converter(u2g + "iconv", c.utf8, g, u2g_room, false, iterations,
                  [&p](char* out, size_t room, char* in, size_t n) {
                      return p.iconv_utf8_to_gbk.convert(out, room, in, n);
                  });
    add_converter(u2g + "icu", c.utf8, g, u2g_room, false, iterations,
                  [&p](char* out, size_t room, char* in, size_t n) {
                      return p.icu.utf8_to_gbk(out, room, in, n);
                  });
    add_converter(u2g + "table_loop", c.utf8, g, u2g_room, false, iterations,
                  [&p](char* out, size_t, char* in, size_t n) {
                      return p.table_codec.utf8_to_gbk(out, in, n);
                  });

    if (c.pairs.empty()) return;
    const size_t g16_room = c.pairs.size() + 2;
    const std::string g16 = "gbk_to_utf16/" + c.name + "/";
    add_converter(g16 + "vantrel", c.pairs, c.pairs_utf16, g16_room, false, iterations,
                  [](char* out, size_t, char* in, size_t n) {
                      GB2312ToUnicode(out, in, static_cast<int>(n));
                      return n;
                  });
    add_converter(g16 + "iconv", c.pairs, c.pairs_utf16, g16_room, false, iterations,
                  [&p](char* out, size_t room, char* in, size_t n) {
                      return p.iconv_gbk_to_utf16.convert(out, room, in, n);
                  });
    add_converter(g16 + "icu", c.pairs, c.pairs_utf16, g16_room, false, iterations,
                  [&p](char* out, size_t room, char* in, size_t n) {
                      return p.icu.gbk_to_utf16(out, room, in, n);
                  });
    add_converter(g16 + "table_loop", c.pairs, c.pairs_utf16, g16_room, false, iterations,
                  [&p](char* out, size_t, char* in, size_t n) {
                      return p.table_codec.gbk_to_utf16(out, in, n);
                  });
}

// Simplified -> traditional on the text, traditional -> simplified on its
// traditional form.
void add_mappings(Peers& p, const Corpus& c) {
    struct Direction {
        const char* name;
        const std::string& gbk;
        const std::string& utf8;
        const std::string& opencc_expected;
        int (*vantrel)(char*);
        const bench::CharTableMap& table;
        bench::OpenccPeer& opencc;
    };
    const Direction directions[] = {
        {"s2t", c.gbk, c.utf8, c.s2t_utf8, GB2312ToGBK, p.table_s2t, p.s2t},
        {"t2s", c.trad_gbk, c.trad_utf8, c.t2s_utf8, GBKToGB2321, p.table_t2s, p.t2s},
    };
    for (const Direction& d : directions) {
        const std::string prefix = std::string(d.name) + "/" + c.name + "/";
        const size_t gbk_bytes = d.gbk.size();
        const std::string& source = d.utf8;
        const std::string& expected = d.opencc_expected;
        // A GBK mapping is right when it agrees with OpenCC on most characters.
        auto gbk_check = [&p, &source, &expected](const std::string& out) {
            Verdict v;
            v.agreement = agreement(source, p.gbk_to_utf8(out), expected);
            if (v.agreement < kMinAgreement) {
                char buf[96];
                std::snprintf(buf, sizeof buf,
                              "wrong output: agrees with OpenCC on %.1f%% of changed characters",
                              100 * v.agreement);
                v.error = buf;
            }
            return v;
        };
        auto vantrel = d.vantrel;
        add_mapping(prefix + "vantrel", d.gbk, gbk_bytes,
                    [vantrel](char* work, size_t n) {
                        vantrel(work);
                        return std::string_view(work, n);
                    },
                    gbk_check);
        // By phrase: OpenCC's result, character for character.
        const vantrel::script_mapping phrase_mapping =
            d.vantrel == GB2312ToGBK ? vantrel::script_mapping::s2t : vantrel::script_mapping::t2s;
        add_mapping(prefix + "vantrel_phrase", d.gbk, gbk_bytes,
                    [phrase_mapping](char* work, size_t n) {
                        vantrel::map_gbk_in_place(phrase_mapping, work, n);
                        return std::string_view(work, n);
                    },
                    [&p, &expected](const std::string& out) {
                        Verdict v;
                        const long differ = phrase_differences(p.gbk_to_utf8(out), expected);
                        if (differ != 0) {
                            char buf[96];
                            std::snprintf(buf, sizeof buf,
                                          "wrong output: %ld characters differ from OpenCC",
                                          differ);
                            v.error = buf;
                        }
                        return v;
                    });
        const bench::CharTableMap& table = d.table;
        add_mapping(prefix + "table_loop", d.gbk, gbk_bytes,
                    [&table](char* work, size_t n) {
                        table.apply(work);
                        return std::string_view(work, n);
                    },
                    gbk_check);
        auto out = std::make_shared<std::vector<char>>(d.utf8.size() * 2 + 16);
        bench::OpenccPeer& od = d.opencc;
        add_mapping(prefix + "opencc", d.utf8, gbk_bytes,
                    [&od, out](char* work, size_t n) {
                        size_t k = od.convert(out->data(), work, n);
                        return k == kFailed ? std::string_view() : std::string_view(out->data(), k);
                    },
                    [&expected](const std::string& got) {
                        Verdict v;
                        if (got != expected) v.error = first_difference(got, expected);
                        return v;
                    });
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string data_dir;
    bool quick = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--data=", 7) == 0) data_dir = argv[i] + 7;
        else if (std::strcmp(argv[i], "--quick") == 0) quick = true;
        else args.push_back(argv[i]);
    }
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    if (data_dir.empty() || benchmark::ReportUnrecognizedArguments(nargs, args.data())) {
        std::fprintf(stderr, "usage: %s --data=DIR [--quick] [benchmark flags]\n", argv[0]);
        return 2;
    }
    try {
        static Peers peers;
        static const Corpus corpora[] = {bench::load_corpus(data_dir, "han"),
                                         bench::load_corpus(data_dir, "mixed"),
                                         bench::load_corpus(data_dir, "whole")};
        for (const Corpus& c : corpora) {
            add_converters(peers, c, 0);
            add_mappings(peers, c);
        }
        // The short call: one 24-byte mixed string, a million calls.
        static Corpus short_text;
        short_text.name = "short";
        short_text.gbk = bench::read_file(data_dir + "/short.gbk");
        short_text.utf8 = bench::read_file(data_dir + "/short.utf8");
        add_converters(peers, short_text, quick ? 0 : 1000000);
        bench::add_standard_cases(data_dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel_bench: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
