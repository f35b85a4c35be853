// What the command-line clients are started with: program lookup, model IDs, environment,
// JSON lines, the kept standard error and its redaction, and key masking.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "assistant/cli_process.h"
#include "assistant/key_mask.h"

using namespace graphassistant;

// Resolves names and paths against a folder with two files that differ only in the execute
// permission. An empty result stands for "not usable".
TEST(CliProcess, ProgramResolution) {
    QTemporaryDir dir;
    const QString tool = dir.filePath("tool");
    const QString plain = dir.filePath("plain");
    for (const QString& path : {tool, plain}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The current directory becomes the folder with the tool, so "." would lead to it as well. The
    // expected result is nevertheless the absolute path that the third entry gives.
    qputenv("PATH", ".:relative:" + QFile::encodeName(dir.path()));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    struct Case {
        QString program;
        QString resolved;
    };
    // A bare name is searched for in PATH, while anything with a slash must be absolute:
    // "../<folder>/tool" does reach the tool and is still refused. A file without the execute
    // permission is refused by name and by full path, and a folder is refused too.
    const Case cases[] = {
        {"tool", tool},
        {"plain", ""},
        {"missing", ""},
        {"./tool", ""},
        {"../" + QDir(dir.path()).dirName() + "/tool", ""},
        {tool, tool},
        {plain, ""},
        {dir.path(), ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveClientProgram(c.program), c.resolved) << c.program.toStdString();
    }
    qputenv("PATH", ".");
    EXPECT_EQ(resolveClientProgram("tool"), "");
    // Directory and PATH belong to the whole test process, so both are put back for the tests that
    // follow.
    QDir::setCurrent(cwd);
    qputenv("PATH", path);
}

TEST(CliProcess, ModelIds) {
    // An empty ID is accepted, since it means that no model is chosen. A dash is refused only at
    // the start, where it would read as an option, so "x-" passes. U+200E is an invisible format
    // character and U+3000 a space outside ASCII. In "a\x01z" the z ends the escape because it is
    // not a hex digit.
    const std::pair<QString, bool> cases[] = {
        {"", true},
        {"gpt-5", true},
        {"claude-opus-4.1", true},
        {"-m", false},
        {"--config", false},
        {"a b", false},
        {"a\tb", false},
        {"a\nb", false},
        {"a\x01z", false},
        {QString("a") + QChar(0x200E) + "b", false},
        {QString("a") + QChar(0x3000), false},
        {"x-", true},
    };
    for (const auto& [model, accepted] : cases) {
        EXPECT_EQ(isAcceptableModelId(model), accepted) << model.toStdString();
    }
}

TEST(CliProcess, EnvironmentWithoutKeys) {
    // Sets two of the names so that there is something to remove. PATH, checked below, shows that
    // the rest of the environment is carried over.
    qputenv("ANTHROPIC_AUTH_TOKEN", "t");
    qputenv("OPENAI_API_KEY", "k");
    const QProcessEnvironment environment = childProcessEnvironment();
    for (const char* name :
         {"OPENAI_API_KEY", "CODEX_API_KEY", "ANTHROPIC_API_KEY", "ANTHROPIC_AUTH_TOKEN", "CLAUDECODE"}) {
        EXPECT_FALSE(environment.contains(name)) << name;
    }
    EXPECT_EQ(environment.value("PATH"), qEnvironmentVariable("PATH"));
    qunsetenv("ANTHROPIC_AUTH_TOKEN");
    qunsetenv("OPENAI_API_KEY");
}

TEST(CliProcess, JsonLine) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The keys come out sorted, as QJsonObject stores them, not in the order written here. Each
    // call appends one compact object and one line feed, so a reader can split the stream by
    // lines.
    writeJsonLine(&buffer, {{"type", "control_request"}, {"request_id", "models"}, {"n", 1}});
    writeJsonLine(&buffer, {{"method", "initialized"}});
    EXPECT_EQ(
        buffer.data(),
        "{\"n\":1,\"request_id\":\"models\",\"type\":\"control_request\"}\n{\"method\":\"initialized\"}\n");
}

TEST(CliProcess, RedactsCredentials) {
    // Only the value is replaced; the name, separator, quotes and following text stay. A value
    // ends at a blank, a quote or "&". "12:30" and "keyboard=us" show that a colon or a name
    // merely starting with "key" is not enough, and an empty value is left alone.
    const std::pair<const char*, const char*> cases[] = {
        {"Authorization: Bearer abc.def", "Authorization: Bearer [redacted]"},
        {"api_key=sk-1 next", "api_key=[redacted] next"},
        {"OPENAI_API_KEY: sk-2", "OPENAI_API_KEY: [redacted]"},
        {R"({"access_token": "tok-3", "user": "me"})", R"({"access_token": "[redacted]", "user": "me"})"},
        {"client_secret='s4';", "client_secret='[redacted]';"},
        {"Password=p5&x=1", "Password=[redacted]&x=1"},
        {"refresh-token : r6", "refresh-token : [redacted]"},
        {"error: rate limited at 12:30", "error: rate limited at 12:30"},
        {"keyboard=us", "keyboard=us"},
        {"key=", "key="},
        {"Bearer ", "Bearer "},
        {"no secrets here", "no secrets here"},
    };
    for (const auto& [text, redacted] : cases) {
        EXPECT_EQ(redactCredentials(text), redacted) << text;
    }
}

TEST(CliProcess, StderrTailKeepsTheLastBytes) {
    StderrTail tail;
    tail.append(QByteArray(StderrTail::keptBytes, 'a'));
    // Adds 9 + 10 = 19 bytes to a full buffer, so the 19 oldest must go. The text then grows by 8,
    // because "zz" has 2 characters and its replacement 10.
    tail.append("token=zz\n" + QByteArray(10, 'b'));
    const QString all = tail.text(StderrTail::keptBytes * 2);
    EXPECT_EQ(all.size(), StderrTail::keptBytes + 8);  // "zz" became "[redacted]"
    EXPECT_TRUE(all.endsWith("token=[redacted]\nbbbbbbbbbb"));
    EXPECT_TRUE(all.startsWith("aaa"));
    EXPECT_EQ(tail.text(5), "bbbbb");
    EXPECT_EQ(StderrTail().text(10), "");
}

TEST(KeyMask, EveryTypedKeyLongestFirst) {
    // One key is the start of another. If the shorter were replaced first, "sk-abcdef" would turn
    // into "[API key]def" and show the rest of the longer one. The empty entry must be skipped.
    const QHash<int, QString> keys{{0, "sk-abc"}, {2, "sk-abcdef"}, {1, ""}};
    EXPECT_EQ(maskApiKeys("bad sk-abcdef and sk-abc and sk-ab", "sk-abc", keys),
              "bad [API key] and [API key] and sk-ab");
    // The active key is masked even when the table of typed keys does not hold it.
    EXPECT_EQ(maskApiKeys("active only-key", "only-key", {}), "active [API key]");
    EXPECT_EQ(maskApiKeys("nothing", "", {{1, ""}}), "nothing");
}
