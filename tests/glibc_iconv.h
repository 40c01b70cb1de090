// SPDX-License-Identifier: Apache-2.0
// A whole text through glibc iconv: the oracle of the GB18030 tests.
#ifndef VANTREL_TESTS_GLIBC_ICONV_H
#define VANTREL_TESTS_GLIBC_ICONV_H

#include <iconv.h>

#include <cstddef>
#include <string>

namespace vantrel_test {

// `in` converted from `from` to `to` by glibc iconv; "" with `ok` false when
// iconv refuses any of it.
inline std::string glibc(const char* to, const char* from, const std::string& in, bool& ok) {
    iconv_t cd = iconv_open(to, from);
    ok = cd != reinterpret_cast<iconv_t>(-1);
    if (!ok) return "";
    std::string out(in.size() * 4 + 16, '\0');
    char* ip = const_cast<char*>(in.data());
    std::size_t il = in.size();
    char* op = &out[0];
    std::size_t ol = out.size();
    ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && il == 0;
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}

}  // namespace vantrel_test

#endif  // VANTREL_TESTS_GLIBC_ICONV_H
