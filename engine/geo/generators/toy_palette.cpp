/*
 * Holds the colour table that buildToy indexes with each triangle's colour number, so reordering
 * its rows would recolour the figure.
 */
#include "geo/generators/toy_figure.h"

namespace zv::toy {

const float kPalette[kPaletteSize][3] = {
    {1.0f, 0.82f, 0.69f},  {0.99f, 0.56f, 0.47f}, {0.42f, 0.62f, 0.90f}, {0.97f, 0.94f, 0.90f},
    {0.50f, 0.30f, 0.18f}, {0.16f, 0.12f, 0.17f}, {1.0f, 1.0f, 1.0f},    {1.0f, 0.62f, 0.62f},
    {0.72f, 0.30f, 0.30f}, {0.99f, 0.80f, 0.32f}, {0.80f, 0.89f, 1.0f},  {0.70f, 0.60f, 0.95f},
    {1.0f, 0.55f, 0.66f},
};

}  // namespace zv::toy
