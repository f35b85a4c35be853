// A stand-in for a command-line model client: a /bin/sh script that records its arguments
// (one per line), standard input, working directory, the image files there and chosen
// environment variables, then prints canned output and exits with a given code.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class FakeCliClient {
public:
    // The script is written as `name` in a folder of its own.
    explicit FakeCliClient(const QString& name = QStringLiteral("fake-client"));

    void setOutput(const QByteArray& standardOutput, const QByteArray& standardError = {}, int exitCode = 0);

    QString program() const;
    QString folder() const { return binDir.path(); }
    bool ran() const;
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
