// What the panel makes of a reply: connection checks, answers, questions, builds, and the
// repair round trips of a build that failed.
#include <gtest/gtest.h>

#include "app/assistant/panel_fixture.h"

using namespace graphassistant;

namespace {

// Follows a reply from the server through the panel: it is cleaned, parsed and then built, shown
// as a question or answer, or sent back for repair. The fixture's applier records each build and
// returns the error a test has set, so counts of requests and of applier calls together tell where
// a reply was turned down. Replies are queued in the order in which the attempts will use them,
// before the send. Attempts that failed are kept apart from the conversation and must leave no
// trace in it.
const QString repairIntro = "Zorvan rejected the previous build attempt.";

// In a repair request the last message is the prompt with the diagnostic, so this is how the tests
// read it.
QString lastUserContent(const QJsonArray& messages) {
    return messages.last().toObject().value("content").toString();
}

}  // namespace

TEST_F(PanelTest, BuildRepliesAreCleanedThenBuiltRepairedOrAnswered) {
    struct Case {
        const char* name;
        QString reply;
        int applied;    // applier calls
        int repairs;    // requests after the first
        QString shown;  // the transcript ends with it
    };
    const QString box = compact(boxProposal("Made it"));
    const QString question = compact(QJsonObject{{"nodes", QJsonArray{}}, {"message", "Which size?"}});
    const QString empty = compact(QJsonObject{{"nodes", QJsonArray{}}});
    // The fence counts only at the very start of the reply, so "Here:" before it makes the JSON
    // unreadable and costs one repair. An empty node list is a question when it comes with a
    // message and a failure without one.
    const Case cases[] = {
        {"think block and a JSON fence in capitals", "<think>plan</think>\n```JSON\n" + box + "\n```", 1, 0,
         "Made it\n\nBuilt nodes (1)\nbox"},
        {"plain object", box, 1, 0, "Made it\n\nBuilt nodes (1)\nbox"},
        {"question", question, 0, 0, "Which size?"},
        {"text before the fence", "Here:\n```json\n" + box + "\n```", 1, 1,
         "Made it\n\nBuilt nodes (1)\nbox"},
        {"unclosed fence with many line feeds", "```json\n{\"a\":1}" + QString(200000, '\n') + "x", 1, 1,
         "Made it\n\nBuilt nodes (1)\nbox"},
        {"no nodes and no message", empty, 1, 1, "Made it\n\nBuilt nodes (1)\nbox"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each pass so that the counts and request indices below start from zero for
        // every case.
        server.requests.clear();
        applied.clear();
        panel->reset(false);
        reply(c.reply);
        if (c.repairs > 0) {
            reply(box);
        }
        send("make a box");
        EXPECT_EQ(applied.size(), c.applied);
        EXPECT_EQ(server.requests.size(), 1 + c.repairs);
        EXPECT_TRUE(transcript().trimmed().endsWith(c.shown)) << transcript().right(200).toStdString();
        // The repair messages are dropped once the run ends; left behind, they would be added to
        // the next request.
        EXPECT_TRUE(panel->repairConversation().isEmpty());
        // Only the final reply reaches the conversation.
        ASSERT_EQ(panel->conversationMessages().size(), 2);
        EXPECT_EQ(panel->conversationMessages().last().role, "assistant");
        if (c.repairs > 0) {
            const QJsonArray messages = requestMessages(1);
            // System text, the user's message, the rejected reply and the repair prompt.
            ASSERT_EQ(messages.size(), 4);
            // The rejected reply goes back to the model as the assistant's message, cut to 24,000
            // characters. The case with 200,000 line feeds is the one that reaches the cut.
            EXPECT_EQ(messages[2].toObject().value("content").toString(), c.reply.left(24000));
            EXPECT_TRUE(lastUserContent(messages).startsWith(repairIntro));
        }
    }
}

TEST_F(PanelTest, BuildSummaryNamesNodesAndControls) {
    QJsonObject proposal = boxProposal();
    proposal.insert("nodes", QJsonArray{QJsonObject{{"id", "b"}, {"type", "box"}},
                                        QJsonObject{{"id", "c"}, {"type", "box"}}});
    // The percent signs must be shown as they are: filling the summary with chained arg() calls
    // would replace them with later values.
    proposal.insert("message", "Two %2 boxes %1");
    // The second label is a number and not a string, so the summary falls back to the control's
    // name, count.
    proposal.insert("controls", QJsonArray{QJsonObject{{"name", "size"}, {"label", "Size"}, {"value", 1.5}},
                                           QJsonObject{{"name", "count"}, {"label", 3}, {"value", 2}}});
    replyWith(proposal);
    send("two boxes");
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.first().proposal, proposal);
    EXPECT_EQ(applied.first().context, context);
    const QString text = transcript();
    // The nodes appear as "box, box" and not by their proposed ids b and c.
    EXPECT_TRUE(text.contains("Assistant\nTwo %2 boxes %1\n\nBuilt nodes (2)\nbox, box\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("Builder\nEditable controls: Size, count")) << text.toStdString();
}

TEST_F(PanelTest, FailedBuildsAreRepairedTwiceThenGivenUp) {
    // Longer than the diagnostic limit, so the cut to 6,000 characters shows in the last prompt.
    applyError = QString(10000, 'e');
    applyNeedsRepair = true;
    // An empty reply fails before the applier is reached, which is why three requests lead to only
    // two builds.
    reply("");
    reply(compact(boxProposal()));
    reply(compact(boxProposal()));
    send("make a box");
    EXPECT_EQ(server.requests.size(), 3);
    EXPECT_EQ(applied.size(), 2);
    EXPECT_TRUE(transcript().endsWith("Could not build a working graph after 3 attempts."));
    EXPECT_TRUE(panel->repairConversation().isEmpty());

    const QJsonArray second = requestMessages(1);
    ASSERT_EQ(second.size(), 4);
    EXPECT_EQ(second[2].toObject().value("role"), "assistant");
    // The empty reply is sent back as a visible text, so the assistant message between the two
    // user messages is not blank.
    EXPECT_EQ(second[2].toObject().value("content"), "[No reply]");
    EXPECT_TRUE(lastUserContent(second).endsWith(
        "Builder diagnostic:\nExpected a JSON object with the complete graph."));

    const QJsonArray third = requestMessages(2);
    // Each failed attempt adds a pair of reply and prompt: 2 messages in the first request, 4 in
    // the second and 6 in the third.
    ASSERT_EQ(third.size(), 6);
    const QString prompt = lastUserContent(third);
    EXPECT_TRUE(prompt.startsWith(repairIntro));
    EXPECT_TRUE(prompt.endsWith("Builder diagnostic:\n" + QString(6000, 'e')));
    // The conversation holds the user's message alone: failed attempts never reach it.
    ASSERT_EQ(panel->conversationMessages().size(), 1);
}

TEST_F(PanelTest, ApplierFailureWithoutRepairIsReported) {
    // applyNeedsRepair is not set here, so the error ends the run: it is shown as it is and no
    // second request follows.
    applyError =
        "The network changed while this proposal was pending. Send a new request for the current graph.";
    replyWith(boxProposal());
    send("make a box");
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(transcript().endsWith(applyError));
}

TEST_F(PanelTest, QuestionDuringARepairAsksForAReplacement) {
    applyError = "Cook failed";
    applyNeedsRepair = true;
    replyWith(boxProposal());
    // As a first reply this would be shown as a question. During a repair it counts as a failed
    // attempt, since a graph is owed by then.
    replyWith(QJsonObject{{"nodes", QJsonArray{}}, {"message", "Which size?"}});
    // The fence is never closed, so the third reply cannot be read either and uses up the last
    // attempt.
    reply("```json\n{\"not\": \"a graph\"}");
    send("make a box");
    ASSERT_EQ(server.requests.size(), 3);
    EXPECT_TRUE(
        lastUserContent(requestMessages(2)).endsWith("The reply did not contain a replacement graph."));
    EXPECT_TRUE(transcript().endsWith("Could not build a working graph after 3 attempts."));
}

TEST_F(PanelTest, ExistingNodesAreSourcesOnlyBelowTheRoot) {
    QJsonObject operators = context.value("operators").toObject();
    operators.insert("xform", QJsonObject{{"inputs", QJsonArray{"Input"}},
                                          {"outputs", QJsonArray{"Output"}},
                                          {"params", QJsonObject{}}});
    // value().toObject() returned a copy, so the extended catalog has to be put back into the
    // context.
    context.insert("operators", operators);
    context.insert("nodes", QJsonArray{QJsonObject{{"path", "/obj/geo1/box1"}, {"type", "box"}}});
    const QJsonObject fromExisting{
        {"nodes",
         QJsonArray{QJsonObject{
             {"id", "x"},
             {"type", "xform"},
             {"inputs", QJsonArray{QJsonObject{{"from", "/obj/geo1/box1"}, {"output", 0}, {"input", 0}}}}}}},
        {"display", "x"}};
    struct Case {
        QString network;
        int requests;
        QString builtType;
    };
    // Inside /obj/geo1 the existing box may feed the new node, so the first reply is built. At
    // /obj the same proposal is refused before the applier sees it, and the repair reply with the
    // plain box is built instead: two requests but one build.
    for (const Case& c : {Case{"/obj/geo1", 1, "xform"}, Case{"/obj", 2, "box"}}) {
        SCOPED_TRACE(c.network.toStdString());
        context.insert("network", c.network);
        applied.clear();
        server.requests.clear();
        panel->reset(false);
        replyWith(fromExisting);
        if (c.requests > 1) {
            replyWith(boxProposal());
        }
        send("transform the box");
        EXPECT_EQ(server.requests.size(), c.requests);
        ASSERT_EQ(applied.size(), 1);
        EXPECT_EQ(applied.first().proposal["nodes"][0]["type"], c.builtType);
    }
}

TEST_F(PanelTest, AskAnswersAreShownWholeAndStoredCut) {
    // The transcript shows all 30,000 letters, while the stored message, which later requests
    // carry, stops at 24,000.
    const QString answer = QString(30000, 'w') + "  ";
    reply(answer);
    send("explain", false);
    ASSERT_EQ(panel->conversationMessages().size(), 2);
    EXPECT_EQ(panel->conversationMessages().last().content, answer.left(24000));
    EXPECT_TRUE(transcript().contains(QString(30000, 'w')));

    reply("  \n ");
    send("again", false);
    EXPECT_TRUE(transcript().endsWith("The provider returned an empty answer."));
    // Two messages from the first exchange plus the user's "again": the blank answer is reported
    // but not stored.
    EXPECT_EQ(panel->conversationMessages().size(), 3);
}

TEST_F(PanelTest, ConnectionCheckJudgesTheReply) {
    struct Case {
        QString reply;
        bool connected;
    };
    // The value must be the boolean true; the string "true" is valid JSON but fails. A fence
    // around the object is allowed, as the first case shows.
    const Case cases[] = {{"```json\n{\"connected\": true}\n```", true},
                          {"{\"connected\": \"true\"}", false},
                          {"connected", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        server.requests.clear();
        reply(c.reply);
        panel->checkConnection();
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(server.requests.size(), 1);
        const QJsonArray messages = requestMessages(0);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].toObject().value("role"), "user");
        const QString name = panel->providerName();
        // Even a reply in the wrong form proves that the provider answered, so both outcomes say
        // that it responded.
        EXPECT_TRUE(transcript().endsWith(
            c.connected ? name + " responded and returned valid JSON."
                        : name + " responded. Its reply did not match the requested JSON format."));
        EXPECT_TRUE(panel->conversationMessages().isEmpty());
    }
    // Over all three checks the network was not read once: a connection check sends no context.
    EXPECT_EQ(contextCalls, 0);
}
