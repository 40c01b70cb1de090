// SPDX-License-Identifier: Apache-2.0
// Times the library's exports, called through the shared library as a host
// calls them, and its C++ interface against glibc iconv, ICU, encoding_rs
// (when built in), OpenCC and plain table loops on the same texts in one
// process, every contender of a case in the same rounds (rounds.h). Every
// contender's output is checked before it is timed; a contender with a wrong
// answer is named in the label and not timed.
//
// Usage: vantrel_bench --data=DIR [--quick] [--rounds=N] [--batch-us=T]
//                      [Google Benchmark flags]
//   DIR     texts prepared by bench/run.sh (see bench/README.md)
//   quick   two rounds of short batches, one round on the whole texts
//           (smoke runs)
//   rounds  rounds per case (default 61; 15 on the whole texts)
//   batch-us  the least time of a batch of calls on a text (default 500)
// Benchmarks are named <case>/<text>; their counters name the contenders.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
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
#include "rounds.h"
#include "standard_bench.h"
#include "vantrel.hpp"
#ifdef VANTREL_BENCH_ENCODING_RS
#include "encoding_rs_peer.h"
#endif

namespace {

using bench::Check;
using bench::Contender;
using bench::Corpus;
using bench::kFailed;
using bench::Role;
using bench::Verdict;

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

// A mapping contender: map(work, n) rewrites the fresh copy of the input at
// work (terminated, n bytes) and returns a view of the result. Every
// contender but OpenCC (which writes its result elsewhere) copies a fresh
// input into its output buffer on each call. Bytes are counted in the GBK
// form of the text for every contender, OpenCC included, so MB/s compare the
// same text.
template <class Map>
Contender mapping(const std::string& name, Role role, const std::string& input, size_t gbk_bytes,
                  Check check, Map map) {
    Contender c = bench::contender(name, role, input, input.size() + 1, std::move(check),
                                   [map](char* out, size_t, char* in, size_t n) {
                                       std::memcpy(out, in, n + 1);
                                       return map(out, n);
                                   });
    c.bytes = gbk_bytes;
    return c;
}

// The byte pointers of encoding_rs_peer.h.
inline unsigned char* bytes(char* p) { return reinterpret_cast<unsigned char*>(p); }
inline const unsigned char* bytes(const char* p) {
    return reinterpret_cast<const unsigned char*>(p);
}

#ifdef VANTREL_BENCH_ENCODING_RS
// encoding_rs's encoders take &str: a text that is not UTF-8 is not passed
// to them (the contender then fails its check).
bool rs_takes(const std::string& utf8) {
    return encoding_rs_peer_is_utf8(bytes(utf8.data()), utf8.size());
}
#endif

void add_converters(Peers& p, const Corpus& c, bool short_call) {
    const std::string& g = c.gbk;
    const size_t g2u_room = 3 * ((g.size() + 1) / 2) + 2;
    std::vector<Contender> g2u;
    g2u.push_back(bench::contender("vantrel", Role::ours, g, g2u_room, bench::equals(c.utf8),
                                   [](char* out, size_t, char* in, size_t n) {
                                       return GB2312ToUTF_8(out, in, static_cast<int>(n));
                                   }));
    g2u.push_back(bench::contender("iconv", Role::peer, g, g2u_room, bench::equals(c.utf8),
                                   [&p](char* out, size_t room, char* in, size_t n) {
                                       return p.iconv_gbk_to_utf8.convert(out, room, in, n);
                                   }));
    g2u.push_back(bench::contender("icu", Role::peer, g, g2u_room, bench::equals(c.utf8),
                                   [&p](char* out, size_t room, char* in, size_t n) {
                                       return p.icu.gbk_to_utf8(out, room, in, n);
                                   }));
#ifdef VANTREL_BENCH_ENCODING_RS
    g2u.push_back(bench::contender("encoding_rs", Role::peer, g, g2u_room, bench::equals(c.utf8),
                                   [](char* out, size_t room, char* in, size_t n) {
                                       return encoding_rs_peer_gbk_to_utf8(bytes(out), room,
                                                                           bytes(in), n);
                                   }));
#endif
    g2u.push_back(bench::contender("table_loop", Role::yardstick, g, g2u_room,
                                   bench::equals(c.utf8),
                                   [&p](char* out, size_t, char* in, size_t n) {
                                       return p.table_codec.gbk_to_utf8(out, in, n);
                                   }));
    bench::add_case("gbk_to_utf8/" + c.name, std::move(g2u), short_call);

    // UTF_8ToGB2312 terminates its output; UTF_8ToGBK also finds the input's
    // end by its terminator (the zero bytes after every input).
    const std::string& u = c.utf8;
    const size_t u2g_room = u.size() + 2;
    std::vector<Contender> u2g;
    Contender counted = bench::contender("vantrel", Role::ours, u, u2g_room, bench::equals(g),
                                         [](char* out, size_t, char* in, size_t n) {
                                             return UTF_8ToGB2312(out, in, static_cast<int>(n));
                                         });
    counted.terminated = true;
    u2g.push_back(std::move(counted));
    Contender terminated = bench::contender("vantrel_terminated", Role::ours, u, u2g_room,
                                            bench::equals(g),
                                            [](char* out, size_t, char* in, size_t) {
                                                return UTF_8ToGBK(in, out);
                                            });
    terminated.terminated = true;
    u2g.push_back(std::move(terminated));
    u2g.push_back(bench::contender("iconv", Role::peer, u, u2g_room, bench::equals(g),
                                   [&p](char* out, size_t room, char* in, size_t n) {
                                       return p.iconv_utf8_to_gbk.convert(out, room, in, n);
                                   }));
    u2g.push_back(bench::contender("icu", Role::peer, u, u2g_room, bench::equals(g),
                                   [&p](char* out, size_t room, char* in, size_t n) {
                                       return p.icu.utf8_to_gbk(out, room, in, n);
                                   }));
#ifdef VANTREL_BENCH_ENCODING_RS
    u2g.push_back(bench::contender(
        "encoding_rs", Role::peer, u, u2g_room, bench::equals(g),
        [ok = rs_takes(u)](char* out, size_t room, char* in, size_t n) {
            return ok ? encoding_rs_peer_utf8_to_gbk(bytes(out), room, bytes(in), n) : kFailed;
        }));
#endif
    u2g.push_back(bench::contender("table_loop", Role::yardstick, u, u2g_room, bench::equals(g),
                                   [&p](char* out, size_t, char* in, size_t n) {
                                       return p.table_codec.utf8_to_gbk(out, in, n);
                                   }));
    bench::add_case("utf8_to_gbk/" + c.name, std::move(u2g), short_call);

    if (c.pairs.empty()) return;
    const std::string& pairs = c.pairs;
    const std::string& want16 = c.pairs_utf16;
    const size_t g16_room = pairs.size() + 2;
    std::vector<Contender> g16;
    g16.push_back(bench::contender("vantrel", Role::ours, pairs, g16_room, bench::equals(want16),
                                   [](char* out, size_t, char* in, size_t n) {
                                       GB2312ToUnicode(out, in, static_cast<int>(n));
                                       return n;
                                   }));
    g16.push_back(bench::contender("iconv", Role::peer, pairs, g16_room, bench::equals(want16),
                                   [&p](char* out, size_t room, char* in, size_t n) {
                                       return p.iconv_gbk_to_utf16.convert(out, room, in, n);
                                   }));
    g16.push_back(bench::contender("icu", Role::peer, pairs, g16_room, bench::equals(want16),
                                   [&p](char* out, size_t room, char* in, size_t n) {
                                       return p.icu.gbk_to_utf16(out, room, in, n);
                                   }));
#ifdef VANTREL_BENCH_ENCODING_RS
    g16.push_back(bench::contender(
        "encoding_rs", Role::peer, pairs, g16_room, bench::equals(want16),
        [](char* out, size_t room, char* in, size_t n) {
            const size_t units = encoding_rs_peer_gbk_to_utf16(
                reinterpret_cast<std::uint16_t*>(out), room / 2, bytes(in), n);
            return units == kFailed ? kFailed : 2 * units;
        }));
#endif
    g16.push_back(bench::contender("table_loop", Role::yardstick, pairs, g16_room,
                                   bench::equals(want16),
                                   [&p](char* out, size_t, char* in, size_t n) {
                                       return p.table_codec.gbk_to_utf16(out, in, n);
                                   }));
    bench::add_case("gbk_to_utf16/" + c.name, std::move(g16), false);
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
        const size_t gbk_bytes = d.gbk.size();
        const std::string& source = d.utf8;
        const std::string& expected = d.opencc_expected;
        // A GBK mapping is right when it agrees with OpenCC on most characters.
        Check gbk_check = [&p, &source, &expected](std::string_view out) {
            Verdict v;
            v.agreement = agreement(source, p.gbk_to_utf8(std::string(out)), expected);
            if (v.agreement < kMinAgreement) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "agrees with OpenCC on %.1f%% of changed characters",
                              100 * v.agreement);
                v.error = buf;
            }
            return v;
        };
        std::vector<Contender> contenders;
        auto vantrel = d.vantrel;
        contenders.push_back(mapping("vantrel", Role::ours, d.gbk, gbk_bytes, gbk_check,
                                     [vantrel](char* work, size_t n) {
                                         vantrel(work);
                                         return n;
                                     }));
        // By phrase: OpenCC's result, character for character.
        const vantrel::script_mapping phrase_mapping =
            d.vantrel == GB2312ToGBK ? vantrel::script_mapping::s2t : vantrel::script_mapping::t2s;
        contenders.push_back(mapping(
            "vantrel_phrase", Role::ours, d.gbk, gbk_bytes,
            [&p, &expected](std::string_view out) {
                Verdict v;
                const long differ = phrase_differences(p.gbk_to_utf8(std::string(out)), expected);
                if (differ != 0) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "%ld characters differ from OpenCC", differ);
                    v.error = buf;
                }
                return v;
            },
            [phrase_mapping](char* work, size_t n) {
                vantrel::map_gbk_in_place(phrase_mapping, work, n);
                return n;
            }));
        const bench::CharTableMap& table = d.table;
        contenders.push_back(mapping("table_loop", Role::yardstick, d.gbk, gbk_bytes, gbk_check,
                                     [&table](char* work, size_t n) {
                                         table.apply(work);
                                         return n;
                                     }));
        bench::OpenccPeer& od = d.opencc;
        Contender opencc = bench::contender(
            "opencc", Role::peer, d.utf8, d.utf8.size() * 2 + 16, bench::equals(expected),
            [&od](char* out, size_t, char* in, size_t n) { return od.convert(out, in, n); });
        opencc.bytes = gbk_bytes;
        contenders.push_back(std::move(opencc));
        bench::add_case(std::string(d.name) + "/" + c.name, std::move(contenders), false);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string data_dir;
    bench::RoundOptions options;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--data=", 7) == 0) {
            data_dir = argv[i] + 7;
        } else if (std::strcmp(argv[i], "--quick") == 0) {
            options.rounds = 2;
            options.large_rounds = 1;
            options.batch_us = 200;
            options.short_batch_us = 1;
        } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            options.rounds = std::atoi(argv[i] + 9);
            options.large_rounds = options.rounds;
        } else if (std::strncmp(argv[i], "--batch-us=", 11) == 0) {
            options.batch_us = std::atof(argv[i] + 11);
        } else {
            args.push_back(argv[i]);
        }
    }
    int nargs = static_cast<int>(args.size());
    benchmark::Initialize(&nargs, args.data());
    if (data_dir.empty() || options.rounds < 1 || !(options.batch_us > 0) ||
        benchmark::ReportUnrecognizedArguments(nargs, args.data())) {
        std::fprintf(stderr,
                     "usage: %s --data=DIR [--quick] [--rounds=N] [--batch-us=T] "
                     "[benchmark flags]\n",
                     argv[0]);
        return 2;
    }
    try {
        bench::set_round_options(options);
        static Peers peers;
        static const Corpus corpora[] = {bench::load_corpus(data_dir, "han"),
                                         bench::load_corpus(data_dir, "mixed"),
                                         bench::load_corpus(data_dir, "whole")};
        for (const Corpus& c : corpora) {
            add_converters(peers, c, false);
            add_mappings(peers, c);
        }
        // The short call: one 24-byte mixed string, timed over buffer placements.
        static Corpus short_text;
        short_text.name = "short";
        short_text.gbk = bench::read_file(data_dir + "/short.gbk");
        short_text.utf8 = bench::read_file(data_dir + "/short.utf8");
        add_converters(peers, short_text, true);
        bench::add_standard_cases(data_dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel_bench: %s\n", e.what());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
