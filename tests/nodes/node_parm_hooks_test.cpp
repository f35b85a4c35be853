/*
 * Checks that a parameter added to a node's list is linked to that node, so that a change of its
 * value dirties the node and moves its version to 1.
 */
#include <gtest/gtest.h>

#include "node_test_nodes.h"
#include "nodes/params/builders.h"

namespace zv {
namespace {

using test::RecordingNode;

TEST(NodeParmHooks, AddedParameterDirtiesItsNodeOnChange) {
    RecordingNode node("n", 0, 1);
    const double defaults[] = {1.0};
    params::ParmHandle handle = params::addFloatParm(node.parms(), "size", "Size", defaults, 1);
    ASSERT_NE(handle.parm, nullptr);
    const DirtyLink& parmLink = handle.parm->dirtyLink;
    // Exactly one link: a second would notify the node twice.
    ASSERT_EQ(parmLink.downstream.size(), 1u);
    EXPECT_EQ(parmLink.downstream[0], &node.dirtyLink());
    EXPECT_FALSE(node.dirtyLink().dirty);  // adding dirties nothing

    handle.parm->setNumeric(0, 2.0);
    EXPECT_TRUE(node.dirtyLink().dirty);
    EXPECT_EQ(node.dirtyLink().version, 1u);
    EXPECT_EQ(node.findParm("size"), handle.parm);
    EXPECT_EQ(node.findParm(nullptr), nullptr);
}

}  // namespace
}  // namespace zv
