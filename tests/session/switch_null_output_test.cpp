/*
 * Cooks small networks in a real session to check the nodes that hand geometry on unchanged:
 * switch, null and output. The tests create nodes, wire them, cook the last one and compare point
 * counts, where 56 stands for the box and 100 for the grid. Cook counts show which upstream nodes
 * were pulled in, and so which input was really used. The output node is also checked for how it
 * numbers itself and how it decides what its subnet gives out.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "nodes/sop_node.h"
#include "session/graph_load.h"
#include "session/session_test_support.h"
#include "sops/network/null.h"
#include "sops/network/output.h"
#include "sops/network/switch.h"

namespace zv::test {
namespace {

class PassThroughTest : public SessionTest {
protected:
    // Cooks the node and returns its first output by reference. The state check is non-fatal
    // because a fatal assertion cannot be used in a function that returns a value, so a missing
    // output throws instead of being dereferenced.
    const geo::Detail& cooked(int32_t id) {
        EXPECT_EQ(cookAndWait(id), static_cast<int32_t>(CookState::Done));
        const geo::Detail* out = node<SopNode>(id).outputGeo(0);
        if (!out) {
            throw std::logic_error("no output");
        }
        return *out;
    }
    // Finds the position of a parameter by a linear search, for calls that take an index instead
    // of a name. An unknown name records a failure and gives -1.
    int32_t parmIndex(int32_t id, const char* name) {
        const params::ParmsList& list = session.getNode(id)->parms();
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.parmAt(i)->name == name) {
                return i;
            }
        }
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }
    // Evaluates the first component; the node and the parameter must exist, as neither pointer is
    // checked.
    double value(int32_t id, const char* name) { return session.getNode(id)->findParm(name)->evalNumeric(0); }
};

// One selection and what it should cook. When expression is set it drives the parameter, and
// selection is not used.
struct SwitchCase {
    const char* label;
    int selection;
    const char* expression;
    int64_t points;
    int boxCooks, gridCooks;
};

class SwitchTest : public PassThroughTest, public testing::WithParamInterface<SwitchCase> {};

// Input 0 a box (56 points), input 2 a grid (100 points), input 1 open.
TEST_P(SwitchTest, PassesAndCooksOnlyTheChosenInput) {
    const SwitchCase& c = GetParam();
    const int32_t g = geo();
    const int32_t box = create(g, "box");
    const int32_t grid = create(g, "grid");
    const int32_t sw = create(g, "switch");
    ASSERT_EQ(session.connectInput(sw, 0, box, 0), Result::Success);
    ASSERT_EQ(session.connectInput(sw, 2, grid, 0), Result::Success);
    if (c.expression) {
        // The API mutex is held just for setting the expression; this block ends and releases it
        // before the cook below.
        std::lock_guard hold(session.apiMutex());
        ASSERT_EQ(session.setParmExpression(sw, parmIndex(sw, "input"), 0, c.expression, nullptr, true),
                  Result::Success);
    } else {
        session.getNode(sw)->findParm("input")->setNumeric(0, c.selection);
    }
    EXPECT_EQ(cooked(sw).pointCount(), c.points);
    EXPECT_EQ(session.getNode(box)->cookCount(), c.boxCooks);
    EXPECT_EQ(session.getNode(grid)->cookCount(), c.gridCooks);
    // The switch itself cooks once even when the chosen input is open and its result is empty.
    EXPECT_EQ(session.getNode(sw)->cookCount(), 1);
}

// Selection 7 lies within the ten inputs a switch declares, so the grid result shows that the
// highest connected input counts as the last one. The expression gives 1 - 4 = -3 and takes input
// 0. It has to be an expression because a negative number set directly is already raised to 0.
const SwitchCase kSwitchCases[] = {
    {"first", 0, nullptr, 56, 1, 0},
    {"unconnected", 1, nullptr, 0, 0, 0},
    {"third", 2, nullptr, 100, 0, 1},
    {"beyond_last_takes_last", 7, nullptr, 100, 0, 1},
    {"negative_expression_takes_first", 0, "1 - 4", 56, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Selections, SwitchTest, testing::ValuesIn(kSwitchCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PassThroughTest, SwitchDeclaresItsSelection) {
    const int32_t sw = create(geo(), "switch");
    auto& node = this->node<Switch>(sw);
    EXPECT_EQ(node.inputCount(), 10);
    params::Parm* input = node.findParm("input");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->label, "Select Input");
    // The lower bound is enforced when a value is set, so -5 reads back as 0. A value above the
    // input count is kept: 12 stays 12 although there are ten inputs.
    input->setNumeric(0, -5);
    EXPECT_EQ(input->evalNumeric(0), 0.0);
    node.findParm("input")->setNumeric(0, 12);
    EXPECT_EQ(node.findParm("input")->evalNumeric(0), 12.0);
}

TEST_F(PassThroughTest, SwitchWithoutInputsGivesEmptyGeometry) {
    const int32_t g = geo();
    const int32_t box = create(g, "box");
    const int32_t sw = create(g, "switch");
    ASSERT_EQ(session.connectInput(sw, 0, box, 0), Result::Success);
    EXPECT_EQ(cooked(sw).pointCount(), 56);
    EXPECT_EQ(node<Switch>(sw).cookedInput(), 0);
    ASSERT_EQ(session.disconnectInput(sw, 0), Result::Success);
    // The cooked input must read -1 straight after the disconnect, before another cook has run.
    EXPECT_EQ(node<Switch>(sw).cookedInput(), -1);
    EXPECT_EQ(cooked(sw).pointCount(), 0);
    EXPECT_TRUE(session.getNode(sw)->messages().empty());
}

TEST_F(PassThroughTest, NullAndOutputPassTheirInput) {
    const int32_t g = geo();
    const int32_t box = create(g, "box");
    for (const char* type : {"null", "output"}) {
        const int32_t id = create(g, type);
        // With its input open the node still cooks to empty geometry and leaves no message.
        EXPECT_EQ(cooked(id).pointCount(), 0) << type;
        EXPECT_TRUE(session.getNode(id)->messages().empty()) << type;
        ASSERT_EQ(session.connectInput(id, 0, box, 0), Result::Success);
        EXPECT_EQ(cooked(id).pointCount(), 56) << type;
        // One cook ran with the input open and one after connecting it, so making the connection
        // must cause a new cook.
        EXPECT_EQ(session.getNode(id)->cookCount(), 2) << type;
        EXPECT_EQ(session.getNode(id)->inputLabel(0), "Input 1") << type;
    }
    EXPECT_NE(dynamic_cast<Null*>(session.getNode(create(g, "null"))), nullptr);
}

TEST_F(PassThroughTest, NewOutputNodesNumberTheSubnetOutputs) {
    const int32_t s = create(geo(), "subnet");
    // Each new output takes the next free index in its subnet, 0, 1 and 2, and the name carries
    // the same number.
    for (int k = 0; k < 3; ++k) {
        const int32_t out = create(s, "output");
        EXPECT_NE(dynamic_cast<Output*>(session.getNode(out)), nullptr);
        EXPECT_EQ(value(out, "outputidx"), k);
        EXPECT_EQ(std::string(session.getNode(out)->name()), "output" + std::to_string(k));
    }
    // Each network counts its own.
    EXPECT_EQ(value(create(geo(), "output"), "outputidx"), 0.0);
}

// Loading differs from creating: both outputs leave the index out of the document, and both keep 0
// instead of being numbered 0 and 1.
TEST_F(PassThroughTest, LoadedOutputNodesKeepTheirDocumentValues) {
    const std::string text = R"({"format": "zorvan.graph", "version": 1, "nodes": [
        {"path": "/obj/geo1", "type": "geo"},
        {"path": "/obj/geo1/a", "type": "output"},
        {"path": "/obj/geo1/b", "type": "output"}]})";
    ASSERT_EQ(loadGraph(session, text, false), Result::Success);
    for (const char* path : {"/obj/geo1/a", "/obj/geo1/b"}) {
        // Held across the two Locked calls and the reads through the node pointer they return.
        std::lock_guard table(session.nodeTableMutex());
        const NodeBase* node = session.resolveNodePathLocked(session.getNodeLocked(0), path);
        ASSERT_NE(node, nullptr) << path;
        EXPECT_EQ(node->findParm("outputidx")->evalNumeric(0), 0.0) << path;
    }
}

TEST_F(PassThroughTest, OutputNodeFeedsItsSubnetOutput) {
    const int32_t g = geo();
    const int32_t s = create(g, "subnet");
    const int32_t box = create(s, "box");
    const int32_t grid = create(s, "grid");
    // With no output node in the subnet, the display node supplies the result, which here is the
    // box.
    ASSERT_TRUE(session.getNode(box)->displayFlag());
    EXPECT_EQ(cooked(s).pointCount(), 56);
    const int32_t out = create(s, "output");
    ASSERT_EQ(session.connectInput(out, 0, grid, 0), Result::Success);
    EXPECT_EQ(cooked(s).pointCount(), 100);
    // Index 11 leaves output 0 without an output node, so the subnet falls back to the display
    // node and gives the box's 56 points again.
    session.getNode(out)->findParm("outputidx")->setNumeric(0, 11);
    EXPECT_EQ(cooked(s).pointCount(), 56);
}

}  // namespace
}  // namespace zv::test
