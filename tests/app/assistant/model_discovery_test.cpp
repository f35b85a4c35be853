// The command-line clients' model lists: the two exchanges against line-driven fake
// clients, the ways a discovery ends, and the connections dialog's refreshes and texts.
#include <gtest/gtest.h>

#include <signal.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include "app/assistant/support/assistant_test_support.h"
#include "app/assistant/support/fake_cli_client.h"
#include "assistant/connections_dialog.h"
#include "assistant/model_discovery.h"

using namespace graphassistant;

namespace {

// Runs model discovery against a scripted command-line client, checks the lines exchanged and the
// list delivered, and then watches the connections dialog use the same mechanism. A test scripts
// the replies first, because the client starts as soon as discovery does, then waits in the event
// loop and reads back what the fake recorded. The Codex exchange takes several steps with paging,
// while the Claude one is a single request and its response. The dialog tests follow a discovery
// through the status label: loading text while it runs, empty text after a list with entries, a
// message otherwise.
const QString emptyListText =
    "The CLI did not return a model list. Use its default or enter a model ID manually.";
const QString loadingText = "Loading models from the CLI…";

// QJsonObject keeps its keys sorted, so two objects with the same content give the same bytes
// whatever order they were written in. The expected texts below are therefore alphabetical.
QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Carries id 1, the id of the initialize request that it answers.
QByteArray codexInitialized() {
    return json({{"id", 1}, {"result", QJsonObject{{"userAgent", "fake"}}}});
}

// The label is the id in capitals, so a test can tell which of the two a list shows: "gpt-5" is
// labelled "GPT-5". Later pages use id 2 as well.
QByteArray codexPage(const QStringList& models, const QString& nextCursor) {
    QJsonArray data;
    for (const QString& model : models) {
        data.append(QJsonObject{{"model", model}, {"displayName", model.toUpper()}});
    }
    QJsonObject result{{"data", data}};
    // A null cursor leaves the member out, while an empty one is written as "". The cases pass {}
    // for the first and "" for the second.
    if (!nextCursor.isNull()) {
        result.insert("nextCursor", nextCursor);
    }
    return json({{"id", 2}, {"result", result}});
}

// The list sits two levels deep, in a response inside the response. The request_id has to match
// the one that discovery sends.
QByteArray claudeModels(const QJsonArray& models) {
    return json({{"type", "control_response"},
                 {"response", QJsonObject{{"request_id", "models"},
                                          {"subtype", "success"},
                                          {"response", QJsonObject{{"models", models}}}}}});
}

QStringList ids(const QJsonArray& models, const char* key) {
    QStringList list;
    for (const QJsonValue& model : models) {
        // An entry without the key gives an empty string, so the result keeps the length of the
        // array and a malformed entry shows up in the comparison.
        list << model.toObject().value(key).toString();
    }
    return list;
}

bool processGone(qint64 pid) {
    // Signal 0 sends nothing and only asks whether the process exists. The check for a positive
    // pid matters because kill() takes 0 and negative numbers as process groups. An exited process
    // still exists until its parent collects it, so callers poll this while the event loop runs.
    return pid > 0 && ::kill(pid_t(pid), 0) != 0;
}

class ModelDiscoveryTest : public ::testing::Test {
protected:
    // Counts completions instead of noting that one came, so that a second one can be detected.
    struct Run {
        QJsonArray models;
        int completions = 0;
    };
    // Runs one discovery against the fake and waits (bounded) for its one completion.
    Run discover(int provider, const QString& program = {}) {
        // The completion writes into this object by reference. It is declared before the owner and
        // therefore outlives it.
        Run run;
        QObject owner;
        startModelDiscovery(&owner, provider, program.isEmpty() ? fake.program() : program,
                            [&run](const QJsonArray& models) {
                                run.models = models;
                                ++run.completions;
                            });
        // The bound is longer than the 12 s discovery timer, so a discovery that ends by its own
        // timeout still completes within this wait.
        EXPECT_TRUE(QTest::qWaitFor([&run] { return run.completions > 0; }, 20000));
        QTest::qWait(50);  // a second completion would arrive here
        EXPECT_EQ(run.completions, 1);
        return run;
    }
    // The JSON lines that the client read.
    QList<QJsonObject> linesRead() const {
        QList<QJsonObject> lines;
        // The input ends with a newline, so the split leaves an empty last piece: "a\nb\n" gives
        // "a", "b" and "". The check below drops it.
        for (const QByteArray& line : fake.standardInput().split('\n')) {
            if (!line.isEmpty()) {
                // A line that is not a JSON object is kept as an empty object, so unexpected
                // output still counts in the size checks.
                lines << QJsonDocument::fromJson(line).object();
            }
        }
        return lines;
    }

    // The line counts in the loops below rely on the recorded input holding just the latest run.
    FakeCliClient fake;
};

// Each case scripts one whole conversation, then checks both the models delivered and the requests
// that the client saw.
TEST_F(ModelDiscoveryTest, CodexExchangeWithPagesAndCursors) {
    struct Case {
        const char* name;
        // One entry per line that the client reads: the first answers initialize, the second
        // stands for the initialized notification, which gets no answer, and the rest answer one
        // list request each.
        QList<QByteArray> replies;
        QStringList models;
        // How many model/list requests discovery should send, which shows where paging stops.
        int listRequests;
    };
    // Example of a repeated cursor: the first page returns c1, the second request sends c1, and
    // its page returns c1 again. Asking once more could go on forever, so discovery ends there
    // with a, b and c after two requests. A page with an error is different: it discards what
    // earlier pages gave.
    const Case cases[] = {
        {"initialize without result", {json({{"id", 1}, {"error", QJsonObject{{"code", 1}}}})}, {}, 0},
        {"one page without cursor",
         {codexInitialized(), {}, codexPage({"gpt-5", "o3"}, {})},
         {"gpt-5", "o3"},
         1},
        {"empty cursor ends", {codexInitialized(), {}, codexPage({"a"}, "")}, {"a"}, 1},
        {"same cursor again stops with both pages",
         {codexInitialized(), {}, codexPage({"a", "b"}, "c1"), codexPage({"c"}, "c1")},
         {"a", "b", "c"},
         2},
        {"three pages",
         {codexInitialized(), {}, codexPage({"a"}, "c1"), codexPage({"b"}, "c2"), codexPage({"c"}, {})},
         {"a", "b", "c"},
         3},
        {"page without result drops earlier pages",
         {codexInitialized(), {}, codexPage({"a"}, "c1"), json({{"id", 2}, {"error", QJsonObject{}}})},
         {},
         2},
        {"other lines are ignored",
         {codexInitialized(), "not json\n" + json({{"id", 7}, {"result", QJsonObject{}}}) + "\n[1,2]",
          codexPage({"a"}, {})},
         {"a"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.setReplies(c.replies);
        const Run run = discover(codexProvider);
        EXPECT_EQ(ids(run.models, "model"), c.models);
        const QList<QJsonObject> lines = linesRead();
        // Fatal, because the next check indexes the first line.
        ASSERT_GE(lines.size(), 1);
        // The line is parsed and written again before comparing, so this pins the content of the
        // request and not its member order.
        EXPECT_EQ(json(lines[0]),
                  R"({"id":1,"method":"initialize","params":{"clientInfo":{"name":"zorvan_builder",)"
                  R"("title":"Zorvan Builder","version":"0.1.0"}}})");
        // After a refused initialize, neither the notification nor a list request may follow.
        if (c.listRequests == 0) {
            EXPECT_EQ(lines.size(), 1);
            continue;
        }
        // Two opening lines plus one for each page requested, so the three-page case has five.
        ASSERT_EQ(lines.size(), 2 + c.listRequests);
        EXPECT_EQ(json(lines[1]), R"({"method":"initialized"})");
        // The exact text also shows that the first list request carries no cursor member.
        EXPECT_EQ(json(lines[2]),
                  R"({"id":2,"method":"model/list","params":{"includeHidden":false,"limit":100}})");
        for (int i = 1; i < c.listRequests; ++i) {
            EXPECT_EQ(lines[2 + i]["params"]["cursor"].toString(), QStringLiteral("c%1").arg(i));
        }
    }
    // These are the arguments of the last case's run. The ninth contains the temporary folder,
    // which differs between runs, so it is compared separately.
    EXPECT_EQ(fake.arguments().mid(0, 8),
              (QStringList{"app-server", "--listen", "stdio://", "-c", "cli_auth_credentials_store=auto",
                           "-c", "mcp_servers={}", "-c"}));
    EXPECT_EQ(fake.arguments().size(), 9);
    EXPECT_EQ(fake.arguments()[8], "sqlite_home=\"" + fake.workingDirectory() + "\"");
}

TEST_F(ModelDiscoveryTest, ClaudeCodeExchange) {
    // This variable and CLAUDECODE must not reach the client. ZORVAN_FAKE_KEPT is the control: it
    // must arrive, which shows that the environment is filtered and not simply emptied.
    const ScopedVariable key("ANTHROPIC_API_KEY", "sk-secret");
    const ScopedVariable nested("CLAUDECODE", "1");
    const ScopedVariable kept("ZORVAN_FAKE_KEPT", "1");
    const QJsonArray models{QJsonObject{{"value", "default"}}, QJsonObject{{"value", "opus"}}};
    struct Case {
        const char* name;
        QByteArray reply;
        QStringList values;
    };
    // The second case puts two lines before the answer, one of another type and one with the right
    // type but another request_id, and both must be passed over. In the last case the id matches
    // but there is no list, which counts as an empty one.
    const Case cases[] = {
        {"models", claudeModels(models), {"default", "opus"}},
        {"other lines first",
         json({{"type", "system"}}) + "\n" +
             json({{"type", "control_response"}, {"response", QJsonObject{{"request_id", "other"}}}}) + "\n" +
             claudeModels(models),
         {"default", "opus"}},
        {"no models member",
         json({{"type", "control_response"}, {"response", QJsonObject{{"request_id", "models"}}}}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.setReplies({c.reply});
        EXPECT_EQ(ids(discover(claudeProvider).models, "value"), c.values);
        // Compares the raw bytes of the whole input, so this also proves that one request is sent
        // and that it ends with a newline.
        EXPECT_EQ(fake.standardInput(),
                  R"({"request":{"subtype":"initialize"},"request_id":"models","type":"control_request"})"
                  "\n");
    }
    EXPECT_EQ(fake.arguments(),
              (QStringList{"--safe-mode", "--print", "--input-format", "stream-json", "--output-format",
                           "stream-json", "--verbose", "--no-session-persistence", "--tools", "",
                           "--strict-mcp-config", "--disallowedTools", "mcp__*"}));
    EXPECT_EQ(fake.variablesSet(), QStringList{"ZORVAN_FAKE_KEPT"});
    // The client ran in a temporary directory of its own, removed with the process.
    const QString work = fake.workingDirectory();
    EXPECT_TRUE(work.startsWith(QDir::tempPath())) << work.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work));
}

TEST_F(ModelDiscoveryTest, EndingsWithoutAList) {
    // A client that exits without answering, one that cannot be started, and one that keeps
    // sending pages with fresh cursors past 2 MiB in all.
    fake.setReplies({{}});
    // Emptiness alone would also fit a discovery that never reported, but discover() insists on
    // exactly one completion.
    EXPECT_TRUE(discover(claudeProvider).models.isEmpty());
    // A failed start has to be reported through the same callback, or a caller would wait for an
    // answer without end.
    EXPECT_TRUE(discover(claudeProvider, fake.folder() + "/missing-client").models.isEmpty());

    QList<QByteArray> replies{codexInitialized(), {}};
    // An entry takes about 110 bytes, since the 40 letters appear as id and as label, so a page is
    // about 110 kB. The 2 MiB are passed around the 20th of the 40 pages.
    const QStringList many(1000, QString(40, QLatin1Char('m')));
    for (int page = 0; page < 40; ++page) {
        // A fresh cursor on every page keeps the repeated-cursor rule from ending the exchange
        // before the size limit does.
        replies << codexPage(many, QStringLiteral("cursor%1").arg(page));
    }
    fake.setReplies(replies);
    const Run run = discover(codexProvider);
    EXPECT_TRUE(run.models.isEmpty());
    // Using up the script would take the two opening lines and 40 list requests.
    EXPECT_LT(linesRead().size(), 2 + 40);  // ended before the client ran out of pages

    // More than 2 MiB waiting at once, before any line ends.
    fake.setReplies(
        {QByteArray(3 * 1024 * 1024, 'x') + "\n" + claudeModels({QJsonObject{{"value", "late"}}})});
    // A valid answer follows the long line, so a discovery that merely skipped what it could not
    // parse would deliver "late".
    EXPECT_TRUE(discover(claudeProvider).models.isEmpty());
}

TEST_F(ModelDiscoveryTest, StandardErrorIsDiscarded) {
    // The noise starts with a well-formed answer, which would win if the two streams were merged.
    // Its 3 MiB would also break the size limit if they were counted, and they are far more than a
    // pipe holds, so the stream cannot simply be left unread.
    const QByteArray noise = claudeModels({QJsonObject{{"value", "from-error-output"}}}) + "\n" +
                             QByteArray(3 * 1024 * 1024, 'e') + "\n";
    fake.setReplies({claudeModels({QJsonObject{{"value", "real"}}})}, noise);
    EXPECT_EQ(ids(discover(claudeProvider).models, "value"), QStringList{"real"});
}

TEST_F(ModelDiscoveryTest, StoppedDiscoveryKillsTheClientWithoutACompletion) {
    fake.setReplies({{}, {}});  // reads the first line, then waits for a second one
    QObject owner;
    int completions = 0;
    QProcess* process = startModelDiscovery(&owner, claudeProvider, fake.program(),
                                            [&](const QJsonArray&) { ++completions; });
    ASSERT_NE(process, nullptr);
    // The client must have read its first line before its process id is asked for, which shows
    // that it is really running.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !fake.standardInput().isEmpty(); }, 20000));
    const qint64 pid = fake.processId();
    // Shows that the id names a live process. Without this the later wait for its end would prove
    // little.
    EXPECT_FALSE(processGone(pid));
    stopModelDiscovery(process);
    EXPECT_TRUE(QTest::qWaitFor([pid] { return processGone(pid); }, 20000));
    // Leaves time for a late completion to arrive before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(completions, 0);
}

TEST_F(ModelDiscoveryTest, TwelveSecondsWithoutAnAnswerEndEmpty) {
    fake.setReplies({{}, {}});
    QObject owner;
    int completions = 0;
    // Starts with one element, so an empty array afterwards can only have come from the
    // completion.
    QJsonArray delivered{1};
    QProcess* process =
        startModelDiscovery(&owner, codexProvider, fake.program(), [&](const QJsonArray& models) {
            delivered = models;
            ++completions;
        });
    ASSERT_NE(process, nullptr);
    // The timer is looked up as a named child of the process, so both the name and the parent are
    // part of what this test fixes.
    auto* timer = process->findChild<QTimer*>("modelDiscoveryTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 12000);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !fake.standardInput().isEmpty(); }, 20000));
    const qint64 pid = fake.processId();
    // Restarting with 0 ms makes the discovery's own timer fire in the next turn of the event
    // loop, so the real timeout path runs without the wait.
    timer->start(0);  // as if the 12 s had passed
    EXPECT_TRUE(QTest::qWaitFor([&] { return completions > 0; }, 20000));
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([pid] { return processGone(pid); }, 20000));
    EXPECT_EQ(completions, 1);
}

// Adds access to the dialog's widgets, which are found by object name or button text.
class DiscoveryDialogTest : public ModelDiscoveryTest {
protected:
    QComboBox* modelList(ConnectionsDialog& dialog) { return dialog.findChild<QComboBox*>("modelList"); }
    QString status(ConnectionsDialog& dialog) { return dialog.findChild<QLabel*>("discoveryStatus")->text(); }
    static QStringList items(QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) {
            texts << list->itemText(i);
        }
        return texts;
    }
    // Returns at once if the text is already there. After a refresh, callers therefore check for
    // the loading text first, or an earlier result would satisfy the wait.
    bool waitStatus(ConnectionsDialog& dialog, const QString& text) {
        return QTest::qWaitFor([&] { return status(dialog) == text; }, 20000);
    }
    void click(ConnectionsDialog& dialog, const QString& text) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == text) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    // As a fixture member this outlives the dialogs, which are locals of the test bodies.
    TemporarySettings settings;
    // An empty client path is looked up on the search path, so a client installed on the machine
    // must not be found there.
    EmptySearchPath searchPath;
};

TEST_F(DiscoveryDialogTest, OpeningListsTheModelsAndKeepsTheChoice) {
    fake.setReplies({codexInitialized(), {}, codexPage({"gpt-5", "o3"}, {})});
    struct Case {
        const char* current;
        // The row expected to be current, where -1 means that the text is typed and matches no
        // row.
        int selected;
        const char* editText;
    };
    for (const Case& c :
         {Case{"o3", 2, "O3"}, Case{"typed-model", -1, "typed-model"}, Case{"", 0, "CLI default"}}) {
        SCOPED_TRACE(c.current);
        ConnectionsDialog dialog({codexProvider, {}, c.current, {}, fake.program()}, {}, nullptr);
        // The constructor itself starts the discovery, so the loading text is there before any
        // event is processed.
        EXPECT_EQ(status(dialog), loadingText);
        ASSERT_TRUE(waitStatus(dialog, QString()));
        QComboBox* list = modelList(dialog);
        EXPECT_EQ(items(list), (QStringList{"CLI default", "GPT-5", "O3"}));
        // A row shows the label but stores the id as its data and tooltip.
        EXPECT_EQ(list->itemData(1).toString(), "gpt-5");
        EXPECT_EQ(list->itemData(1, Qt::ToolTipRole).toString(), "gpt-5");
        EXPECT_EQ(list->currentIndex(), c.selected);
        EXPECT_EQ(list->currentText(), c.editText);
        // The profile must hold the id and not the label: the row shown as "O3" yields "o3", and
        // the row "CLI default" yields an empty model.
        EXPECT_EQ(dialog.chosenProfile().model, c.current);
    }
}

TEST_F(DiscoveryDialogTest, AClientThatCannotStartListsNothing) {
    // No such command on the search path, no such file, a path that is not absolute.
    for (const QString& cli : {QString(), QString("/no/such/client"), QString("relative/client")}) {
        SCOPED_TRACE(cli.toStdString());
        ConnectionsDialog dialog({claudeProvider, {}, "sonnet", {}, cli}, {}, nullptr);
        // The failure is not reported from the constructor. It arrives later through the event
        // loop, so the loading text comes first here too.
        EXPECT_EQ(status(dialog), loadingText);
        EXPECT_NE(dialog.findChild<QProcess*>(), nullptr);
        ASSERT_TRUE(waitStatus(dialog, emptyListText));
        EXPECT_EQ(items(modelList(dialog)), QStringList{"CLI default"});
        EXPECT_EQ(modelList(dialog)->currentText(), "sonnet");
    }
}

TEST_F(DiscoveryDialogTest, WithoutATemporaryDirectoryNothingStarts) {
    // A file where the temporary folder should be: nothing can be made inside it.
    const ScopedVariable temporary("TMPDIR", QFile::encodeName(fake.program()));
    ConnectionsDialog dialog({claudeProvider, {}, "sonnet", {}, fake.program()}, {}, nullptr);
    // Unlike a client that cannot start, this is known at once: the message is there without
    // waiting and no process object is created.
    EXPECT_EQ(status(dialog), "Could not start model discovery. Enter a model ID manually.");
    EXPECT_EQ(dialog.findChild<QProcess*>(), nullptr);
    QTest::qWait(100);
    EXPECT_FALSE(fake.ran());
    EXPECT_EQ(modelList(dialog)->currentText(), "sonnet");
}

TEST_F(DiscoveryDialogTest, RefreshesOnProviderChangeBrowseEditAndRefresh) {
    fake.setReplies({claudeModels({QJsonObject{{"value", "first"}}})});
    ConnectionsDialog dialog({0, {}, "gpt-4o", {}, {}}, {}, nullptr);
    // Runs pending deleteLater() calls, so that a process already given up would not be found
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog.findChild<QProcess*>(), nullptr);  // an HTTP provider lists nothing
    // The dialog was opened without a client path. Switching the provider must take the path from
    // this stored profile.
    storeProfile({claudeProvider, {}, {}, {}, fake.program()});
    dialog.findChild<QComboBox*>("providerList")->setCurrentIndex(claudeProvider);
    ASSERT_TRUE(waitStatus(dialog, QString()));
    EXPECT_EQ(items(modelList(dialog)), (QStringList{"CLI default", "first"}));

    fake.setReplies({claudeModels({QJsonObject{{"value", "second"}}})});
    click(dialog, "Refresh");
    // The status was empty before the click, so this check is what makes the following wait apply
    // to the new discovery.
    EXPECT_EQ(status(dialog), loadingText);
    ASSERT_TRUE(waitStatus(dialog, QString()));
    EXPECT_EQ(items(modelList(dialog)), (QStringList{"CLI default", "second"}));

    // A client chosen with "Browse…" is asked at once; a cancelled choice asks nothing.
    FakeCliClient browsed("browsed-client");
    browsed.setReplies({claudeModels({QJsonObject{{"value", "browsed"}}})});
    for (const bool accept : {false, true}) {
        // Queued before the click, because the click does not return while the modal file dialog
        // is open. The timer fires inside that dialog's event loop.
        QTimer::singleShot(0, &dialog, [&] {
            auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            if (accept) {
                picker->selectFile(browsed.program());
                // QFileDialog makes accept() protected, but it can be called through the base
                // class.
                static_cast<QDialog*>(picker)->accept();
            } else {
                picker->reject();
            }
        });
        click(dialog, "Browse…");
        // A cancelled choice leaves the empty status of the last discovery, while an accepted one
        // is already loading when the click returns.
        EXPECT_EQ(status(dialog), accept ? loadingText : QString());
    }
    ASSERT_TRUE(waitStatus(dialog, QString()));
    EXPECT_EQ(items(modelList(dialog)), (QStringList{"CLI default", "browsed"}));

    fake.setReplies({claudeModels({QJsonObject{{"value", "second"}}})});
    // setText() emits neither textEdited nor editingFinished, so the discovery that follows comes
    // from the button, which reads the field's current text.
    dialog.findChild<QLineEdit*>("cliPathField")->setText(fake.program());
    click(dialog, "Refresh");
    EXPECT_EQ(status(dialog), loadingText);
    ASSERT_TRUE(waitStatus(dialog, QString()));
    EXPECT_EQ(items(modelList(dialog)), (QStringList{"CLI default", "second"}));

    // Every finished editing of the client path refreshes, whether or not it was typed into.
    auto* cliPath = dialog.findChild<QLineEdit*>("cliPathField");
    fake.setReplies({claudeModels({QJsonObject{{"value", "unedited"}}})});
    emit cliPath->editingFinished();
    EXPECT_EQ(status(dialog), loadingText);
    ASSERT_TRUE(waitStatus(dialog, QString()));
    EXPECT_EQ(items(modelList(dialog)), (QStringList{"CLI default", "unedited"}));
    FakeCliClient other("other-client");
    other.setReplies({claudeModels({QJsonObject{{"value", "third"}}})});
    cliPath->setText(other.program());
    // Emitted by hand because setText() does not count as typing.
    emit cliPath->textEdited(other.program());
    emit cliPath->editingFinished();
    EXPECT_EQ(status(dialog), loadingText);
    ASSERT_TRUE(waitStatus(dialog, QString()));
    EXPECT_EQ(items(modelList(dialog)), (QStringList{"CLI default", "third"}));

    dialog.findChild<QComboBox*>("providerList")->setCurrentIndex(0);
    // A stopped process may still be waiting for its deferred deletion, and findChild() would see
    // it until then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog.findChild<QProcess*>(), nullptr);
}

TEST_F(DiscoveryDialogTest, ANewRefreshOrClosingStopsTheRunningClientWithoutACompletion) {
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "refresh");
        fake.setReplies({{}, {}});
        ConnectionsDialog dialog({claudeProvider, {}, "kept", {}, fake.program()}, {}, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !fake.standardInput().isEmpty(); }, 20000));
        // Read before the click, since a refresh starts another client from the same fake.
        const qint64 first = fake.processId();
        if (closing) {
            // done() closes the dialog but the object lives on the stack, so its widgets can still
            // be read below.
            dialog.done(ConnectionsDialog::Cancelled);
        } else {
            click(dialog, "Refresh");
        }
        EXPECT_TRUE(QTest::qWaitFor([first] { return processGone(first); }, 20000));
        QTest::qWait(100);
        // A completion would have replaced the loading text.
        EXPECT_EQ(status(dialog), loadingText);
        EXPECT_EQ(modelList(dialog)->currentText(), "kept");
    }
}

TEST_F(DiscoveryDialogTest, AnEmptyListSaysSoAndKeepsTheTypedModel) {
    fake.setReplies({claudeModels({QJsonObject{{"value", "default"}}})});
    ConnectionsDialog dialog({claudeProvider, {}, "my-model", {}, fake.program()}, {}, nullptr);
    ASSERT_TRUE(waitStatus(dialog, QString()));  // the array was not empty
    // The client's own "default" entry gets no row, since "CLI default" already stands for it. The
    // status stays empty all the same, because it goes by the array received and not by the rows
    // shown.
    EXPECT_EQ(items(modelList(dialog)), QStringList{"CLI default"});
    EXPECT_EQ(modelList(dialog)->currentText(), "my-model");

    fake.setReplies({{}});
    click(dialog, "Refresh");
    ASSERT_TRUE(waitStatus(dialog, emptyListText));
    EXPECT_EQ(items(modelList(dialog)), QStringList{"CLI default"});
    // The typed model matches no row, and the refresh must not move the choice to "CLI default".
    EXPECT_EQ(modelList(dialog)->currentIndex(), -1);
    EXPECT_EQ(modelList(dialog)->currentText(), "my-model");
}

}  // namespace
