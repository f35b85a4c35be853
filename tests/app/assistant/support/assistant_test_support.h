// Shared helpers of the assistant tests: settings in a temporary XDG_CONFIG_HOME, scoped
// environment variables, bounded waits, a recorder of a client's single outcome, a client
// that never answers, and the log of Qt's warnings.
#pragma once

#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <ostream>

#include "app/qt_warnings.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Points the settings at an empty temporary folder for the test's lifetime.
class TemporarySettings {
public:
    TemporarySettings() : previous(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        QSettings().clear();
    }
    ~TemporarySettings() {
        QSettings().clear();
        qputenv("XDG_CONFIG_HOME", previous);
    }
    QString path() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QByteArray previous;
};

// Sets an environment variable for the test's lifetime.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name(name), had(qEnvironmentVariableIsSet(name)), previous(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() {
        if (had) {
            qputenv(name, previous);
        } else {
            qunsetenv(name);
        }
    }

private:
    const char* name;
    bool had;
    QByteArray previous;
};

// Command names resolve to nothing: a client installed on the machine is never started.
class EmptySearchPath {
public:
    EmptySearchPath() : path("PATH", dir.path().toUtf8()) {}

private:
    QTemporaryDir dir;
    ScopedVariable path;
};

// What a client reported: exactly one of a completed text or a failure text.
struct Outcome {
    std::optional<QString> completed;
    std::optional<QString> failed;
    int reports = 0;

    template <typename Client>
    void attach(Client& client) {
        client.complete = [this](const QString& text) {
            completed = text;
            ++reports;
        };
        client.fail = [this](const QString& text) {
            failed = text;
            ++reports;
        };
    }
    // Waits (at most 20 s) for the report.
    bool wait() {
        return QTest::qWaitFor([this] { return reports > 0; }, 20000);
    }
};

// A client that runs for a minute without reading or writing anything.
class SlowCliClient {
public:
    SlowCliClient() {
        QFile file(program());
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#!/bin/sh\nexec sleep 60\n");
            file.close();
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    QString program() const { return dir.filePath("slow-client"); }

private:
    QTemporaryDir dir;
};
