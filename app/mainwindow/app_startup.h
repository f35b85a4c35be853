// The application's look and the start-up steps that the command line asks for.
#pragma once

#include "mainwindow/startup_options.h"

class MainWindow;

// Name, icon, the "Fusion" style and the dark palette.
void applyApplicationLook();

// Runs the options once the event loop turns: load, select, layout, camera, play, then
// either the network framing or, 1.5 s later, the screenshot that ends the run.
void scheduleStartup(MainWindow& window, const StartupOptions& options);
