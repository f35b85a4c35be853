/*
 * Writes a shell script once and then talks to it only through files: canned files in the record
 * folder tell it what to print, and the files it leaves there are what the getters read back.
 * setOutput and setReplies pick the mode by removing or writing `replies`, which the script checks
 * as it starts, so call them before the client is launched. Read the getters once the client has
 * got far enough to write its records.
 */
#include "app/assistant/support/fake_cli_client.h"

#include <QDir>
#include <QFile>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

}  // namespace

const QStringList& FakeCliClient::recordedVariables() {
    static const QStringList names = {"OPENAI_API_KEY",       "CODEX_API_KEY", "ANTHROPIC_API_KEY",
                                      "ANTHROPIC_AUTH_TOKEN", "CLAUDECODE",    "ZORVAN_FAKE_KEPT"};
    return names;
}

FakeCliClient::FakeCliClient(const QString& scriptName) : name(scriptName) {
    const QByteArray records = QFile::encodeName(recordDir.path());
    // Its own search path, so that tests may empty the application's.
    QByteArray script = "#!/bin/sh\nPATH=/usr/bin:/bin\nR='" + records + "'\n";
    // Redirecting the whole loop creates `args` even when no argument was passed, and ran() relies
    // on that.
    script += "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$R/args\"\n";
    script += "pwd > \"$R/cwd\"\n";
    script += "echo $$ > \"$R/pid\"\n";
    script += ": > \"$R/vars\"\n";
    for (const QString& variable : recordedVariables()) {
        const QByteArray v = variable.toLatin1();
        // The `+set` form tells a variable that is set but empty from one that is unset, so an
        // empty key is still recorded.
        script += "[ -n \"${" + v + "+set}\" ] && echo " + v + " >> \"$R/vars\"\n";
    }
    // Line-driven: each input line is recorded and answered by the next reply.
    script += "if [ -f \"$R/replies\" ]; then\n";
    script += "  : > \"$R/stdin\"; cat \"$R/stderr.canned\" >&2; n=0; count=$(cat \"$R/replies\")\n";
    script += "  while [ $n -lt $count ]; do\n";
    // End of input makes read fail and ends the script with code 0; IFS= and -r keep blanks and
    // backslashes as sent.
    script += "    IFS= read -r line || exit 0\n";
    script += "    printf '%s\\n' \"$line\" >> \"$R/stdin\"; n=$((n+1)); cat \"$R/reply.$n\"\n";
    script += "  done\n";
    script += "  exit 0\n";
    script += "fi\n";
    // One-shot mode: cat returns only when the caller closes standard input, so nothing is printed
    // before that.
    script += "cat > \"$R/stdin\"\n";
    script += "mkdir -p \"$R/files\"; for f in *; do [ -f \"$f\" ] && cp \"$f\" \"$R/files/\"; done\n";
    script += "cat \"$R/stderr.canned\" >&2\ncat \"$R/stdout.canned\"\nexit $(cat \"$R/code.canned\")\n";
    const QString path = program();
    writeFile(path, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setOutput({});
}

void FakeCliClient::setOutput(const QByteArray& standardOutput, const QByteArray& standardError,
                              int exitCode) {
    writeFile(recordDir.filePath("stdout.canned"), standardOutput);
    writeFile(recordDir.filePath("stderr.canned"), standardError);
    writeFile(recordDir.filePath("code.canned"), QByteArray::number(exitCode));
    QFile::remove(recordDir.filePath("replies"));
}

void FakeCliClient::setReplies(const QList<QByteArray>& replies, const QByteArray& standardError) {
    for (qsizetype i = 0; i < replies.size(); ++i) {
        // The script raises n before it prints, so replies count from 1. An empty reply still gets
        // its file, since cat opens it.
        writeFile(recordDir.filePath(QStringLiteral("reply.%1").arg(i + 1)),
                  replies[i].isEmpty() ? QByteArray() : replies[i] + '\n');
    }
    writeFile(recordDir.filePath("stderr.canned"), standardError);
    writeFile(recordDir.filePath("replies"), QByteArray::number(replies.size()));
}

qint64 FakeCliClient::processId() const {
    return record("pid").trimmed().toLongLong();
}

QString FakeCliClient::program() const {
    return binDir.filePath(name);
}

bool FakeCliClient::ran() const {
    return QFile::exists(recordDir.filePath("args"));
}

QByteArray FakeCliClient::record(const char* file) const {
    QFile in(recordDir.filePath(QLatin1String(file)));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QStringList FakeCliClient::arguments() const {
    QStringList lines = QString::fromUtf8(record("args")).split('\n');
    // "a\nb\n" splits into "a", "b" and "", and the last is dropped. Without a record the list is
    // just "", so the result is empty.
    lines.removeLast();  // after the last line feed
    return lines;
}

QByteArray FakeCliClient::standardInput() const {
    return record("stdin");
}

QString FakeCliClient::workingDirectory() const {
    return QString::fromUtf8(record("cwd")).trimmed();
}

QStringList FakeCliClient::variablesSet() const {
    return QString::fromUtf8(record("vars")).split('\n', Qt::SkipEmptyParts);
}

QByteArray FakeCliClient::copiedFile(const QString& file) const {
    QFile in(QDir(recordDir.filePath("files")).filePath(file));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}
