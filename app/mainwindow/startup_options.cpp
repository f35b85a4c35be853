/*
 * Walks the argument list once from left to right: plain switches set a flag, options with a value
 * take two arguments, and what matches neither becomes the graph file.
 */
#include "mainwindow/startup_options.h"

StartupOptions parseStartupOptions(const QStringList& arguments) {
    StartupOptions options;
    int i = 1;
    while (i < arguments.size()) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--play")) {
            options.play = true;
        } else if (argument == QLatin1String("--layout")) {
            options.layout = true;
        } else if (argument == QLatin1String("--frame-network")) {
            options.frameNetwork = true;
        } else if ((argument == QLatin1String("--select") || argument == QLatin1String("--screenshot") ||
                    argument == QLatin1String("--camera") || argument == QLatin1String("--size")) &&
                   i + 1 < arguments.size()) {
            const QString& value = arguments[i + 1];
            if (argument == QLatin1String("--select")) {
                options.selectPath = value;
            } else if (argument == QLatin1String("--screenshot")) {
                options.screenshotFile = value;
            } else if (argument == QLatin1String("--camera")) {
                // A part that is not a number is stored as 0, so the list keeps one entry per
                // comma-separated part: "1,x,3" gives 1, 0, 3.
                for (const QString& part : value.split(QLatin1Char(','))) {
                    options.camera.append(part.toFloat());
                }
            } else {
                // "1280,720" sets both sizes; with any other number of parts both keep their -1.
                const QStringList parts = value.split(QLatin1Char(','));
                if (parts.size() == 2) {
                    options.width = parts[0].toInt();
                    options.height = parts[1].toInt();
                }
            }
            // The option and its value are both consumed, and continue skips the single step
            // below.
            i += 2;
            continue;
        } else {
            // With several such arguments the last one wins.
            options.graphFile = argument;
        }
        ++i;
    }
    return options;
}
