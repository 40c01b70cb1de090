// SPDX-License-Identifier: Apache-2.0
// The C++ interface's streaming converters (vantrel.hpp), to and from
// standard UTF-8 and UTF-16:
//   standard_*   GBK, on texts that keep their characters from U+0080 to
//                U+07FF (·, ×, é, Greek, Cyrillic), which standard UTF-8
//                writes in two bytes
//   gb18030_*    GB18030, on the same texts in GB18030 and on `four`, a
//                text of characters GBK lacks (four bytes each in GB18030)
// Contenders:
//   vantrel      gbk_to_utf8_decoder, utf8_to_gbk_encoder,
//                gbk_to_utf16_decoder, utf16_to_gbk_encoder and their
//                gb18030_ twins under on_error::fail, one call with
//                last = true into a buffer of max_output_length
//   vantrel_gbk  in the gb18030_ cases: the GBK converter of the same
//                direction on the GBK form of the same text (none for
//                `four`), for the GB18030 speed's share of the GBK speed
//   iconv        glibc, CP936 or GB18030 <-> UTF-8 and UTF-16LE, one
//                descriptor per direction
//   icu          ICU windows-936-2000 or gb18030 <-> UTF-8 through
//                ucnv_convertEx, <-> UTF-16 through ucnv_toUChars and
//                ucnv_fromUChars
//   encoding_rs  GBK or GB18030, *_without_replacement (when built in)
// Every output is checked against the prepared files before it is timed.
#include "standard_bench.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corpus.h"
#include "iconv_peer.h"
#include "icu_peer.h"
#include "rounds.h"
#include "vantrel.hpp"
#ifdef VANTREL_BENCH_ENCODING_RS
#include "encoding_rs_peer.h"
#endif

namespace bench {
namespace {

struct StandardPeers {
    IconvPeer iconv_gbk_to_utf8{"UTF-8", "CP936"};
    IconvPeer iconv_utf8_to_gbk{"CP936", "UTF-8"};
    IconvPeer iconv_gbk_to_utf16{"UTF-16LE", "CP936"};
    IconvPeer iconv_utf16_to_gbk{"CP936", "UTF-16LE"};
    IconvPeer iconv_gb18030_to_utf8{"UTF-8", "GB18030"};
    IconvPeer iconv_utf8_to_gb18030{"GB18030", "UTF-8"};
    IconvPeer iconv_gb18030_to_utf16{"UTF-16LE", "GB18030"};
    IcuPeer icu;
    IcuPeer icu_gb18030{"gb18030"};
};

struct Texts {
    std::string name;
    std::string gbk;  // empty for a text with no GBK form
    std::string gb18030, utf8;
    std::string utf16;  // UTF-16LE bytes
};

// Each converter in one call with last = true, under on_error::fail:
// convert(out, room, in, n) returns the bytes written, or kFailed.
template <class Coder>
size_t coder(char* out, size_t room, const char* in, size_t n) {
    Coder c(vantrel::on_error::fail);
    const vantrel::coder_result r = c.convert(std::string_view(in, n), out, room, true);
    return r.status == vantrel::coder_status::input_empty ? r.written : kFailed;
}

// UTF-16 is passed as little-endian bytes; the library's decoders and
// encoders take and give char16_t units, the same bytes on this machine.
template <class Decoder>
size_t decoder_to_utf16(char* out, size_t room, const char* in, size_t n) {
    Decoder decoder(vantrel::on_error::fail);
    const vantrel::coder_result r = decoder.convert(
        std::string_view(in, n), reinterpret_cast<char16_t*>(out), room / 2, true);
    return r.status == vantrel::coder_status::input_empty ? 2 * r.written : kFailed;
}

size_t utf16_to_gbk(char* out, size_t room, const char* in, size_t n) {
    vantrel::utf16_to_gbk_encoder encoder(vantrel::on_error::fail);
    const vantrel::coder_result r = encoder.convert(
        std::u16string_view(reinterpret_cast<const char16_t*>(in), n / 2), out, room, true);
    return r.status == vantrel::coder_status::input_empty ? r.written : kFailed;
}

#ifdef VANTREL_BENCH_ENCODING_RS
using RsToBytes = size_t (*)(unsigned char*, size_t, const unsigned char*, size_t);
using RsToUnits = size_t (*)(std::uint16_t*, size_t, const unsigned char*, size_t);

template <RsToBytes f>
size_t rs_bytes(char* out, size_t room, const char* in, size_t n) {
    return f(reinterpret_cast<unsigned char*>(out), room,
             reinterpret_cast<const unsigned char*>(in), n);
}

// Its encoders take &str: only UTF-8 is passed to them (checked once, here).
template <RsToBytes f>
Contender rs_from_utf8(const std::string& utf8, size_t room, const std::string& expected) {
    const bool ok = encoding_rs_peer_is_utf8(reinterpret_cast<const unsigned char*>(utf8.data()),
                                             utf8.size());
    return contender("encoding_rs", Role::peer, utf8, room, equals(expected),
                     [ok](char* out, size_t room_, char* in, size_t n) {
                         return ok ? f(reinterpret_cast<unsigned char*>(out), room_,
                                       reinterpret_cast<const unsigned char*>(in), n)
                                   : kFailed;
                     });
}

template <RsToUnits f>
size_t rs_units(char* out, size_t room, const char* in, size_t n) {
    const size_t units = f(reinterpret_cast<std::uint16_t*>(out), room / 2,
                           reinterpret_cast<const unsigned char*>(in), n);
    return units == kFailed ? kFailed : 2 * units;
}

size_t rs_utf16_to_gbk(char* out, size_t room, const char* in, size_t n) {
    return encoding_rs_peer_utf16_to_gbk(reinterpret_cast<unsigned char*>(out), room,
                                         reinterpret_cast<const std::uint16_t*>(in), n / 2);
}
#endif

// A contender that calls f(out, room, in, n) directly (inlined into the
// batch loop, as the peers' calls are).
template <auto f>
Contender call(const char* name, Role role, const std::string& input, size_t room,
               const std::string& expected) {
    return contender(name, role, input, room, equals(expected),
                     [](char* out, size_t room_, char* in, size_t n) {
                         return f(out, room_, in, n);
                     });
}

Contender iconv_call(IconvPeer& iconv, const std::string& input, size_t room,
                     const std::string& expected) {
    return contender("iconv", Role::peer, input, room, equals(expected),
                     [&iconv](char* out, size_t room_, char* in, size_t n) {
                         return iconv.convert(out, room_, in, n);
                     });
}

using IcuConvert = size_t (IcuPeer::*)(char* out, size_t room, const char* in, size_t n);

Contender icu_call(IcuPeer& icu, IcuConvert f, const std::string& input, size_t room,
                   const std::string& expected) {
    return contender("icu", Role::peer, input, room, equals(expected),
                     [&icu, f](char* out, size_t room_, char* in, size_t n) {
                         return (icu.*f)(out, room_, in, n);
                     });
}

using vantrel::gb18030_to_utf16_decoder;
using vantrel::gb18030_to_utf8_decoder;
using vantrel::gbk_to_utf16_decoder;
using vantrel::gbk_to_utf8_decoder;
using vantrel::utf16_to_gbk_encoder;
using vantrel::utf8_to_gb18030_encoder;
using vantrel::utf8_to_gbk_encoder;

void add_gbk_cases(StandardPeers& p, const Texts& t) {
    const size_t g2u = gbk_to_utf8_decoder::max_output_length(t.gbk.size());
    add_case("standard_gbk_to_utf8/" + t.name,
             {call<coder<gbk_to_utf8_decoder>>("vantrel", Role::ours, t.gbk, g2u, t.utf8),
              iconv_call(p.iconv_gbk_to_utf8, t.gbk, g2u, t.utf8),
              icu_call(p.icu, &IcuPeer::gbk_to_utf8, t.gbk, g2u, t.utf8),
#ifdef VANTREL_BENCH_ENCODING_RS
              call<rs_bytes<encoding_rs_peer_gbk_to_utf8>>("encoding_rs", Role::peer, t.gbk,
                                                           g2u, t.utf8),
#endif
             },
             false);
    const size_t u2g = utf8_to_gbk_encoder::max_output_length(t.utf8.size());
    add_case("standard_utf8_to_gbk/" + t.name,
             {call<coder<utf8_to_gbk_encoder>>("vantrel", Role::ours, t.utf8, u2g, t.gbk),
              iconv_call(p.iconv_utf8_to_gbk, t.utf8, u2g, t.gbk),
              icu_call(p.icu, &IcuPeer::utf8_to_gbk, t.utf8, u2g, t.gbk),
#ifdef VANTREL_BENCH_ENCODING_RS
              rs_from_utf8<encoding_rs_peer_utf8_to_gbk>(t.utf8, u2g, t.gbk),
#endif
             },
             false);
    const size_t g16 = 2 * gbk_to_utf16_decoder::max_output_length(t.gbk.size());
    add_case("standard_gbk_to_utf16/" + t.name,
             {call<decoder_to_utf16<gbk_to_utf16_decoder>>("vantrel", Role::ours, t.gbk, g16,
                                                            t.utf16),
              iconv_call(p.iconv_gbk_to_utf16, t.gbk, g16, t.utf16),
              icu_call(p.icu, &IcuPeer::gbk_to_utf16, t.gbk, g16, t.utf16),
#ifdef VANTREL_BENCH_ENCODING_RS
              call<rs_units<encoding_rs_peer_gbk_to_utf16>>("encoding_rs", Role::peer, t.gbk,
                                                            g16, t.utf16),
#endif
             },
             false);
    // MB/s count the UTF-16 input's bytes, two a unit.
    const size_t u16 = utf16_to_gbk_encoder::max_output_length(t.utf16.size() / 2);
    add_case("standard_utf16_to_gbk/" + t.name,
             {call<utf16_to_gbk>("vantrel", Role::ours, t.utf16, u16, t.gbk),
              iconv_call(p.iconv_utf16_to_gbk, t.utf16, u16, t.gbk),
              icu_call(p.icu, &IcuPeer::utf16_to_gbk, t.utf16, u16, t.gbk),
#ifdef VANTREL_BENCH_ENCODING_RS
              call<rs_utf16_to_gbk>("encoding_rs", Role::peer, t.utf16, u16, t.gbk),
#endif
             },
             false);
}

// Four-byte sequences of a GB18030 text (a lead byte, then 30-39).
double four_byte_sequences(const std::string& gb18030) {
    double count = 0;
    for (size_t i = 0; i < gb18030.size();) {
        const auto b = static_cast<unsigned char>(gb18030[i]);
        if (b < 0x80 || i + 1 == gb18030.size()) {
            ++i;
            continue;
        }
        const auto second = static_cast<unsigned char>(gb18030[i + 1]);
        const bool four = second >= 0x30 && second <= 0x39;
        count += four;
        i += four ? 4 : 2;
    }
    return count;
}

void add_gb18030_cases(StandardPeers& p, const Texts& t) {
    const bool short_call = t.name == "short";
    const bool has_gbk = !t.gbk.empty();
    const std::vector<std::pair<std::string, double>> constants = {
        {"four_byte_sequences", four_byte_sequences(t.gb18030)}};
    const std::string& g = t.gb18030;

    const size_t g2u = gb18030_to_utf8_decoder::max_output_length(g.size());
    std::vector<Contender> to_utf8 = {
        call<coder<gb18030_to_utf8_decoder>>("vantrel", Role::ours, g, g2u, t.utf8),
        iconv_call(p.iconv_gb18030_to_utf8, g, g2u, t.utf8),
        icu_call(p.icu_gb18030, &IcuPeer::gbk_to_utf8, g, g2u, t.utf8),
#ifdef VANTREL_BENCH_ENCODING_RS
        call<rs_bytes<encoding_rs_peer_gb18030_to_utf8>>("encoding_rs", Role::peer, g, g2u,
                                                         t.utf8),
#endif
    };
    if (has_gbk)
        to_utf8.push_back(
            call<coder<gbk_to_utf8_decoder>>("vantrel_gbk", Role::ours, t.gbk, g2u, t.utf8));
    add_case("gb18030_to_utf8/" + t.name, std::move(to_utf8), short_call, constants);

    const size_t u2g = utf8_to_gb18030_encoder::max_output_length(t.utf8.size());
    std::vector<Contender> from_utf8 = {
        call<coder<utf8_to_gb18030_encoder>>("vantrel", Role::ours, t.utf8, u2g, g),
        iconv_call(p.iconv_utf8_to_gb18030, t.utf8, u2g, g),
        icu_call(p.icu_gb18030, &IcuPeer::utf8_to_gbk, t.utf8, u2g, g),
#ifdef VANTREL_BENCH_ENCODING_RS
        rs_from_utf8<encoding_rs_peer_utf8_to_gb18030>(t.utf8, u2g, g),
#endif
    };
    if (has_gbk)
        from_utf8.push_back(
            call<coder<utf8_to_gbk_encoder>>("vantrel_gbk", Role::ours, t.utf8, u2g, t.gbk));
    add_case("utf8_to_gb18030/" + t.name, std::move(from_utf8), short_call, constants);

    if (short_call) return;
    const size_t g16 = 2 * gb18030_to_utf16_decoder::max_output_length(g.size());
    std::vector<Contender> to_utf16 = {
        call<decoder_to_utf16<gb18030_to_utf16_decoder>>("vantrel", Role::ours, g, g16,
                                                          t.utf16),
        iconv_call(p.iconv_gb18030_to_utf16, g, g16, t.utf16),
        icu_call(p.icu_gb18030, &IcuPeer::gbk_to_utf16, g, g16, t.utf16),
#ifdef VANTREL_BENCH_ENCODING_RS
        call<rs_units<encoding_rs_peer_gb18030_to_utf16>>("encoding_rs", Role::peer, g, g16,
                                                          t.utf16),
#endif
    };
    if (has_gbk)
        to_utf16.push_back(call<decoder_to_utf16<gbk_to_utf16_decoder>>(
            "vantrel_gbk", Role::ours, t.gbk, g16, t.utf16));
    add_case("gb18030_to_utf16/" + t.name, std::move(to_utf16), false, constants);
}

}  // namespace

void add_standard_cases(const std::string& data_dir) {
    static StandardPeers peers;
    static std::vector<std::unique_ptr<Texts>> texts;
    for (const std::string name : {"han", "mixed", "whole", "four", "short"}) {
        const std::string base = data_dir + "/" + name;
        auto t = std::make_unique<Texts>();
        t->name = name;
        t->utf8 = read_file(base + ".std.utf8");
        t->gb18030 = read_file(base + ".gb18030");
        if (name != "four") t->gbk = read_file(base + ".std.gbk");
        t->utf16 = utf8_to_utf16le(t->utf8);
        texts.push_back(std::move(t));
        const Texts& text = *texts.back();
        if (name != "four" && name != "short") add_gbk_cases(peers, text);
        add_gb18030_cases(peers, text);
    }
}

}  // namespace bench
