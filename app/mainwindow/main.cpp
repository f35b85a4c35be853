/*
 * Shows the main window and runs the event loop. The window lives in an inner block, so it is
 * destroyed before the QApplication that its widgets depend on.
 */
#include <QApplication>

#include "mainwindow/app_startup.h"
#include "mainwindow/main_window.h"
#include "mainwindow/startup_options.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    applyApplicationLook();
    int exitCode = 0;
    {
        MainWindow window;
        window.show();
        const StartupOptions options = parseStartupOptions(QApplication::arguments());
        if (options.width >= 0 && options.height >= 0) {
            window.showNormal();
            window.resize(options.width, options.height);
        }
        scheduleStartup(window, options);
        exitCode = QApplication::exec();
    }
    return exitCode;
}
