#include "nodes/stop_lookup.h"

#include <gtest/gtest.h>

#include "support/stop_requests.h"

namespace zv {
namespace {

// A private node's lookup answers its owner's stop and finds nothing.
TEST(StopLookup, PassesOnTheStopAndFindsNoNode) {
    const test::StopAfterPolls asked(1);
    StopLookup lookup(asked.stop());
    EXPECT_FALSE(lookup.cookInterrupted());
    EXPECT_TRUE(lookup.cookInterrupted());
    NodeLookup::FoundList found;
    lookup.findSops(nullptr, "/obj/geo1/*", found);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(lookup.objectOf(nullptr), nullptr);
    EXPECT_EQ(lookup.findObject(nullptr, "/obj/geo1"), nullptr);
    EXPECT_FALSE(StopLookup(CookStop()).cookInterrupted());
}

}  // namespace
}  // namespace zv
