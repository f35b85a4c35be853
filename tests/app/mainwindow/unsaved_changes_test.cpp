/*
 * Checks when the window regards its graph as changed, how the title shows it, and what happens
 * when changes would be lost by closing or by opening another graph. File dialogs are replaced by
 * a function that records the request and returns a prepared path, and the message box is clicked
 * by a timer. A test therefore has to set answer and call answerWith before the action that asks,
 * because that action does not return until the box is answered.
 */
#include <zorvan.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>

#include "window_fixture.h"

namespace {

// A window whose file dialogs answer from `answer` and are recorded, with the graph geo1
// holding a box, and a watcher that answers the window's question about unsaved changes.
class UnsavedTest : public WindowTest {
protected:
    // The title is taken before a test edits anything, so base is the unmarked form that the later
    // comparisons add "*" to.
    UnsavedTest() : base(window.windowTitle()) {
        window.document().setFileDialog([this](const DocumentController::FileRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }

    // Answers the next question with button; its title goes to asked.
    void answerWith(QMessageBox::StandardButton button) {
        // The timer fires in the event loop that the modal box runs, while the call that opened it
        // is still waiting. If no message box is active at that moment, nothing is clicked or
        // recorded, and the answer is used up.
        QTimer::singleShot(0, &window, [this, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked.push_back(box->windowTitle());
                box->button(button)->click();
            }
        });
    }

    // A box made in geo1; the window shows geo1.
    void edit() { box = enterGeoWith({"box"})[0]; }

    QString file(const QString& name) const { return dir.filePath(name); }

    bool written(const QString& path) const { return QFile::exists(path); }

    QTemporaryDir dir;
    const QString base;
    std::vector<DocumentController::FileRequest> requests;
    QString answer;
    QStringList asked;
    nodegraph::NodeId box = nodegraph::InvalidNodeId;
};

TEST_F(UnsavedTest, ANewWindowClosesWithoutAsking) {
    answerWith(QMessageBox::Cancel);
    EXPECT_FALSE(window.document().hasUnsavedChanges());
    EXPECT_TRUE(window.close());
    // Lets the queued answer run, so an empty list means that no box was there to be found.
    settle();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(window.windowTitle(), base);
}

TEST_F(UnsavedTest, TheTitleIsMarkedWhileThereAreChangesToSave) {
    edit();
    EXPECT_EQ(window.windowTitle(), "*" + base);
    EXPECT_TRUE(window.document().hasUnsavedChanges());
    // edit leaves two undo steps, and both must go before the graph is back at its unchanged
    // state.
    scene().undoStack().undo();
    scene().undoStack().undo();
    EXPECT_EQ(window.windowTitle(), base) << "undone back to the graph as it was";
    EXPECT_FALSE(window.document().hasUnsavedChanges());
    scene().undoStack().redo();
    scene().undoStack().redo();
    // Saving makes the present state the unchanged one, although the undo stack has moved on since
    // the start.
    ASSERT_TRUE(window.document().saveGraphFile(file("scene.zvg")));
    EXPECT_EQ(window.windowTitle(), base);
    EXPECT_FALSE(window.document().hasUnsavedChanges());
    window.sync().onNodeDisplayFlagClicked(geo);
    EXPECT_EQ(window.windowTitle(), "*" + base) << "an edit outside the undo steps";
}

// One way of closing a changed graph: the button pressed, whether the graph already has a file,
// what the file dialog returns, and then whether the window closes and whether that dialog was
// needed at all.
struct CloseCase {
    const char* label;
    QMessageBox::StandardButton button;
    bool named;
    const char* dialogAnswer;
    bool closes;
    bool dialogAsked;
};

class CloseTest : public UnsavedTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, ClosingWithUnsavedChangesAsksFirst) {
    const CloseCase& c = GetParam();
    const QString named = file("named.zvg");
    if (c.named) {
        ASSERT_TRUE(window.document().saveGraphFile(named));
        // Saving gives the graph its file name; removing the file afterwards means that finding it
        // later proves closing wrote it again.
        QFile::remove(named);
    }
    edit();
    // A case without a dialog answer returns a null path, which stands for a cancelled file
    // dialog.
    answer = *c.dialogAnswer != '\0' ? file(c.dialogAnswer) : QString();
    answerWith(c.button);
    EXPECT_EQ(window.close(), c.closes);
    EXPECT_EQ(asked, QStringList{"Close Graph"});
    EXPECT_EQ(requests.size(), c.dialogAsked ? 1u : 0u);
    // Pressing Save is not enough: when the name is cancelled the window stays open, nothing is
    // written and the title keeps its mark.
    const bool saved = c.closes && c.button == QMessageBox::Save;
    EXPECT_EQ(written(c.named ? named : answer), saved);
    EXPECT_EQ(window.windowTitle(), saved ? base : "*" + base);
}

// The labels become part of the test names, so they may hold only letters, digits and underscores
// and must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Unsaved, CloseTest,
    ::testing::Values(CloseCase{"cancel_keeps_the_window", QMessageBox::Cancel, true, "", false, false},
                      CloseCase{"discard_closes", QMessageBox::Discard, true, "", true, false},
                      CloseCase{"save_writes_the_named_graph", QMessageBox::Save, true, "", true, false},
                      CloseCase{"save_asks_a_name_first", QMessageBox::Save, false, "new.zvg", true, true},
                      CloseCase{"cancelled_name_keeps_the_window", QMessageBox::Save, false, "", false,
                                true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UnsavedTest, OpeningAnotherGraphOverUnsavedChangesAsksFirst) {
    // Saved before the edit, so this file holds an empty graph and can be told apart from the one
    // with the box.
    ASSERT_TRUE(window.document().saveGraphFile(file("other.zvg")));
    edit();
    answerWith(QMessageBox::Cancel);
    window.document().onOpenGraph();
    EXPECT_EQ(asked, QStringList{"Open Graph"});
    // The question comes before the file dialog, so cancelling it means no file is ever asked for.
    EXPECT_TRUE(requests.empty()) << "kept: no graph is chosen";
    EXPECT_TRUE(model().nodeExists(box));

    answer = file("other.zvg");
    answerWith(QMessageBox::Discard);
    window.document().onOpenGraph();
    // One question from each attempt, but only the second went on to the file dialog.
    EXPECT_EQ(asked.size(), 2);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, DocumentController::FileRequest::Open);
    EXPECT_TRUE(model().allNodeIds().empty()) << "the other graph is empty";
    EXPECT_EQ(window.windowTitle(), base);
}

TEST_F(UnsavedTest, EditsThatBypassTheWindowAreFoundBeforeClosing) {
    edit();
    ASSERT_TRUE(window.document().saveGraphFile(file("scene.zvg")));
    const unsigned session = engine().getSession();
    // Calls the engine directly, so the window gets no signal of this or of the parameter change
    // below.
    ASSERT_EQ(zvSetTime(session, 1.5), ZV_RESULT_SUCCESS);
    EXPECT_FALSE(window.document().hasUnsavedChanges()) << "the current time is no edit";
    float size = 0;
    ASSERT_EQ(zvGetParmFloatValues(session, engineId(box), &size, 0, 1), ZV_RESULT_SUCCESS);
    // Adding to the value read makes sure the parameter really differs from what was saved.
    size += 1;
    ASSERT_EQ(zvSetParmFloatValues(session, engineId(box), &size, 0, 1), ZV_RESULT_SUCCESS);
    // No undo step or window action reported the change, so it has to be found by looking at the
    // engine's state when asked.
    EXPECT_TRUE(window.document().hasUnsavedChanges());
    answerWith(QMessageBox::Cancel);
    EXPECT_FALSE(window.close());
    EXPECT_EQ(asked, QStringList{"Close Graph"});
}

TEST_F(UnsavedTest, TheSaveKeyAsksForTheFileStartingAtTheGraphsOwn) {
    ASSERT_TRUE(window.document().saveGraphFile(file("scene.zvg")));
    edit();
    QShortcut* save = nullptr;
    // The shortcut is found by its key sequence, so the test depends on the key binding and not on
    // an object name.
    for (QShortcut* shortcut : window.findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(QKeySequence::Save)) {
            save = shortcut;
        }
    }
    ASSERT_NE(save, nullptr);
    answer = file("scene.zvg");
    // Emitting the signal runs the save action without needing a focused window to receive a key
    // press.
    emit save->activated();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, DocumentController::FileRequest::Save);
    // The dialog is shown even though the graph already has a file, with that file as its starting
    // point.
    EXPECT_EQ(requests[0].start, file("scene.zvg"));
    EXPECT_FALSE(window.document().hasUnsavedChanges());
    EXPECT_EQ(window.windowTitle(), base);
}

}  // namespace
