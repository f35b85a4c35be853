/*
 * Exports a subnetwork through the window's document controller and checks the file written, the
 * dialog asked for and the warnings shown. SetUp makes the nodes in the engine and rebuilds the
 * editor from the engine's saved graph, so that both hold the same nodes before positions are set
 * in the editor. A test puts the dialog's reply in `answer`, starts the export and finds what was
 * asked in `requests`. The expected file is the engine's own asset text with the editor's
 * positions added as a "ui" block.
 */
#include <signal.h>
#include <sys/resource.h>

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "asset_window_fixture.h"
#include "params/numeric_line_edit.h"

using namespace ParamsPanel;

namespace {

// geo1 holding box1, subnet1 (box1 and xform1 fed by box1, a spare "amount" on subnet1)
// and subnet10 (box1), made on the window's session and shown inside geo1.
class AssetExportTest : public AssetWindowTest {
protected:
    // The nodes are made behind the editor's back, so the graph must be rebuilt from the engine
    // before editorNode() can find them and take positions.
    void SetUp() override {
        const unsigned session = engine().getSession();
        const int geo1 = add(0, "geo", "geo1");
        add(geo1, "box", "box1");
        subnet1 = add(geo1, "subnet", "subnet1");
        const int box1 = add(subnet1, "box", "box1");
        const int xform1 = add(subnet1, "xform", "xform1");
        ASSERT_EQ(zvConnectNodeInput(session, xform1, 0, box1, 0), ZV_RESULT_SUCCESS);
        // The inner call runs first and gives the parent of box1. The name subnet10 starts with
        // "subnet1", so a prefix test without the slash would wrongly pull its nodes into the
        // export.
        add(add(geo1, "subnet", "subnet10"), "box", "box1");
        ZV_SpareParmTemplate amount{};
        amount.type = ZV_PARMTYPE_FLOAT;
        amount.name = "amount";
        amount.size = 1;
        ASSERT_EQ(zvAddSpareParm(session, subnet1, &amount, -1, nullptr), ZV_RESULT_SUCCESS);
        std::string graph;
        ASSERT_TRUE(engine().saveGraph(graph));
        window.document().rebuildGraphFromEngine(
            QJsonDocument::fromJson(QByteArray::fromStdString(graph)).object(), {}, "/obj/geo1");
        model().setNodeData(editorNode("/obj/geo1/subnet1"), nodegraph::NodeRole::Position, QPointF(-30, 40));
        // The half in 20.5 shows that positions are not rounded on their way into the file.
        model().setNodeData(editorNode("/obj/geo1/subnet1/box1"), nodegraph::NodeRole::Position,
                            QPointF(10, 20.5));
        model().setNodeData(editorNode("/obj/geo1/subnet1/xform1"), nodegraph::NodeRole::Position,
                            QPointF(10, 140));
    }

    // A failure is only recorded and -1 returned, because ASSERT_EQ cannot be used in a function
    // that returns a value.
    int add(int parent, const char* type, const char* name) {
        int32_t node = -1;
        EXPECT_EQ(zvCreateNode(engine().getSession(), parent, type, name, false, &node), ZV_RESULT_SUCCESS);
        return node;
    }

    // Exports subnet1 answering the dialog with name; the request it showed.
    DocumentController::FileRequest exportAs(const QString& name) {
        // The reply has to be in place before the export starts, since the dialog is answered
        // during the call. Clearing `requests` makes the count below that of this export alone.
        answer = name;
        requests.clear();
        window.document().onExportAsset(subnet1);
        EXPECT_EQ(requests.size(), 1u);
        // EXPECT_EQ does not stop the function, so an empty list must be caught before back() is
        // called on it.
        return requests.empty() ? DocumentController::FileRequest{} : requests.back();
    }

    int subnet1 = -1;
};

TEST_F(AssetExportTest, TheFileIsTheEngineAssetWithThePositionsOfTheSubnetworkSpliced) {
    exportAs(file("rock"));
    EXPECT_EQ(window.document().assetFile(), file("rock.zva"));
    EXPECT_TRUE(WarningLog::take().isEmpty());

    // Keys are relative to the network that holds the subnetwork: /obj/geo1/subnet1/box1 is saved
    // as subnet1/box1, and the root as plain subnet1.
    QJsonObject positions{{"subnet1", QJsonArray{-30, 40}},
                          {"subnet1/box1", QJsonArray{10, 20.5}},
                          {"subnet1/xform1", QJsonArray{10, 140}}};
    const std::vector<int> inputs = engine().subnetInputs(subnet1);
    ASSERT_EQ(inputs.size(), 4u);
    // SetUp gives the four input nodes no position, so the expected values are read from the
    // editor. Cutting the ten characters of "/obj/geo1/" turns their paths into keys of the same
    // form as above.
    for (int input : inputs) {
        const QString path = QString::fromStdString(engine().getNodePath(input));
        ASSERT_TRUE(path.startsWith("/obj/geo1/subnet1/"));
        const QPointF at = position(path);
        positions.insert(path.mid(QString("/obj/geo1/").size()), QJsonArray{at.x(), at.y()});
    }
    std::string engineText;
    ASSERT_TRUE(engine().saveAsset(subnet1, engineText));
    QByteArray expected = QByteArray::fromStdString(engineText);
    // The block goes in front of the last closing brace, that of the outer object. The rest stays
    // byte for byte what the engine wrote, which parsing and writing the text again would not
    // ensure.
    expected.insert(expected.lastIndexOf('}'),
                    ",\n  \"ui\": " +
                        QJsonDocument(QJsonObject{{"positions", positions}}).toJson(QJsonDocument::Compact) +
                        "\n");
    const QByteArray written = readAll(file("rock.zva"));
    EXPECT_EQ(written, expected);
    EXPECT_FALSE(written.contains("subnet10"));

    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(written, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(parsed.object().value("ui").toObject(), (QJsonObject{{"positions", positions}}));
    // The first two braces close "positions" and "ui", the one on the next line closes the
    // document.
    EXPECT_TRUE(written.endsWith("}}\n}\n"));
    EXPECT_GT(written.lastIndexOf("\n  \"ui\": {"), written.lastIndexOf("\"nodes\""));
}

// The proposed folder is the current one at first, then that of the saved graph, then that of the
// last exported asset. An empty reply cancels the dialog, so those calls only look at the
// proposal.
TEST_F(AssetExportTest, TheProposalIsTheSubnetworkNameInTheLastUsedFolder) {
    QTemporaryDir graphDir;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    DocumentController::FileRequest request = exportAs({});
    EXPECT_EQ(request.kind, DocumentController::FileRequest::Save);
    EXPECT_EQ(request.title, "Export Asset");
    EXPECT_EQ(request.filter, "Zorvan asset (*.zva)");
    EXPECT_EQ(request.start, QDir(elsewhere.path()).absoluteFilePath("subnet1.zva"));

    ASSERT_TRUE(window.document().saveGraphFile(QDir(graphDir.path()).filePath("scene.zvg")));
    // With the current folder set again, the graph's folder can only be proposed because the
    // controller remembers it.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    EXPECT_EQ(exportAs({}).start, QDir(graphDir.path()).absoluteFilePath("subnet1.zva"));

    exportAs(file("first.zva"));
    EXPECT_EQ(exportAs({}).start, QDir(dir.path()).absoluteFilePath("subnet1.zva"));
    // The cancelled export just before has not cleared or replaced the remembered file.
    EXPECT_EQ(window.document().assetFile(), file("first.zva"));
}

TEST_F(AssetExportTest, TheEndingIsKeptInAnyCaseOrAppended) {
    exportAs(file("Upper.ZVA"));
    exportAs(file("plain"));
    EXPECT_EQ(window.document().assetFile(), file("plain.zva"));
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    // A plain sort compares character codes, which puts the capital U before the small p whatever
    // order the folder listing uses.
    files.sort();
    EXPECT_EQ(files, (QStringList{"Upper.ZVA", "plain.zva"}));
    EXPECT_EQ(readAll(file("Upper.ZVA")), readAll(file("plain.zva")));
}

TEST_F(AssetExportTest, ACancelOrAnEngineRefusalWritesNothing) {
    exportAs({});
    EXPECT_TRUE(window.document().assetFile().isEmpty());

    // A usable reply is set so that a dialog opened by mistake would leave a file behind. The
    // refusal has to come before the dialog, hence no request at all.
    answer = file("box.zva");
    requests.clear();
    window.document().onExportAsset(engineId(editorNode("/obj/geo1/subnet1/box1")));
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(
        WarningLog::take(),
        QStringList{"Export Asset: The engine failed to export the asset:\nOnly a SOP subnet can be saved "
                    "as an asset."});
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(window.document().assetFile().isEmpty());
}

// A file size limit of 64 bytes makes the write fail partway. The old content is 14 bytes and is
// written before the limit applies.
TEST_F(AssetExportTest, AnInterruptedWriteKeepsTheOldFile) {
    const QByteArray old = "{\"old\": true}\n";
    writeText(file("kept.zva"), old);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit saved = limit;
    // Only the soft limit is lowered; with the hard limit untouched the process may raise it again
    // afterwards.
    limit.rlim_cur = 64;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write return an error instead, so it must be set before the limit is lowered and put back
    // only after the limit is restored.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    exportAs(file("kept.zva"));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(WarningLog::take(), QStringList{"Export Asset: Cannot write file:\n" + file("kept.zva")});
    EXPECT_EQ(readAll(file("kept.zva")), old);
    // No temporary or partial file may remain beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.zva"});
    EXPECT_TRUE(window.document().assetFile().isEmpty());
}

TEST_F(AssetExportTest, ThePanelOfASubnetworkExportsWithItsPendingExpression) {
    window.resize(1200, 800);
    window.show();
    // A widget gets keyboard focus only in the active window, and the pending text below depends
    // on that focus.
    QApplication::setActiveWindow(&window);
    scene().nodeGraphicsObject(editorNode("/obj/geo1/box1"))->setSelected(true);
    auto* name = window.findChild<QLineEdit*>("ParmNodeName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "box1");
    EXPECT_EQ(window.findChild<QToolButton*>("ParmExportAssetButton"), nullptr);
    scene().clearSelection();
    scene().nodeGraphicsObject(editorNode("/obj/geo1/subnet1"))->setSelected(true);
    settle();
    auto* button = window.findChild<QToolButton*>("ParmExportAssetButton");
    ASSERT_NE(button, nullptr);
    // The spare parameter "amount" has one component, so the single numeric field in the window is
    // its own.
    const QList<NumericLineEdit*> fields = window.findChildren<NumericLineEdit*>();
    ASSERT_EQ(fields.size(), 1);
    fields[0]->setFocus(Qt::OtherFocusReason);
    settle();
    ASSERT_TRUE(fields[0]->hasFocus());
    fields[0]->clear();
    // No Enter follows, so the text is typed but not yet committed when the export starts.
    QTest::keyClicks(fields[0], "2*3");

    // A click on the tool button leaves the focus in the field.
    answer = file("pending.zva");
    button->click();
    ASSERT_EQ(requests.size(), 1u);
    const QJsonArray nodes =
        QJsonDocument::fromJson(readAll(file("pending.zva"))).object().value("nodes").toArray();
    ASSERT_FALSE(nodes.isEmpty());
    EXPECT_EQ(nodes[0].toObject().value("path").toString(), "subnet1");
    // The parameter is saved as the expression 2*3, not as its value 6.
    EXPECT_EQ(nodes[0].toObject().value("parms").toObject().value("amount").toObject(),
              (QJsonObject{{"expr", "2*3"}}));
}

}  // namespace
