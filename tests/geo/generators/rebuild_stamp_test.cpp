/*
 * Checks that a stamp recorded for a container matches it only while it is the same, unchanged
 * object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/generators/rebuild_stamp.h"

namespace zv::geo::generators {
namespace {

class RebuildStampTest : public testing::Test {
protected:
    StringsTable strings;
    std::shared_ptr<Detail> output = std::make_shared<Detail>(&strings);
    RebuildStamp stamp;
};

TEST_F(RebuildStampTest, MatchesOnlyTheRecordedUntouchedContainer) {
    EXPECT_FALSE(stamp.matches(output));
    output->setPointCount(4);
    stamp.record(output);
    EXPECT_TRUE(stamp.matches(output));
    // A second look gives the same answer, so matching does not use up the record.
    EXPECT_TRUE(stamp.matches(output));
    EXPECT_FALSE(stamp.matches(nullptr));

    auto other = std::make_shared<Detail>(&strings);
    // The equal point count shows that identity decides and not content.
    other->setPointCount(4);
    EXPECT_FALSE(stamp.matches(other));

    std::get<PageAttribute<float>>(output->P()->values).set(1, 0, 3.0f);
    EXPECT_FALSE(stamp.matches(output));
    // Recording again before each change makes every following check depend on that one change.
    stamp.record(output);
    output->setVertexAndPrimitiveCounts(3, 1);
    EXPECT_FALSE(stamp.matches(output));
    stamp.record(output);
    output->vertexPoint.set(2, 1);
    EXPECT_FALSE(stamp.matches(output));
    stamp.record(output);
    output->attributes(AttributeOwner::Vertex).create("N", Storage::Float, 3, 4, nullptr);
    EXPECT_FALSE(stamp.matches(output));
    stamp.record(output);
    stamp.clear();
    EXPECT_FALSE(stamp.matches(output));
}

TEST_F(RebuildStampTest, ADestroyedContainerNeverMatches) {
    stamp.record(output);
    output.reset();
    // The new container may be given the freed one's address, so comparing addresses alone could
    // match wrongly.
    auto next = std::make_shared<Detail>(&strings);
    EXPECT_FALSE(stamp.matches(next));
}

}  // namespace
}  // namespace zv::geo::generators
