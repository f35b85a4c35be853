#pragma once

// Shared pieces of the container tests: a fixture that owns a strings table
// and fails a test that does not give back every tracked byte it took.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "core/memory_tracker.h"
#include "core/strings_table.h"

namespace zv::geo::testing {

class LiveBytesGuard {
public:
    LiveBytesGuard() : start_(MemoryTracker::liveBytes()) {}
    ~LiveBytesGuard() {
        EXPECT_EQ(MemoryTracker::liveBytes(), start_) << "tracked bytes were not given back";
    }

private:
    uint64_t start_;
};

class ContainerTest : public ::testing::Test {
protected:
    // Declared first so that it checks after the table and everything a
    // test built are gone.
    LiveBytesGuard guard_;
    StringsTable strings;

    // Passes when id holds exactly n references; drops them, so call it last
    // for an id.
    void expectReferences(int32_t id, int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(strings.isValid(id)) << "only " << i << " of " << n << " references";
            strings.remove(id);
        }
        EXPECT_FALSE(strings.isValid(id)) << "more than " << n << " references";
    }
};

}  // namespace zv::geo::testing
