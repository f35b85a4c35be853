/*
 * Imports asset files into the network shown by the window and checks that engine and editor end
 * up with the same nodes, wires and positions. Each test writes a file, often a changed copy of
 * sourceAsset(), and passes its name to importAt(), which answers the dialog and gives the point
 * for the new subnetwork. The results are then looked up by engine path, and warnings are read
 * from WarningLog. The asset's root is called subnet1 in the file, but the engine chooses the name
 * it gets in the graph, so saved paths have to be mapped to the new root.
 */
#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QMenu>

#include "asset_window_fixture.h"
#include "mainwindow/graph_file.h"
#include "mainwindow/ui_mainwindow.h"

namespace {

// The window shows geo1 with box1 in it; assets are imported there.
class AssetImportTest : public AssetWindowTest {
protected:
    void SetUp() override {
        outside = enterGeoWith({"box"})[0];
        // The last two keys name nothing inside the asset: subnet10 only shares the prefix, and
        // box1 is also the name of the node already in geo1. Neither may have an effect.
        ui = QJsonObject{{"positions", QJsonObject{{"subnet1", QJsonArray{5, 5}},
                                                   {"subnet1/box1", QJsonArray{10, 20}},
                                                   {"subnet1/merge1", QJsonArray{30, 140}},
                                                   {"subnet1/1", QJsonArray{-100, -160}},
                                                   {"subnet10/box1", QJsonArray{1, 1}},
                                                   {"box1", QJsonArray{2, 2}}}}};
        writeText(file("rock.zva"), spliceUiBlock(sourceAsset(), ui));
    }

    // The dialog is asked for exactly once, even when the reply is a cancel or a file that cannot
    // be used.
    void importAt(const QString& name, QPointF at) {
        answer = name;
        requests.clear();
        window.document().onImportAsset(at);
        EXPECT_EQ(requests.size(), 1u);
    }

    nodegraph::NodeId outside = nodegraph::InvalidNodeId;
    QJsonObject ui;
};

TEST_F(AssetImportTest, TwoImportsGiveTwoSubnetworksAtTheirMenuPoints) {
    // Both values are kept, because undoing a step moves the index of the stack but leaves its
    // count alone.
    const int undoSteps = scene().undoStack().count();
    const int undoIndex = scene().undoStack().index();
    importAt(file("rock.zva"), QPointF(100, 50));
    EXPECT_EQ(requests.back().kind, DocumentController::FileRequest::Open);
    EXPECT_EQ(requests.back().title, "Import Asset");
    EXPECT_EQ(requests.back().filter, "Zorvan asset (*.zva);;All files (*)");
    importAt(file("rock.zva"), QPointF(400, -20));
    // The second dialog starts at the file chosen in the first.
    EXPECT_EQ(requests.back().start, file("rock.zva"));
    EXPECT_TRUE(WarningLog::take().isEmpty());
    EXPECT_EQ(window.document().assetFile(), file("rock.zva"));

    EXPECT_EQ(position("/obj/geo1/subnet1"), QPointF(100, 50));
    EXPECT_EQ(position("/obj/geo1/subnet2"), QPointF(400, -20));
    // Inner positions are the saved ones in both copies. They are not shifted by the menu point,
    // which places only the subnetwork itself.
    for (const QString& root : QStringList{"/obj/geo1/subnet1", "/obj/geo1/subnet2"}) {
        EXPECT_EQ(position(root + "/box1"), QPointF(10, 20)) << root.toStdString();
        EXPECT_EQ(position(root + "/merge1"), QPointF(30, 140)) << root.toStdString();
        EXPECT_EQ(position(root + "/1"), QPointF(-100, -160)) << root.toStdString();
        EXPECT_TRUE(wired(root + "/box1", 0, root + "/merge1", 0)) << root.toStdString();
        EXPECT_TRUE(wired(root + "/1", 0, root + "/merge1", 1)) << root.toStdString();
        // The window still shows geo1, so the new subnetworks are visible there and their contents
        // are not.
        EXPECT_TRUE(visible(editorNode(root)));
        EXPECT_FALSE(visible(editorNode(root + "/box1")));
        EXPECT_FALSE(visible(editorNode(root + "/1")));
        EXPECT_TRUE(model().allConnectionIds(editorNode(root)).empty()) << root.toStdString();
    }
    // The positions of other names are not applied to anything.
    EXPECT_EQ(position("/obj/geo1/box1"),
              model().nodeData(outside, nodegraph::NodeRole::Position).toPointF());
    // This would be 2, 2 if the saved key box1 were applied to the node outside the asset.
    EXPECT_NE(position("/obj/geo1/box1"), QPointF(2, 2));
    EXPECT_EQ(editorNode("/obj/geo1/subnet10/box1"), nodegraph::InvalidNodeId);
    // Nothing remains after the subtraction only if every engine node also exists in the editor.
    EXPECT_TRUE(enginePaths().subtract(editorPaths()).isEmpty());

    // The most recent import is the only node selected, and the panel shows it.
    EXPECT_EQ(scene().selectedNodes(), std::vector<nodegraph::NodeId>{editorNode("/obj/geo1/subnet2")});
    EXPECT_EQ(window.sync().shownNode(), engineId(editorNode("/obj/geo1/subnet2")));
    EXPECT_EQ(scene().undoStack().count(), undoSteps);
    EXPECT_EQ(scene().undoStack().index(), undoIndex);
}

// Nodes without a saved position are laid out in columns 180 apart, starting at 0, 0 inside the
// new subnetwork.
TEST_F(AssetImportTest, WithoutPositionsTheInnerNodesTakeGridCells) {
    writeText(file("bare.zva"), sourceAsset());
    importAt(file("bare.zva"), QPointF(-60, 300));
    EXPECT_TRUE(WarningLog::take().isEmpty());
    EXPECT_EQ(position("/obj/geo1/subnet1"), QPointF(-60, 300));
    EXPECT_EQ(position("/obj/geo1/subnet1/box1"), QPointF(0, 0));
    EXPECT_EQ(position("/obj/geo1/subnet1/merge1"), QPointF(180, 0));
    // The input node is placed from the import point instead: -60 - 270 = -330 across and 300 -
    // 160 = 140 down.
    EXPECT_EQ(position("/obj/geo1/subnet1/1"), QPointF(-60 - 1.5 * 180, 300 - 160));
    EXPECT_TRUE(wired("/obj/geo1/subnet1/1", 0, "/obj/geo1/subnet1/merge1", 1));
}

TEST_F(AssetImportTest, ACancelOrAFileThatIsNoAssetChangesNothing) {
    // One snapshot serves for both comparisons at the end, so the engine and the editor must each
    // be unchanged and also agree with each other.
    const QSet<QString> before = editorPaths();
    importAt({}, QPointF());
    EXPECT_TRUE(WarningLog::take().isEmpty());

    importAt(file("missing.zva"), QPointF());
    EXPECT_EQ(WarningLog::take(), QStringList{"Import Asset: Cannot read file:\n" + file("missing.zva")});

    // In turn: text that does not parse, an array at the top, no node list, an empty one, and one
    // that is not an array. All get the same message, without a reason from the engine.
    const QByteArray invalid[] = {"{ not json", "[1, 2]", R"({"format": "zorvan.asset", "version": 1})",
                                  R"({"nodes": []})", R"({"nodes": 3})"};
    for (const QByteArray& text : invalid) {
        writeText(file("bad.zva"), text);
        importAt(file("bad.zva"), QPointF());
        EXPECT_EQ(WarningLog::take(), QStringList{"Import Asset: Invalid asset file:\n" + file("bad.zva")})
            << text.toStdString();
    }

    // This file is well formed and has a node, so it gets as far as the engine, whose own reason
    // is then added to the message.
    writeText(file("refused.zva"),
              R"({"format": "zorvan.asset", "version": 1, "nodes": [{"path": "box1", "type": "box"}]})");
    importAt(file("refused.zva"), QPointF());
    EXPECT_EQ(WarningLog::take(),
              QStringList{"Import Asset: The engine failed to import the asset:\n" + file("refused.zva") +
                          "\n\nThe asset must start with a SOP subnet."});
    EXPECT_EQ(editorPaths(), before);
    EXPECT_EQ(enginePaths(), before);
    EXPECT_TRUE(window.document().assetFile().isEmpty());
}

TEST_F(AssetImportTest, SkippedNodesAndEngineWarningsAreShown) {
    QJsonObject document = QJsonDocument::fromJson(sourceAsset()).object();
    QJsonArray nodes = document.value("nodes").toArray();
    // Qt's JSON classes hand out copies, so the changed node has to be put back into the array and
    // the array back into the document.
    QJsonObject box = nodes[1].toObject();
    ASSERT_EQ(box.value("path").toString(), "subnet1/box1");
    // The unclosed brackets make an expression that cannot be parsed. The import still succeeds
    // and only warns.
    box.insert("parms", QJsonObject{{"scale", QJsonObject{{"expr", "(("}}}});
    nodes[1] = box;
    document.insert("nodes", nodes);
    writeText(file("warned.zva"), QJsonDocument(document).toJson());
    importAt(file("warned.zva"), QPointF());
    const QStringList warned = WarningLog::take();
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned[0].startsWith("Import Asset: Asset loaded with warnings: "))
        << warned[0].toStdString();
    EXPECT_NE(editorNode("/obj/geo1/subnet1/box1"), nodegraph::InvalidNodeId);

    // The array still holds the broken expression of box1, yet the list of skipped nodes is the
    // one message expected here.
    nodes.append(QJsonObject{{"path", "subnet1/frob1"}, {"type", "frob"}});
    document.insert("nodes", nodes);
    writeText(file("skipped.zva"), QJsonDocument(document).toJson());
    importAt(file("skipped.zva"), QPointF());
    EXPECT_EQ(WarningLog::take(),
              QStringList{"Import Asset: Nodes without a matching node type in the editor were skipped:\n"
                          "subnet1/frob1 (frob)"});
    // The first import already took the name subnet1. The known nodes arrive although one beside
    // them was skipped.
    EXPECT_NE(editorNode("/obj/geo1/subnet2/merge1"), nodegraph::InvalidNodeId);
}

// An asset that lists subnet1/box1 twice: the engine names the second box2 and wires what the
// asset names subnet1/box1 from it. The editor shows each node once, wired as the engine is.
TEST_F(AssetImportTest, APathListedTwiceGivesTheEnginesNodesOnceEach) {
    QJsonObject document = QJsonDocument::fromJson(sourceAsset()).object();
    QJsonArray nodes = document.value("nodes").toArray();
    nodes.append(QJsonObject{{"path", "subnet1/box1"}, {"type", "box"}});
    document.insert("nodes", nodes);
    writeText(file("twice.zva"), QJsonDocument(document).toJson());
    importAt(file("twice.zva"), QPointF());
    EXPECT_TRUE(WarningLog::take().isEmpty());
    const std::vector<std::string> paths = engineNodePaths();
    ASSERT_EQ(std::count(paths.begin(), paths.end(), "/obj/geo1/subnet1/box2"), 1);
    // The lists are compared as vectors, because a set would hide a node that the editor shows
    // twice.
    EXPECT_EQ(boundEditorPaths(), paths);
    // The expected wires are read from the engine and not from the file, where both boxes have the
    // same path.
    const QJsonArray inputs = engineEntry("/obj/geo1/subnet1/merge1").value("inputs").toArray();
    ASSERT_EQ(inputs.size(), 2);
    for (const QJsonValue& input : inputs) {
        const QJsonObject link = input.toObject();
        EXPECT_TRUE(wired(link.value("from").toString(), link.value("output").toInt(),
                          "/obj/geo1/subnet1/merge1", link.value("input").toInt()))
            << link.value("from").toString().toStdString();
    }
    // This wire would appear if the editor followed the paths in the file.
    EXPECT_FALSE(wired("/obj/geo1/subnet1/box1", 0, "/obj/geo1/subnet1/merge1", 0));
}

TEST_F(AssetImportTest, TheMenuOffersTheImportInsideANetworkOnlyAndRunsItAfterwards) {
    // The first entry of the path box is the root network, where the menu must not offer the
    // import.
    window.form().graphPathComboBox->setCurrentIndex(0);
    ASSERT_TRUE(engine().atRootNetwork());
    QMenu* root = scene().createSceneMenu(QPointF());
    for (QAction* action : root->actions()) {
        EXPECT_NE(action->text(), "Import Asset...");
    }
    delete root;

    window.sync().onNodeDoubleClicked(geo);
    QMenu* menu = scene().createSceneMenu(QPointF(250, 75));
    const QList<QAction*> actions = menu->actions();
    // Besides the separator and the import at the end, there must be at least one ordinary entry.
    ASSERT_GE(actions.size(), 3);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    QAction* import = actions.back();
    EXPECT_EQ(import->text(), "Import Asset...");
    answer = file("rock.zva");
    import->trigger();
    delete menu;
    // Triggering the action only queues the import. It runs in settle(), when the menu is already
    // deleted, so the point 250, 75 must have been kept apart from the menu.
    EXPECT_TRUE(requests.empty());
    settle();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(position("/obj/geo1/subnet1"), QPointF(250, 75));
}

}  // namespace
