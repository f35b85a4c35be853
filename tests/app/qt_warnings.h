// The Qt warnings logged while a QtWarnings exists.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QtWarnings {
public:
    QtWarnings() : previous_(qInstallMessageHandler(&QtWarnings::record)) { lines().clear(); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    // The warnings that contain the text.
    static QStringList containing(const QString& text) { return lines().filter(text); }
    // Every warning so far, then cleared.
    static QStringList take() {
        QStringList all = lines();
        lines().clear();
        return all;
    }

private:
    static QStringList& lines() {
        static QStringList all;
        return all;
    }
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) {
            lines().append(text);
        }
    }

    QtMessageHandler previous_;
};
