// SPDX-License-Identifier: Apache-2.0
// The standard UTF-8 and UTF-16 cases of the benchmark (vantrel.hpp against
// iconv and ICU; encoding_rs in its own program), registered by
// vantrel_bench's main.
#ifndef VANTREL_BENCH_STANDARD_BENCH_H
#define VANTREL_BENCH_STANDARD_BENCH_H

#include <string>

namespace bench {

// Registers standard_{gbk_to_utf8,utf8_to_gbk,gbk_to_utf16,utf16_to_gbk}/
// <text>/<contender> for the texts han, mixed and whole, read from
// <data_dir>/<text>.std.{gbk,utf8} (the UTF-16 form is made from the UTF-8
// one). Throws std::runtime_error when a file is missing.
void add_standard_cases(const std::string& data_dir);

}  // namespace bench

#endif  // VANTREL_BENCH_STANDARD_BENCH_H
