// SPDX-License-Identifier: Apache-2.0
#include "icu_peer.h"

#include <stdexcept>

namespace bench {

IcuPeer::IcuPeer(const char* charset) {
    UErrorCode err = U_ZERO_ERROR;
    gbk_ = ucnv_open(charset, &err);
    // Both opens share err, so the single test below catches a failure of either one, and both
    // handles are closed before the throw.
    utf8_ = ucnv_open("UTF-8", &err);
    if (U_FAILURE(err)) {
        ucnv_close(gbk_);
        ucnv_close(utf8_);
        throw std::runtime_error(std::string("ucnv_open: ") + u_errorName(err));
    }
}

IcuPeer::~IcuPeer() {
    ucnv_close(gbk_);
    ucnv_close(utf8_);
}

size_t IcuPeer::convert(UConverter* to, UConverter* from, char* out, size_t room,
                        const char* in, size_t n) {
    UErrorCode err = U_ZERO_ERROR;
    char* target = out;
    const char* source = in;
    // Both pivot pointers start at the beginning of the buffer, so the pivot is empty at each
    // call.
    UChar* pivot_source = pivot_;
    UChar* pivot_target = pivot_;
    // Reset and flush are both true, so each call converts a whole text with fresh state. Output
    // that does not fit sets an error, and the call returns -1.
    ucnv_convertEx(to, from, &target, out + room, &source, in + n, pivot_, &pivot_source,
                   &pivot_target, pivot_ + sizeof pivot_ / sizeof pivot_[0], true, true, &err);
    return U_FAILURE(err) ? static_cast<size_t>(-1) : static_cast<size_t>(target - out);
}

size_t IcuPeer::gbk_to_utf8(char* out, size_t room, const char* in, size_t n) {
    return convert(utf8_, gbk_, out, room, in, n);
}

size_t IcuPeer::utf8_to_gbk(char* out, size_t room, const char* in, size_t n) {
    return convert(gbk_, utf8_, out, room, in, n);
}

size_t IcuPeer::gbk_to_utf16(char* out, size_t room, const char* in, size_t n) {
    UErrorCode err = U_ZERO_ERROR;
    // room / 2 UTF-16 units fit in the byte buffer; the unit count is doubled back to bytes at the
    // return.
    int32_t units = ucnv_toUChars(gbk_, reinterpret_cast<UChar*>(out),
                                  static_cast<int32_t>(room / 2), in, static_cast<int32_t>(n),
                                  &err);
    // A full buffer leaves no room for ICU's terminator; that is not an error here.
    if (U_FAILURE(err) || units < 0) return static_cast<size_t>(-1);
    return static_cast<size_t>(units) * 2;
}

size_t IcuPeer::utf16_to_gbk(char* out, size_t room, const char* in, size_t n) {
    UErrorCode err = U_ZERO_ERROR;
    // n / 2 drops an odd last byte of the UTF-16 input.
    const int32_t bytes =
        ucnv_fromUChars(gbk_, out, static_cast<int32_t>(room), reinterpret_cast<const UChar*>(in),
                        static_cast<int32_t>(n / 2), &err);
    // A full buffer leaves no room for ICU's terminator; that is not an error here.
    if (err == U_STRING_NOT_TERMINATED_WARNING) err = U_ZERO_ERROR;
    // A negative count is also treated as a failure.
    if (U_FAILURE(err) || bytes < 0) return static_cast<size_t>(-1);
    return static_cast<size_t>(bytes);
}

}  // namespace bench
