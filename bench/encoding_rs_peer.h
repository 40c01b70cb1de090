// SPDX-License-Identifier: Apache-2.0
// encoding_rs as a peer (bench/encoding_rs, a Rust static library linked
// into vantrel_bench when cargo is found): GBK and GB18030 whole texts with
// a fresh decoder or encoder per call, without replacement. Each returns the
// output length (bytes, or UTF-16 units for *_to_utf16 and their `room`),
// or SIZE_MAX when the input is malformed or unmappable or the output does
// not fit. The *_from_utf8 ones need UTF-8 input (encoding_rs_peer_is_utf8,
// checked once outside the timing).
#ifndef VANTREL_BENCH_ENCODING_RS_PEER_H
#define VANTREL_BENCH_ENCODING_RS_PEER_H

#include <cstddef>
#include <cstdint>

extern "C" {
bool encoding_rs_peer_is_utf8(const unsigned char* p, size_t n);
size_t encoding_rs_peer_gbk_to_utf8(unsigned char* out, size_t room, const unsigned char* p,
                                    size_t n);
size_t encoding_rs_peer_gb18030_to_utf8(unsigned char* out, size_t room, const unsigned char* p,
                                        size_t n);
size_t encoding_rs_peer_gbk_to_utf16(std::uint16_t* out, size_t room, const unsigned char* p,
                                     size_t n);
size_t encoding_rs_peer_gb18030_to_utf16(std::uint16_t* out, size_t room,
                                         const unsigned char* p, size_t n);
size_t encoding_rs_peer_utf8_to_gbk(unsigned char* out, size_t room, const unsigned char* p,
                                    size_t n);
size_t encoding_rs_peer_utf8_to_gb18030(unsigned char* out, size_t room, const unsigned char* p,
                                        size_t n);
size_t encoding_rs_peer_utf16_to_gbk(unsigned char* out, size_t room, const std::uint16_t* p,
                                     size_t n);
}

#endif  // VANTREL_BENCH_ENCODING_RS_PEER_H
