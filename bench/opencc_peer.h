// SPDX-License-Identifier: Apache-2.0
// OpenCC as the peer of the simplified/traditional mapping. It works on
// UTF-8 and writes to a separate buffer.
#ifndef VANTREL_BENCH_OPENCC_PEER_H
#define VANTREL_BENCH_OPENCC_PEER_H

#include <opencc/opencc.h>

#include <cstddef>
#include <string>

namespace bench {

class OpenccPeer {
public:
    explicit OpenccPeer(const char* config);  // "s2t.json", "t2s.json"; throws
    ~OpenccPeer();
    OpenccPeer(const OpenccPeer&) = delete;
    OpenccPeer& operator=(const OpenccPeer&) = delete;

    // Converts n bytes of UTF-8 at in to terminated UTF-8 at out, which must
    // hold the converted text; returns its length or (size_t)-1.
    size_t convert(char* out, const char* in, size_t n) {
        return opencc_convert_utf8_to_buffer(od_, in, n, out);
    }

    std::string convert(const std::string& in);

private:
    opencc_t od_;
};

}  // namespace bench

#endif  // VANTREL_BENCH_OPENCC_PEER_H
