#pragma once

// Shared pieces of the container tests: a fixture that owns a strings table
// and fails a test that does not give back every tracked byte it took, and
// a builder of element sources.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/element_source.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"

namespace zv::geo::testing {

// An element source of (index, weight) pairs in order.
inline ElementSource from(std::initializer_list<std::pair<int64_t, float>> sources, int32_t copySlot = -1) {
    ElementSource s;
    for (const auto& [index, weight] : sources) {
        s.indices[s.count] = index;
        s.weights[s.count] = weight;
        ++s.count;
    }
    s.copySlot = copySlot;
    return s;
}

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
