// Reviewed deletions and spare-parameter edits in the main window: the review dialogs, the
// undo steps that apply and take them back, and the checks that refuse a changed graph.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <functional>

#include "app/assistant/panel_fixture.h"
#include "app/assistant/support/assistant_test_support.h"
#include "app/mainwindow/window_fixture.h"
#include "assistant/spare_edit.h"
#include "engine/graph_document.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/graphics_view.h"

namespace {

// A copy of what a review dialog held while it was open, so a test can check it after the modal
// call has returned. A title that is still empty means no dialog was recorded, which the refusal
// tests rely on.
struct SeenDialog {
    QString title;
    QSize size;
    QString label;
    QString details;
    QString defaultButton;
    QStringList buttons;
};

// Takes the text by value because remove() edits the string in place. Labels may carry an
// ampersand as a keyboard mnemonic, so "&Cancel" becomes "Cancel" and compares equal to the plain
// text a test gives.
QString plain(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Once the next modal dialog is up (polled, at most 200 times): records it in seen, runs
// meanwhile and presses the button labelled press.
void answerDialog(SeenDialog& seen, const QString& press, std::function<void()> meanwhile,
                  int triesLeft = 200) {
    // Has to be armed before the call that opens the dialog: that call blocks in the dialog's own
    // event loop, and the shot fires there. At 10 ms a try, 200 tries last about two seconds. The
    // lambda copies press and meanwhile but refers to seen, which must therefore outlive the last
    // try.
    QTimer::singleShot(10, [&seen, press, meanwhile, triesLeft] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (triesLeft > 0) {
                // Arms another single shot instead of looping here, since a loop would keep the
                // event loop from reaching the code that opens the dialog.
                answerDialog(seen, press, meanwhile, triesLeft - 1);
            } else {
                ADD_FAILURE() << "no review dialog";
            }
            return;
        }
        // Replaces the whole record, so nothing of an earlier dialog stays in it. The dialog must
        // have a label and a plain text edit; the first of each that is found is read. The default
        // button and the button list start empty and are filled from the loop below.
        seen = {dialog->windowTitle(),
                dialog->size(),
                dialog->findChild<QLabel*>()->text(),
                dialog->findChild<QPlainTextEdit*>()->toPlainText(),
                {},
                {}};
        QPushButton* chosen = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            seen.buttons.append(plain(button->text()));
            if (button->isDefault()) {
                seen.defaultButton = plain(button->text());
            }
            if (plain(button->text()) == press) {
                chosen = button;
            }
        }
        // Runs after the dialog is recorded and before the button is pressed. A change made here
        // is thus missing from the recorded text, but the code that handles the accepted review
        // meets it.
        if (meanwhile) {
            meanwhile();
        }
        if (chosen == nullptr) {
            ADD_FAILURE() << "no button " << press.toStdString();
            // Closes the dialog even though the wanted button is missing; otherwise the modal call
            // under test would not return and the run would hang instead of failing.
            dialog->reject();
            return;
        }
        chosen->click();
    });
}

// Common ground for the deletion and spare-parameter tests. A test first arms answer(), then calls
// apply(), which returns once the dialog has been closed; after that seen holds the dialog and
// messages what the applier reported.
class WindowReview : public WindowTest {
protected:
    QString shown() { return window.form().graphPathComboBox->currentText(); }
    QUndoStack& undo() { return scene().undoStack(); }

    // Once the next modal dialog is up: records it, runs meanwhile and presses the button.
    void answer(const QString& press, std::function<void()> meanwhile = {}) {
        // Only starts the timer and returns at once, so it belongs before apply(). Tests that
        // expect a refusal ahead of the review leave it out.
        answerDialog(seen, press, std::move(meanwhile));
    }

    // Applies the proposal for the context as it stands; the applier's error text.
    QString apply(const QJsonObject& proposal) {
        // Reads the context at the moment of the call, so the proposal is not stale when the
        // applier starts. Tests of stale proposals use applyFor() with a context taken earlier.
        return applyFor(window.assistant().assistantContext(), proposal);
    }
    QString applyFor(const QJsonObject& request, const QJsonObject& proposal) {
        messages.clear();
        // Starts as true so that the check after the call shows the applier has set it to false; a
        // flag left untouched would fail. This holds for accepted, canceled and refused proposals
        // alike.
        bool repair = true;
        const QString error = window.assistant().applyAssistantPlan(request, proposal, messages, repair);
        EXPECT_FALSE(repair);
        return error;
    }

    // The defaulted comparison lets whole maps be compared in one check. Since the id is part of
    // it, an undo that makes a new editor node at the same path and position still fails.
    struct EditorNode {
        nodegraph::NodeId id;
        QPointF position;
        bool operator==(const EditorNode&) const = default;
    };
    // Keyed by path, so two editor nodes with the same path would fall into one entry. Tests that
    // look for nodes brought back twice collect lists of paths or compare node counts instead.
    QMap<QString, EditorNode> editorNodes() {
        QMap<QString, EditorNode> nodes;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (NodeDataModel* node = dataModel(id)) {
                nodes.insert(node->path(),
                             {id, model().nodeData(id, nodegraph::NodeRole::Position).toPointF()});
            }
        }
        return nodes;
    }
    // Gives InvalidNodeId when no editor node has the path, by way of the default passed to
    // value().
    nodegraph::NodeId editorNode(const QString& path) {
        return editorNodes().value(path, {nodegraph::InvalidNodeId, {}}).id;
    }
    // The engine's graph in its saved form. Comparing these bytes before and after shows that a
    // refused or canceled edit left no trace in values, templates or connections.
    QByteArray document() {
        std::string text;
        EXPECT_TRUE(engine().saveGraph(text));
        return QByteArray::fromStdString(text);
    }

    TemporarySettings settings;
    // A member, not a local of the test, because the pending timer shots write to it by reference.
    SeenDialog seen;
    QList<QString> messages;
};

// geo1 holding box1 → xform1 → null1.
class WindowDeletion : public WindowReview {
protected:
    void SetUp() override {
        ids = enterGeoWith({"box", "xform", "null"});
        wire(ids[0], 0, ids[1], 0);
        wire(ids[1], 0, ids[2], 0);
        // Gives null1 a position of its own, so an undo that brought nodes back at some default
        // place would not match the saved positions.
        model().setNodeData(ids[2], nodegraph::NodeRole::Position, QPointF(130, 250));
    }

    // Names xform1 before null1, while the review lists null1 first: the dialog's order is sorted,
    // not that of the proposal.
    const QJsonObject twoNodes{{"delete", QJsonArray{"/obj/geo1/xform1", "/obj/geo1/null1"}}};
    std::vector<nodegraph::NodeId> ids;
};

TEST_F(WindowDeletion, ReviewListsNodesAndConnectionsAndCancelChangesNothing) {
    const QSet<QString> before = enginePaths();
    const int steps = undo().count();
    answer("Cancel");
    // A canceled review is not an error. The text comes back empty, just as after an accepted one,
    // and only the message below tells the two apart.
    EXPECT_EQ(apply(twoNodes), "");
    EXPECT_EQ(seen.title, "Review Node Deletion");
    EXPECT_EQ(seen.size, QSize(560, 340));
    EXPECT_EQ(seen.label, "Delete 2 node(s)? This can be undone.");
    // Ports are counted from one in this text and from zero in wire(): output 0 of box1 into input
    // 0 of xform1 reads "output 1" and "input 1". The first connection is listed although box1
    // stays, because one of its ends goes.
    EXPECT_EQ(seen.details,
              "Nodes\n/obj/geo1/null1\n/obj/geo1/xform1\n\nConnections removed\n"
              "/obj/geo1/box1 (output 1) → /obj/geo1/xform1 (input 1)\n"
              "/obj/geo1/xform1 (output 1) → /obj/geo1/null1 (input 1)");
    EXPECT_EQ(seen.defaultButton, "Cancel");
    EXPECT_TRUE(seen.buttons.contains("Delete Nodes"));
    EXPECT_EQ(messages, QList<QString>({"Deletion canceled."}));
    EXPECT_EQ(enginePaths(), before);
    EXPECT_EQ(undo().count(), steps);
}

TEST_F(WindowDeletion, AcceptUndoAndRedoKeepEditorIdsAndPositions) {
    const QMap<QString, EditorNode> before = editorNodes();
    // null1 is not deleted, but it loses its input when xform1 goes. Its whole engine entry is
    // kept here to show later that undo gives that input back.
    const QJsonObject nullEntry = engineEntry("/obj/geo1/null1");
    const int steps = undo().count();
    answer("Delete Nodes");
    ASSERT_EQ(apply(QJsonObject{{"delete", QJsonArray{"/obj/geo1/xform1"}}}), "");
    EXPECT_EQ(messages, QList<QString>());
    // The node and its two connections go in a single step, so one undo brings all of them back.
    EXPECT_EQ(undo().count(), steps + 1);
    EXPECT_EQ(undo().undoText(), "Delete Nodes with AI");
    QMap<QString, EditorNode> deleted = before;
    deleted.remove("/obj/geo1/xform1");
    EXPECT_EQ(editorNodes(), deleted);
    EXPECT_FALSE(enginePaths().contains("/obj/geo1/xform1"));
    EXPECT_TRUE(engineEntry("/obj/geo1/null1").value("inputs").toArray().isEmpty());
    // Focus is only required when the window is active, since a widget in an inactive window
    // cannot hold it. On a display that never activates the window the check passes by its second
    // half.
    EXPECT_TRUE(window.editorView().hasFocus() || !window.isActiveWindow());

    // Two rounds, because the second undo works on what redo left behind. State that was used up
    // or changed by the first round would show only here.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo().undo();
        EXPECT_EQ(editorNodes(), before);
        EXPECT_EQ(engineEntry("/obj/geo1/null1"), nullEntry);
        // Looks xform1 up by the id it had before the deletion. The two connections are box1 to
        // xform1 and xform1 to null1.
        EXPECT_EQ(model().allConnectionIds(before["/obj/geo1/xform1"].id).size(), 2u);
        EXPECT_EQ(shown(), "/obj/geo1");
        undo().redo();
        EXPECT_EQ(editorNodes(), deleted);
        EXPECT_FALSE(enginePaths().contains("/obj/geo1/xform1"));
    }
    // Undo and redo only move the position within the stack; the count would change if either of
    // them pushed a step of its own.
    EXPECT_EQ(undo().count(), steps + 1);
}

TEST_F(WindowDeletion, SubnetworkIsListedWithItsInsideAndAChangeDuringReviewIsRefused) {
    const nodegraph::NodeId subnet = create("subnet", {0, 400});
    ASSERT_NE(subnet, nodegraph::InvalidNodeId);
    // Goes inside subnet1, so the next two nodes are made there and not in geo1.
    window.sync().onNodeDoubleClicked(subnet);
    ASSERT_EQ(shown(), "/obj/geo1/subnet1");
    ASSERT_NE(create("box", {0, 0}), nodegraph::InvalidNodeId);
    ASSERT_NE(create("null", {0, 200}), nodegraph::InvalidNodeId);
    // Selecting by path also moves the view to the network that holds the node. This brings it
    // back to geo1, and a deletion must name nodes of the current network.
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/subnet1"));
    ASSERT_EQ(shown(), "/obj/geo1");
    QStringList inside;
    // Takes the paths of the engine and of the editor together, since either may know nodes that
    // the other does not list. The set has no fixed order, so the result is sorted before it is
    // compared with the dialog's text.
    for (const QString& path : enginePaths() + editorPaths()) {
        if (isAtOrBelow(path, QStringLiteral("/obj/geo1/subnet1")) && !inside.contains(path)) {
            inside.append(path);
        }
    }
    std::sort(inside.begin(), inside.end());
    // At least subnet1 itself with its box1 and null1; nodes that came with the subnetwork may add
    // to that.
    ASSERT_GE(inside.size(), 3);

    const QSet<QString> before = enginePaths();
    const int steps = undo().count();
    // Deletes a node inside subnet1 while the review is open. The proposal still names an existing
    // node, so the refusal has to come from comparing the contents again after the button was
    // pressed.
    answer("Delete Nodes", [this] { model().deleteNode(editorNode("/obj/geo1/subnet1/box1")); });
    const QString expected = "The nodes changed. Request a new deletion proposal.";
    EXPECT_EQ(apply(QJsonObject{{"delete", QJsonArray{"/obj/geo1/subnet1"}}}), expected);
    EXPECT_EQ(seen.label, QString("Delete %1 node(s)? This can be undone.").arg(inside.size()));
    EXPECT_TRUE(seen.details.startsWith("Nodes\n" + inside.join('\n') + "\n\nConnections removed\n"))
        << seen.details.toStdString();
    EXPECT_EQ(window.statusBar()->currentMessage(), expected);
    // Only the node deleted by hand is gone. The refused deletion has taken nothing further and
    // added no step.
    QSet<QString> handDeleted = before;
    handDeleted.remove("/obj/geo1/subnet1/box1");
    EXPECT_EQ(enginePaths(), handDeleted);
    EXPECT_EQ(undo().count(), steps);
}

// A subnetwork made from the node menu comes with editor input nodes and an output node;
// undoing its deletion brings back exactly those, once each.
TEST_F(WindowDeletion, UndoingTheDeletionOfAMenuMadeSubnetworkBringsBackItsNodesOnce) {
    const nodegraph::NodeId subnet = create("subnet", {0, 400});
    ASSERT_NE(subnet, nodegraph::InvalidNodeId);
    settle();  // the input nodes and the output node follow on the next turn of the event loop
    window.sync().onNodeDoubleClicked(subnet);
    ASSERT_NE(create("box", {0, 0}), nodegraph::InvalidNodeId);
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/subnet1"));
    // Returns a sorted list instead of a set, so a node brought back twice appears twice and
    // breaks the comparison. The slash at the end of the prefix leaves out subnet1 itself.
    const auto inside = [this] {
        QStringList paths;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (NodeDataModel* node = dataModel(id);
                node != nullptr && node->path().startsWith("/obj/geo1/subnet1/")) {
                paths.append(node->path());
            }
        }
        paths.sort();
        return paths;
    };
    // Covers what the view of geo1 shows. Nodes inside subnet1 that an undo left visible in the
    // wrong network would turn up here, though inside() would still match.
    const auto shownNodes = [this] {
        QStringList paths;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (visible(id)) {
                paths.append(dataModel(id)->path());
            }
        }
        paths.sort();
        return paths;
    };
    const QStringList before = inside();
    const QStringList shownBefore = shownNodes();
    // The box made above and five nodes that came with the subnetwork. Without the earlier
    // settle() these might not all exist yet, and the comparison would start from an incomplete
    // list.
    ASSERT_EQ(before.size(), 6) << before.join(' ').toStdString();
    answer("Delete Nodes");
    ASSERT_EQ(apply(QJsonObject{{"delete", QJsonArray{"/obj/geo1/subnet1"}}}), "");
    EXPECT_TRUE(inside().isEmpty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo().undo();
        // The nodes that belong to a subnetwork can follow one turn of the event loop later.
        // Waiting here lets a second set, if one were made on top of the restored one, appear
        // before the lists are compared.
        settle();
        EXPECT_EQ(inside(), before);
        EXPECT_EQ(shownNodes(), shownBefore) << shownNodes().join(' ').toStdString();
        undo().redo();
        settle();
        EXPECT_TRUE(inside().isEmpty());
    }
}

// The same for a subnetwork whose inputs are wired: each wired input has its editor input node
// once, and the wires come back with the subnetwork.
TEST_F(WindowDeletion, UndoingTheDeletionOfAWiredSubnetworkBringsBackItsInputNodesOnce) {
    const nodegraph::NodeId subnet = create("subnet", {0, 400});
    ASSERT_NE(subnet, nodegraph::InvalidNodeId);
    settle();
    // Wires box1 into the first input and xform1 into the second. Both sources stay when subnet1
    // is deleted, so undo has to connect the restored node to nodes that were there all along.
    wire(ids[0], 0, subnet, 0);
    wire(ids[1], 0, subnet, 1);
    settle();
    window.sync().onNodeDoubleClicked(subnet);
    ASSERT_NE(create("box", {0, 0}), nodegraph::InvalidNodeId);
    settle();
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/subnet1"));
    // Hides the fixture's map of the same name on purpose of counting: this one is a list over all
    // editor nodes, in which a doubled path stays visible.
    const auto editorNodes = [this] {
        QStringList paths;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (NodeDataModel* node = dataModel(id); node != nullptr) {
                paths.append(node->path());
            }
        }
        paths.sort();
        return paths;
    };
    const QStringList before = editorNodes();
    const size_t wires = model().allConnectionIds(subnet).size();
    ASSERT_EQ(wires, 2u);
    answer("Delete Nodes");
    ASSERT_EQ(apply(QJsonObject{{"delete", QJsonArray{"/obj/geo1/subnet1"}}}), "");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo().undo();
        settle();
        EXPECT_EQ(editorNodes(), before) << editorNodes().join(' ').toStdString();
        // Stays null when no node has the path. The connection check inside the loop would then
        // never run, and only the check after the loop would fail.
        const NodeDataModel* back = nullptr;
        for (nodegraph::NodeId id : model().allNodeIds()) {
            if (NodeDataModel* node = dataModel(id); node != nullptr && node->path() == "/obj/geo1/subnet1") {
                EXPECT_EQ(model().allConnectionIds(id).size(), wires);
                back = node;
            }
        }
        EXPECT_NE(back, nullptr);
        undo().redo();
        settle();
    }
}

TEST_F(WindowDeletion, UndoingTheDeletionOfTheObjectAroundAMenuMadeSubnetworkBringsItBackOnce) {
    ASSERT_NE(create("subnet", {0, 400}), nodegraph::InvalidNodeId);
    settle();
    const QSet<QString> before = editorPaths();
    // Moves the view up to /obj, the network in which geo1 itself can be deleted.
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1"));
    answer("Delete Nodes");
    ASSERT_EQ(apply(QJsonObject{{"delete", QJsonArray{"/obj/geo1"}}}), "");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo().undo();
        settle();
        EXPECT_EQ(editorPaths(), before);
        // The set of paths above would hide a node that came back twice. Comparing the number of
        // editor nodes with the size of the set shows that each path is there once.
        EXPECT_EQ(model().allNodeIds().size(), static_cast<size_t>(before.size()));
        undo().redo();
        settle();
    }
}

TEST_F(WindowDeletion, DeletingTheShownNetworkMovesTheViewUp) {
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1"));
    ASSERT_EQ(shown(), "/obj");
    const QSet<QString> before = enginePaths();
    // Enters geo1 while the review is open, so the network on show is the one being deleted.
    // Moving the view does not count as a change of the graph, and the deletion goes through.
    answer("Delete Nodes", [this] { window.sync().onNodeDoubleClicked(geo); });
    ASSERT_EQ(apply(QJsonObject{{"delete", QJsonArray{"/obj/geo1"}}}), "");
    EXPECT_EQ(shown(), "/obj");
    EXPECT_TRUE(enginePaths().isEmpty());
    EXPECT_TRUE(editorPaths().isEmpty());
    undo().undo();
    EXPECT_EQ(enginePaths(), before);
    // Undo brings back the nodes but does not enter geo1 again: the object is visible in /obj,
    // while box1 exists and stays hidden.
    EXPECT_EQ(editorNode("/obj/geo1"), geo);
    EXPECT_TRUE(visible(geo));
    EXPECT_FALSE(visible(ids[0]));
}

TEST_F(WindowDeletion, StaleAndUnremovableProposalsAreRefused) {
    // Taken once and used for three proposals. It still fits the graph for the two rows of the
    // table and is out of date only after the node made further down.
    const QJsonObject request = window.assistant().assistantContext();
    struct Case {
        const char* name;
        QJsonObject proposal;
        QString error;
    };
    // Neither row arms an answer, so both refusals must come before a dialog opens. The second
    // names a valid node and is refused only because it also asks for a new one.
    const Case cases[] = {
        {"repeated path", QJsonObject{{"delete", QJsonArray{"/obj/geo1/box1", "/obj/geo1/box1"}}},
         "Deletion requires distinct, removable nodes in the current network: /obj/geo1/box1."},
        {"also builds",
         QJsonObject{{"delete", QJsonArray{"/obj/geo1/box1"}},
                     {"nodes", QJsonArray{QJsonObject{{"id", "b"}, {"type", "box"}}}}},
         "Propose deletion separately from building new nodes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applyFor(request, c.proposal), c.error);
    }
    // One more node in the network is enough to make the earlier context stale, even though the
    // two nodes to be deleted have not changed.
    create("null", {0, 500});
    EXPECT_EQ(
        applyFor(request, twoNodes),
        "The network changed while this proposal was pending. Send a new request for the current graph.");
}

// geo1 holding null1 with a spare float "amp".
class WindowSpareEdit : public WindowReview {
protected:
    void SetUp() override {
        ids = enterGeoWith({"null"});
        // The braces clear the whole template, so fields that are not set below are zero and not
        // random.
        ZV_SpareParmTemplate amp{};
        amp.type = ZV_PARMTYPE_FLOAT;
        amp.name = "amp";
        amp.size = 1;
        ASSERT_EQ(zvAddSpareParm(engine().getSession(), engineId(ids[0]), &amp, -1, nullptr),
                  ZV_RESULT_SUCCESS);
    }

    // Gives an undefined value when the node, its parameters or "amp" is missing, which does not
    // equal a real value in the comparisons.
    QJsonValue amp() { return engineEntry("/obj/geo1/null1").value("parms").toObject().value("amp"); }
    QJsonArray spare() { return engineEntry("/obj/geo1/null1").value("spare").toArray(); }

    // Changes the label and the value together. The label belongs to the template and the value to
    // the parameters, so undo has to put back both.
    const QJsonObject edit{
        {"edit_spare",
         QJsonArray{QJsonObject{
             {"node", "/obj/geo1/null1"}, {"name", "amp"}, {"label", "Amount"}, {"value", 2.5}}}}};
    std::vector<nodegraph::NodeId> ids;
};

TEST_F(WindowSpareEdit, ReviewShowsTheSummariesAndCancelChangesNothing) {
    // Prepares the same edit outside the window. Its summaries serve as the expected text of the
    // dialog, so their wording is not repeated here, only that a blank line separates them.
    const graphassistant::PreparedSpareEdit prepared =
        graphassistant::prepareSpareEdit(document(), edit.value("edit_spare").toArray());
    ASSERT_TRUE(prepared.error.isEmpty()) << prepared.error.toStdString();
    const QByteArray before = document();
    const int steps = undo().count();
    answer("Cancel");
    EXPECT_EQ(apply(edit), "");
    EXPECT_EQ(seen.title, "Review Spare Parameter Edits");
    EXPECT_EQ(seen.size, QSize(560, 340));
    EXPECT_EQ(
        seen.label,
        "Review the type and values before applying. Changing a type or tuple size can affect expressions "
        "that use the parameter.");
    EXPECT_EQ(seen.details, prepared.summaries.join("\n\n"));
    EXPECT_EQ(seen.defaultButton, "Cancel");
    EXPECT_TRUE(seen.buttons.contains("Apply"));
    EXPECT_EQ(messages, QList<QString>({"Parameter edits canceled."}));
    EXPECT_EQ(document(), before);
    EXPECT_EQ(undo().count(), steps);
}

TEST_F(WindowSpareEdit, AcceptUndoAndRedoKeepEditorIdsAndPositions) {
    const QMap<QString, EditorNode> nodes = editorNodes();
    const QJsonValue value = amp();
    const QJsonArray templates = spare();
    answer("Apply");
    ASSERT_EQ(apply(edit), "");
    EXPECT_EQ(undo().undoText(), "Edit Spare Parameters with AI");
    const QJsonValue edited = amp();
    // The stored form of the new value is not spelled out; it only has to differ from the old one.
    // Redo must then give exactly this value again.
    EXPECT_NE(edited, value);
    EXPECT_EQ(spare().first().toObject().value("label"), "Amount");
    // An edit of parameters must leave the editor nodes alone; new ids would break whatever refers
    // to them.
    EXPECT_EQ(editorNodes(), nodes);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo().undo();
        EXPECT_EQ(amp(), value);
        EXPECT_EQ(spare(), templates);
        EXPECT_EQ(editorNodes(), nodes);
        undo().redo();
        EXPECT_EQ(amp(), edited);
        EXPECT_EQ(editorNodes(), nodes);
    }
}

TEST_F(WindowSpareEdit, StepWhoseNodeHasGoneChangesNothing) {
    answer("Apply");
    ASSERT_EQ(apply(edit), "");
    const int steps = undo().count();
    undo().undo();
    // Deletes through the model, which pushes no undo step. A pushed step would discard the undone
    // edit, and redo() would have nothing left to try.
    model().deleteNode(ids[0]);
    const QByteArray before = document();
    undo().redo();
    EXPECT_EQ(window.statusBar()->currentMessage(), "Zorvan could not apply the spare parameter edits.");
    EXPECT_EQ(document(), before);
    // The step that could not be applied leaves the stack, so it cannot be tried again.
    EXPECT_EQ(undo().count(), steps - 1);
}

TEST_F(WindowSpareEdit, ChangedSpareParametersAreRefused) {
    const QJsonObject request = window.assistant().assistantContext();
    // Adds a parameter straight through the engine after the context was taken. Nodes and
    // connections stay the same, so only a comparison of the spare parameters can notice it, and
    // the refusal has its own text.
    ZV_SpareParmTemplate more{};
    more.type = ZV_PARMTYPE_INT;
    more.name = "more";
    more.size = 1;
    ASSERT_EQ(zvAddSpareParm(engine().getSession(), engineId(ids[0]), &more, -1, nullptr), ZV_RESULT_SUCCESS);
    const QByteArray before = document();
    EXPECT_EQ(applyFor(request, edit),
              "The spare parameters changed while this proposal was pending. Send a new request.");
    EXPECT_EQ(document(), before);
    EXPECT_TRUE(seen.title.isEmpty());
}

// A proposal the template and value rules take but the engine loads with warnings (a value's
// expression that does not parse): refused with the engine's text before any review, the graph
// and the undo stack as they were.
TEST_F(WindowSpareEdit, EditThatLoadsWithWarningsIsRefused) {
    const QByteArray before = document();
    const int steps = undo().count();
    const QJsonObject change{
        {"node", "/obj/geo1/null1"}, {"name", "amp"}, {"value", QJsonObject{{"expr", "1 +* ("}}}};
    const graphassistant::PreparedSpareEdit prepared =
        graphassistant::prepareSpareEdit(before, QJsonArray{change});
    // Makes sure the preparation accepts the edit, so that the refusal below can only come from
    // loading the result into the engine.
    ASSERT_TRUE(prepared.error.isEmpty()) << prepared.error.toStdString();
    EXPECT_EQ(apply(QJsonObject{{"edit_spare", QJsonArray{change}}}),
              "Graph loaded with warnings: Invalid expression \"1 +* (\". ");
    EXPECT_TRUE(seen.title.isEmpty());
    EXPECT_EQ(document(), before);
    EXPECT_EQ(undo().count(), steps);
}

// A user's round: a deletion proposed through the panel and the loopback provider, reviewed,
// accepted and undone.
TEST(WindowReviewRound, DeletionFromThePanelsReviewButton) {
    TemporarySettings settings;
    LoopbackHttpServer server;
    graphassistant::storeProfile({graphassistant::localProvider, server.baseUrl(), "m1", {}, {}});
    MainWindow window;
    window.setBatchMode(true);
    int made = -1;
    // Makes the object in the engine alone; the restore that follows gives it an editor node.
    ASSERT_EQ(zvCreateNode(window.engineAdapter().getSession(), 0, "geo", "geo1", 0, &made),
              ZV_RESULT_SUCCESS);
    window.assistant().restoreAssistantScene(QByteArray::fromStdString([&] {
                                                 std::string text;
                                                 window.engineAdapter().saveGraph(text);
                                                 return text;
                                             }()),
                                             {});
    graphassistant::AssistantPanel& panel = window.assistantPanel();
    // The answer has to be waiting before send(), since the request goes to this server through
    // the profile stored above.
    server.enqueue({200,
                    "OK",
                    "application/json",
                    openAiReply(R"({"delete": ["/obj/geo1"], "message": "Removing the object"})"),
                    {}});
    panel.findChild<QPlainTextEdit*>()->setPlainText("remove the object");
    panel.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isBusy(); }, 20000));
    auto* review = panel.findChild<QPushButton*>("assistantReviewButton");
    ASSERT_FALSE(review->isHidden());
    EXPECT_EQ(review->text(), "Review Deletion");

    SeenDialog seen;
    // Armed first, because click() opens the dialog and returns only after it has closed.
    answerDialog(seen, "Delete Nodes", {});
    review->click();
    EXPECT_EQ(seen.details, "Nodes\n/obj/geo1\n\nConnections removed\nNone");
    const QString transcript = panel.findChild<QTextBrowser*>()->toPlainText().trimmed();
    EXPECT_TRUE(transcript.endsWith("Builder\nNodes deleted. Use Undo to restore them."))
        << transcript.toStdString();
    std::string text;
    window.engineAdapter().saveGraph(text);
    // A plain search for the path is enough, as geo1 is the only object in the graph.
    EXPECT_FALSE(QByteArray::fromStdString(text).contains("/obj/geo1"));
    QUndoStack& undo = window.editorScene().undoStack();
    EXPECT_EQ(undo.undoText(), "Delete Nodes with AI");
    undo.undo();
    window.engineAdapter().saveGraph(text);
    EXPECT_TRUE(QByteArray::fromStdString(text).contains("/obj/geo1"));
}

// A deletion awaiting review: the review button shows right-aligned under the transcript.
// Under a virtual display ZV_REVIEW_SHOT names the PNG of the window.
TEST(WindowReviewRound, PendingReviewShowsTheButtonUnderTheTranscript) {
    TemporarySettings settings;
    LoopbackHttpServer server;
    graphassistant::storeProfile({graphassistant::localProvider, server.baseUrl(), "m1", {}, {}});
    MainWindow window;
    window.setBatchMode(true);
    window.resize(1600, 900);
    window.show();
    // Switched on so that the panel takes part in the layout; isVisible() below is true only if
    // all parents of the button are shown as well.
    window.findChild<QCheckBox*>("assistantToggle")->setChecked(true);
    int made = -1;
    ASSERT_EQ(zvCreateNode(window.engineAdapter().getSession(), 0, "geo", "geo1", 0, &made),
              ZV_RESULT_SUCCESS);
    std::string text;
    window.engineAdapter().saveGraph(text);
    ASSERT_TRUE(window.assistant().restoreAssistantScene(QByteArray::fromStdString(text), {}));
    graphassistant::AssistantPanel& panel = window.assistantPanel();
    server.enqueue({200, "OK", "application/json", openAiReply(R"({"delete": ["/obj/geo1"]})"), {}});
    panel.findChild<QPlainTextEdit*>()->setPlainText("remove the object");
    panel.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.isBusy(); }, 20000));
    // Showing the button changes the layout, which Qt does through posted events. A few turns let
    // the positions settle before they are measured.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    auto* review = panel.findChild<QPushButton*>("assistantReviewButton");
    ASSERT_TRUE(review->isVisible());
    const QWidget* transcript = panel.findChild<QTextBrowser*>();
    EXPECT_GE(review->y(), transcript->y() + transcript->height());
    // The gap between the button's right edge and the panel's may be at most 12 pixels: in a panel
    // 400 wide, a button at 290 with width 100 leaves 10 and passes.
    EXPECT_LE(panel.width() - (review->x() + review->width()), 12);
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString file = qEnvironmentVariable("ZV_REVIEW_SHOT");
    // Without the variable the test writes no file and only checks that the window could be
    // grabbed.
    if (!file.isEmpty()) {
        EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();
    }
}

}  // namespace
