// SPDX-License-Identifier: Apache-2.0
// Every pair and every unit against ICU's windows-936-2000 converter, an
// implementation independent of the library's tables.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>

#include "Vantrel.h"
#include "icu_cp936.h"

namespace {

// A lead from 0x81 to 0xFE and a trail from 0x40 to 0xFE, except 0x7F, make a pair; so 81 7F is
// not one, but 81 40 is.
bool valid_pair(unsigned lead, unsigned trail) {
    return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

TEST(Cp936Oracle, EveryPairDecodesLikeIcu) {
    Converter cnv = open_icu_cp936();
    ASSERT_TRUE(cnv);
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
            unsigned short ours = 0xBEEF;
            Gb2312ToUnicode(&ours, pair);

            // ICU converts the character the pair starts with: one byte for
            // ASCII, 0x80 and 0xFF, both bytes for a valid pair.
            const bool two = valid_pair(first, second);
            // A lead byte followed by a bad trail must give '?' (0x3F) here, without asking ICU.
            if (first >= 0x81 && first <= 0xFE && !two) {
                ASSERT_EQ(ours, 0x3F) << std::hex << first << ' ' << second;
                continue;
            }
            UChar units[4];
            UErrorCode status = U_ZERO_ERROR;
            // Resets the converter's state so a lead byte left over from the last call cannot join
            // with this input.
            ucnv_resetToUnicode(cnv.get());
            int32_t n = ucnv_toUChars(cnv.get(), units, 4, pair, two ? 2 : 1, &status);
            ASSERT_TRUE(U_SUCCESS(status)) << std::hex << first << ' ' << second;
            ASSERT_EQ(n, 1);
            ASSERT_EQ(ours, units[0]) << std::hex << first << ' ' << second;
        }
    }
}

TEST(Cp936Oracle, EveryUnitEncodesLikeIcuWithoutBestFit) {
    Converter cnv = open_icu_cp936();
    ASSERT_TRUE(cnv);
    UErrorCode status = U_ZERO_ERROR;
    // The stop callback makes ICU fail on any unit it cannot map, rather than putting in a
    // substitute or a best-fit byte.
    ucnv_setFromUCallBack(cnv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    int two_byte = 0;
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        // 0x55 in both bytes shows whether UnicodeToGB2312 wrote the second byte.
        char ours[2] = {0x55, 0x55};
        UnicodeToGB2312(ours, static_cast<unsigned short>(u));

        UChar unit = static_cast<UChar>(u);
        char theirs[8];
        status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(cnv.get());
        int32_t n = ucnv_fromUChars(cnv.get(), theirs, sizeof theirs, &unit, 1, &status);
        // When ICU fails or writes nothing, ours must write only '?' and leave the second byte as
        // it was.
        if (U_FAILURE(status) || n == 0) {
            ASSERT_EQ(ours[0], 0x3F) << std::hex << u;
            ASSERT_EQ(ours[1], 0x55) << std::hex << u;
            continue;
        }
        ASSERT_LE(n, 2) << std::hex << u;
        ASSERT_EQ(ours[0], theirs[0]) << std::hex << u;
        if (n == 2) {
            ++two_byte;
            ASSERT_EQ(ours[1], theirs[1]) << std::hex << u;
        } else {
            ASSERT_EQ(ours[1], 0x55) << std::hex << u;
        }
    }
    // Pins the number of units both sides encode in two bytes, so the whole range was compared and
    // not skipped.
    EXPECT_EQ(two_byte, 23940);
}

}  // namespace
