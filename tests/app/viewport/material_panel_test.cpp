// MaterialPanel over a list and four buttons on the offscreen platform: names, renames, map
// paths, the library file written and read, the load question and the preview queue. Modal
// dialogs are answered from timers through QApplication::activeModalWidget().
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <functional>
#include <memory>

#include "viewport/material_panel.h"

using namespace zorvan3DView;

namespace {

// Answers the modal dialogs that open next, one handler per dialog in order, also a dialog that a
// handler's own action opens. Polling runs on posted events, which (unlike timers) are delivered
// inside a loop that one of them started.
class DialogScript {
public:
    using Handler = std::function<void(QWidget*)>;

    // Only posts the first poll, so nothing is answered until the code under test enters a
    // dialog's event loop. The script must therefore be built before the call that opens the
    // dialog.
    explicit DialogScript(std::deque<Handler> handlers) : handlers_(std::move(handlers)) { schedule(); }
    // A script that goes out of scope with handlers left fails the test, so its scope has to end
    // after the call that opens the dialogs. This is how a dialog that should have appeared but
    // did not is noticed.
    ~DialogScript() { EXPECT_TRUE(handlers_.empty()) << handlers_.size() << " dialogs did not open"; }

private:
    // The queued connection posts the call instead of running it, so poll() never recurses through
    // here. With context_ as the receiver, a poll still pending when the script is destroyed is
    // dropped rather than run on a dead object.
    void schedule() {
        QMetaObject::invokeMethod(
            &context_, [this] { poll(); }, Qt::QueuedConnection);
    }

    void poll() {
        if (handlers_.empty()) {
            return;
        }
        // Posted before the handler runs: a handler may block inside a nested dialog's loop, and
        // only a poll already in the queue can answer that dialog.
        schedule();
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog that was just answered can still be the active modal widget until its loop
        // unwinds; without the check against last_ it would also receive the handler meant for the
        // next dialog. The short sleep keeps the constant reposting from spinning the processor.
        if (modal == nullptr || modal == last_ || !modal->isVisible()) {
            QThread::msleep(1);
            return;
        }
        last_ = modal;
        // Taken off the queue before it is called, so a nested poll finds the next handler at the
        // front and not this one again.
        Handler handler = std::move(handlers_.front());
        handlers_.pop_front();
        handler(modal);
    }

    std::deque<Handler> handlers_;
    QObject context_;
    // A QPointer rather than a raw pointer, so a later dialog allocated at the same address is not
    // mistaken for the one already answered.
    QPointer<QWidget> last_;  // null again once that dialog is gone
};

// The path is captured by value because the handler runs later, from inside the dialog's loop.
DialogScript::Handler chooseFile(const QString& path) {
    return [path](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr) << widget->metaObject()->className();
        dialog->setOption(QFileDialog::DontConfirmOverwrite);  // its question would nest a loop
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
        // through the base still reaches the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();  // runs the file dialog's own checks
    };
}

DialogScript::Handler cancelFile() {
    return [](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    };
}

// Presses a button of a message box after checking its text.
DialogScript::Handler answer(QMessageBox::StandardButton button, const QString& text = {},
                             QString* seen = nullptr) {
    return [button, text, seen](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(box, nullptr) << widget->metaObject()->className();
        if (seen != nullptr) {
            *seen = box->text();
        }
        // An empty expected text skips the comparison, for tests that only care which button is
        // pressed.
        if (!text.isEmpty()) {
            EXPECT_EQ(box->text(), text);
        }
        box->button(button)->click();
    };
}

// Builds a fresh panel for each test, with host as parent of the list, the buttons and the editor.
// Members are destroyed in reverse order, so the spy goes before the widgets and the temporary
// directory goes last.
class MaterialPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        list = new QListWidget(&host);
        for (QToolButton*& button : buttons) {
            button = new QToolButton(&host);
        }
        panel = new MaterialPanel(list, buttons[0], buttons[1], buttons[2], buttons[3]);
        editor = panel->createEditor(&host);
        // The tests rely on the order of these edits: index 0 is the name, and the map paths
        // follow in MaterialMap order. The count of 9 is one name plus eight maps, and a failed
        // check here keeps the test body from indexing past the list.
        edits = editor->findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 9);
        // Created after the panel and editor, so the counts in the tests start at zero and cover
        // only what the test itself does.
        spy = std::make_unique<QSignalSpy>(panel, &MaterialPanel::libraryChanged);
    }

    // Cleaned so that results compare equal to the normalized absolute paths the panel stores.
    QString path(const QString& relative) const { return QDir::cleanPath(dir.filePath(relative)); }

    // Setting text from code does not emit editingFinished, so the rename is called directly, as
    // setMap() does for the paths.
    void rename(const QString& text) {
        edits[0]->setText(text);
        panel->renameMaterial();
    }

    void setMap(MaterialMap map, const QString& text) {
        // Skips the name edit at index 0: BaseColor lands on edits[1], and Opacity, with index 7,
        // on edits[8].
        edits[1 + static_cast<int>(map)]->setText(text);
        panel->setMap(map);
    }

    bool save(const QString& file) {
        // The script outlives the return expression, so its check for unopened dialogs runs after
        // saveLibrary() has finished.
        DialogScript script({chooseFile(file)});
        return panel->saveLibrary();
    }

    // Creates missing parent directories and replaces an existing file. The bytes are flushed when
    // out is destroyed, before the panel opens the file.
    void writeFile(const QString& file, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    QStringList names() const {
        QStringList out;
        for (int row = 0; row < list->count(); ++row) {
            out.append(list->item(row)->text());
        }
        return out;
    }

    QTemporaryDir dir;
    QWidget host;
    QListWidget* list = nullptr;
    QToolButton* buttons[4] = {};
    MaterialPanel* panel = nullptr;
    QWidget* editor = nullptr;
    QList<QLineEdit*> edits;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(MaterialPanelTest, NewMaterialsTakeTheFirstFreeName) {
    EXPECT_FALSE(buttons[3]->isEnabled());
    for (int i = 0; i < 3; ++i) {
        panel->addMaterial();
    }
    EXPECT_EQ(names(), (QStringList{"material", "material1", "material2"}));
    EXPECT_EQ(list->item(2)->toolTip(), "/mat/material2");
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(edits[0]->text(), "material2");
    EXPECT_TRUE(buttons[3]->isEnabled());
    EXPECT_EQ(spy->count(), 3);
    EXPECT_TRUE(panel->isDirty());

    // Removing "material" moves "material1" up to row 0, where it stays current, so the second
    // removal takes it and leaves "material2". Three additions and two removals give the five
    // signals, and the freed name "material" is handed out again.
    list->setCurrentRow(0);
    panel->removeMaterial();
    EXPECT_EQ(list->currentRow(), 0);
    panel->removeMaterial();
    EXPECT_EQ(names(), QStringList{"material2"});
    EXPECT_EQ(spy->count(), 5);
    EXPECT_EQ(panel->library().keys(), QStringList{"material2"});
    panel->addMaterial();
    EXPECT_EQ(names(), (QStringList{"material2", "material"}));
}

TEST_F(MaterialPanelTest, RemovingTheLastMaterialHidesTheEditor) {
    panel->addMaterial();
    // isHidden() reports an explicit hide, whereas isVisible() would be false throughout because
    // host is never shown.
    EXPECT_FALSE(edits[0]->parentWidget()->isHidden());
    panel->removeMaterial();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(buttons[3]->isEnabled());
    EXPECT_TRUE(panel->library().isEmpty());
    EXPECT_TRUE(edits[0]->parentWidget()->isHidden());
    panel->removeMaterial();  // nothing current: nothing happens
    EXPECT_EQ(spy->count(), 2);
}

TEST_F(MaterialPanelTest, RenameNormalizesAndRefusesTakenNames) {
    panel->addMaterial();
    rename(" /mat/ wood ");
    EXPECT_EQ(names(), QStringList{"wood"});
    EXPECT_EQ(panel->library().value("wood").name, "wood");
    EXPECT_FALSE(panel->library().contains("material"));
    EXPECT_EQ(list->item(0)->toolTip(), "/mat/wood");
    EXPECT_EQ(edits[0]->text(), "wood");
    EXPECT_EQ(spy->count(), 2);

    // Normalizes to the name the material already has, so it is neither refused as taken nor
    // signalled as a change.
    rename("/mat/wood");
    EXPECT_EQ(edits[0]->text(), "wood");
    EXPECT_EQ(spy->count(), 2);

    panel->addMaterial();
    // "wood" belongs to the other material, while the blank text and "/mat/" both normalize to an
    // empty name. Each refusal puts the old name back in the edit and emits nothing, so the count
    // stays at three: add, rename, add.
    for (const char* taken : {"wood", "  ", "/mat/"}) {
        DialogScript script(
            {answer(QMessageBox::Ok, "Enter a non-empty name that is unique in the library.")});
        rename(taken);
        EXPECT_EQ(edits[0]->text(), "material") << taken;
    }
    EXPECT_EQ(names(), (QStringList{"wood", "material"}));
    EXPECT_EQ(spy->count(), 3);
}

TEST_F(MaterialPanelTest, MapPathsResolveAgainstTheLibraryDirectory) {
    QDir().mkpath(path("p"));
    panel->addMaterial();
    // No library file exists yet, so the relative path is resolved against the current directory;
    // after the save below, the library's own directory takes over.
    setMap(MaterialMap::Normal, " tex/a.png ");
    EXPECT_EQ(panel->library().value("material").map(MaterialMap::Normal),
              QDir::cleanPath(QDir::current().absoluteFilePath("tex/a.png")));
    EXPECT_EQ(spy->count(), 2);

    ASSERT_TRUE(save(path("p/lib.zvm")));
    setMap(MaterialMap::Roughness, "tex/../tex/a.png");
    EXPECT_EQ(panel->library().value("material").map(MaterialMap::Roughness), path("p/tex/a.png"));
    EXPECT_EQ(edits[1 + static_cast<int>(MaterialMap::Roughness)]->text(), path("p/tex/a.png"));
    EXPECT_EQ(spy->count(), 3);
    setMap(MaterialMap::Roughness, path("p/tex/a.png"));
    EXPECT_EQ(spy->count(), 3);  // the same path again
    setMap(MaterialMap::Roughness, "  ");
    EXPECT_TRUE(panel->library().value("material").map(MaterialMap::Roughness).isEmpty());
    EXPECT_EQ(spy->count(), 4);
}

TEST_F(MaterialPanelTest, SaveWritesTheListInOrderWithRelativePaths) {
    QDir().mkpath(path("p"));
    panel->addMaterial();
    // Named "b" before "a" so that the written file shows list order and not alphabetical order.
    rename("b");
    panel->addMaterial();
    rename("a");
    ASSERT_TRUE(save(path("p/first.zvm")));
    list->setCurrentRow(0);
    setMap(MaterialMap::BaseColor, path("p/tex/a.png"));
    setMap(MaterialMap::Normal, path("q/a.png"));
    ASSERT_TRUE(panel->isDirty());

    // The missing suffix is added on saving. Paths are written relative to the library's
    // directory, so q/a.png beside p becomes "../q/a.png", and maps without a path are left out.
    ASSERT_TRUE(save(path("p/mylib")));
    EXPECT_EQ(panel->libraryPath(), path("p/mylib.zvm"));
    EXPECT_FALSE(panel->isDirty());
    QFile written(path("p/mylib.zvm"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(),
              "[\n"
              "    {\n"
              "        \"baseColor\": \"tex/a.png\",\n"
              "        \"name\": \"b\",\n"
              "        \"normal\": \"../q/a.png\"\n"
              "    },\n"
              "    {\n"
              "        \"name\": \"a\"\n"
              "    }\n"
              "]\n");

    // The suffix is recognized regardless of case, so no second one is appended.
    ASSERT_TRUE(save(path("p/MYLIB.ZVM")));
    EXPECT_EQ(panel->libraryPath(), path("p/MYLIB.ZVM"));
    EXPECT_TRUE(QFile::exists(path("p/MYLIB.ZVM")));
    EXPECT_FALSE(QFile::exists(path("p/MYLIB.ZVM.zvm")));

    DialogScript cancel({cancelFile()});
    EXPECT_FALSE(panel->saveLibrary());
}

TEST_F(MaterialPanelTest, LoadRestoresAbsolutePathsAndQueuesPreviewsTopRowFirst) {
    writeFile(path("p/lib.json"), R"([{"name": " /mat/b", "baseColor": "tex/a.png", "normal": "../q/a.png",
        "metallic": "", "extra": 3}, {"name": "a", "ao": "/abs/ao.png"}, {"name": "c"}])");
    {
        DialogScript script({chooseFile(path("p/lib.json"))});
        panel->loadLibrary();
    }
    EXPECT_EQ(names(), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->item(1)->toolTip(), "/mat/a");
    EXPECT_EQ(panel->libraryPath(), path("p/lib.json"));
    EXPECT_FALSE(panel->isDirty());
    EXPECT_EQ(spy->count(), 1);
    const Material b = panel->library().value("b");
    EXPECT_EQ(b.map(MaterialMap::BaseColor), path("p/tex/a.png"));
    EXPECT_EQ(b.map(MaterialMap::Normal), path("q/a.png"));
    EXPECT_TRUE(b.map(MaterialMap::Metallic).isEmpty());
    EXPECT_EQ(panel->library().value("a").map(MaterialMap::AO), "/abs/ao.png");
    EXPECT_EQ(edits[1]->text(), path("p/tex/a.png"));

    auto* timer = panel->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 0);
    // Reads the flag each row keeps in Qt::UserRole, which is true while its preview is still to
    // be read.
    auto pending = [&] {
        std::vector<bool> out;
        for (int row = 0; row < list->count(); ++row) {
            out.push_back(list->item(row)->data(Qt::UserRole).toBool());
        }
        return out;
    };
    EXPECT_EQ(pending(), (std::vector<bool>{true, true, true}));
    // Called by hand with no event loop running, so the timer cannot fire in between and each call
    // clears exactly one flag, from the top row down.
    panel->readNextPreview();
    EXPECT_EQ(pending(), (std::vector<bool>{false, true, true}));
    panel->readNextPreview();
    EXPECT_EQ(pending(), (std::vector<bool>{false, false, true}));
    panel->readNextPreview();
    timer->stop();
    panel->readNextPreview();
    EXPECT_FALSE(timer->isActive());  // nothing left: the queue stops

    // Editing a map queues only the edited row again, now with a 30 ms interval instead of the 0
    // used after a load.
    list->setCurrentRow(2);
    setMap(MaterialMap::Height, "/h.png");
    EXPECT_EQ(pending(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(timer->interval(), 30);
    EXPECT_TRUE(timer->isActive());
}

TEST_F(MaterialPanelTest, LoadingAnEmptyArrayEmptiesTheLibrary) {
    panel->addMaterial();
    writeFile(path("empty.zvm"), "[]");
    {
        // The file is chosen first; the question about unsaved changes follows because the added
        // material was never saved.
        DialogScript script({chooseFile(path("empty.zvm")), answer(QMessageBox::Discard)});
        panel->loadLibrary();
    }
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(panel->library().isEmpty());
    EXPECT_FALSE(buttons[3]->isEnabled());
    EXPECT_TRUE(edits[0]->parentWidget()->isHidden());
    EXPECT_FALSE(panel->isDirty());
}

TEST_F(MaterialPanelTest, AFailedLoadChangesNothing) {
    panel->addMaterial();
    ASSERT_TRUE(save(path("kept.zvm")));
    panel->addMaterial();  // dirty again
    // Takes the expected wording from Qt itself, so the test does not depend on how the parser
    // phrases its error.
    QJsonParseError parseError;
    QJsonDocument::fromJson("[{\"name\": ", &parseError);
    struct Case {
        const char* file;
        QByteArray bytes;
        QString message;
    };
    // Names are compared after normalization: "/mat/wood" repeats "wood", and " wood" appears
    // trimmed in the roughness message.
    std::vector<Case> cases = {
        {"broken.zvm", "[{\"name\": ", parseError.errorString()},
        {"object.zvm", R"({"name": "wood"})", "Expected a JSON array of materials."},
        {"number.zvm", "[1]", "Each material must have a unique, non-empty name."},
        {"blank.zvm", R"([{"name": ""}])", "Each material must have a unique, non-empty name."},
        {"twice.zvm", R"([{"name": "wood"}, {"name": "/mat/wood"}])",
         "Each material must have a unique, non-empty name."},
        {"rough.zvm", R"([{"name": " wood", "roughness": 0.5}])",
         "The texture path for roughness in wood must be a string."},
        {"null.zvm", R"([{"name": "w", "opacity": null}])",
         "The texture path for opacity in w must be a string."},
    };
    if (geteuid() != 0) {  // root reads any file
        cases.push_back({"locked.zvm", "[]", {}});
    }
    for (const Case& c : cases) {
        writeFile(path(c.file), c.bytes);
        QString message = c.message;
        // Permissions are removed only after the file is written, and a probe open supplies the
        // system's error text to expect.
        if (QString(c.file) == "locked.zvm") {
            QFile::setPermissions(path(c.file), {});
            QFile probe(path(c.file));
            probe.open(QIODevice::ReadOnly);
            message = probe.errorString();
        }
        {
            // The error box comes straight after the file choice even though the library is dirty:
            // a file is checked before the question about unsaved changes is asked.
            DialogScript script({chooseFile(path(c.file)), answer(QMessageBox::Ok, message)});
            panel->loadLibrary();
        }
        EXPECT_EQ(names(), (QStringList{"material", "material1"})) << c.file;
        EXPECT_EQ(panel->library().size(), 2) << c.file;
        EXPECT_EQ(panel->libraryPath(), path("kept.zvm")) << c.file;
        EXPECT_TRUE(panel->isDirty()) << c.file;
    }
    // Only the two additions signalled; neither the save nor a failed load emits libraryChanged.
    EXPECT_EQ(spy->count(), 2);
}

TEST_F(MaterialPanelTest, TheUnsavedChangesQuestion) {
    panel->addMaterial();
    ASSERT_TRUE(save(path("lib.zvm")));
    panel->addMaterial();
    const QString question = "Save changes to the current library before loading another one?";
    {
        DialogScript script({chooseFile(path("lib.zvm")), answer(QMessageBox::Cancel, question)});
        panel->loadLibrary();
    }
    EXPECT_EQ(names(), (QStringList{"material", "material1"}));
    EXPECT_TRUE(panel->isDirty());

    // Saved over the very file being loaded: the library stays as it is.
    {
        DialogScript script(
            {chooseFile(path("lib.zvm")), answer(QMessageBox::Save, question), chooseFile(path("lib.zvm"))});
        panel->loadLibrary();
    }
    EXPECT_EQ(names(), (QStringList{"material", "material1"}));
    EXPECT_FALSE(panel->isDirty());
    EXPECT_EQ(spy->count(), 2);

    // Saved elsewhere: the chosen file loads.
    panel->addMaterial();
    {
        // The third material goes to other.zvm, while lib.zvm still holds the two saved in the
        // block above, so two names come back. The addition and the load raise the count from two
        // to four.
        DialogScript script({chooseFile(path("lib.zvm")), answer(QMessageBox::Save, question),
                             chooseFile(path("other.zvm"))});
        panel->loadLibrary();
    }
    EXPECT_EQ(names(), (QStringList{"material", "material1"}));
    EXPECT_EQ(panel->libraryPath(), path("lib.zvm"));
    EXPECT_FALSE(panel->isDirty());
    EXPECT_EQ(spy->count(), 4);
    QFile other(path("other.zvm"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(other.readAll()).array().size(), 3);
}

}  // namespace
