// A stand-in for a command-line model client: a /bin/sh script that records its arguments
// (one per line), standard input, working directory, the image files there and chosen
// environment variables, then prints canned output and exits with a given code. In its
// line-driven mode it answers each line of input with the next of its replies instead,
// and exits at the end of its input or after its last reply.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class FakeCliClient {
public:
    // The script is written as `name` in a folder of its own.
    explicit FakeCliClient(const QString& name = QStringLiteral("fake-client"));

    void setOutput(const QByteArray& standardOutput, const QByteArray& standardError = {}, int exitCode = 0);
    // Switches to the line-driven mode: a reply is written with a line feed after it, an empty
    // one answers nothing. The standard error text is written once at the start.
    void setReplies(const QList<QByteArray>& replies, const QByteArray& standardError = {});

    QString program() const;
    QString folder() const { return binDir.path(); }
    bool ran() const;
    qint64 processId() const;
    QStringList arguments() const;
    QByteArray standardInput() const;
    QString workingDirectory() const;
    // Names of the recorded variables that were set in the client's environment.
    QStringList variablesSet() const;
    // The files the client found in its working directory, copied out by name.
    QByteArray copiedFile(const QString& name) const;

    static const QStringList& recordedVariables();

private:
    QByteArray record(const char* name) const;

    QTemporaryDir binDir;
    QTemporaryDir recordDir;
    QString name;
};
