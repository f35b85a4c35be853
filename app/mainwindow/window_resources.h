#pragma once

// Makes the window's compiled-in icons available; needed once because they live
// in a static library.
void initWindowResources();
