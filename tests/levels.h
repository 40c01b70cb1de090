// SPDX-License-Identifier: Apache-2.0
// Every test of a fixture derived from EveryLevel runs once for each
// instruction-set level this processor runs (and again for a family with
// versions of its own at a level), in one process: the fixture puts the
// level's kernels in place (dispatch/targets.h) before the test and the
// table chosen at load back after it.
//
//   class GbkToUtf8 : public vantrel_test::EveryLevel {};
//   VANTREL_AT_EVERY_LEVEL(GbkToUtf8);
//   TEST_P(GbkToUtf8, ...) { ... }
#ifndef VANTREL_TESTS_LEVELS_H
#define VANTREL_TESTS_LEVELS_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#ifdef VANTREL_TESTS_PUBLIC_INTERFACE_ONLY
// Built against the public headers and the shared library alone (the clients
// of other standard library ABIs): the fixture runs each test once, at the
// level the library chose when it was loaded.
namespace vantrel_test {

class EveryLevel : public testing::TestWithParam<int> {};

inline std::string level_name(const testing::TestParamInfo<int>&) { return "loaded"; }

}  // namespace vantrel_test

#define VANTREL_AT_EVERY_LEVEL(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Level, Fixture, testing::Values(0), vantrel_test::level_name)

#else

#include "dispatch/targets.h"

namespace vantrel {
namespace codec {
// How Google Test shows a target in a test's name and failures.
inline void PrintTo(const Target& target, std::ostream* os) { *os << target_name(target); }
}  // namespace codec
}  // namespace vantrel

namespace vantrel_test {

// The targets this processor runs: its levels, and those levels again as a
// family with versions of its own chooses them (dispatch/targets.h).
inline std::vector<vantrel::codec::Target> supported_levels() {
    return vantrel::codec::supported_targets();
}

class EveryLevel : public testing::TestWithParam<vantrel::codec::Target> {
protected:
    void SetUp() override { vantrel::codec::use_kernels_for(GetParam()); }
    void TearDown() override { vantrel::codec::active_kernels = loaded_; }

private:
    vantrel::codec::Kernels loaded_ = vantrel::codec::active_kernels;
};

inline std::string level_name(const testing::TestParamInfo<vantrel::codec::Target>& info) {
    return vantrel::codec::target_name(info.param);
}

}  // namespace vantrel_test

#define VANTREL_AT_EVERY_LEVEL(Fixture)                                                   \
    INSTANTIATE_TEST_SUITE_P(Level, Fixture,                                              \
                             testing::ValuesIn(vantrel_test::supported_levels()),         \
                             vantrel_test::level_name)

#endif  // VANTREL_TESTS_PUBLIC_INTERFACE_ONLY

#endif  // VANTREL_TESTS_LEVELS_H
