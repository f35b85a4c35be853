// The data-flow graph model: ids, connection rules, data flow, signal order, roles and
// the port protocol.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

#include "graph_fixture.h"

namespace nodegraph::test {
namespace {

using GraphModelTest = GraphFixture;

// The misspelt type sits between two good adds: had it used up an id, the last add would return 2
// instead of 1.
TEST_F(GraphModelTest, IdsAreCountedAndAFailedAddUsesNone) {
    QSignalSpy created(&model, &AbstractGraphModel::nodeCreated);
    EXPECT_EQ(add(), 0u);
    EXPECT_EQ(add("Particels"), InvalidNodeId);
    EXPECT_EQ(add(), 1u);
    EXPECT_EQ(created.count(), 2);
}

// The foreign model has the same class as the nodes' own models but was never added, so the lookup
// has to go by the object and not by its type.
TEST_F(GraphModelTest, TheNodeOfAModelIsFoundByTheModel) {
    NodeId const a = add();
    NodeId const b = add();
    EXPECT_EQ(model.nodeIdOf(delegate(a)), a);
    EXPECT_EQ(model.nodeIdOf(delegate(b)), b);
    TestModel foreign;
    EXPECT_EQ(model.nodeIdOf(&foreign), InvalidNodeId);
    EXPECT_EQ(model.nodeIdOf(nullptr), InvalidNodeId);
}

TEST_F(GraphModelTest, RefusedCreationIsReportedAndLeavesNoNode) {
    QSignalSpy refused(&model, &DataFlowGraphModel::nodeCreationRefused);
    QSignalSpy created(&model, &AbstractGraphModel::nodeCreated);
    // The flag is static and outlives this test, so it is reset right after the one add that
    // should be refused. Left on, it would also refuse picky nodes in later tests.
    PickyModel::refuseAll = true;
    NodeId const id = add("picky");
    PickyModel::refuseAll = false;
    EXPECT_EQ(id, InvalidNodeId);
    EXPECT_TRUE(model.allNodeIds().empty());
    EXPECT_EQ(created.count(), 0);
    // Stops here if no signal came, because the next line reads the first recorded one.
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), "picky");
    EXPECT_EQ(add(), 0u);
}

// The chain a -> b -> c occupies input 0 of b and c. An id reads output node, output port, input
// node, input port. Plain nodes have two inputs and one output, so input 2 and output 1 are the
// first indices out of range.
TEST_F(GraphModelTest, ConnectionRules) {
    NodeId const a = add();
    NodeId const b = add();
    NodeId const c = add();
    NodeId const other = add("other");
    model.addConnection({a, 0, b, 0});
    model.addConnection({b, 0, c, 0});

    struct Case {
        char const* what;
        ConnectionId id;
        bool possible;
        bool replacing;
    } const cases[] = {
        {"to itself", {a, 0, a, 1}, false, false},
        {"closing a cycle", {c, 0, a, 0}, false, false},
        {"forward to a free input", {a, 0, c, 1}, true, true},
        {"into an occupied input", {a, 0, b, 0}, false, true},
        {"input index at the count", {a, 0, c, 2}, false, false},
        {"output index at the count", {a, 1, c, 1}, false, false},
        {"other data type id", {a, 0, other, 0}, false, false},
        {"missing node", {a, 0, 99, 0}, false, false},
    };
    // The two questions differ in a single row, the occupied input: a plain connection is refused
    // there, while one that replaces the present wire is allowed. Cycles, bad indices and foreign
    // types are refused by both.
    for (Case const& tc : cases) {
        EXPECT_EQ(model.connectionPossible(tc.id), tc.possible) << tc.what;
        EXPECT_EQ(model.connectionPossibleReplacingInput(tc.id), tc.replacing) << tc.what;
    }
}

TEST_F(GraphModelTest, EqualTypeIdsWithOtherNamesConnect) {
    NodeId const a = add();
    NodeId const b = add();
    TestData const first("number", "Number");
    TestData const second("number", "Count");
    // The first argument is the type id and the second the name; only the id decides.
    EXPECT_TRUE(first.sameType(second));
    EXPECT_TRUE(model.connectionPossible({a, 0, b, 0}));
}

TEST_F(GraphModelTest, DataFlowsAlongNewAndRemovedConnections) {
    NodeId const a = add();
    NodeId const b = add();
    model.addConnection({a, 0, b, 1});
    model.deleteConnection({a, 0, b, 1});
    // Each record pairs the input port with a flag, true for the delivery on connecting and false
    // for the one on disconnecting. The receiver is thus told when its data goes away.
    auto const& received = delegate(b)->received;
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], std::make_pair(PortIndex(1), true));
    EXPECT_EQ(received[1], std::make_pair(PortIndex(1), false));
    // The wire is already gone, so a second deletion reports failure.
    EXPECT_FALSE(model.deleteConnection({a, 0, b, 1}));
}

// All handlers append to one list, which shows the order across different signals; separate spies
// would only give counts.
TEST_F(GraphModelTest, SignalOrderOfConnectionsAndNodeDeletion) {
    NodeId const a = add();
    NodeId const b = add();
    NodeId const c = add();
    QStringList order;
    QObject::connect(&model, &AbstractGraphModel::connectionCreated, [&] { order << "connectionCreated"; });
    QObject::connect(&model, &AbstractGraphModel::connectionDeleted, [&] { order << "connectionDeleted"; });
    QObject::connect(&model, &DataFlowGraphModel::inPortDataWasSet, [&] { order << "inPortDataWasSet"; });
    QObject::connect(&model, &DataFlowGraphModel::nodeWillBeDeleted, [&] { order << "nodeWillBeDeleted"; });
    QObject::connect(&model, &AbstractGraphModel::nodeDeleted, [&] { order << "nodeDeleted"; });

    model.addConnection({a, 0, b, 0});
    EXPECT_EQ(order, QStringList({"connectionCreated", "inPortDataWasSet"}));

    model.addConnection({a, 0, c, 0});
    model.addConnection({b, 0, c, 1});
    // Drops the entries from building the wires, so that the list holds the deletion alone.
    order.clear();
    EXPECT_TRUE(model.deleteNode(c));
    // Node c has two incoming wires. The warning comes before any wire is removed, each wire then
    // gives its deletion followed by the data update at its input, and nodeDeleted comes last.
    EXPECT_EQ(order, QStringList({"nodeWillBeDeleted", "connectionDeleted", "inPortDataWasSet",
                                  "connectionDeleted", "inPortDataWasSet", "nodeDeleted"}));
    // Only the wire from a to b is left; the one to c went with its node.
    EXPECT_EQ(model.allConnectionIds(a).size(), 1u);
}

// The deleted node is on the output side here, and its wires end on two different nodes, so the
// count covers each wire and not each neighbour.
TEST_F(GraphModelTest, DeletingANodeWithThreeConnectionsEmitsThreeDeletions) {
    NodeId const a = add("wide");
    NodeId const b = add();
    NodeId const c = add();
    model.addConnection({a, 0, b, 0});
    model.addConnection({a, 1, b, 1});
    model.addConnection({a, 2, c, 0});
    QSignalSpy deleted(&model, &AbstractGraphModel::connectionDeleted);
    model.deleteNode(a);
    EXPECT_EQ(deleted.count(), 3);
    EXPECT_TRUE(model.allConnectionIds(b).empty());
}

TEST_F(GraphModelTest, NodeRolesAndPlacement) {
    NodeId const a = add();
    EXPECT_EQ(model.nodeData(a, NodeRole::Position).toPointF(), QPointF(0, 0));
    EXPECT_EQ(model.nodeData(a, NodeRole::Size).toSize(), QSize(-1, -1));
    EXPECT_EQ(model.nodeData(a, NodeRole::Type).toString(), "test");
    EXPECT_EQ(model.nodeData(a, NodeRole::InPortCount).toUInt(), 2u);
    EXPECT_EQ(model.nodeData(a, NodeRole::OutPortCount).toUInt(), 1u);
    // A role value the model does not answer yields an invalid variant, as does a known role on a
    // missing node.
    EXPECT_FALSE(model.nodeData(a, static_cast<NodeRole>(8)).isValid());
    EXPECT_FALSE(model.nodeData(42, NodeRole::Caption).isValid());
    QVariantMap const internal = model.nodeData(a, NodeRole::InternalData).toMap();
    // The map is nested: the outer one holds the node model's own data under "internal-data".
    EXPECT_EQ(internal.value("internal-data").toMap().value("model-name").toString(), "test");

    QSignalSpy positioned(&model, &AbstractGraphModel::nodePositionUpdated);
    QSignalSpy updated(&model, &AbstractGraphModel::nodeUpdated);
    EXPECT_TRUE(model.setNodeData(a, NodeRole::Size, QSize(10, 20)));
    // Setting the size is silent, whereas setting the position below sends its own signal.
    EXPECT_EQ(positioned.count() + updated.count(), 0);
    EXPECT_TRUE(model.setNodeData(a, NodeRole::Position, QPointF(3, 4)));
    EXPECT_EQ(positioned.count(), 1);
    // The call returns false even though the status is stored and one nodeUpdated is sent, so
    // false must not be read as "nothing changed".
    EXPECT_FALSE(
        model.setNodeData(a, NodeRole::ProcessingStatus, QVariant::fromValue(NodeProcessingStatus::Failed)));
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(delegate(a)->processingStatus(), NodeProcessingStatus::Failed);
    EXPECT_FALSE(model.setPortData(a, PortType::In, 0, QVariant()));
    EXPECT_EQ(model.nodeFlags(a), NodeFlags(NodeFlag::NoFlags));
}

struct PortCase {
    char const* what;
    bool insert;
    // The range includes both ends: first 1 and last 2 cover two ports.
    PortIndex first;
    PortIndex last;
    // Input port of the wide node that each of its five wires (from outputs 0..4) ends on
    // afterwards; -1 when the wire is gone.
    std::vector<int> expected;
};

class PortProtocolTest : public GraphFixture, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortProtocolTest, ConnectionsFollowTheirPorts) {
    PortCase const& tc = GetParam();
    NodeId const source = add("wide");
    NodeId const target = add("wide");
    // Output i starts out wired to input i, so each expected list is read against 0, 1, 2, 3, 4.
    for (PortIndex i = 0; i < 5; ++i) {
        model.addConnection({source, i, target, i});
    }
    auto* const wide = model.modelOf<TestModel>(target);
    if (tc.insert) {
        wide->insertPorts(PortType::In, tc.first, tc.last);
    } else {
        // Index 4 is the last of the five inputs, and the cap keeps a larger table value within
        // them.
        wide->removePorts(PortType::In, tc.first, std::min<PortIndex>(tc.last, 4));
    }
    for (PortIndex out = 0; out < 5; ++out) {
        // Looks the wires up from the source, whose ports do not change, so each output still
        // identifies its original wire. After removing inputs 1 to 2, output 3 must lead to input
        // 1 and output 4 to input 2.
        auto const wires = model.connections(source, PortType::Out, out);
        int const expected = tc.expected[out];
        if (expected < 0) {
            EXPECT_TRUE(wires.empty()) << tc.what << " output " << out;
            continue;
        }
        // Guards the dereference of begin() below, which needs a wire to be there.
        ASSERT_EQ(wires.size(), 1u) << tc.what << " output " << out;
        ConnectionId const wire = *wires.begin();
        EXPECT_EQ(wire.outNodeId, source);
        EXPECT_EQ(wire.outPortIndex, out);
        EXPECT_EQ(wire.inNodeId, target);
        EXPECT_EQ(wire.inPortIndex, PortIndex(expected)) << tc.what << " output " << out;
    }
}

// Removal drops the wires inside the range and moves those above it down by the size of the range.
// Insertion moves the wires at or above the first new port up by that size, so inserting at 5,
// behind all wires, changes none.
INSTANTIATE_TEST_SUITE_P(Table, PortProtocolTest,
                         ::testing::Values(PortCase{"remove the last two", false, 3, 4, {0, 1, 2, -1, -1}},
                                           PortCase{"remove 1 to 2 of 5", false, 1, 2, {0, -1, -1, 1, 2}},
                                           PortCase{"insert two at the front", true, 0, 1, {2, 3, 4, 5, 6}},
                                           PortCase{"insert at the end", true, 5, 6, {0, 1, 2, 3, 4}}));

TEST_F(GraphModelTest, PortRemovalBeyondTheCountIsLowered) {
    NodeId const source = add("wide");
    NodeId const target = add("wide");
    model.addConnection({source, 0, target, 3});
    model.addConnection({source, 1, target, 4});
    // Calls the model's protocol directly with a last index of 9. The range is cut to the ports
    // that exist, and both wires must be gone after this first step, before portsDeleted is
    // called.
    model.portsAboutToBeDeleted(target, PortType::In, 3, 9);
    EXPECT_TRUE(model.allConnectionIds(target).empty());
    model.portsDeleted();
    // Finishing the removal must not bring a wire back under a new index.
    EXPECT_TRUE(model.allConnectionIds(target).empty());
}

TEST_F(GraphModelTest, OutSideReKeyingKeepsTheInputEnd) {
    NodeId const source = add("wide");
    NodeId const target = add("wide");
    model.addConnection({source, 3, target, 2});
    // Removing outputs 0 and 1 moves output 3 down by two to output 1, while input 2 on the other
    // node stays.
    model.modelOf<TestModel>(source)->removePorts(PortType::Out, 0, 1);
    auto const wires = model.allConnectionIds(source);
    ASSERT_EQ(wires.size(), 1u);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(*wires.begin(), (ConnectionId{source, 1, target, 2}));
}

}  // namespace
}  // namespace nodegraph::test
