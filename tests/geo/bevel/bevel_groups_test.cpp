#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/bevel/bevel_groups.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {
namespace {

// A hand-made plan of one bevelled edge, half-edges 0 and 1, whose offset
// edge on the side of half-edge 0 runs between offset points 0 and 1 and on
// the twin's side between 2 and 3.
class BevelGroupsTest : public testing::Test {
protected:
    BevelGroupsTest() {
        s.twinHalfEdge = {1, 0, -1, -1};
        s.nextHalfEdge = {2, 3, 0, 1};
        s.halfEdgeOutOffsetPoint = {0, 2, -1, -1};
        s.halfEdgeInOffsetPoint = {-1, -1, 1, 3};
        s.loopEdges = {0};
        out.setPointCount(4);
    }

    StringsTable strings;
    Detail out{&strings};
    BevelScratch s;
};

TEST_F(BevelGroupsTest, OffsetEdgesWhoseEndsMergedAreLeftOut) {
    OutputGroupNames names;
    names.offsetEdges = "offsetedges";
    s.offsetPointOutput = {0, 1, 2, 3};
    addOutputGroups(out, s, names, false);
    const EdgeGroup* group = out.edgeGroups.find("offsetedges");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->count(), 2);
    EXPECT_TRUE(group->contains(0, 1));
    EXPECT_TRUE(group->contains(2, 3));
    s.offsetPointOutput = {0, 1, 2, 2};
    addOutputGroups(out, s, names, false);
    group = out.edgeGroups.find("offsetedges");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->count(), 1);
    EXPECT_FALSE(group->contains(2, 3));
    EXPECT_EQ(out.edgeGroups.live.size(), 1u);
}

}  // namespace
}  // namespace zv::geo::bevel
