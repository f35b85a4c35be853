// Deletion proposals on documents made through the C API: checks, descriptions, the scratch
// preview and the undo record.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include "assistant/deletion.h"
#include "assistant/deletion_record.h"
#include "assistant/network_nodes.h"
#include "assistant_session.h"
#include "support/assistant_test_support.h"

namespace {

using graphassistant::DeletedNodes;
using graphassistant::Deletion;
using graphassistant::describeDeletion;
using graphassistant::previewDeletion;
using graphassistant::validateDeletion;

// /obj/geo1: box1 feeding xform1 (input 1) and merge1 (input 2), and subnet1 holding inner → shift.
class DeletionTest : public AssistantSession {
protected:
    // The base SetUp has to run first, because geo, box and the session used below are not set
    // here. The inner and shift ids are not kept, so tests reach those two nodes by path.
    void SetUp() override {
        AssistantSession::SetUp();
        xform = make(geo, "xform", "xform1");
        merge = make(geo, "merge", "merge1");
        connect(xform, 0, box);
        connect(merge, 1, box);
        subnet = make(geo, "subnet", "subnet1");
        const int inner = make(subnet, "box", "inner");
        connect(make(subnet, "xform", "shift"), 0, inner);
    }

    // Input and the trailing output index count from 0, while the descriptions under test count
    // from 1: connect(merge, 1, box) shows up as "box1 (output 1) → merge1 (input 2)". A failed
    // connection is recorded but does not stop the test.
    void connect(int node, int input, int source) {
        EXPECT_EQ(zvConnectNodeInput(session(), node, input, source, 0), ZV_RESULT_SUCCESS);
    }

    // Takes a fresh snapshot of the session's document on each call, so a test that needs the
    // state before a change must store the result first.
    QByteArray graph() { return QByteArray::fromStdString(document()); }

    // The emptiness check comes first because restore returns empty text when it refuses. An
    // ASSERT in this helper leaves only the helper, so the calling test carries on after a failure
    // and its later checks fail too.
    void load(const QByteArray& text) {
        ASSERT_FALSE(text.isEmpty());
        ASSERT_EQ(zvLoadGraphString(session(), text.constData(), 0), ZV_RESULT_SUCCESS) << text.toStdString();
    }

    // Every node object of a document by path.
    static QMap<QString, QJsonObject> nodesOf(const QByteArray& text) {
        // Keying by path makes comparisons independent of the order of nodes in the document,
        // which restore changes by adding deleted nodes after the surviving ones. Text that does
        // not parse gives an empty map.
        QMap<QString, QJsonObject> nodes;
        for (const QJsonValue& node : QJsonDocument::fromJson(text).object().value("nodes").toArray()) {
            nodes.insert(node.toObject().value("path").toString(), node.toObject());
        }
        return nodes;
    }

    // Deletes paths through the engine and returns the undo record with the document before.
    DeletedNodes deleteNodes(const QStringList& paths, QByteArray& before) {
        // The snapshot must be taken before the first deletion, since both the description and the
        // record need the removed nodes' text. It goes back through the reference so that callers
        // can compare the restored graph with it.
        before = graph();
        for (const QString& path : paths) {
            // Each path is turned into an id just before its own deletion, so a path inside a node
            // deleted earlier in the list would fail here.
            EXPECT_EQ(zvDeleteNode(session(), nodeAt(path.toStdString())), ZV_RESULT_SUCCESS);
        }
        const QByteArray after = graph();
        // Passing the document from after the deletion describes what really went; the tests that
        // pass {} as the third argument ask for a prediction from the first document alone.
        const Deletion deletion = describeDeletion(before, paths, after);
        EXPECT_EQ(deletion.error, QString());
        return DeletedNodes(before, after, deletion);
    }

    // Engine node ids, filled in by SetUp. They go stale when a test deletes the node or loads a
    // document, so later lookups go by path.
    int xform = -1;
    int merge = -1;
    int subnet = -1;
};

// One proposal and the exact text validateDeletion must return for it; an empty expected string
// means the proposal is accepted.
struct ValidateCase {
    const char* name;
    const char* proposal;
    QString expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValidateCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ValidateCase& row, std::ostream* out) {
    *out << row.name;
}

class DeletionValidate : public DeletionTest, public ::testing::WithParamInterface<ValidateCase> {};

TEST_P(DeletionValidate, AgainstTheShownNetwork) {
    QJsonArray targets;
    // The network list comes from the live engine rather than a handwritten array, so the paths in
    // the table must match what SetUp builds. The call also needs targets, which this test does
    // not look at.
    const QJsonArray network = graphassistant::networkNodes(engine, "/obj/geo1", targets);
    EXPECT_EQ(validateDeletion(parseObject(GetParam().proposal), network), GetParam().expected);
}

// Expected for a proposal that has nothing to delete as well as for one that also builds nodes or
// controls.
const QString kSeparate = "Propose deletion separately from building new nodes.";
// The %1 takes the path of the entry that was refused. An entry that is not a string has no path,
// so its message ends in "network: ." with nothing before the full stop.
const QString kDistinct = "Deletion requires distinct, removable nodes in the current network: %1.";

// The rows separate having build lists from having something in them: "nodes": [] beside a
// deletion passes, one node in it does not. The name fields become part of the test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, DeletionValidate,
    ::testing::Values(
        ValidateCase{"Accepted", R"({"delete": ["/obj/geo1/box1", "/obj/geo1/subnet1"]})", QString()},
        ValidateCase{"Missing", R"({"message": "x"})", kSeparate},
        ValidateCase{"Empty", R"({"delete": []})", kSeparate},
        ValidateCase{"AlsoBuilds", R"({"delete": ["/obj/geo1/box1"], "nodes": [{"id": "a", "type": "box"}]})",
                     kSeparate},
        ValidateCase{"AlsoControls", R"({"delete": ["/obj/geo1/box1"], "controls": [{"name": "c"}]})",
                     kSeparate},
        ValidateCase{"EmptyBuildListsAllowed",
                     R"({"delete": ["/obj/geo1/box1"], "nodes": [], "controls": []})", QString()},
        ValidateCase{"Duplicate", R"({"delete": ["/obj/geo1/box1", "/obj/geo1/box1"]})",
                     kDistinct.arg("/obj/geo1/box1")},
        ValidateCase{"NotInNetwork", R"({"delete": ["/obj/geo1/box9"]})", kDistinct.arg("/obj/geo1/box9")},
        ValidateCase{"NotAString", R"({"delete": [3]})", kDistinct.arg("")}),
    [](const auto& info) { return std::string(info.param.name); });

struct PreviewCase {
    const char* name;
    // Deleted in this order, so a node inside a subnetwork must not come after the subnetwork
    // itself.
    QStringList paths;
    bool renumbered;  // xform1 deleted and made again first, so ids no longer follow the setup
};

void PrintTo(const PreviewCase& row, std::ostream* out) {
    *out << row.name;
}

class DeletionPreviewTable : public DeletionTest, public ::testing::WithParamInterface<PreviewCase> {};

// The scratch preview against the same deletions in the user's session, each node found by a walk
// of every node's path.
TEST_P(DeletionPreviewTable, MatchesDeletingInTheSession) {
    // previewDeletion gets text and paths but no ids, so it has to find the nodes again in its own
    // copy. Making xform1 anew keeps its path and connection but changes its id, which would
    // expose a preview that assumes ids follow from the order of creation.
    if (GetParam().renumbered) {
        ASSERT_EQ(zvDeleteNode(session(), xform), ZV_RESULT_SUCCESS);
        connect(make(geo, "xform", "xform1"), 0, box);
    }
    // Taken after the renumbering and before any deletion, so that the preview and the real
    // deletion start from the same document.
    const QByteArray before = graph();
    const Deletion preview = previewDeletion(before, GetParam().paths);
    for (const QString& path : GetParam().paths) {
        ASSERT_EQ(zvDeleteNode(session(), nodeAt(path.toStdString())), ZV_RESULT_SUCCESS)
            << path.toStdString();
    }
    // The expected value is described from the session's real state after the deletions, so the
    // preview is held to the engine's behaviour and not to a handwritten list.
    const Deletion expected = describeDeletion(before, GetParam().paths, graph());
    EXPECT_EQ(preview.error, QString());
    EXPECT_EQ(preview.paths, expected.paths);
    EXPECT_EQ(preview.nodes, expected.nodes);
    EXPECT_EQ(preview.connections, expected.connections);
    // Two empty results would also compare equal, so this makes sure that the comparison covered
    // something.
    EXPECT_FALSE(preview.nodes.isEmpty());
}

// The rows cover both ends of a connection, a node with contents, a node within a subnetwork, and
// a whole object. "Several" mixes two networks and lists its paths out of sorted order.
INSTANTIATE_TEST_SUITE_P(
    Table, DeletionPreviewTable,
    ::testing::Values(
        PreviewCase{"Consumer", {"/obj/geo1/xform1"}, false},
        PreviewCase{"SourceOfTwo", {"/obj/geo1/box1"}, false},
        PreviewCase{"Subnetwork", {"/obj/geo1/subnet1"}, false},
        PreviewCase{"InsideASubnetwork", {"/obj/geo1/subnet1/shift"}, false},
        PreviewCase{"Several", {"/obj/geo1/merge1", "/obj/geo1/subnet1/inner", "/obj/geo1/box1"}, false},
        PreviewCase{"WholeObject", {"/obj/geo1"}, false},
        PreviewCase{"RenumberedConsumer", {"/obj/geo1/xform1", "/obj/geo1/merge1"}, true},
        PreviewCase{"RenumberedSource", {"/obj/geo1/box1"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeletionTest, SubnetInputIsNotRemovable) {
    QJsonArray targets;
    const QJsonArray network = graphassistant::networkNodes(engine, "/obj/geo1/subnet1", targets);
    QString input;
    for (const QJsonValue& node : network) {
        // The node is found by its type, so the test does not depend on the name the engine gives
        // it. If several match, the last one is used.
        if (node.toObject().value("type") == QJsonValue("subnet input")) {
            input = node.toObject().value("path").toString();
        }
    }
    // Stops the test when no such node was found, since input would then be empty and the refusal
    // below would prove nothing about subnet inputs.
    ASSERT_TRUE(input.startsWith("/obj/geo1/subnet1/")) << input.toStdString();
    // The first entry, inner, is an ordinary node and the message names the second, so being
    // listed in the network is not enough to make a node removable.
    const QJsonObject proposal{{"delete", QJsonArray{"/obj/geo1/subnet1/inner", input}}};
    EXPECT_EQ(validateDeletion(proposal, network), kDistinct.arg(input));
}

TEST_F(DeletionTest, NodeFeedingTwoNodesGivesTwoSortedLines) {
    // SetUp connects xform1 before merge1, yet merge1 comes first here: the lines are ordered by
    // their text, not by when the connections were made.
    const QStringList expected{"/obj/geo1/box1 (output 1) → /obj/geo1/merge1 (input 2)",
                               "/obj/geo1/box1 (output 1) → /obj/geo1/xform1 (input 1)"};
    // With an empty third document the result is predicted from the current graph alone. The
    // preview below, which runs the deletion on a copy, must give the same two lines.
    const Deletion predicted = describeDeletion(graph(), {"/obj/geo1/box1"}, {});
    EXPECT_EQ(predicted.error, QString());
    EXPECT_EQ(predicted.paths, QStringList{"/obj/geo1/box1"});
    EXPECT_EQ(predicted.nodes, QStringList{"/obj/geo1/box1"});
    EXPECT_EQ(predicted.connections, expected);
    const Deletion preview = previewDeletion(graph(), {"/obj/geo1/box1"});
    EXPECT_EQ(preview.error, QString());
    EXPECT_EQ(preview.connections, expected);
}

TEST_F(DeletionTest, SubnetworkListsItsInside) {
    const Deletion preview = previewDeletion(graph(), {"/obj/geo1/subnet1"});
    EXPECT_EQ(preview.error, QString());
    // The checks look for single paths instead of comparing the full list because the subnetwork
    // also holds input nodes of the engine's own, which are listed too.
    EXPECT_TRUE(preview.nodes.contains("/obj/geo1/subnet1"));
    EXPECT_TRUE(preview.nodes.contains("/obj/geo1/subnet1/inner"));
    EXPECT_TRUE(preview.nodes.contains("/obj/geo1/subnet1/shift"));
    EXPECT_FALSE(preview.nodes.contains("/obj/geo1/box1"));
    EXPECT_TRUE(preview.connections.contains(
        "/obj/geo1/subnet1/inner (output 1) → /obj/geo1/subnet1/shift (input 1)"))
        << preview.connections.join('\n').toStdString();
    // Sorting a copy and comparing it checks the order without spelling out the engine's own
    // nodes.
    QStringList sorted = preview.nodes;
    sorted.sort();
    EXPECT_EQ(preview.nodes, sorted);
    EXPECT_EQ(describeDeletion(graph(), {"/obj/geo1/subnet1"}, {}).nodes, preview.nodes);
}

TEST_F(DeletionTest, PreviewReportsWhatTheEngineRemoved) {
    const QByteArray before = graph();
    // The paths are given with xform1 first, but the nodes come back sorted. The connection
    // between the two appears once although both of its ends are deleted.
    const Deletion preview = previewDeletion(before, {"/obj/geo1/xform1", "/obj/geo1/box1"});
    EXPECT_EQ(preview.error, QString());
    EXPECT_EQ(preview.nodes, (QStringList{"/obj/geo1/box1", "/obj/geo1/xform1"}));
    EXPECT_EQ(preview.connections, (QStringList{"/obj/geo1/box1 (output 1) → /obj/geo1/merge1 (input 2)",
                                                "/obj/geo1/box1 (output 1) → /obj/geo1/xform1 (input 1)"}));
    EXPECT_EQ(graph(), before) << "the user's session is untouched";
    // Deleting subnet1 takes inner with it, so the second step finds nothing to delete in the
    // copy. The error names the path that failed, not the one that removed it.
    EXPECT_EQ(previewDeletion(before, {"/obj/geo1/subnet1", "/obj/geo1/subnet1/inner"}).error,
              QString("Zorvan could not preview deletion of /obj/geo1/subnet1/inner."));
}

TEST_F(DeletionTest, MessagesForMissingNodesAndDocuments) {
    // Renaming makes the path /obj/geo1/box1 vanish while the node itself lives on, which shows
    // that nodes are looked up by path.
    ASSERT_EQ(zvRenameNode(session(), box, "renamed"), ZV_RESULT_SUCCESS);
    const QString gone = "The node /obj/geo1/box1 is no longer available for deletion.";
    EXPECT_EQ(describeDeletion(graph(), {"/obj/geo1/box1"}, {}).error, gone);
    // One path that is gone fails the whole request, even though xform1 comes first and still
    // exists.
    EXPECT_EQ(previewDeletion(graph(), {"/obj/geo1/xform1", "/obj/geo1/box1"}).error, gone);
    // An empty document gets its own message and not the one for a lost node, although box1 cannot
    // be found in it either.
    EXPECT_EQ(describeDeletion({}, {"/obj/geo1/box1"}, {}).error,
              QString("Zorvan could not serialize the graph for deletion and Undo."));
    // The document lists /obj/geo1, so the check for lost nodes passes and the failure comes from
    // opening the copy, which the unknown format prevents.
    const QByteArray refused = R"({"format": "other", "nodes": [{"path": "/obj/geo1", "type": "geo"}]})";
    EXPECT_EQ(previewDeletion(refused, {"/obj/geo1"}).error,
              QString("Zorvan could not open a copy of the graph for review."));
}

TEST_F(DeletionTest, RestorePutsBackNodesAndConnections) {
    QByteArray before;
    const DeletedNodes record = deleteNodes({"/obj/geo1/box1", "/obj/geo1/subnet1"}, before);
    // The record holds one text per removed node, so the nodes inside subnet1 count as well as the
    // two named paths.
    EXPECT_EQ(record.nodeTexts.size(), nodesOf(before).size() - nodesOf(graph()).size());
    // These are the inputs of the surviving nodes, xform1 and merge1, that box1 fed. The
    // connection from inner to shift is not among them, as it returns with shift's own text.
    EXPECT_EQ(record.removedInputs.size(), 2);
    // restore returns new text and leaves the session alone, so the result must be loaded before
    // the graph is compared.
    const QByteArray restored = record.restore(graph());
    load(restored);
    EXPECT_EQ(nodesOf(graph()), nodesOf(before));
}

TEST_F(DeletionTest, RestoreKeepsAnInputTheUserReconnected) {
    QByteArray before;
    const DeletedNodes record = deleteNodes({"/obj/geo1/box1"}, before);
    // Fills the input that the deletion left empty, as a user might do before choosing Undo.
    connect(xform, 0, make(geo, "grid", "grid1"));
    load(record.restore(graph()));
    const QMap<QString, QJsonObject> nodes = nodesOf(graph());
    // The new grid1 connection wins over the recorded one from box1. The array is wrapped in "v"
    // because parseObject yields an object, not a bare array.
    EXPECT_EQ(nodes["/obj/geo1/xform1"].value("inputs"),
              parseObject(R"({"v": [{"input": 0, "from": "/obj/geo1/grid1", "output": 0}]})").value("v"));
    // merge1 was not touched after the deletion, so its connection from box1 does come back in the
    // same restore.
    EXPECT_EQ(nodes["/obj/geo1/merge1"].value("inputs"), nodesOf(before)["/obj/geo1/merge1"].value("inputs"));
    EXPECT_TRUE(nodes.contains("/obj/geo1/box1"));
}

TEST_F(DeletionTest, RestorePutsBackTheMovedDisplayFlag) {
    QByteArray before;
    const DeletedNodes record = deleteNodes({"/obj/geo1/box1"}, before);
    ASSERT_EQ(record.changedFlags.size(), 1) << "the display flag moved to another node";
    // The record tells which node received the flag, so the test does not rely on the engine's
    // choice.
    const QString moved = record.changedFlags.keys().first();
    const auto flags = [&moved](const QByteArray& text) {
        // A node without flags gives an empty object here, so absent and empty flags count as
        // equal.
        return nodesOf(text)[moved].value("flags").toObject();
    };
    EXPECT_EQ(flags(record.restore(graph())), flags(before));
}

TEST_F(DeletionTest, RestoreRefusesWhenADeletedPathIsTaken) {
    QByteArray before;
    const DeletedNodes record = deleteNodes({"/obj/geo1/box1"}, before);
    // A different node now holds the path that box1 had. Restoring would give two nodes one path,
    // so the record returns empty text.
    make(geo, "grid", "box1");
    const QByteArray current = graph();
    EXPECT_TRUE(record.restore(current).isEmpty());
    // A document without a node list is refused in the same way, with empty text.
    EXPECT_TRUE(record.restore(R"({"format": "zorvan.graph"})").isEmpty());
    EXPECT_EQ(graph(), current);
}

// Handmade documents: b feeds c; deleting b moves the display flag to c.
const QByteArray kFlagsBefore =
    R"({"nodes": [{"path": "/obj/g", "type": "geo"}, {"path": "/obj/g/b", "type": "box", "flags": {"display": true}}, )"
    R"({"path": "/obj/g/c", "type": "xform", "inputs": [{"input": 0, "from": "/obj/g/b", "output": 0}]}], "ui": {}})";
// Compared with the document before, c has lost its input and gained the display flag, while g is
// the same in both.
const QByteArray kFlagsAfter =
    R"({"nodes": [{"path": "/obj/g", "type": "geo"}, {"path": "/obj/g/c", "type": "xform", "flags": {"display": true}}], "ui": {}})";

TEST(DeletionRecord, FlagsComeBackUnlessTheUserChangedThem) {
    const Deletion deletion = describeDeletion(kFlagsBefore, {"/obj/g/b"}, kFlagsAfter);
    EXPECT_EQ(deletion.connections, QStringList{"/obj/g/b (output 1) → /obj/g/c (input 1)"});
    const DeletedNodes record(kFlagsBefore, kFlagsAfter, deletion);
    // changedFlags holds the flags as the deletion left them and previousFlags as they were before
    // it. Node c had none, which is stored as an empty object; g is not recorded because its flags
    // did not change.
    EXPECT_EQ(record.changedFlags.value("/obj/g/c"), parseObject(R"({"display": true})"));
    EXPECT_EQ(record.previousFlags.value("/obj/g/c"), QJsonObject());
    EXPECT_FALSE(record.previousFlags.contains("/obj/g"));

    const QJsonObject restored = QJsonDocument::fromJson(record.restore(kFlagsAfter)).object();
    const QJsonArray nodes = restored.value("nodes").toArray();
    ASSERT_EQ(nodes.size(), 3);
    // Undoing the flag leaves c with an explicit empty "flags" object, not without the key: an
    // undefined value would not equal an empty object.
    EXPECT_EQ(nodes[1].toObject().value("flags"), QJsonValue(QJsonObject()));
    EXPECT_EQ(nodes[1].toObject().value("inputs"), QJsonDocument::fromJson(kFlagsBefore)
                                                       .object()
                                                       .value("nodes")
                                                       .toArray()[2]
                                                       .toObject()
                                                       .value("inputs"));
    // The deleted node is added after the surviving ones, so b moves from index 1 to index 2.
    EXPECT_EQ(nodes[2].toObject().value("path"), QJsonValue("/obj/g/b"));
    EXPECT_EQ(restored.value("ui"), QJsonValue(QJsonObject()));

    QByteArray changedByUser = kFlagsAfter;
    // The flags now differ from those in changedFlags, which marks them as edited since the
    // deletion, so restore must keep them whole, display included.
    changedByUser.replace(R"({"display": true})", R"({"display": true, "render": true})");
    const QJsonArray kept =
        QJsonDocument::fromJson(record.restore(changedByUser)).object().value("nodes").toArray();
    EXPECT_EQ(kept[1].toObject().value("flags"), parseObject(R"({"display": true, "render": true})"));
}

TEST(DeletionRecord, RestoreKeepsBytesOfUntouchedNodes) {
    const Deletion deletion = describeDeletion(kFlagsBefore, {"/obj/g/b"}, kFlagsAfter);
    const DeletedNodes record(kFlagsBefore, kFlagsAfter, deletion);
    const QByteArray restored = record.restore(kFlagsAfter);
    // The spaces after the colons and commas would be lost if the document were parsed and written
    // again by Qt, so this shows that restore edits the text in place.
    EXPECT_TRUE(restored.startsWith(R"({"nodes": [{"path": "/obj/g", "type": "geo"},)"))
        << restored.toStdString();
    // The node keeps its original key order, path before type before flags, where Qt would sort
    // the keys. The closing bracket shows that it is the last node.
    EXPECT_TRUE(restored.contains(R"({"path": "/obj/g/b", "type": "box", "flags": {"display": true}}])"));
    EXPECT_TRUE(restored.endsWith(R"(, "ui": {}})"));
}

TEST(DeletionRecord, RestoreRefusesWhenTheParentNetworkIsGone) {
    const QByteArray before =
        R"({"nodes": [{"path": "/obj/g", "type": "geo"}, {"path": "/obj/g/b", "type": "box"}]})";
    const QByteArray after = R"({"nodes": [{"path": "/obj/g", "type": "geo"}]})";
    const DeletedNodes record(before, after, describeDeletion(before, {"/obj/g/b"}, after));
    // Without /obj/g there is no network to hold b, so nothing is restored. The next line uses the
    // same record on a document that still has the parent, which ties the refusal to the parent
    // alone.
    EXPECT_TRUE(record.restore(R"({"nodes": []})").isEmpty());
    EXPECT_FALSE(record.restore(after).isEmpty());
}

}  // namespace
