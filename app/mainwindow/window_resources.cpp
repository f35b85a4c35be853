#include "mainwindow/window_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerWindowResources() {
    Q_INIT_RESOURCE(window);
}

void initWindowResources() {
    static const bool done = [] {
        registerWindowResources();
        return true;
    }();
    (void)done;
}
