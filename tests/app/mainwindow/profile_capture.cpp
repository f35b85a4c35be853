#include "profile_capture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

QString profilePath() {
    static const QString path = QDir::temp().filePath(
        QStringLiteral("app_mainwindow_tests_%1.profile").arg(QCoreApplication::applicationPid()));
    return path;
}

// A file left by an earlier program with the same process id would be read
// until the log first opens (and truncates) it.
const bool profileEnabled = [] {
    QFile::remove(profilePath());
    qputenv("ZORVAN_PROFILE", profilePath().toLocal8Bit());
    return true;
}();

}  // namespace

QStringList profileLines() {
    QFile file(profilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

int profileCount(const QString& label) {
    int count = 0;
    for (const QString& line : profileLines()) {
        count += line.startsWith(label + QLatin1Char(' ')) ? 1 : 0;
    }
    return count;
}
