// SPDX-License-Identifier: Apache-2.0
// The modern interface's streaming converters on texts that keep their
// characters from U+0080 to U+07FF (·, ×, é, Greek, Cyrillic), which
// standard UTF-8 writes in two bytes. Contenders:
//   vantrel  gbk_to_utf8_decoder / utf8_to_gbk_encoder under on_error::fail,
//            one call with last = true into a buffer of max_output_length
//   iconv    glibc, CP936 <-> UTF-8, one descriptor per direction
//   icu      ICU windows-936-2000 <-> UTF-8 through ucnv_convertEx
// encoding_rs runs the same cases in its own program (bench/encoding_rs).
// Every output is checked against the prepared files before it is timed.
#include "standard_bench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "iconv_peer.h"
#include "icu_peer.h"
#include "vantrel.hpp"

namespace bench {
namespace {

constexpr size_t kFailed = static_cast<size_t>(-1);

struct StandardPeers {
    IconvPeer iconv_gbk_to_utf8{"UTF-8", "CP936"};
    IconvPeer iconv_utf8_to_gbk{"CP936", "UTF-8"};
    IcuPeer icu;
};

// convert(out, room, in, n) returns the bytes written, or kFailed.
template <class Convert>
void add_case(const std::string& name, const std::string& input, const std::string& expected,
              size_t room, Convert convert) {
    benchmark::RegisterBenchmark(name.c_str(), [&input, &expected, room,
                                                convert](benchmark::State& state) {
        std::vector<char> out(room);
        const size_t n = convert(out.data(), room, input.data(), input.size());
        if (n == kFailed || std::string_view(out.data(), n) != expected) {
            size_t i = 0;
            while (n != kFailed && i < n && i < expected.size() && out[i] == expected[i]) ++i;
            char buf[96];
            std::snprintf(buf, sizeof buf, "wrong output: %zu bytes, want %zu, first difference at %zu",
                          n, expected.size(), i);
            state.SkipWithError(buf);
            return;
        }
        for (auto _ : state) {
            benchmark::DoNotOptimize(convert(out.data(), room, input.data(), input.size()));
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
    });
}

}  // namespace

void add_standard_cases(const std::string& data_dir) {
    static StandardPeers peers;
    static std::vector<std::unique_ptr<std::pair<std::string, std::string>>> texts;
    for (const char* name : {"han", "mixed", "whole"}) {
        texts.push_back(std::make_unique<std::pair<std::string, std::string>>(
            read_file(data_dir + "/" + name + ".std.gbk"),
            read_file(data_dir + "/" + name + ".std.utf8")));
        const std::string& gbk = texts.back()->first;
        const std::string& utf8 = texts.back()->second;

        const std::string g2u = std::string("standard_gbk_to_utf8/") + name + "/";
        const size_t g2u_room = vantrel::gbk_to_utf8_decoder::max_output_length(gbk.size());
        add_case(g2u + "vantrel", gbk, utf8, g2u_room,
                 [](char* out, size_t room, const char* in, size_t n) {
                     vantrel::gbk_to_utf8_decoder decoder(vantrel::on_error::fail);
                     const vantrel::coder_result r =
                         decoder.convert(std::string_view(in, n), out, room, true);
                     return r.status == vantrel::coder_status::input_empty ? r.written : kFailed;
                 });
        add_case(g2u + "iconv", gbk, utf8, g2u_room,
                 [](char* out, size_t room, const char* in, size_t n) {
                     return peers.iconv_gbk_to_utf8.convert(out, room, in, n);
                 });
        add_case(g2u + "icu", gbk, utf8, g2u_room,
                 [](char* out, size_t room, const char* in, size_t n) {
                     return peers.icu.gbk_to_utf8(out, room, in, n);
                 });

        const std::string u2g = std::string("standard_utf8_to_gbk/") + name + "/";
        const size_t u2g_room = vantrel::utf8_to_gbk_encoder::max_output_length(utf8.size());
        add_case(u2g + "vantrel", utf8, gbk, u2g_room,
                 [](char* out, size_t room, const char* in, size_t n) {
                     vantrel::utf8_to_gbk_encoder encoder(vantrel::on_error::fail);
                     const vantrel::coder_result r =
                         encoder.convert(std::string_view(in, n), out, room, true);
                     return r.status == vantrel::coder_status::input_empty ? r.written : kFailed;
                 });
        add_case(u2g + "iconv", utf8, gbk, u2g_room,
                 [](char* out, size_t room, const char* in, size_t n) {
                     return peers.iconv_utf8_to_gbk.convert(out, room, in, n);
                 });
        add_case(u2g + "icu", utf8, gbk, u2g_room,
                 [](char* out, size_t room, const char* in, size_t n) {
                     return peers.icu.utf8_to_gbk(out, room, in, n);
                 });
    }
}

}  // namespace bench
