// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <type_traits>

#include "Vantrel.h"

// fnVantrel must return 42 on each of three calls, and neither those calls nor GB2312ToGBK on a
// writable three-letter array may move nVantrel from 0.
TEST(Frame, SampleFunctionAndVariable) {
    EXPECT_EQ(nVantrel, 0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(fnVantrel(), 42);
    char text[] = "abc";
    GB2312ToGBK(text);
    EXPECT_EQ(nVantrel, 0);
}

TEST(Frame, SampleClassIsEmptyAndAssignable) {
    // Both asserts are checked at compile time, so a CVantrel with a member or a virtual function
    // stops the build.
    static_assert(std::is_empty<CVantrel>::value, "CVantrel has no state");
    static_assert(!std::is_polymorphic<CVantrel>::value, "no virtual functions");
    CVantrel a;
    CVantrel b;
    // Copy assignment must hand back a reference to its left operand.
    CVantrel& r = (a = b);
    EXPECT_EQ(&r, &a);
    EXPECT_EQ(nVantrel, 0);
}
