/*
 * Checks that zvGetVersion succeeds with no pointers at all and fills in whichever components it
 * gets a pointer for, and that a function declared extern "C" can be called and returns 0.
 */
#include <gtest/gtest.h>

#include "zorvan.h"

TEST(Version, WritesOnlyThroughGivenPointers) {
    EXPECT_EQ(zvGetVersion(nullptr, nullptr, nullptr), ZV_RESULT_SUCCESS);
    int32_t major = -1, minor = -1, patch = -1;
    ASSERT_EQ(zvGetVersion(&major, &minor, &patch), ZV_RESULT_SUCCESS);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 8);
    EXPECT_EQ(patch, 28);
    int32_t onlyMinor = -1;
    ASSERT_EQ(zvGetVersion(nullptr, &onlyMinor, nullptr), ZV_RESULT_SUCCESS);
    EXPECT_EQ(onlyMinor, 8);
}

extern "C" int zvHeaderCompilesAsC(void);

TEST(Version, CallableFromCTranslationUnit) {
    EXPECT_EQ(zvHeaderCompilesAsC(), 0);
}
