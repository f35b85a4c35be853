// The command line of ZorvanBuilder: an optional graph file and the start-up options.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct StartupOptions {
    QString graphFile;
    QString selectPath;
    QString screenshotFile;
    QList<float> camera;
    bool play = false;
    bool layout = false;
    bool frameNetwork = false;
    int width = -1;
    int height = -1;
};

// Parses the arguments after the program name (arguments[0] is skipped).
StartupOptions parseStartupOptions(const QStringList& arguments);
