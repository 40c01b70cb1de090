// SPDX-License-Identifier: Apache-2.0
// ICU as a peer: converters opened once for the whole run. GBK (or
// GB18030) <-> UTF-8 goes through ucnv_convertEx with a caller-owned pivot,
// to and from UTF-16 through ucnv_toUChars and ucnv_fromUChars.
#ifndef VANTREL_BENCH_ICU_PEER_H
#define VANTREL_BENCH_ICU_PEER_H

#include <unicode/ucnv.h>

#include <cstddef>

namespace bench {

class IcuPeer {
public:
    // ICU's converter for the legacy side: "windows-936-2000" (GBK, code
    // page 936) or "gb18030". Throws std::runtime_error.
    explicit IcuPeer(const char* charset = "windows-936-2000");
    ~IcuPeer();
    IcuPeer(const IcuPeer&) = delete;
    IcuPeer& operator=(const IcuPeer&) = delete;

    // Each returns the bytes written, or (size_t)-1 on an ICU error. The
    // names say GBK for the converter's charset, whichever it is.
    size_t gbk_to_utf8(char* out, size_t room, const char* in, size_t n);
    size_t utf8_to_gbk(char* out, size_t room, const char* in, size_t n);
    size_t gbk_to_utf16(char* out, size_t room, const char* in, size_t n);
    // n bytes of UTF-16LE text (n / 2 units) to GBK.
    size_t utf16_to_gbk(char* out, size_t room, const char* in, size_t n);

private:
    size_t convert(UConverter* to, UConverter* from, char* out, size_t room, const char* in,
                   size_t n);

    UConverter* gbk_ = nullptr;
    UConverter* utf8_ = nullptr;
    UChar pivot_[1024];
};

}  // namespace bench

#endif  // VANTREL_BENCH_ICU_PEER_H
