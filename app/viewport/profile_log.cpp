/*
 * Appends timing lines to a log file that is opened on first use and kept for the run.
 * ProfileTimer measures its own lifetime and passes it to profileLog in milliseconds.
 */
#include "viewport/profile_log.h"

#include <QFile>
#include <QString>
#include <QTextStream>

namespace profile {

QIODevice* logFile() {
    // A null result is kept too, so the environment is read once.
    static QIODevice* const file = openProfileLog();
    return file;
}

}  // namespace profile

QIODevice* openProfileLog() {
    const QString path = qEnvironmentVariable("ZORVAN_PROFILE");
    if (path.isEmpty()) {
        return nullptr;
    }
    auto* file = new QFile(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        delete file;
        return nullptr;
    }
    return file;
}

void profileLog(const char* label, double value) {
    QIODevice* file = profile::logFile();
    if (file == nullptr) {
        return;
    }
    {
        // The stream's end hands its text to the file before the flush below.
        QTextStream out(file);
        out << label << ' ' << QString::number(value, 'f', 1) << '\n';
    }
    static_cast<QFile*>(file)->flush();
}

ProfileTimer::ProfileTimer(const char* label) : label_(label) {
    timer_.start();
}

ProfileTimer::~ProfileTimer() {
    profileLog(label_, static_cast<double>(timer_.nsecsElapsed()) / 1e6);
}
