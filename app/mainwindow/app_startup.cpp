/*
 * Sets the application's look and carries out the command-line options in two timed steps.
 * scheduleStartup copies the options and queues firstStep, which prepares the graph and the view;
 * if an image is wanted, firstStep queues screenshotStep, which saves it and ends the program.
 */
#include "mainwindow/app_startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>

#include "mainwindow/main_window.h"
#include "mainwindow/window_resources.h"

namespace {

void screenshotStep(MainWindow& window, const StartupOptions& options) {
    if (options.frameNetwork) {
        window.frameCurrentNetwork();
    }
    // The camera is applied again although firstStep has set it, so the image shows it even if the
    // view changed during the delay.
    if (!options.camera.isEmpty()) {
        window.setViewportCamera(options.camera);
    }
    const bool saved = window.saveWindowScreenshot(options.screenshotFile);
    if (!saved) {
        qWarning("--screenshot: cannot save %s", options.screenshotFile.toLocal8Bit().constData());
    }
    // The exit code tells the calling process whether the image was written: 0 for saved, 1 for
    // failed.
    QCoreApplication::exit(saved ? 0 : 1);
}

// Loading goes first because the steps after it act on the loaded graph. A path that cannot be
// selected is only logged, and the remaining steps still run.
void firstStep(MainWindow& window, const StartupOptions& options) {
    if (!options.graphFile.isEmpty()) {
        window.loadGraphFile(options.graphFile);
    }
    if (!options.selectPath.isEmpty() && !window.selectNodeByPath(options.selectPath)) {
        qWarning("--select: no node %s", options.selectPath.toLocal8Bit().constData());
    }
    if (options.layout) {
        window.onLayoutNetwork();
    }
    if (!options.camera.isEmpty()) {
        window.setViewportCamera(options.camera);
    }
    if (options.play) {
        window.startPlayback();
    }
    if (!options.screenshotFile.isEmpty()) {
        // The options are captured by value because this function has returned long before the
        // 1500 ms are over. With the window as context object, the call is dropped if the window
        // is destroyed first.
        QTimer::singleShot(1500, &window, [&window, options] { screenshotStep(window, options); });
    } else if (options.frameNetwork) {
        window.frameCurrentNetwork();
    }
}

}  // namespace

void applyApplicationLook() {
    initWindowResources();
    QApplication::setApplicationName("ZorvanBuilder");
    QApplication::setWindowIcon(QIcon(":/icons/app_icon.png"));
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QPalette palette;
    const struct {
        QPalette::ColorRole role;
        QColor colour;
    } roles[] = {{QPalette::Window, QColor(61, 61, 61)},
                 {QPalette::WindowText, QColor(210, 210, 210)},
                 {QPalette::Base, QColor(61, 61, 61)},
                 {QPalette::AlternateBase, QColor(69, 69, 69)},
                 {QPalette::Text, QColor(230, 230, 230)},
                 {QPalette::Button, QColor(71, 71, 71)},
                 {QPalette::ButtonText, QColor(224, 224, 224)},
                 {QPalette::BrightText, Qt::white},
                 {QPalette::Light, QColor(90, 90, 90)},
                 {QPalette::Midlight, QColor(79, 79, 79)},
                 {QPalette::Mid, QColor(48, 48, 48)},
                 {QPalette::Dark, QColor(38, 38, 38)},
                 {QPalette::Shadow, QColor(20, 20, 20)},
                 {QPalette::Highlight, QColor(61, 106, 168)},
                 {QPalette::HighlightedText, Qt::white},
                 {QPalette::Link, QColor(106, 156, 224)},
                 {QPalette::ToolTipBase, QColor(43, 43, 43)},
                 {QPalette::ToolTipText, QColor(210, 210, 210)},
                 {QPalette::PlaceholderText, QColor(122, 122, 122)}};
    for (const auto& entry : roles) {
        palette.setBrush(QPalette::All, entry.role, QBrush(entry.colour));
    }
    // Must follow the loop above: QPalette::All also writes the Disabled group and would overwrite
    // this grey.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setBrush(QPalette::Disabled, role, QBrush(QColor(122, 122, 122)));
    }
    QApplication::setPalette(palette);
}

void scheduleStartup(MainWindow& window, const StartupOptions& given) {
    StartupOptions options = given;
    // Loading a graph moves the current directory next to it; a relative image
    // name still means the directory the program was started in.
    if (!options.screenshotFile.isEmpty()) {
        options.screenshotFile = QFileInfo(options.screenshotFile).absoluteFilePath();
    }
    // Set before the timer is started, so batch mode already holds while the graph loads.
    window.setBatchMode(!options.screenshotFile.isEmpty());
    // The zero timer fires only when the event loop runs, after the caller has finished its own
    // set-up.
    QTimer::singleShot(0, &window, [&window, options] { firstStep(window, options); });
}
