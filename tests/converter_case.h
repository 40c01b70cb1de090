// SPDX-License-Identifier: Apache-2.0
// One fixed case of a text converter for the tests' case tables: the input,
// of which every byte the call may read is given, the length passed, and
// the expected output.
#ifndef VANTREL_TESTS_CONVERTER_CASE_H
#define VANTREL_TESTS_CONVERTER_CASE_H

#include <string_view>

namespace vantrel_test {

struct ConverterCase {
    const char* what;
    std::string_view in;  // every byte the call may read
    int length;
    std::string_view out;  // expected output (with the terminator, where there is one)
};

}  // namespace vantrel_test

#endif  // VANTREL_TESTS_CONVERTER_CASE_H
