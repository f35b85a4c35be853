// "Generate Code" in the main window: the menu, the window it opens and its failure message.
#include <gtest/gtest.h>

#include <zorvan.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/mainwindow/window_fixture.h"
#include "codegen/code_dialog.h"

namespace {

class CodeWindowTest : public WindowTest {
protected:
    // The graph written to a file of that name and loaded into the window.
    void loadAs(const QString& fileName) {
        const QString path = dir.filePath(fileName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "{\"format\": \"zorvan.graph\", \"version\": 1, \"time\": 0, \"timeline\": {\"fps\": 60, "
            "\"start\": 0, "
            "\"end\": 4}, \"nodes\": [{\"path\": \"/obj/geo1\", \"type\": \"geo\"}, {\"path\": "
            "\"/obj/geo1/box1\", "
            "\"type\": \"box\", \"flags\": {\"display\": true}}]}");
        file.close();
        window.loadGraphFile(path);
    }

    QList<codegen::CodeDialog*> dialogs() const { return window.findChildren<codegen::CodeDialog*>(); }

    QTemporaryDir dir;
};

TEST_F(CodeWindowTest, MenuOffersTheLanguages) {
    auto* button = window.findChild<QToolButton*>("generateCodeBtn");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QString("Generate Code \u25BE"));
    ASSERT_NE(button->menu(), nullptr);
    const QList<QAction*> actions = button->menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Generate C++ Code");
    EXPECT_EQ(actions[1]->text(), "Generate C# Code");
    EXPECT_EQ(actions[2]->text(), "Generate Swift Code");
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[2]->isEnabled());

    actions[2]->trigger();
    EXPECT_TRUE(dialogs().isEmpty());  // on the next turn of the event loop
    QApplication::processEvents();
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialogs()[0]->windowTitle(), QString("Swift Code \u2014 ZorvanScene"));
}

TEST_F(CodeWindowTest, TitlesNameTheLanguageAndTheFile) {
    struct Case {
        QString file;
        int language;
        QString title;
        QString creation;
    };
    const Case cases[] = {
        {"castle.zvg", 2, "Swift Code \u2014 castle", "b.sop(geo1, \"box\", \"box1\")"},
        {"castle.zvg", 0, "C++ Code \u2014 castle", "b.sop(geo1, \"box\", \"box1\")"},
        {"scene.final.zvg", 0, "C++ Code \u2014 scene.final", "b.sop(geo1, \"box\", \"box1\")"},
        {"castle.zvg", 1, "C# Code \u2014 castle", "ZvNode box1 = geo1.Create(\"box\", \"box1\")"},
    };
    for (const Case& c : cases) {
        loadAs(c.file);
        const int before = dialogs().size();
        window.onGenerateCode(c.language);
        ASSERT_EQ(dialogs().size(), before + 1) << c.file.toStdString();
        codegen::CodeDialog* dialog = nullptr;
        for (codegen::CodeDialog* d : dialogs()) {
            if (d->windowTitle() == c.title) {
                dialog = d;
            }
        }
        ASSERT_NE(dialog, nullptr) << c.title.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isModal());
        const QString code = dialog->view()->toPlainText();
        EXPECT_TRUE(code.contains(c.creation)) << code.toStdString();
    }
    EXPECT_TRUE(
        dialogs().last()->view()->toPlainText().contains("public sealed class Castle : ZorvanGraphBuilder"));
}

TEST_F(CodeWindowTest, WithoutAFileTheSceneIsZorvanScene) {
    window.onGenerateCode(0);
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialogs()[0]->windowTitle(), QString("C++ Code \u2014 ZorvanScene"));
    EXPECT_TRUE(dialogs()[0]->view()->toPlainText().contains("void sceneZorvanScene(Vessimar& b)"));
}

QStringList capturedWarnings;

void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) {
        capturedWarnings << text;
    }
}

TEST_F(CodeWindowTest, AClosedSessionGivesTheFailureMessage) {
    zvCloseSession(engine().getSession());
    capturedWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    window.onGenerateCode(0);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_TRUE(capturedWarnings.contains("Generate Code: The engine failed to serialize the graph."))
        << capturedWarnings.join("|").toStdString();
}

}  // namespace
