#pragma once

// Fixture that checks that a test gives back every tracked byte it took.

#include <cstdint>

#include <gtest/gtest.h>

#include "core/memory_tracker.h"

class LiveBytesTest : public ::testing::Test {
protected:
    void SetUp() override { startLive_ = MemoryTracker::liveBytes(); }
    void TearDown() override { EXPECT_EQ(MemoryTracker::liveBytes(), startLive_) << "tracked memory leaked"; }

private:
    uint64_t startLive_ = 0;
};
