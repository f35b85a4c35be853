/*
 * Opens a deferral, changes channels on a.t and b.t, and checks that dirty versions stay put until
 * the outermost endDeferredMarking. Both source links feed one sink, so a sink version of 1 after
 * that call shows that the two marks were merged. Erasing a node or parameter while the deferral
 * is open drops its pending mark.
 */
#include <gtest/gtest.h>

#include "manager_fixture.h"
#include "nodes/dirty_link.h"

namespace zv::ch {
namespace {

// "sink" depends on both a's and b's "t".
class ManagerDeferredMarkingTest : public test::ManagerFixture {
protected:
    ManagerDeferredMarkingTest() {
        linkDirtyLinks(at->dirtyLink, sink);
        linkDirtyLinks(bt->dirtyLink, sink);
    }
    void setBoth() {
        ASSERT_TRUE(manager.setExpression(&a, at, 0, "$F * 2", nullptr));
        KeyList keys(1);
        keys[0].time = 1.0;
        keys[0].value = 4.0;
        ASSERT_TRUE(manager.setKeys(&b, bt, 1, keys));
    }

    DirtyLink sink;
};

TEST_F(ManagerDeferredMarkingTest, OutermostEndMarksEachReachedLinkOnce) {
    const uint64_t aBefore = at->dirtyLink.version;
    const uint64_t bBefore = bt->dirtyLink.version;
    manager.beginDeferredMarking();
    manager.beginDeferredMarking();
    setBoth();
    manager.endDeferredMarking();
    EXPECT_EQ(at->dirtyLink.version, aBefore);
    EXPECT_EQ(bt->dirtyLink.version, bBefore);
    EXPECT_FALSE(sink.dirty);
    manager.endDeferredMarking();
    EXPECT_EQ(at->dirtyLink.version, aBefore + 1);
    EXPECT_EQ(bt->dirtyLink.version, bBefore + 1);
    EXPECT_EQ(sink.version, 1u);
    EXPECT_TRUE(sink.dirty);
    // Without a deferral each setting marks at once.
    setBoth();
    // One mark from the merged flush plus one for each of the two settings: 1 + 2 = 3.
    EXPECT_EQ(sink.version, 3u);
}

TEST_F(ManagerDeferredMarkingTest, ErasedNodesAndParametersAreNotMarked) {
    manager.beginDeferredMarking();
    setBoth();
    manager.onNodeErased(&a);
    manager.onParmErased(bt);
    // Read after the erasures, so that a version change they make is not mistaken for one by the
    // closing call.
    const uint64_t aBefore = at->dirtyLink.version;
    manager.endDeferredMarking();
    EXPECT_EQ(at->dirtyLink.version, aBefore);
    EXPECT_EQ(sink.version, 0u);
}

}  // namespace
}  // namespace zv::ch
