// SPDX-License-Identifier: Apache-2.0
// glibc iconv as a peer: one descriptor opened for the whole run, reset
// before each text as a caller converting independent texts would.
#ifndef VANTREL_BENCH_ICONV_PEER_H
#define VANTREL_BENCH_ICONV_PEER_H

#include <iconv.h>

#include <cstddef>

namespace bench {

class IconvPeer {
public:
    IconvPeer(const char* to, const char* from);  // throws std::runtime_error
    ~IconvPeer();
    IconvPeer(const IconvPeer&) = delete;
    IconvPeer& operator=(const IconvPeer&) = delete;

    // Converts n bytes at in to at most room bytes at out; returns the bytes
    // written, or (size_t)-1 when iconv stops early.
    size_t convert(char* out, size_t room, const char* in, size_t n);

private:
    iconv_t cd_;
};

}  // namespace bench

#endif  // VANTREL_BENCH_ICONV_PEER_H
