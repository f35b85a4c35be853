// A build's redo after an undo puts the created nodes back as the undo found them: the user's
// values, expressions, keys and connections, with the editor's ids and positions.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QStatusBar>
#include <QUndoStack>
#include <string>
#include <vector>

#include "app/assistant/support/assistant_test_support.h"
#include "app/mainwindow/window_fixture.h"
#include "engine/main_engine.h"

namespace {

QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The transform is given no parameters, so the build leaves its defaults and each later edit
// stands out against them.
const char* const boxAndXform = R"({"nodes": [{"id": "b", "type": "box"},
    {"id": "x", "type": "xform", "inputs": [{"from": "b", "output": 0, "input": 0}]}], "display": "x"})";

class BuildRedo : public WindowTest {
protected:
    // Leaves each test with a finished build on top of the undo stack. The display flag is put on
    // the first box beforehand, which gives the undo a definite node to return it to. A fatal
    // failure here makes gtest skip the test body.
    void SetUp() override {
        // The null is made before the build, so that undo takes back the build alone.
        ids = enterGeoWith({"box", "null"});
        window.sync().onNodeDisplayFlagClicked(ids[0]);
        QList<QString> messages;
        bool repair = false;
        ASSERT_EQ(window.assistant().applyAssistantPlan(window.assistant().assistantContext(),
                                                        parse(boxAndXform), messages, repair),
                  "");
        x = editorNode("/obj/geo1/x");
        ASSERT_NE(x, nodegraph::InvalidNodeId);
    }

    unsigned session() { return engine().getSession(); }

    // The index and first float of the parameter of node's engine node.
    std::pair<int, int> parm(nodegraph::NodeId node, const std::string& name) {
        // MainEngine is needed for getStr, which turns a parameter's name handle into text.
        auto& main = dynamic_cast<MainEngine&>(engine());
        ZV_NodeInfo info{};
        EXPECT_EQ(zvGetNodeInfo(session(), engineId(node), &info), ZV_RESULT_SUCCESS);
        std::vector<ZV_ParmInfo> parms(static_cast<size_t>(info.parmCount));
        zvGetParameters(session(), engineId(node), parms.data(), 0, info.parmCount);
        for (size_t i = 0; i < parms.size(); ++i) {
            if (main.getStr(parms[i].nameHandle) == name) {
                // The two numbers address different calls: the parameter index goes to the
                // expression and keyframe calls, while floatValueStart is the offset into the
                // node's float values that zvSetParmFloatValues writes from.
                return {static_cast<int>(i), parms[i].floatValueStart};
            }
        }
        // Records the failure without leaving the test, so the caller goes on with -1 for both
        // numbers.
        ADD_FAILURE() << "no parameter " << name;
        return {-1, -1};
    }

    nodegraph::NodeId editorNode(const QString& path) {
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (NodeDataModel* node = dataModel(id); node != nullptr && node->path() == path) {
                return id;
            }
        }
        return nodegraph::InvalidNodeId;
    }

    // Every engine node's document entry and every editor node's id and position, by path.
    QMap<QString, QJsonObject> entries() {
        // Keying by path makes comparisons independent of the order in which the document lists
        // its nodes, which a restore may change.
        QMap<QString, QJsonObject> found;
        for (const QJsonValue& node : engineDocument().value("nodes").toArray()) {
            found.insert(node.toObject().value("path").toString(), node.toObject());
        }
        return found;
    }
    QMap<QString, QPair<nodegraph::NodeId, QPointF>> editorNodes() {
        QMap<QString, QPair<nodegraph::NodeId, QPointF>> nodes;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (NodeDataModel* node = dataModel(id)) {
                nodes.insert(node->path(),
                             {id, model().nodeData(id, nodegraph::NodeRole::Position).toPointF()});
            }
        }
        return nodes;
    }

    QUndoStack& undo() { return scene().undoStack(); }

    TemporarySettings settings;
    std::vector<nodegraph::NodeId> ids;
    // The editor's id, not the engine's: engine calls go through engineId(x), which finds the
    // engine node behind it at that moment.
    nodegraph::NodeId x = nodegraph::InvalidNodeId;
};

TEST_F(BuildRedo, EditsMadeAfterTheBuildComeBackWithTheEditorNodes) {
    const QJsonObject built = entries().value("/obj/geo1/x");
    const auto [t, tFloat] = parm(x, "t");
    const auto [s, sFloat] = parm(x, "s");
    const float scale[] = {2.0f, 3.0f, 4.0f};
    // Writes three floats from the start of s, replacing the whole scale with 2, 3, 4.
    ASSERT_EQ(zvSetParmFloatValues(session(), engineId(x), scale, sFloat, 3), ZV_RESULT_SUCCESS);
    // The expression and the key go to different indices of t, 0 and 2, so the two can exist side
    // by side. One undo must still remove the build, so none of these edits may add a step of its
    // own.
    ASSERT_EQ(zvSetParmExpression(session(), engineId(x), "1 + 1", t, 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvAddKeyframe(session(), engineId(x), t, 2, 1.0), ZV_RESULT_SUCCESS);
    wire(x, 0, ids[1], 0);
    // Far from where the layout put the node, so a redo that repeated the layout would fail the
    // position check.
    model().setNodeData(x, nodegraph::NodeRole::Position, QPointF(-40, 700));
    const QMap<QString, QJsonObject> edited = entries();
    // Makes sure the wire to the null reached the engine. Otherwise its disappearance on undo
    // would prove nothing.
    ASSERT_EQ(edited.value("/obj/geo1/null1").value("inputs").toArray().size(), 1);
    // A fresh build would not give the edited node back.
    ASSERT_NE(edited.value("/obj/geo1/x").value("parms"), built.value("parms"));
    const auto editor = editorNodes();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo().undo();
        EXPECT_FALSE(entries().contains("/obj/geo1/x"));
        // The null predates the build, so it stays, but it loses the input that came from the
        // removed transform.
        EXPECT_TRUE(entries().value("/obj/geo1/null1").value("inputs").toArray().isEmpty());
        EXPECT_TRUE(engine().isNodeDisplay(engineId(ids[0])));
        undo().redo();
        // Compares every entry in the document, so this covers the null's restored input as well
        // as the transform's edited parameters.
        EXPECT_EQ(entries(), edited);
        EXPECT_EQ(editorNodes(), editor);
        // One connection comes from b into x, which the build made, and one goes from x to the
        // null, which was wired later.
        EXPECT_EQ(model().allConnectionIds(x).size(), 2u);
        EXPECT_TRUE(engine().isNodeDisplay(engineId(x)));
    }
}

TEST_F(BuildRedo, CreatedPathTakenBeforeTheRedoFailsIt) {
    undo().undo();
    const int steps = undo().count();
    int taken = -1;
    // Created directly in the engine session, because a new step pushed on the editor's undo stack
    // would discard the undone build and leave nothing to redo.
    ASSERT_EQ(zvCreateNode(session(), engineId(geo), "null", "x", 0, &taken), ZV_RESULT_SUCCESS);
    const QMap<QString, QJsonObject> before = entries();
    // Confirms that the engine gave the node exactly the name the build needs, and not a variant
    // of it.
    ASSERT_TRUE(before.contains("/obj/geo1/x"));
    undo().redo();
    // The node now holding the path must stay as it is, and b, whose own path is free, must not be
    // left behind.
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Zorvan could not restore the deleted nodes.");
    EXPECT_EQ(undo().count(), steps - 1);
    EXPECT_TRUE(engine().isNodeDisplay(engineId(ids[0])));
}

}  // namespace
