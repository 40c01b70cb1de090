// SPDX-License-Identifier: Apache-2.0
// Differential: every instruction-set level this processor runs against the
// plain level, in one process, and the standard codecs against ICU.
//
// Input: the whole input is the text, read as GBK, as UTF-8 (both forms)
// and as UTF-16 (little-endian byte pairs).
//
// Checks:
// - at every level (dispatch/targets.h), the legacy exports (GBK to UTF-8,
//   UTF-8 to GBK counted and terminated, GBK to UTF-16, the mapping in
//   place both ways) and the modern whole-text functions under
//   on_error::replace give the plain level's bytes;
// - with ICU (VANTREL_FUZZ_ICU), the modern functions under on_error::fail
//   succeed exactly where ICU's windows-936-2000 converter and its strict
//   UTF-8 do, with the same output.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Vantrel.h"
#include "dispatch/kernels.h"
#include "dispatch/targets.h"
#include "fuzz_support.h"
#include "vantrel.hpp"

#if VANTREL_FUZZ_ICU
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#endif

using vantrel::codec::Isa;
using vantrel_fuzz::ExactBuffer;

namespace {

std::u16string as_utf16(const std::string& text) {
    std::u16string units(text.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k) {
        units[k] = static_cast<char16_t>(static_cast<unsigned char>(text[2 * k]) |
                                         static_cast<unsigned char>(text[2 * k + 1]) << 8);
    }
    return units;
}

std::string bytes_of(const std::u16string& units) {
    return std::string(reinterpret_cast<const char*>(units.data()), 2 * units.size());
}

// Everything the exports and the modern functions give for `text` at the
// active level, with the room each export documents.
std::string convert_all(const std::string& text) {
    const int length = static_cast<int>(text.size());
    const std::size_t n = text.size();
    std::string result;

    ExactBuffer gbk_in(n + 1, 0);  // one byte past the count, when read
    if (n != 0) std::memcpy(gbk_in.get(), text.data(), n);
    const std::size_t room8 = 3 * ((n + 1) / 2) + 2;
    ExactBuffer utf8(room8, 0);
    const int written = GB2312ToUTF_8(utf8.get(), gbk_in.get(), length);
    result.append(utf8.get(), static_cast<std::size_t>(written) + 1).append("|");

    ExactBuffer utf8_in(n + 2, 0);  // two bytes past the count, when read
    if (n != 0) std::memcpy(utf8_in.get(), text.data(), n);
    ExactBuffer gbk(n + 2, 0);
    UTF_8ToGB2312(gbk.get(), utf8_in.get(), length);
    result.append(gbk.get()).append("|");
    ExactBuffer terminated(n + 1, 0);
    if (n != 0) std::memcpy(terminated.get(), text.data(), n);
    ExactBuffer gbk2(std::strlen(terminated.get()) + 2, 0);
    UTF_8ToGBK(terminated.get(), gbk2.get());
    result.append(gbk2.get()).append("|");

    const std::size_t pairs = n / 2;
    ExactBuffer units(2 * pairs, 0);
    GB2312ToUnicode(units.get(), gbk_in.get(), length);
    result.append(units.get(), 2 * pairs).append("|");

    for (int (*map)(char*) : {GB2312ToGBK, GBKToGB2321}) {
        ExactBuffer copy(n + 1, 0);
        if (n != 0) std::memcpy(copy.get(), text.data(), n);
        map(copy.get());
        result.append(copy.get(), n).append("|");
    }

    const std::u16string utf16 = as_utf16(text);
    result += vantrel::gbk_to_utf8(text) + "|" + bytes_of(vantrel::gbk_to_utf16(text)) + "|" +
              vantrel::utf8_to_gbk(text) + "|" + vantrel::utf16_to_gbk(utf16) + "|" +
              vantrel::gb18030_to_utf8(text) + "|" + bytes_of(vantrel::gb18030_to_utf16(text)) +
              "|" + vantrel::utf8_to_gb18030(text) + "|" + vantrel::utf16_to_gb18030(utf16);
    return result;
}

void every_level_gives_the_plain_result(const std::string& text) {
    const vantrel::codec::Kernels loaded = vantrel::codec::active_kernels;
    vantrel::codec::use_kernels_for(Isa::plain);
    const std::string want = convert_all(text);
    for (const vantrel::codec::Target& target : vantrel::codec::supported_targets()) {
        if (target.isa == Isa::plain && target.family == 0) continue;
        vantrel::codec::use_kernels_for(target);
        FUZZ_CHECK(convert_all(text) == want);
    }
    vantrel::codec::active_kernels = loaded;
}

#if VANTREL_FUZZ_ICU
// ICU's windows-936-2000 converter, stopping at the first bad input, and
// without fallbacks: only round-trip mappings count.
UConverter* icu_cp936() {
    static UConverter* const cnv = [] {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* c = ucnv_open("windows-936-2000", &status);
        FUZZ_CHECK(U_SUCCESS(status));
        ucnv_setFallback(c, false);
        ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        FUZZ_CHECK(U_SUCCESS(status));
        return c;
    }();
    return cnv;
}

// GBK to UTF-16 by ICU; false where ICU finds bad input.
bool icu_decode(const std::string& gbk, std::u16string& out) {
    UConverter* cnv = icu_cp936();
    ucnv_resetToUnicode(cnv);
    std::vector<UChar> units(gbk.size() + 1);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(cnv, units.data(), static_cast<int32_t>(units.size()),
                                    gbk.data(), static_cast<int32_t>(gbk.size()), &status);
    if (U_FAILURE(status)) return false;
    out.assign(reinterpret_cast<const char16_t*>(units.data()), static_cast<std::size_t>(n));
    return true;
}

// UTF-16 to GBK by ICU, a character at a time; false where ICU finds no
// mapping or a lone surrogate. A character that ICU encodes as nothing
// counts as having no mapping: ICU skips the default-ignorable characters
// it cannot map (U+FEFF, U+200B...), where the library reports them (as the
// oracle test of tests/modern_oracle_test.cpp counts them).
bool icu_encode(const std::u16string& utf16, std::string& out) {
    UConverter* cnv = icu_cp936();
    out.clear();
    for (std::size_t k = 0; k < utf16.size();) {
        const std::size_t units =
            utf16[k] >= 0xD800 && utf16[k] <= 0xDBFF && k + 1 < utf16.size() &&
                    utf16[k + 1] >= 0xDC00 && utf16[k + 1] <= 0xDFFF
                ? 2
                : 1;
        ucnv_resetFromUnicode(cnv);
        char bytes[8];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n =
            ucnv_fromUChars(cnv, bytes, sizeof bytes, reinterpret_cast<const UChar*>(&utf16[k]),
                            static_cast<int32_t>(units), &status);
        if (U_FAILURE(status) || n == 0) return false;
        out.append(bytes, static_cast<std::size_t>(n));
        k += units;
    }
    return true;
}

// Strict UTF-8 to UTF-16 by ICU; false for malformed input.
bool icu_from_utf8(const std::string& utf8, std::u16string& out) {
    std::vector<UChar> units(utf8.size() + 1);
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &n, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return false;
    out.assign(reinterpret_cast<const char16_t*>(units.data()), static_cast<std::size_t>(n));
    return true;
}

std::string icu_to_utf8(const std::u16string& utf16) {
    std::vector<char> bytes(3 * utf16.size() + 1);
    int32_t n = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(bytes.data(), static_cast<int32_t>(bytes.size()), &n,
                reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()),
                &status);
    FUZZ_CHECK(U_SUCCESS(status));
    return std::string(bytes.data(), static_cast<std::size_t>(n));
}

// The result of a modern function under on_error::fail, or false.
template <class Result, class Convert>
bool ours(Convert convert, Result& out) {
    try {
        out = convert();
        return true;
    } catch (const vantrel::encoding_error&) {
        return false;
    }
}

void standard_codecs_agree_with_icu(const std::string& text) {
    using vantrel::on_error;
    // GBK to UTF-16 and to UTF-8.
    std::u16string theirs16;
    const bool icu_ok = icu_decode(text, theirs16);
    std::u16string ours16;
    FUZZ_CHECK(ours([&] { return vantrel::gbk_to_utf16(text, on_error::fail); }, ours16) ==
               icu_ok);
    std::string ours8;
    FUZZ_CHECK(ours([&] { return vantrel::gbk_to_utf8(text, on_error::fail); }, ours8) == icu_ok);
    if (icu_ok) {
        FUZZ_CHECK(ours16 == theirs16);
        FUZZ_CHECK(ours8 == icu_to_utf8(theirs16));
    }

    // UTF-16 to GBK; a leading U+FEFF is a byte order mark to the modern
    // encoders and left out.
    std::u16string utf16 = as_utf16(text);
    const std::u16string units = !utf16.empty() && utf16[0] == 0xFEFF ? utf16.substr(1) : utf16;
    std::string theirs;
    const bool icu_encoded = icu_encode(units, theirs);
    std::string ours_gbk;
    FUZZ_CHECK(ours([&] { return vantrel::utf16_to_gbk(utf16, on_error::fail); }, ours_gbk) ==
               icu_encoded);
    if (icu_encoded) FUZZ_CHECK(ours_gbk == theirs);

    // UTF-8 to GBK: well formed by ICU's UTF-8 and then mapped, a leading
    // byte order mark left out as above.
    std::u16string decoded;
    if (icu_from_utf8(text, decoded)) {
        if (!decoded.empty() && decoded[0] == 0xFEFF) decoded.erase(0, 1);
        const bool mapped = icu_encode(decoded, theirs);
        FUZZ_CHECK(ours([&] { return vantrel::utf8_to_gbk(text, on_error::fail); }, ours_gbk) ==
                   mapped);
        if (mapped) FUZZ_CHECK(ours_gbk == theirs);
    } else {
        FUZZ_CHECK(!ours([&] { return vantrel::utf8_to_gbk(text, on_error::fail); }, ours_gbk));
    }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    every_level_gives_the_plain_result(text);
#if VANTREL_FUZZ_ICU
    standard_codecs_agree_with_icu(text);
#endif
    return 0;
}
