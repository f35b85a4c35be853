// The command-line client against fake clients: what they are started with, how their
// output is read, and the requests that start nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include "app/assistant/support/assistant_test_support.h"
#include "app/assistant/support/fake_cli_client.h"
#include "assistant/cli_client.h"

using namespace graphassistant;

namespace {

// Arguments that every codex run in these tests starts with. The tests append the parts that vary,
// then compare the whole list, so an option that is added, dropped or moved in the client fails
// here. Position matters for the entries around exec: some options come before that subcommand and
// the others after it.
const QStringList codexFixed = {"--ask-for-approval",
                                "never",
                                "--disable",
                                "shell_tool",
                                "-c",
                                "web_search=disabled",
                                "-c",
                                "cli_auth_credentials_store=auto",
                                "exec",
                                "--ephemeral",
                                "--ignore-user-config",
                                "--sandbox",
                                "read-only",
                                "--skip-git-repo-check",
                                "--color",
                                "never"};
// The claude counterpart of the list above. The input and output formats are not in it because
// they depend on the conversation: the tests append json for plain text and stream-json once an
// image is present. No closing "-" is expected, unlike for codex.
const QStringList claudeFixed = {"--safe-mode",       "--print", "--no-session-persistence",
                                 "--tools",           "",        "--strict-mcp-config",
                                 "--disallowedTools", "mcp__*"};

// The parameters come as name, type, data, but the attachment is filled as name, data, type. Mind
// the difference when adding a call. The last field stays empty.
ImageAttachment image(const char* name, const char* mime, const QByteArray& data) {
    return {name, data, mime, {}};
}

// Holds one fake program and one client per test. Tests prepare the fake's output first, send a
// request through run or runProfile, then ask the fake what it was given and the outcome what was
// reported.
class CliClientTest : public ::testing::Test {
protected:
    // Fills in only the provider, the model and the path of the fake, and leaves the rest of the
    // profile at its defaults. Without a model argument the request is sent with an empty model
    // ID.
    Outcome run(const QList<ChatMessage>& messages, int provider, const QString& model = {}) {
        ProviderProfile profile;
        profile.provider = provider;
        profile.model = model;
        profile.cliPath = fake.program();
        return runProfile(messages, profile);
    }
    // The outcome is attached before the request because a refused request reports its failure
    // before requestCli returns. Exactly one report is allowed per request, so a client that
    // signals both success and failure is caught in every test that comes through here.
    Outcome runProfile(const QList<ChatMessage>& messages, const ProviderProfile& profile) {
        Outcome outcome;
        outcome.attach(client);
        client.requestCli(messages, profile);
        EXPECT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.reports, 1);
        return outcome;
    }

    // Declared before the client and therefore destroyed after it, so the fake is still there
    // while the client's destructor ends a process that may be running.
    FakeCliClient fake;
    CliClient client;
};

TEST_F(CliClientTest, CodexArgumentsImagesAndPrompt) {
    fake.setOutput("{\"nodes\":[]}");
    // Images sit in two different messages to show that the numbering runs through the whole
    // conversation: 1 and 2 in the first user message, 3 in the last one.
    const QList<ChatMessage> messages = {
        {"system", "rules", {}},
        {"user", "like these", {image("front.png", "image/png", "P1"), image("side.png", "image/png", "P2")}},
        {"assistant", "ok", {}},
        {"user", "and this", {image("top.jpeg", "image/jpeg", "J3")}},
    };
    const Outcome outcome = run(messages, codexProvider, "gpt-x");
    EXPECT_EQ(outcome.completed, QString("{\"nodes\":[]}"));

    // The directory is chosen during the request, so the expected image paths can only be built
    // after the run, from what the fake recorded.
    const QString dir = fake.workingDirectory();
    QStringList expected = codexFixed;
    // The model comes first, then one --image per file in conversation order, and "-" last. The
    // copies are named by number, so top.jpeg is passed as image-3.jpg and its own name appears
    // only in the prompt.
    expected << "--model"
             << "gpt-x"
             << "--image" << QDir(dir).filePath("image-1.png") << "--image"
             << QDir(dir).filePath("image-2.png") << "--image" << QDir(dir).filePath("image-3.jpg") << "-";
    EXPECT_EQ(fake.arguments(), expected);
    // Each message becomes a role line, its text, one marker per image and a blank line. The
    // marker numbers follow the order of the --image arguments, which is how the text refers to a
    // picture.
    EXPECT_EQ(fake.standardInput(),
              "system\nrules\n\n"
              "user\nlike these\n[Image 1: front.png]\n[Image 2: side.png]\n\n"
              "assistant\nok\n\n"
              "user\nand this\n[Image 3: top.jpeg]\n\n");
    // Each image has different bytes, so swapped or mixed-up copies would show here even though
    // the names are right.
    EXPECT_EQ(fake.copiedFile("image-1.png"), "P1");
    EXPECT_EQ(fake.copiedFile("image-2.png"), "P2");
    EXPECT_EQ(fake.copiedFile("image-3.jpg"), "J3");
    EXPECT_TRUE(QDir::isAbsolutePath(dir));
    EXPECT_TRUE(dir.startsWith(QDir::tempPath()));
    // The directory goes with the process object.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(dir); }, 10000));
}

TEST_F(CliClientTest, CodexConnectionCheckWithoutModel) {
    // The outcome is ignored: only the arguments and the input matter here. With neither a model
    // nor images, nothing but "-" may follow the fixed part.
    run({{"user", "Respond only with the JSON object {\"connected\":true}.", {}}}, codexProvider);
    QStringList expected = codexFixed;
    expected << "-";
    EXPECT_EQ(fake.arguments(), expected);
    EXPECT_EQ(fake.standardInput(), "user\nRespond only with the JSON object {\"connected\":true}.\n\n");
}

TEST_F(CliClientTest, ClaudePlainPromptAndJsonResult) {
    // Without images the client answers with a single JSON object, and only its result string is
    // reported as the completed text.
    fake.setOutput(R"({"type":"result","is_error":false,"result":"Answer"})");
    const Outcome outcome = run({{"system", "rules", {}}, {"user", "hi", {}}}, claudeProvider, "sonnet");
    EXPECT_EQ(outcome.completed, QString("Answer"));
    QStringList expected = claudeFixed;
    expected << "--model"
             << "sonnet"
             << "--output-format"
             << "json";
    EXPECT_EQ(fake.arguments(), expected);
    EXPECT_EQ(fake.standardInput(), "system\nrules\n\nuser\nhi\n\n");
}

TEST_F(CliClientTest, ClaudeStreamJsonFromOneOldImage) {
    // Four lines test the reading of the stream: one of another type, a result, one that is not
    // JSON, and a second result. The broken line must not end the reading, and the last result
    // wins, so "second" is expected.
    fake.setOutput(
        "{\"type\":\"system\"}\n"
        "{\"type\":\"result\",\"result\":\"first\"}\n"
        "not json\n"
        "{\"type\":\"result\",\"result\":\"second\"}\n");
    // The only image is in the oldest message and the newest has none. One image anywhere in the
    // conversation is enough to switch the whole request to stream-json.
    const QList<ChatMessage> messages = {
        {"user", "old", {image("a.png", "image/png", "abc")}},
        {"assistant", "seen", {}},
        {"user", "new", {}},
    };
    const Outcome outcome = run(messages, claudeProvider);
    EXPECT_EQ(outcome.completed, QString("second"));
    QStringList expected = claudeFixed;
    expected << "--input-format"
             << "stream-json"
             << "--output-format"
             << "stream-json"
             << "--verbose";
    EXPECT_EQ(fake.arguments(), expected);
    // The whole conversation is sent as one user message, so each text block starts with its role
    // to keep the speakers apart. The image block stands before the text of its own message, and
    // "abc" is YWJj in Base64. The keys are in alphabetical order because QJsonObject sorts them.
    EXPECT_EQ(
        fake.standardInput(),
        R"({"message":{"content":[{"source":{"data":"YWJj","media_type":"image/png","type":"base64"},)"
        R"("type":"image"},{"text":"user\nold","type":"text"},{"text":"assistant\nseen","type":"text"},)"
        R"({"text":"user\nnew","type":"text"}],"role":"user"},"parent_tool_use_id":null,"type":"user"})"
        "\n");
}

TEST_F(CliClientTest, KeyVariablesAreNotPassedOn) {
    // The variables are set in the test's own environment, from which the child's is derived. The
    // last one is harmless and must arrive, which shows that the client removes chosen names
    // instead of starting with an empty environment.
    const ScopedVariable a("OPENAI_API_KEY", "k1"), b("CODEX_API_KEY", "k2"), c("ANTHROPIC_API_KEY", "k3"),
        d("ANTHROPIC_AUTH_TOKEN", "k4"), e("CLAUDECODE", "1"), kept("ZORVAN_FAKE_KEPT", "yes");
    run({{"user", "hi", {}}}, codexProvider);
    EXPECT_EQ(fake.variablesSet(), QStringList{"ZORVAN_FAKE_KEPT"});
}

// Success and failure are optionals, so a case can tell "not reported" from "reported as empty". A
// completed value of QString() means the request succeeded with no text.
TEST_F(CliClientTest, FailuresAndEmptyOutput) {
    struct Case {
        const char* name;
        int provider;
        QByteArray output;
        int exitCode;
        std::optional<QString> completed;
        std::optional<QString> failed;
    };
    // Either sign of failure is enough: is_error with exit code 0, or exit code 1 without
    // is_error. In both the result text becomes the message. A clean exit without usable output
    // counts as completed with empty text, for both providers.
    const Case cases[] = {
        {"is_error with result",
         claudeProvider,
         R"({"type":"result","is_error":true,"result":"Not logged in"})",
         0,
         {},
         QString("Not logged in")},
        {"exit 1 with result",
         claudeProvider,
         R"({"type":"result","result":"Usage limit reached"})",
         1,
         {},
         QString("Usage limit reached")},
        {"codex prints nothing", codexProvider, "", 0, QString(), {}},
        {"claude without result", claudeProvider, R"({"type":"result"})", 0, QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.setOutput(c.output, {}, c.exitCode);
        // The same client serves all cases in turn, so an outcome must not be influenced by output
        // or an exit code left over from the case before.
        const Outcome outcome = run({{"user", "hi", {}}}, c.provider);
        EXPECT_EQ(outcome.completed, c.completed);
        EXPECT_EQ(outcome.failed, c.failed);
    }
}

TEST_F(CliClientTest, ExitMessageCarriesTheRedactedTail) {
    // The filler is longer than the 1200 characters that the message may quote, so the text must
    // be cut, while the credentials at the very end stay inside the quoted part.
    const QByteArray filler(3000, 'e');
    fake.setOutput({}, filler + "\nAuthorization: Bearer sk-live-123\napi_key=abc987 ok\n", 1);
    const Outcome outcome = run({{"user", "hi", {}}}, codexProvider);
    ASSERT_TRUE(outcome.failed.has_value());
    const QString head = "The AI client exited with code 1. Check its login and version.\n";
    ASSERT_TRUE(outcome.failed->startsWith(head));
    const QString tail = outcome.failed->mid(head.size());
    // The limit applies to the redacted text. Redaction turns 11 characters into 10 and 6 into 10,
    // so cutting first and redacting afterwards would give 1203 here.
    EXPECT_EQ(tail.size(), 1200);
    EXPECT_TRUE(tail.endsWith("\nAuthorization: Bearer [redacted]\napi_key=[redacted] ok\n"))
        << tail.right(80).toStdString();
    EXPECT_FALSE(outcome.failed->contains("sk-live-123"));
    EXPECT_FALSE(outcome.failed->contains("abc987"));
}

TEST_F(CliClientTest, OutputSizeLimit) {
    // Goes 4096 bytes over the limit, so the request must fail with its own message instead of
    // passing on a shortened answer.
    fake.setOutput(QByteArray(cliOutputLimit + 4096, 'x'));
    const Outcome outcome = run({{"user", "hi", {}}}, codexProvider);
    EXPECT_EQ(outcome.failed, QString("The AI client response exceeded the size limit."));
    EXPECT_FALSE(client.inFlight());
}

TEST_F(CliClientTest, RefusedRequestsStartNothing) {
    const QString notStarted = "Could not start the AI client. Check the executable path in Connections.";
    const QString badModel =
        "The model ID cannot start with \"-\" or contain spaces or control characters. Change it in "
        "Connections.";
    // The current directory is moved to the fake's folder, so a client that resolved ./fake-client
    // against it would look right beside the fake. The old directory is put back before the final
    // check.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(fake.folder());
    struct Case {
        const char* name;
        QString cliPath;
        QString model;
        QString failed;
    };
    // The path cases leave the model empty and the model cases use the working path, so each row
    // has one reason to be refused. U+200B is a format character, not a space, and needs a rule of
    // its own.
    const Case cases[] = {
        {"relative path", "./fake-client", {}, notStarted},
        {"relative path without dot", QDir(fake.folder()).dirName() + "/fake-client", {}, notStarted},
        {"missing absolute path", fake.program() + "-missing", {}, notStarted},
        {"folder", fake.folder() + "/", {}, notStarted},
        {"model starts with a dash", fake.program(), "--help", badModel},
        {"model with a blank", fake.program(), "gpt 5", badModel},
        {"model with a tab", fake.program(), "gpt\t5", badModel},
        {"model with a line feed", fake.program(), "gpt\n5", badModel},
        {"model with a format character", fake.program(), QString("gpt") + QChar(0x200B) + "5", badModel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderProfile profile;
        profile.provider = codexProvider;
        profile.cliPath = c.cliPath;
        profile.model = c.model;
        Outcome outcome;
        outcome.attach(client);
        client.requestCli({{"user", "hi", {}}}, profile);
        // There is no wait here: a refusal must be reported before requestCli returns, and the
        // client must be free again at once.
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_FALSE(client.inFlight());
    }
    QDir::setCurrent(cwd);
    // A process started by mistake would need a moment to leave its trace. Without this pause the
    // check below could pass too early. It covers all cases together.
    QTest::qWait(100);
    EXPECT_FALSE(fake.ran());
}

TEST(CliClientPath, NameIsLookedUpInAbsolutePathEntriesOnly) {
    // Two fakes share the name codex: one lies in the current directory, the other in a folder
    // named by an absolute PATH entry. Only the second may run.
    FakeCliClient inCurrent("codex");
    FakeCliClient onPath("codex");
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(inCurrent.folder());
    // The old PATH is kept behind the fake's folder, so a codex that is installed on the machine
    // is not found first.
    const QByteArray path = qgetenv("PATH");
    {
        // "." and a relative entry come first but are skipped.
        const ScopedVariable searched("PATH", ".:bin:" + QFile::encodeName(onPath.folder()) + ":" + path);
        CliClient client;
        Outcome outcome;
        outcome.attach(client);
        // The empty client path, the last field, makes the client look up the provider's default
        // name instead of a given file.
        client.requestCli({{"user", "hi", {}}}, ProviderProfile{codexProvider, {}, {}, {}, {}});
        EXPECT_TRUE(outcome.wait());
        EXPECT_TRUE(outcome.completed.has_value());
        EXPECT_TRUE(onPath.ran());
    }
    {
        // Now "." is the only entry, and a codex does lie in the current directory. The lookup
        // must still find nothing, and the failure is there without waiting.
        const ScopedVariable searched("PATH", ".");
        CliClient client;
        Outcome outcome;
        outcome.attach(client);
        client.requestCli({{"user", "hi", {}}}, ProviderProfile{codexProvider, {}, {}, {}, {}});
        EXPECT_EQ(outcome.failed,
                  QString("Could not start the AI client. Check the executable path in Connections."));
    }
    QDir::setCurrent(cwd);
    QTest::qWait(100);
    EXPECT_FALSE(inCurrent.ran());
}

TEST_F(CliClientTest, CancelledRequestReportsNothing) {
    Outcome outcome;
    outcome.attach(client);
    ProviderProfile profile{codexProvider, {}, {}, {}, fake.program()};
    client.requestCli({{"user", "hi", {}}}, profile);
    EXPECT_TRUE(client.inFlight());
    client.cancel();
    EXPECT_FALSE(client.inFlight());
    // Keeps the event loop running so that a late signal from the ended process could still
    // arrive. Checking at once would miss a report that comes after the cancel.
    QTest::qWait(300);
    EXPECT_EQ(outcome.reports, 0);
}

// Starts the slow client and waits (bounded) until it runs.
QProcess* startSlow(CliClient& client, const SlowCliClient& slow) {
    client.requestCli({{"user", "hi", {}}}, ProviderProfile{codexProvider, {}, {}, {}, slow.program()});
    // The client owns its process as a child object, which is how the test reaches it. The result
    // is null if the request was refused or the program did not start within ten seconds.
    auto* running = client.findChild<QProcess*>();
    return running != nullptr && running->waitForStarted(10000) ? running : nullptr;
}

TEST_F(CliClientTest, ACancelledClientIsDeletedOnceItHasFinished) {
    const SlowCliClient slow;
    const QtWarnings warnings;
    Outcome outcome;
    outcome.attach(client);
    // A QPointer becomes null when the object is deleted, so the test can watch for the deletion
    // without touching a dangling pointer.
    QPointer<QProcess> running = startSlow(client, slow);
    ASSERT_FALSE(running.isNull());
    client.cancel();
    // Cancelling frees the client at once, although the process object lives on until the program
    // has ended.
    EXPECT_FALSE(client.inFlight());
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.isNull(); }, 10000));
    // Qt prints this warning when a QProcess is destroyed while its program still runs. Its
    // absence shows that the end came before the deletion.
    EXPECT_EQ(warnings.containing("Destroyed while process"), QStringList());
    EXPECT_EQ(outcome.reports, 0);
}

TEST(CliClientEnd, DestructionKillsTheClientAndWaitsForIt) {
    // The client in flight, and one cancelled just before whose end has not been seen yet.
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "in flight");
        const SlowCliClient slow;
        const QtWarnings warnings;
        Outcome outcome;
        {
            // The inner scope destroys the client before the checks, while the slow program, the
            // warning collector and the outcome outlive it.
            CliClient client;
            outcome.attach(client);
            ASSERT_NE(startSlow(client, slow), nullptr);
            // No events are processed between the cancel and the destructor, so the client has not
            // yet seen the process end and the destructor has to deal with it.
            if (cancelled) {
                client.cancel();
            }
        }
        EXPECT_EQ(warnings.containing("Destroyed while process"), QStringList());
        EXPECT_EQ(outcome.reports, 0);
    }
}

}  // namespace
