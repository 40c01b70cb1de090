// SPDX-License-Identifier: Apache-2.0
// GB18030 tables, built by the compiler from the generated GB18030 data
// (tools/gen_gb18030_tables.py) and the code page 936 decode table, which
// the two-byte codes share except where the generated differences say: the
// one file that reads the generated GB18030 tables.
#include <cstddef>

#include "tables/derived_builders.h"
#include "tables/derived_tables.h"
#include "tables/gb18030.h"

namespace vantrel {
namespace tables {
namespace gb18030 {
namespace {

struct Cp936Source {
    std::uint16_t unit[128 * 256];
};
constexpr Cp936Source kCp936{{
#include "tables/generated/cp936_decode.inc"
}};

constexpr std::uint16_t kDifferences[] = {
#include "tables/generated/gb18030_two_byte.inc"
};
constexpr std::uint16_t kRangeValues[] = {
#include "tables/generated/gb18030_ranges.inc"
};
constexpr std::uint16_t kOneWay[] = {
#include "tables/generated/gb18030_one_way.inc"
};

constexpr std::size_t kRangeCount = sizeof kRangeValues / sizeof kRangeValues[0] / 3;
constexpr std::size_t kOneWayDecodeCount = kOneWay[0];
constexpr std::size_t kOneWayEncodeCount =
    (sizeof kOneWay / sizeof kOneWay[0] - 1 - 2 * kOneWayDecodeCount) / 2;

constexpr bool is_trail(unsigned trail) { return trail >= 0x40 && trail <= 0xFE && trail != 0x7F; }

// Two-byte decode: index (lead - 0x81) * kTrailColumns + (trail - 0x40);
// the code point, 0 for no character.
struct TwoByteTable {
    std::uint32_t cp[126 * kTrailColumns];
};

constexpr TwoByteTable make_two_byte() {
    TwoByteTable t{};
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (!is_trail(trail)) continue;
            t.cp[(lead - 0x81) * kTrailColumns + (trail - 0x40)] =
                kCp936.unit[(lead - 0x80) * 256 + trail];
        }
    }
    for (std::size_t k = 0; k < sizeof kDifferences / sizeof kDifferences[0]; k += 3) {
        const unsigned code = kDifferences[k];
        t.cp[((code >> 8) - 0x81) * kTrailColumns + ((code & 0xFF) - 0x40)] =
            static_cast<std::uint32_t>(kDifferences[k + 1]) << 16 | kDifferences[k + 2];
    }
    return t;
}

constexpr EncodeTable make_encode(const TwoByteTable& two) {
    EncodeTable t{};
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const std::uint32_t cp = two.cp[(lead - 0x81) * kTrailColumns + (trail - 0x40)];
            if (cp == 0 || cp > 0xFFFF) continue;
            if (t.code[cp] != 0) throw "a code point has two two-byte codes";
            t.code[cp] = static_cast<std::uint16_t>(lead << 8 | trail);
        }
    }
    for (std::size_t k = 0; k < kOneWayEncodeCount; ++k) {
        const std::size_t at = 1 + 2 * kOneWayDecodeCount + 2 * k;
        if (t.code[kOneWay[at]] != 0) throw "a one-way code point has a two-byte code";
        t.code[kOneWay[at]] = kOneWay[at + 1];
    }
    return t;
}


// The ranges in code point order, for encoding (the linear order differs:
// 81 35 F4 37 is U+E7C7 between ranges of lower code points).
struct RangesByCp {
    range r[kRangeCount];
};

constexpr RangesByCp make_ranges_by_cp() {
    RangesByCp t{};
    for (std::size_t k = 0; k < kRangeCount; ++k) {
        t.r[k] = range{kRangeValues[3 * k], kRangeValues[3 * k + 1], kRangeValues[3 * k + 2]};
    }
    for (std::size_t i = 1; i < kRangeCount; ++i) {  // insertion sort by code point
        for (std::size_t j = i; j > 0 && t.r[j - 1].cp > t.r[j].cp; --j) {
            const range x = t.r[j];
            t.r[j] = t.r[j - 1];
            t.r[j - 1] = x;
        }
    }
    return t;
}

constexpr RangesByCp kByCp = make_ranges_by_cp();

// Where the searches for a range start: for each block of 16 linear
// indices (decoding) or code points (encoding), the last range that starts
// at or before the block (the first range, which starts at 0 and U+0080,
// for the blocks before it). At most 9 ranges meet one block, so a search
// steps over a few at most: text of several scripts (Vietnamese takes its
// letters from five ranges of the dense Latin area) misses the loops'
// cached range often. 2,464 and 4,096 bytes.
constexpr unsigned kStartShift = 4;
constexpr std::size_t kDecodeBlocks = (kBmpLinearCount + 15) >> kStartShift;
constexpr std::size_t kEncodeBlocks = 0x10000 >> kStartShift;
template <std::size_t Blocks>
struct RangeStarts {
    std::uint8_t first[Blocks];
};
static_assert(kRangeCount <= 256, "range indices fit a byte");

constexpr RangeStarts<kDecodeBlocks> make_decode_starts() {
    RangeStarts<kDecodeBlocks> t{};
    std::size_t k = 0;
    for (std::uint32_t block = 0; block < kDecodeBlocks; ++block) {
        while (k + 1 < kRangeCount && kRangeValues[3 * (k + 1)] <= block << kStartShift) ++k;
        t.first[block] = static_cast<std::uint8_t>(k);
    }
    return t;
}

constexpr RangeStarts<kEncodeBlocks> make_encode_starts() {
    RangeStarts<kEncodeBlocks> t{};
    std::size_t k = 0;
    for (std::uint32_t block = 0; block < kEncodeBlocks; ++block) {
        while (k + 1 < kRangeCount && kByCp.r[k + 1].cp <= block << kStartShift) ++k;
        t.first[block] = static_cast<std::uint8_t>(k);
    }
    return t;
}

constexpr RangeStarts<kDecodeBlocks> kDecodeStart = make_decode_starts();
constexpr RangeStarts<kEncodeBlocks> kEncodeStart = make_encode_starts();

// The dense Latin area directly: the code point of each linear index below
// kLowLinearCount and the linear index of each code point from U+0080 below
// kLowCpEnd, where text such as Vietnamese takes its letters from several
// small ranges in turn (one load instead of a search each time the range
// changes). 1 KB each.
constexpr LowLinearCodePoints make_low_linear_cp() {
    LowLinearCodePoints t{};
    for (std::size_t k = 0; k < kRangeCount; ++k) {
        for (std::uint32_t i = 0; i < kRangeValues[3 * k + 2]; ++i) {
            const std::uint32_t linear = kRangeValues[3 * k] + i;
            if (linear < kLowLinearCount) {
                t.cp[linear] = static_cast<std::uint16_t>(kRangeValues[3 * k + 1] + i);
            }
        }
    }
    return t;
}

constexpr LowCodePointLinears make_low_cp_linear() {
    LowCodePointLinears t{};
    for (std::size_t k = 0; k < kRangeCount; ++k) {
        for (std::uint32_t i = 0; i < kRangeValues[3 * k + 2]; ++i) {
            const std::uint32_t cp = kRangeValues[3 * k + 1] + i;
            if (cp >= kLowCpFirst && cp < kLowCpEnd) {
                t.linear[cp - kLowCpFirst] = static_cast<std::uint16_t>(kRangeValues[3 * k] + i);
            }
        }
    }
    return t;
}

constexpr TwoByteTable kTwoByte = make_two_byte();
constexpr EncodeTable kEncodeValue = make_encode(kTwoByte);

// The units of the pairs, indexed as the code page's derived tables are:
// (lead - 0x80) * 256 + trail.
constexpr codec::standard::PairUnits make_pair_units() {
    codec::standard::PairUnits t{};
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (!is_trail(trail)) continue;
            const std::uint32_t cp = kTwoByte.cp[(lead - 0x81) * kTrailColumns + (trail - 0x40)];
            t.unit[(lead - 0x80) * 256 + trail] = cp <= 0xFFFF ? static_cast<std::uint16_t>(cp) : 0;
        }
    }
    return t;
}
constexpr codec::standard::PairUnits kPairUnitsValue = make_pair_units();

constexpr codec::standard::Utf8PairWords make_utf8_pair_words() {
    codec::standard::Utf8PairWords t{};
    for (std::size_t k = 0; k < codec::standard::kPairCount; ++k) {
        t.word[k] = codec::derived::utf8_pair_word(kPairUnitsValue.unit[k]);
    }
    return t;
}

constexpr codec::standard::FastCodes make_fast_codes() {
    codec::standard::FastCodes t{};
    for (std::size_t u = 0; u < 65536; ++u) t.code[u] = codec::derived::fast_code(u, kEncodeValue.code[u]);
    return t;
}

}  // namespace

alignas(64) constexpr EncodeTable kEncodeBmp = kEncodeValue;
alignas(64) constexpr LowLinearCodePoints kLowLinearCp = make_low_linear_cp();
alignas(64) constexpr LowCodePointLinears kLowCpLinear = make_low_cp_linear();

char32_t supplementary_of_two_byte(std::uint16_t code) noexcept {
    for (std::size_t k = 0; k < sizeof kDifferences / sizeof kDifferences[0]; k += 3) {
        if (kDifferences[k] == code && kDifferences[k + 1] != 0) {
            return static_cast<char32_t>(kDifferences[k + 1]) << 16 | kDifferences[k + 2];
        }
    }
    return 0;
}

range four_byte_range(char16_t cp) noexcept {
    // The last range that starts at or before cp: from the last one that
    // starts at or before its block.
    std::size_t k = kEncodeStart.first[cp >> kStartShift];
    while (k + 1 < kRangeCount && kByCp.r[k + 1].cp <= cp) ++k;
    const range& r = kByCp.r[k];
    if (cp >= r.cp && cp - r.cp < r.count) return r;
    return range{0, 0, 0};
}

range four_byte_range_of_linear(std::uint32_t linear) noexcept {
    if (linear >= kBmpLinearCount) return range{0, 0, 0};
    std::size_t k = kDecodeStart.first[linear >> kStartShift];
    while (k + 1 < kRangeCount && kRangeValues[3 * (k + 1)] <= linear) ++k;
    const std::uint32_t first = kRangeValues[3 * k];
    if (linear >= first && linear - first < kRangeValues[3 * k + 2]) {
        return range{kRangeValues[3 * k], kRangeValues[3 * k + 1], kRangeValues[3 * k + 2]};
    }
    return range{0, 0, 0};
}

char32_t four_byte_bmp(std::uint32_t linear) noexcept {
    const range r = four_byte_range_of_linear(linear);
    if (r.count != 0) return r.cp + (linear - r.linear);
    for (std::size_t j = 0; j < kOneWayDecodeCount; ++j) {
        if (kOneWay[1 + 2 * j] == linear) return kOneWay[2 + 2 * j];
    }
    return 0;
}

std::int32_t four_byte_linear(char16_t cp) noexcept {
    const range r = four_byte_range(cp);
    if (r.count == 0) return -1;
    return static_cast<std::int32_t>(r.linear + (cp - r.cp));
}

// The code points above U+FFFF that have two-byte codes lie in
// [kSupplementaryFirst, kSupplementaryLast]: most need no search.
constexpr char32_t supplementary_bound(bool last) {
    char32_t bound = last ? 0 : 0x10FFFF;
    for (std::size_t k = 0; k < sizeof kDifferences / sizeof kDifferences[0]; k += 3) {
        if (kDifferences[k + 1] == 0) continue;
        const char32_t cp = static_cast<char32_t>(kDifferences[k + 1]) << 16 | kDifferences[k + 2];
        if (last ? cp > bound : cp < bound) bound = cp;
    }
    return bound;
}
constexpr char32_t kSupplementaryFirst = supplementary_bound(false);
constexpr char32_t kSupplementaryLast = supplementary_bound(true);

std::uint16_t supplementary_two_byte(char32_t cp) noexcept {
    if (cp < kSupplementaryFirst || cp > kSupplementaryLast) return 0;
    for (std::size_t k = 0; k < sizeof kDifferences / sizeof kDifferences[0]; k += 3) {
        if (kDifferences[k + 1] != 0 &&
            (static_cast<char32_t>(kDifferences[k + 1]) << 16 | kDifferences[k + 2]) == cp) {
            return kDifferences[k];
        }
    }
    return 0;
}

}  // namespace gb18030
}  // namespace tables

namespace codec {
namespace standard {

alignas(64) constexpr PairUnits kGb18030PairUnits = tables::gb18030::kPairUnitsValue;
alignas(64) constexpr Utf8PairWords kGb18030Utf8PairWords = tables::gb18030::make_utf8_pair_words();
alignas(64) constexpr FastCodes kGb18030Fast = tables::gb18030::make_fast_codes();

}  // namespace standard
}  // namespace codec
}  // namespace vantrel
