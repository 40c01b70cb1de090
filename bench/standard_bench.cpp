// SPDX-License-Identifier: Apache-2.0
// The modern interface's streaming converters on texts that keep their
// characters from U+0080 to U+07FF (·, ×, é, Greek, Cyrillic), which
// standard UTF-8 writes in two bytes, to and from standard UTF-8 and
// UTF-16. Contenders:
//   vantrel  gbk_to_utf8_decoder, utf8_to_gbk_encoder, gbk_to_utf16_decoder
//            and utf16_to_gbk_encoder under on_error::fail, one call with
//            last = true into a buffer of max_output_length
//   iconv    glibc, CP936 <-> UTF-8 and UTF-16LE, one descriptor per
//            direction
//   icu      ICU windows-936-2000 <-> UTF-8 through ucnv_convertEx, and
//            <-> UTF-16 through ucnv_toUChars and ucnv_fromUChars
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
    IconvPeer iconv_gbk_to_utf16{"UTF-16LE", "CP936"};
    IconvPeer iconv_utf16_to_gbk{"CP936", "UTF-16LE"};
    IcuPeer icu;
};

struct Texts {
    std::string gbk, utf8, utf16;  // UTF-16LE bytes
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

// A library converter: convert(out, room, in, n) as above.
using Convert = size_t (*)(char* out, size_t room, const char* in, size_t n);
using IcuConvert = size_t (IcuPeer::*)(char* out, size_t room, const char* in, size_t n);

// <prefix>vantrel, <prefix>iconv and <prefix>icu on one text.
void add_contenders(const std::string& prefix, const std::string& input,
                    const std::string& expected, size_t room, Convert ours, IconvPeer& iconv,
                    IcuPeer& icu, IcuConvert icu_convert) {
    add_case(prefix + "vantrel", input, expected, room, ours);
    add_case(prefix + "iconv", input, expected, room,
             [&iconv](char* out, size_t room, const char* in, size_t n) {
                 return iconv.convert(out, room, in, n);
             });
    add_case(prefix + "icu", input, expected, room,
             [&icu, icu_convert](char* out, size_t room, const char* in, size_t n) {
                 return (icu.*icu_convert)(out, room, in, n);
             });
}

// Each converter in one call with last = true, under on_error::fail. UTF-16
// is passed as little-endian bytes; the library's decoder and encoder take
// and give char16_t units, the same bytes on this machine.
size_t decode_to_utf8(char* out, size_t room, const char* in, size_t n) {
    vantrel::gbk_to_utf8_decoder decoder(vantrel::on_error::fail);
    const vantrel::coder_result r = decoder.convert(std::string_view(in, n), out, room, true);
    return r.status == vantrel::coder_status::input_empty ? r.written : kFailed;
}

size_t encode_from_utf8(char* out, size_t room, const char* in, size_t n) {
    vantrel::utf8_to_gbk_encoder encoder(vantrel::on_error::fail);
    const vantrel::coder_result r = encoder.convert(std::string_view(in, n), out, room, true);
    return r.status == vantrel::coder_status::input_empty ? r.written : kFailed;
}

size_t decode_to_utf16(char* out, size_t room, const char* in, size_t n) {
    vantrel::gbk_to_utf16_decoder decoder(vantrel::on_error::fail);
    const vantrel::coder_result r = decoder.convert(
        std::string_view(in, n), reinterpret_cast<char16_t*>(out), room / 2, true);
    return r.status == vantrel::coder_status::input_empty ? 2 * r.written : kFailed;
}

size_t encode_from_utf16(char* out, size_t room, const char* in, size_t n) {
    vantrel::utf16_to_gbk_encoder encoder(vantrel::on_error::fail);
    const vantrel::coder_result r = encoder.convert(
        std::u16string_view(reinterpret_cast<const char16_t*>(in), n / 2), out, room, true);
    return r.status == vantrel::coder_status::input_empty ? r.written : kFailed;
}

}  // namespace

void add_standard_cases(const std::string& data_dir) {
    static StandardPeers peers;
    static std::vector<std::unique_ptr<Texts>> texts;
    for (const std::string name : {"han", "mixed", "whole"}) {
        const std::string utf8_text = read_file(data_dir + "/" + name + ".std.utf8");
        texts.push_back(std::make_unique<Texts>(Texts{read_file(data_dir + "/" + name + ".std.gbk"),
                                                      utf8_text, utf8_to_utf16le(utf8_text)}));
        const Texts& t = *texts.back();
        add_contenders("standard_gbk_to_utf8/" + name + "/", t.gbk, t.utf8,
                       vantrel::gbk_to_utf8_decoder::max_output_length(t.gbk.size()),
                       decode_to_utf8, peers.iconv_gbk_to_utf8, peers.icu, &IcuPeer::gbk_to_utf8);
        add_contenders("standard_utf8_to_gbk/" + name + "/", t.utf8, t.gbk,
                       vantrel::utf8_to_gbk_encoder::max_output_length(t.utf8.size()),
                       encode_from_utf8, peers.iconv_utf8_to_gbk, peers.icu, &IcuPeer::utf8_to_gbk);
        add_contenders("standard_gbk_to_utf16/" + name + "/", t.gbk, t.utf16,
                       2 * vantrel::gbk_to_utf16_decoder::max_output_length(t.gbk.size()),
                       decode_to_utf16, peers.iconv_gbk_to_utf16, peers.icu,
                       &IcuPeer::gbk_to_utf16);
        add_contenders("standard_utf16_to_gbk/" + name + "/", t.utf16, t.gbk,
                       vantrel::utf16_to_gbk_encoder::max_output_length(t.utf16.size() / 2),
                       encode_from_utf16, peers.iconv_utf16_to_gbk, peers.icu,
                       &IcuPeer::utf16_to_gbk);
    }
}

}  // namespace bench
