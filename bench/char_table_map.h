// SPDX-License-Identifier: Apache-2.0
// The plain way to map simplified <-> traditional GBK text in place: one
// flat table of 65,536 two-byte characters and a loop over the text.
// The loops are compiled out of line: inlined into the benchmark, their
// speed changed by half with unrelated edits around them.
#ifndef VANTREL_BENCH_CHAR_TABLE_MAP_H
#define VANTREL_BENCH_CHAR_TABLE_MAP_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

class CharTableMap {
public:
    // map_one gets one GBK two-byte character and returns its replacement;
    // anything but one two-byte character leaves the character as it is.
    explicit CharTableMap(const std::function<std::string(const std::string&)>& map_one);

    // Rewrites the terminated GBK text in place.
    void apply(char* text) const;

private:
    std::vector<std::uint16_t> table_;  // 128 KB, indexed by lead << 8 | trail
};

}  // namespace bench

#endif  // VANTREL_BENCH_CHAR_TABLE_MAP_H
