// SPDX-License-Identifier: Apache-2.0
#include "opencc_peer.h"

#include <stdexcept>
#include <vector>

namespace bench {

OpenccPeer::OpenccPeer(const char* config) : od_(opencc_open(config)) {
    if (od_ == reinterpret_cast<opencc_t>(-1))
        throw std::runtime_error(std::string("opencc_open ") + config + ": " + opencc_error());
}

OpenccPeer::~OpenccPeer() { opencc_close(od_); }

std::string OpenccPeer::convert(const std::string& in) {
    // A mapped character never takes more than four bytes for three.
    std::vector<char> out(in.size() * 2 + 16);
    size_t n = convert(out.data(), in.data(), in.size());
    if (n == static_cast<size_t>(-1)) throw std::runtime_error(opencc_error());
    return std::string(out.data(), n);
}

}  // namespace bench
