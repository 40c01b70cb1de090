// SPDX-License-Identifier: Apache-2.0
// ICU's windows-936-2000 converter, the oracle of the code page tests: an
// implementation independent of the library's tables. Without fallbacks, so
// that only round-trip mappings count.
#ifndef VANTREL_TESTS_ICU_CP936_H
#define VANTREL_TESTS_ICU_CP936_H

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

inline Converter open_icu_cp936() {
    UErrorCode status = U_ZERO_ERROR;
    Converter cnv(ucnv_open("windows-936-2000", &status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    ucnv_setFallback(cnv.get(), false);
    return cnv;
}

#endif  // VANTREL_TESTS_ICU_CP936_H
