// SPDX-License-Identifier: Apache-2.0
#include "iconv_peer.h"

#include <stdexcept>
#include <string>

namespace bench {

IconvPeer::IconvPeer(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv_open ") + from + " -> " + to);
}

IconvPeer::~IconvPeer() { iconv_close(cd_); }

size_t IconvPeer::convert(char* out, size_t room, const char* in, size_t n) {
    // Null buffers reset the conversion state, so each call starts as a new text.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv's signature takes a non-const input pointer.
    char* src = const_cast<char*>(in);
    char* dst = out;
    size_t left = room;
    // Any early stop, such as a full output or an invalid or cut-off sequence, returns -1 even if
    // some bytes were already written.
    if (iconv(cd_, &src, &n, &dst, &left) == static_cast<size_t>(-1)) return static_cast<size_t>(-1);
    return room - left;
}

}  // namespace bench
