// The assistant panel against the loopback server: what Send takes and refuses, the keys of
// the message field, the kept conversation, New Chat, failures and the busy state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include "app/assistant/panel_fixture.h"
#include "assistant/conversation_request.h"
#include "assistant/prompt_texts.h"

using namespace graphassistant;

namespace {

// Drives an AssistantPanel as a user would, by typing, pressing keys, clicking buttons and
// answering dialogs, and judges it by its transcript, its composer and the requests that reached
// the server. A test queues its answers first, then sends, then reads the recorded requests by
// index, so the order of those steps matters. Tests that need a request to stay pending use a
// listening socket that gives no answer, or a slow client program. Changes to the context must
// come before the send that is meant to see them.
const QString greeting = "Describe a procedural object to build, or ask about the active network.";

// Presses the dialog's button with the text once the modal dialog is up, after filling fields.
void answerDialog(const QString& button, const std::function<void(QDialog&)>& fill) {
    // The zero timer is queued before the caller opens the dialog and fires inside the dialog's
    // own event loop, so answerDialog must be called before configure(), which blocks until the
    // dialog closes.
    QTimer::singleShot(0, [button, fill] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(*dialog);
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
            if (candidate->text() == button) {
                candidate->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << button.toStdString();
        // Closes the dialog even when the button is not found; otherwise its event loop would keep
        // the test hanging after the failure is recorded.
        dialog->reject();
    });
}

}  // namespace

TEST_F(PanelTest, SendsUpToSixteenThousandCharactersAndKeepsALongerDraft) {
    struct Case {
        qsizetype length;
        bool sent;
    };
    for (const Case& c : {Case{16000, true}, Case{16001, false}}) {
        SCOPED_TRACE(c.length);
        server.requests.clear();
        // An answer is queued only for the length that gets sent; one queued for the refused draft
        // would wait there for a later request.
        if (c.sent) {
            reply("ok");
        }
        const QString text(c.length, QLatin1Char('a'));
        // The padding adds three characters, so the accepted draft is 16,003 characters long: the
        // limit applies to the trimmed text.
        send("  " + text + "\n", false);
        EXPECT_EQ(server.requests.size(), c.sent ? 1 : 0);
        // A refused draft stays exactly as typed, with its outer spaces and line feed.
        EXPECT_EQ(composer().toPlainText(), c.sent ? QString() : "  " + text + "\n");
        EXPECT_EQ(transcript().endsWith("The message is too long (maximum 16,000 characters)."), !c.sent);
        panel->reset(false);
    }
}

TEST_F(PanelTest, EmptyComposerSendsNothing) {
    send("   \n ");
    // No context call means that a blank draft is dropped before the network is even read.
    EXPECT_EQ(contextCalls, 0);
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(transcript().trimmed(), "Zorvan Assistant\n" + greeting);
}

TEST_F(PanelTest, ReturnSendsShiftReturnBreaksTheLineAndBusyReturnKeepsTheText) {
    // Listens but sends no answer, so the request stays in flight and the panel stays busy for as
    // long as the test needs.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    makePanel(QStringLiteral("http://127.0.0.1:%1/v1").arg(silent.serverPort()));
    setMode(false);
    composer().setPlainText("first");
    // setPlainText() leaves the cursor at the start, where Shift+Return would put the line feed
    // before "first".
    composer().moveCursor(QTextCursor::End);
    QTest::keyClick(&composer(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(composer().toPlainText(), "first\n");
    EXPECT_FALSE(panel->isBusy());

    QTest::keyClick(&composer(), Qt::Key_Return);
    EXPECT_TRUE(panel->isBusy());
    EXPECT_EQ(composer().toPlainText(), "");
    EXPECT_EQ(contextCalls, 1);

    composer().setPlainText("second");
    // The keypad key arrives as Key_Enter with its own modifier, so it is a separate path that
    // must also respect the busy state.
    QTest::keyClick(&composer(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(composer().toPlainText(), "second");
    EXPECT_EQ(contextCalls, 1);
    ASSERT_EQ(panel->conversationMessages().size(), 1);
    EXPECT_EQ(panel->conversationMessages().first().content, "first");

    // Cancelling ends the busy state but keeps the user's message in the conversation, without an
    // answer after it.
    panel->cancel();
    EXPECT_FALSE(panel->isBusy());
    EXPECT_EQ(panel->conversationMessages().size(), 1);
}

TEST_F(PanelTest, TimeoutCancelsAndReports) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    makePanel(QStringLiteral("http://127.0.0.1:%1/v1").arg(silent.serverPort()));
    composer().setPlainText("make a box");
    panel->send();
    auto* timer = panel->findChild<QTimer*>("assistantResponseTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), conversationRequestTimeoutMs);
    // Restarting the same timer with 10 ms replaces the long interval checked above, so the real
    // timeout path runs without the wait.
    timer->start(10);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(transcript().endsWith("The provider took too long to respond."));
    EXPECT_FALSE(timer->isActive());
}

// Example: q9 would be the fifteenth message. The newest eleven of those start with the reply a3,
// which has to go too, so that request carries ten messages from q4 on.
TEST_F(PanelTest, ConversationKeepsElevenMessagesStartingWithTheUser) {
    // Empty answers fail without an assistant message, so the trimming also cuts into replies.
    const QStringList answers = {"a1", "", "a3", "a4", "", "a6", "a7", "a8", "a9", "", "a11"};
    for (qsizetype i = 0; i < answers.size(); ++i) {
        reply(answers[i]);
        send(QStringLiteral("q%1").arg(i + 1), false);
        const QJsonArray messages = requestMessages(i);
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.first().toObject().value("role"), "system");
        // One system message plus at most eleven from the conversation.
        EXPECT_LE(messages.size(), 12);
        ASSERT_GE(messages.size(), 2);
        EXPECT_EQ(messages[1].toObject().value("role"), "user") << i;
        EXPECT_EQ(messages.last().toObject().value("content"), QStringLiteral("q%1").arg(i + 1));
    }
    const QList<ChatMessage>& kept = panel->conversationMessages();
    EXPECT_EQ(kept.first().role, "user");
    EXPECT_EQ(kept.last().content, "a11");
    // The last request is full: the system text, then q5, q6, a6, q7, a7, q8, a8, q9, a9, q10 and
    // q11. q5 and q10 have no reply because their answers were empty.
    EXPECT_EQ(requestMessages(answers.size() - 1).size(), 12);
}

TEST_F(PanelTest, RequestCarriesTheModeSystemTextAndTheContextOnce) {
    for (const bool build : {false, true}) {
        SCOPED_TRACE(build);
        server.requests.clear();
        reply(build ? compact(boxProposal()) : "answer");
        send("hello", build);
        const QJsonArray messages = requestMessages(0);
        ASSERT_EQ(messages.size(), 2);
        const QString expected = baseInstructions() + (build ? buildInstructions() : askInstructions()) +
                                 "\nLive Zorvan context:\n" + compact(context);
        EXPECT_EQ(messages[0].toObject().value("content").toString(), expected);
        // Without the reset, the "hello" exchange of the first pass would be sent again in the
        // second and the count of two messages would fail.
        panel->reset(false);
    }
    EXPECT_EQ(contextCalls, 2);
}

TEST_F(PanelTest, ContextWithoutOperatorsFailsAndKeepsTheText) {
    // The operator catalog is checked before anything is sent, so no request goes out and the
    // composer is not cleared.
    context.remove("operators");
    send("make a box");
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(composer().toPlainText(), "make a box");
    EXPECT_TRUE(transcript().endsWith("Zorvan could not read its operator catalog."));
}

TEST_F(PanelTest, NewChatClearsTranscriptConversationAndDraftAndRestartsImageLinks) {
    reply("fine");
    send("hello", false);
    ASSERT_EQ(panel->conversationMessages().size(), 2);
    ImageAttachment image{"ref.png", QByteArray("x"), "image/png", QImage(4, 3, QImage::Format_RGB32)};
    // The same image is attached twice, yet each copy gets its own link number, 0 and 1.
    panel->message("You", "two", true, {image, image});
    auto* browser = panel->findChild<QTextBrowser*>();
    EXPECT_TRUE(browser->toHtml().contains("zorvan-attachment:/1"));
    composer().setPlainText("draft");

    auto* newChat = [&] {
        for (QPushButton* button : panel->findChildren<QPushButton*>()) {
            if (button->text() == "New Chat") {
                return button;
            }
        }
        // The cast gives both return statements the type QPushButton*, which the deduced return
        // type of the lambda requires.
        return static_cast<QPushButton*>(nullptr);
    }();
    ASSERT_NE(newChat, nullptr);
    newChat->click();
    EXPECT_TRUE(panel->conversationMessages().isEmpty());
    EXPECT_EQ(composer().toPlainText(), "");
    EXPECT_EQ(transcript().trimmed(), "Zorvan Assistant\n" + greeting);

    // Numbering starts again at 0 after New Chat, so the link ending in 1 from the earlier message
    // must not reappear.
    panel->message("You", "", true, {image});
    const QString html = browser->toHtml();
    EXPECT_TRUE(html.contains("zorvan-attachment:/0"));
    EXPECT_FALSE(html.contains("zorvan-attachment:/1"));
    EXPECT_TRUE(html.contains("width=\"4\""));

    composer().setPlainText("kept");
    // With true the draft survives the reset, unlike the New Chat click above, which emptied the
    // composer.
    panel->reset(true);
    EXPECT_EQ(composer().toPlainText(), "kept");
}

TEST_F(PanelTest, TranscriptEscapesMarkupAndBreaksLines) {
    // If the text were taken as HTML, "<Builder>" would disappear as an unknown tag and the line
    // feed would collapse into a space.
    panel->message("<Builder>", "a < b\nc & d", false);
    const QString text = transcript();
    EXPECT_TRUE(text.contains("<Builder>\na < b\nc & d")) << text.toStdString();
}

TEST_F(PanelTest, FailureMasksEveryKeyTypedDuringTheRun) {
    answerDialog("Save", [](QDialog& dialog) {
        dialog.findChild<QComboBox*>("providerList")->setCurrentIndex(0);
        dialog.findChild<QLineEdit*>("modelField")->setText("gpt");
        dialog.findChild<QLineEdit*>("keyField")->setText("sk-first");
    });
    panel->configure();
    answerDialog("Save", [this](QDialog& dialog) {
        dialog.findChild<QComboBox*>("providerList")->setCurrentIndex(localProvider);
        dialog.findChild<QLineEdit*>("baseUrlField")->setText(server.baseUrl());
        dialog.findChild<QLineEdit*>("modelField")->setText("m1");
        // The second key begins with the first. Masking the shorter one first would turn it into
        // "[API key]-and-longer" and leave part of the key readable, so the longer one has to be
        // replaced first.
        dialog.findChild<QLineEdit*>("keyField")->setText("sk-first-and-longer");
    });
    panel->configure();
    // The profile now holds just the second key, so masking "sk-first" as well needs the panel to
    // remember keys from earlier dialogs.
    ASSERT_EQ(panel->activeProfile().apiKey, "sk-first-and-longer");
    server.enqueue({401,
                    "Unauthorized",
                    "application/json",
                    R"({"error":{"message":"refused sk-first-and-longer and sk-first"}})",
                    {}});
    send("hello", false);
    const QString text = transcript();
    EXPECT_FALSE(text.contains("sk-first")) << text.toStdString();
    EXPECT_TRUE(text.contains("refused [API key] and [API key]")) << text.toStdString();
}

namespace {

// Makes the panel anew with a profile of the slow client and sends a request to it.
QProcess* sendToSlowClient(std::unique_ptr<AssistantPanel>& panel, const SlowCliClient& slow,
                           const QJsonObject& context) {
    // The old panel goes first and the profile is stored before the new panel is built, so the new
    // one starts with the slow client.
    panel.reset();
    storeProfile({codexProvider, {}, {}, {}, slow.program()});
    panel = std::make_unique<AssistantPanel>(
        [context] { return context; },
        [](const QJsonObject&, const QJsonObject&, QList<QString>&, bool&) { return QString(); }, nullptr);
    panel->findChild<QPlainTextEdit*>()->setPlainText("make a box");
    panel->send();
    auto* running = panel->findChild<QProcess*>();
    // Null means that no process was created or that it did not start within ten seconds; callers
    // must check before going on.
    return running != nullptr && running->waitForStarted(10000) ? running : nullptr;
}

}  // namespace

TEST_F(PanelTest, StopKillsTheClientAndReturnsToIdleAtOnce) {
    const SlowCliClient slow;
    const QtWarnings warnings;
    // QPointer turns null when the process object is deleted, which lets the test wait for a
    // deletion that happens some time after cancel().
    QPointer<QProcess> running = sendToSlowClient(panel, slow, context);
    ASSERT_FALSE(running.isNull());
    ASSERT_TRUE(panel->isBusy());

    panel->cancel();
    EXPECT_FALSE(panel->isBusy());
    EXPECT_EQ(panel->conversationMessages().size(), 1);
    // Deleted once it has finished, not while it still runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.isNull(); }, 10000));
    // Qt prints this warning when a QProcess is destroyed while its program still runs, so an
    // empty list shows that the program had ended first.
    EXPECT_EQ(warnings.containing("Destroyed while process"), QStringList());
    const QString text = transcript();
    // The user's message is still the last entry: stopping adds no failure notice, not even when
    // the killed client finishes later.
    EXPECT_TRUE(text.endsWith("make a box")) << text.toStdString();
}

TEST_F(PanelTest, DestructionKillsTheClientInFlightAndWaitsForIt) {
    const SlowCliClient slow;
    const QtWarnings warnings;
    ASSERT_NE(sendToSlowClient(panel, slow, context), nullptr);
    panel.reset();
    // Here there is no later event loop pass to finish the job, so the destructor itself has to
    // wait for the killed program.
    EXPECT_EQ(warnings.containing("Destroyed while process"), QStringList());
}
