// SPDX-License-Identifier: Apache-2.0
// The standard UTF-8 and UTF-16 cases of the benchmark and the GB18030 ones
// (vantrel.hpp against iconv, ICU and encoding_rs), registered by
// vantrel_bench's main.
#ifndef VANTREL_BENCH_STANDARD_BENCH_H
#define VANTREL_BENCH_STANDARD_BENCH_H

#include <string>

namespace bench {

// Registers standard_{gbk_to_utf8,utf8_to_gbk,gbk_to_utf16,utf16_to_gbk}/
// <text> for the texts han, mixed and whole, read from
// <data_dir>/<text>.std.{gbk,utf8}, and gb18030_to_utf8, utf8_to_gb18030
// and gb18030_to_utf16 for those texts, `four` and `short` (not
// gb18030_to_utf16), read from <data_dir>/<text>.{gb18030,std.utf8} (and
// .std.gbk but for `four`). The UTF-16 forms are made from the UTF-8 ones.
// Throws std::runtime_error when a file is missing.
void add_standard_cases(const std::string& data_dir);

}  // namespace bench

#endif  // VANTREL_BENCH_STANDARD_BENCH_H
