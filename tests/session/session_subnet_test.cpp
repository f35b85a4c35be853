/*
 * Tests the subnet operator and its input nodes directly, without a session. The nodes are built
 * by hand, so the tests do what a session would otherwise have to: they hand over the output
 * sources before a cook, set the links and register the inner input. Two paths are followed,
 * geometry and dirty marks going from inner nodes out through the subnet, and from the subnet's
 * inputs to the nodes inside it.
 */
#include <gtest/gtest.h>

#include "session_test_support.h"
#include "sops/network/sop_subnet.h"
#include "sops/network/subnet_input.h"

namespace zv::test {
namespace {

class SubnetTest : public ::testing::Test {
protected:
    // Sources are held through pointers, so the references returned stay valid when the vector
    // grows.
    TestSop& makeSource(const char* name, int64_t points) {
        auto& source = *sources.emplace_back(makeTracked<TestSop>(1, TrackedString(name), &strings, 0));
        source.output()->setPointCount(points);
        return source;
    }

    StringsTable strings;
    TrackedVector<TrackedPtr<TestSop>> sources;
    // Declared last and so destroyed first, while the sources it may be linked to and the strings
    // still exist.
    SopSubnet subnet{1, TrackedString("subnet1"), &strings, 0};
};

TEST_F(SubnetTest, InputLabelsComeFromTheLabelParameters) {
    // Inputs count from 0 but the label parameters from 1, so input 2 reads label3. Past the four
    // real inputs a generic label is made from the number.
    EXPECT_EQ(subnet.inputLabel(0), "Sub-Network Input #1");
    EXPECT_EQ(subnet.inputLabel(2), "Sub-Network Input #3");
    EXPECT_EQ(subnet.inputLabel(4), "Input 5");
    EXPECT_EQ(subnet.outputLabel(3), "Output 4");
    // An empty label is taken as given and does not bring back the default.
    subnet.findParm("label3")->setString(0, TrackedString(""));
    EXPECT_EQ(subnet.inputLabel(2), "");
    EXPECT_EQ(subnet.inputCount(), 4);
    EXPECT_EQ(subnet.outputCount(), 11);
    EXPECT_TRUE(subnet.acceptsChildren());
    EXPECT_TRUE(subnet.isNetwork());
}

TEST_F(SubnetTest, CookCopiesOutputZeroAndSharesTheOthers) {
    TestSop& first = makeSource("first", 3);
    TestSop& second = makeSource("second", 5);
    SopSubnet::OutputSources sources{};
    sources[0] = {&first, 0};
    sources[1] = {&second, 0};
    // This source has no output 1, so output 2 of the subnet ends up null.
    sources[2] = {&second, 1};
    subnet.setSources(sources);
    subnet.cook();
    EXPECT_EQ(subnet.output()->pointCount(), 3);
    // The pointers differ because output 0 is a copy owned by the subnet, while output 1 is the
    // very geometry of second.
    EXPECT_NE(subnet.outputGeo(0), first.outputGeo(0));
    EXPECT_EQ(subnet.outputGeo(1), second.outputGeo(0));
    EXPECT_EQ(subnet.outputGeo(2), nullptr);
    EXPECT_EQ(subnet.outputGeo(11), nullptr);
    EXPECT_EQ(subnet.outputDetail(-1), nullptr);
    EXPECT_EQ(subnet.cookCount(), 1);
    // A cook uses up its sources, so they must be set again before each cook. The cook without
    // them further down therefore gives empty results.
    for (const SubnetOutputSource& s : subnet.sources()) {
        EXPECT_EQ(s.node, nullptr);
    }
    // Shared outputs follow later cooks of their source; output 0 keeps its copy.
    second.output()->setPointCount(9);
    first.output()->setPointCount(8);
    EXPECT_EQ(subnet.outputGeo(1)->pointCount(), 9);
    EXPECT_EQ(subnet.output()->pointCount(), 3);
    // Without sources everything is empty.
    subnet.cook();
    EXPECT_EQ(subnet.output()->pointCount(), 0);
    EXPECT_EQ(subnet.outputGeo(1), nullptr);
}

TEST_F(SubnetTest, OutputLinksMakeInnerNodesUpstream) {
    TestSop& first = makeSource("first", 0);
    TestSop& second = makeSource("second", 0);
    subnet.setOutputLinks({&first, &second});
    // Cleared by hand so that the second, identical call can be seen to change neither the dirty
    // mark nor the version.
    subnet.dirtyLink().dirty = false;
    const uint64_t version = subnet.dirtyLink().version.load();
    subnet.setOutputLinks({&first, &second});
    EXPECT_EQ(subnet.dirtyLink().version.load(), version);
    EXPECT_FALSE(subnet.dirtyLink().dirty.load());
    dirtyDownstream(second.dirtyLink());
    EXPECT_TRUE(subnet.dirtyLink().dirty.load());
    subnet.setOutputLinks({&second});
    EXPECT_TRUE(first.dirtyLink().downstream.empty());
    // This node was already dropped by the shorter list, so nothing happens and the one link left
    // remains.
    subnet.unlinkOutput(&first);
    EXPECT_EQ(subnet.outputLinks().size(), 1u);
    // Cleared again to show that removing a link that exists does mark the subnet dirty.
    subnet.dirtyLink().dirty = false;
    subnet.unlinkOutput(&second);
    EXPECT_TRUE(subnet.outputLinks().empty());
    EXPECT_TRUE(second.dirtyLink().downstream.empty());
    EXPECT_TRUE(subnet.dirtyLink().dirty.load());
}

TEST_F(SubnetTest, InnerInputsFollowTheSubnetsInputs) {
    SubnetInput inner(1, TrackedString("3"), &strings, 5, &subnet, 2);
    // Registered before the connection is made, so that connecting input 2 also makes the inner
    // node a reader of the source.
    subnet.setInnerInput(2, &inner);
    TestSop& source = makeSource("source", 4);
    ASSERT_TRUE(subnet.connect(2, &source, 0));
    // Exactly one entry: a second would mean the inner node was linked twice.
    EXPECT_EQ(std::count(source.dirtyLink().downstream.begin(), source.dirtyLink().downstream.end(),
                         &inner.dirtyLink()),
              1);
    inner.cook();
    EXPECT_EQ(inner.output()->pointCount(), 4);
    EXPECT_EQ(inner.cookCount(), 1);
    inner.dirtyLink().dirty = false;
    // The mark has to arrive at the inner node, not just at the subnet.
    dirtyDownstream(source.dirtyLink());
    EXPECT_TRUE(inner.dirtyLink().dirty.load());

    ASSERT_TRUE(subnet.disconnect(2));
    inner.cook();
    EXPECT_EQ(inner.output()->pointCount(), 0);

    // Connected again so that forgetting the inner node has a link to remove.
    ASSERT_TRUE(subnet.connect(2, &source, 0));
    subnet.forgetIndirectInput(&inner);
    EXPECT_EQ(subnet.innerInput(2), nullptr);
    EXPECT_EQ(std::count(source.dirtyLink().downstream.begin(), source.dirtyLink().downstream.end(),
                         &inner.dirtyLink()),
              0);
    // Only the subnet itself still reads the source.
    EXPECT_EQ(source.dirtyLink().downstream.size(), 1u);
}

TEST(SubnetInputNode, WithoutASubnetItGivesEmptyGeometry) {
    StringsTable strings;
    SubnetInput orphan(1, TrackedString("1"), &strings, 0, nullptr, 0);
    EXPECT_TRUE(orphan.isSubnetInput());
    EXPECT_EQ(orphan.inputCount(), 0);
    EXPECT_EQ(orphan.outputCount(), 1);
    // Filled first, so that a count of 0 afterwards shows the cook cleared it.
    orphan.output()->setPointCount(3);
    orphan.cook();
    EXPECT_EQ(orphan.output()->pointCount(), 0);
    EXPECT_EQ(orphan.cookCount(), 1);
    SopSubnet subnet(1, TrackedString("s"), &strings, 0);
    // Index 7 lies beyond the subnet's four inputs and is treated like having no input at all.
    SubnetInput outOfRange(1, TrackedString("9"), &strings, 0, &subnet, 7);
    outOfRange.cook();
    EXPECT_EQ(outOfRange.output()->pointCount(), 0);
}

}  // namespace
}  // namespace zv::test
