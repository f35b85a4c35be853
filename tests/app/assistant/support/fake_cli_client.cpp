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
    QByteArray script = "#!/bin/sh\nR='" + records + "'\n";
    script += "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$R/args\"\n";
    script += "cat > \"$R/stdin\"\n";
    script += "pwd > \"$R/cwd\"\n";
    script += ": > \"$R/vars\"\n";
    for (const QString& variable : recordedVariables()) {
        const QByteArray v = variable.toLatin1();
        script += "[ -n \"${" + v + "+set}\" ] && echo " + v + " >> \"$R/vars\"\n";
    }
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
