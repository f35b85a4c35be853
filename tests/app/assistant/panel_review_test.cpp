// Deletion and spare-parameter proposals in the panel: listed, put up for review behind the
// review button, applied through the applier, dropped by Send and New Chat.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QVBoxLayout>

#include "app/assistant/panel_fixture.h"

using namespace graphassistant;

namespace {

// Each proposal test queues a model answer, sends a message, and then reads the transcript, the
// review button and the list of applied proposals. The context built in SetUp decides which nodes
// and spare parameters a proposal may name, while applyError, applyWarnings and applyNeedsRepair
// set the outcome of applying one.
class PanelReview : public PanelTest {
protected:
    // The base set-up runs first and these keys are added on top. xform1 is listed as a node but
    // has no entry in spare_targets, so it can be deleted while a spare edit on it is refused.
    void SetUp() override {
        PanelTest::SetUp();
        context.insert("nodes", QJsonArray{QJsonObject{{"path", "/obj/geo1/box1"}, {"type", "box"}},
                                           QJsonObject{{"path", "/obj/geo1/xform1"}, {"type", "xform"}}});
        context.insert(
            "spare_targets",
            QJsonArray{QJsonObject{{"path", "/obj/geo1/box1"},
                                   {"spare", QJsonArray{QJsonObject{{"name", "amp"}, {"type", "float"}},
                                                        QJsonObject{{"name", "n"}, {"type", "int"}}}}}});
    }

    // The transcript with its bubbles one line apart.
    QString bubbles() { return transcript().replace("\n\n\n\n", "\n"); }

    // Looked up by object name on each call, so renaming the button in the panel breaks these
    // tests.
    QPushButton& review() { return *panel->findChild<QPushButton*>("assistantReviewButton"); }

    // The nodes stand in the reverse of their context order, so the listing test shows that the
    // proposal's own order is kept.
    QJsonObject deletion = QJsonObject{{"delete", QJsonArray{"/obj/geo1/xform1", "/obj/geo1/box1"}}};
    QJsonObject spareEdit = QJsonObject{
        {"edit_spare", QJsonArray{QJsonObject{{"node", "/obj/geo1/box1"}, {"name", "amp"}, {"label", "Amp"}},
                                  QJsonObject{{"node", "/obj/geo1/box1"}, {"name", "n"}, {"value", 3}}}},
        {"message", "Relabelled"}};
};

TEST_F(PanelReview, ReviewButtonIsAHiddenPrimaryButtonRightAlignedUnderTheStatusRow) {
    QPushButton& button = review();
    // isHidden reports the button's own state, whether or not the panel is on screen; isVisible
    // would also depend on its parents.
    EXPECT_TRUE(button.isHidden());
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_TRUE(button.property("primary").toBool());
    auto* layout = qobject_cast<QVBoxLayout*>(panel->layout());
    ASSERT_NE(layout, nullptr);
    const int index = layout->indexOf(&button);
    // indexOf gives -1 for a widget outside the layout. Requiring more than 0 also ensures that
    // there is an item before the button.
    ASSERT_GT(index, 0);
    EXPECT_EQ(layout->itemAt(index)->alignment(), Qt::AlignRight);
    // The row before it holds the status label.
    QLayout* status = layout->itemAt(index - 1)->layout();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->count(), 2);
}

TEST_F(PanelReview, ProposalsAreListedAndAppliedFromTheReviewButton) {
    struct Case {
        const char* name;
        QJsonObject proposal;
        QString listed;
        QString buttonText;
        QString applied;
    };
    const Case cases[] = {
        {"deletion", deletion, "Builder\nProposed for deletion\n/obj/geo1/xform1\n/obj/geo1/box1",
         "Review Deletion", "Nodes deleted. Use Undo to restore them."},
        {"spare edit", spareEdit,
         "Assistant\nRelabelled\nBuilder\nProposed parameter edits\n/obj/geo1/box1 · amp\n/obj/geo1/box1 · n",
         "Review Parameter Edits", "Spare parameters updated. Use Undo to restore them."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->reset(false);
        applied.clear();
        replyWith(c.proposal);
        send("change it");
        // Sending merely lists the proposal; the applier must not run until the button is pressed.
        EXPECT_TRUE(applied.isEmpty());
        EXPECT_TRUE(bubbles().endsWith(c.listed)) << bubbles().toStdString();
        EXPECT_FALSE(review().isHidden());
        EXPECT_EQ(review().text(), c.buttonText);
        EXPECT_EQ(panel->proposalUnderReview(), c.proposal);
        ASSERT_EQ(panel->conversationMessages().size(), 2);
        // The model's turn is stored as the compact JSON of the proposal, not as the text listed
        // in the transcript.
        EXPECT_EQ(panel->conversationMessages().last().content, compact(c.proposal));

        review().click();
        ASSERT_EQ(applied.size(), 1);
        EXPECT_EQ(applied.first().proposal, c.proposal);
        EXPECT_EQ(applied.first().context, context);
        EXPECT_TRUE(transcript().endsWith("Builder\n" + c.applied)) << transcript().toStdString();
        EXPECT_TRUE(review().isHidden());
        EXPECT_TRUE(panel->proposalUnderReview().isEmpty());
        // A successful edit adds a transcript line but no conversation message, so the count stays
        // at the question and its answer.
        EXPECT_EQ(panel->conversationMessages().size(), 2);
        // A second press has nothing left to apply.
        panel->applyReviewedEdit();
        EXPECT_EQ(applied.size(), 1);
    }
}

TEST_F(PanelReview, RefusedProposalsStayInTheConversation) {
    struct Case {
        const char* name;
        QJsonObject proposal;
        QString shown;
    };
    // Each half is acceptable alone, since box1 is a known node and spareEdit is applied in the
    // test above. The refusal therefore comes from combining the two keys.
    QJsonObject both = spareEdit;
    both.insert("delete", QJsonArray{"/obj/geo1/box1"});
    const Case cases[] = {
        {"unknown node", QJsonObject{{"delete", QJsonArray{"/obj/geo1/gone"}}},
         "Deletion requires distinct, removable nodes in the current network: /obj/geo1/gone."},
        {"both keys are a spare edit", both,
         "Propose spare parameter edits separately from building or deleting nodes."},
        {"not a spare parameter",
         QJsonObject{{"edit_spare", QJsonArray{QJsonObject{
                                        {"node", "/obj/geo1/xform1"}, {"name", "amp"}, {"label", "A"}}}}},
         "amp on /obj/geo1/xform1 is not an existing spare parameter in this network."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->reset(false);
        replyWith(c.proposal);
        send("change it");
        EXPECT_TRUE(transcript().endsWith("Builder\n" + c.shown)) << transcript().toStdString();
        EXPECT_TRUE(review().isHidden());
        EXPECT_TRUE(panel->proposalUnderReview().isEmpty());
        ASSERT_EQ(panel->conversationMessages().size(), 2);
        EXPECT_EQ(panel->conversationMessages().last().role, "assistant");
        // The stored turn is the refused proposal itself; the reason for refusing it appears in
        // the transcript.
        EXPECT_EQ(panel->conversationMessages().last().content, compact(c.proposal));
    }
    // The list is not cleared between the cases, so one check after the loop covers all three.
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(PanelReview, RejectedReviewGoesToTheModelBeforeTheNextMessage) {
    applyError = "The nodes changed. Request a new deletion proposal.";
    replyWith(deletion);
    send("remove them");
    review().click();
    EXPECT_TRUE(transcript().endsWith("Builder\n" + applyError));
    EXPECT_TRUE(review().isHidden());

    reply("fine");
    send("what now?", false);
    // Request 0 carried "remove them", so request 1 is the one sent for "what now?".
    const QJsonArray messages = requestMessages(1);
    ASSERT_GE(messages.size(), 3);
    EXPECT_EQ(messages[messages.size() - 2].toObject().value("role"), "user");
    // The rejection is a user message of its own, placed directly before the new question instead
    // of being merged into it.
    EXPECT_EQ(messages[messages.size() - 2].toObject().value("content"),
              "Builder rejected the proposal: " + applyError);
    EXPECT_EQ(messages.last().toObject().value("content"), "what now?");
}

TEST_F(PanelReview, CanceledReviewShowsTheNoteAndTellsTheModelNothing) {
    // A warning without an error is how this test models a cancel. The note takes the place of the
    // usual success line, and the count of 2 shows that no rejection was queued for the model.
    applyWarnings = {"Deletion canceled."};
    replyWith(deletion);
    send("remove them");
    review().click();
    EXPECT_TRUE(transcript().endsWith("Builder\nDeletion canceled."));
    EXPECT_EQ(panel->conversationMessages().size(), 2);
    EXPECT_TRUE(review().isHidden());
}

TEST_F(PanelReview, SendAndNewChatDropAPendingProposal) {
    for (const bool newChat : {false, true}) {
        SCOPED_TRACE(newChat);
        replyWith(deletion);
        send("remove them");
        ASSERT_FALSE(review().isHidden());
        if (newChat) {
            panel->reset(false);
        } else {
            // Even a plain answer without a proposal drops the pending one.
            reply("sure");
            send("never mind", false);
        }
        EXPECT_TRUE(review().isHidden());
        EXPECT_TRUE(panel->proposalUnderReview().isEmpty());
        // Called directly to show that nothing is still held behind the hidden button.
        panel->applyReviewedEdit();
        EXPECT_TRUE(applied.isEmpty());
    }
}

TEST_F(PanelReview, ReviewWaitsWhileBusyAndSurvivesStop) {
    replyWith(deletion);
    send("remove them");
    // Stopped before the event loop runs, the check never gets its answer.
    panel->checkConnection();
    ASSERT_TRUE(panel->isBusy());
    // While busy the button is disabled but not hidden, and cancel enables it again with the same
    // proposal still pending.
    EXPECT_FALSE(review().isEnabled());
    panel->cancel();
    EXPECT_TRUE(review().isEnabled());
    EXPECT_FALSE(review().isHidden());
    EXPECT_FALSE(panel->proposalUnderReview().isEmpty());
}

TEST_F(PanelReview, ProposalsOtherThanBuildsDuringARepairAskForNewNodes) {
    applyError = "Cook failed";
    applyNeedsRepair = true;
    // All three answers are queued up front because a single send uses them up: the build fails to
    // cook, then the deletion and the spare edit arrive as repair attempts and are turned down.
    replyWith(boxProposal());
    replyWith(deletion);
    replyWith(spareEdit);
    send("make a box");
    ASSERT_EQ(server.requests.size(), 3);
    // Request 1 reports the cook error. Request 2 follows the deletion and reports that a repair
    // must propose new nodes. The spare edit answers request 2 and ends the third attempt, so no
    // fourth request is made.
    for (const qsizetype request : {1, 2}) {
        const QJsonArray messages = requestMessages(request);
        EXPECT_TRUE(messages.last().toObject().value("content").toString().endsWith(
            request == 1 ? "Builder diagnostic:\nCook failed"
                         : "Builder diagnostic:\nA build repair must only propose new nodes."));
    }
    EXPECT_TRUE(transcript().endsWith("Could not build a working graph after 3 attempts."));
    EXPECT_TRUE(review().isHidden());
}

}  // namespace
