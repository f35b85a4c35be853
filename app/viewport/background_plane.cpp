/*
 * Fills the view with a grid of four-colour gradient tiles, drawn in a unit square that stands for
 * the whole view. render replaces both matrices, draws the tiles through vertex, and then restores
 * the matrices and the saved attributes. Neighbouring tiles can be mirrored so that their colours
 * meet at the shared edge.
 */
#include "viewport/background_plane.h"

#include <qopengl.h>

#include "viewport/render_statistics.h"
#include "viewport/renderable.h"

namespace zorvan3DView {

namespace {

void vertex(const QColor& colour, float x, float y, float z) {
    // Alpha is fixed at 1, whatever alpha the colour itself carries.
    glColor4f(static_cast<float>(colour.redF()), static_cast<float>(colour.greenF()),
              static_cast<float>(colour.blueF()), 1.0f);
    glVertex3f(x, y, z);
}

}  // namespace

// darker(250) divides the brightness by 2.5, turning grey 50 into 20. bottomLeftColor_ copies
// bottomRightColor_ and so relies on being declared after it.
BackgroundPlane::BackgroundPlane()
    : topLeftColor_(50, 50, 50),
      topRightColor_(50, 50, 50),
      bottomRightColor_(QColor(50, 50, 50).darker(250)),
      bottomLeftColor_(bottomRightColor_) {}

void BackgroundPlane::render(IViewport* view) {
    ITimer* timer = view->getStatistics()->getTimer(IRenderStatistics::Gpu);
    timer->start();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The negative far value makes z from 0 to depth_ + 1 visible, so tiles at z = depth_ are not
    // clipped.
    glOrtho(0.0, 1.0, 0.0, 1.0, 0.0, -(depth_ + 1.0));

    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    // With the depth test off, no depth is written either, so the plane cannot hide what is drawn
    // after it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    if (columns_ > 0 && rows_ > 0) {
        bool mirrorColumn = false;
        glBegin(GL_QUADS);
        for (int c = 0; c < columns_; ++c) {
            // Starts afresh for each column, so every bottom tile is unmirrored vertically.
            bool mirrorRow = false;
            for (int r = 0; r < rows_; ++r) {
                const QColor* tl = &topLeftColor_;
                const QColor* tr = &topRightColor_;
                const QColor* br = &bottomRightColor_;
                const QColor* bl = &bottomLeftColor_;
                if (mirrorColumn && mirrorRow) {
                    // Mirroring both ways swaps the diagonally opposite corners.
                    tl = &bottomRightColor_, tr = &bottomLeftColor_, br = &topLeftColor_,
                    bl = &topRightColor_;
                } else if (mirrorColumn) {
                    tl = &topRightColor_, tr = &topLeftColor_, br = &bottomLeftColor_,
                    bl = &bottomRightColor_;
                } else if (mirrorRow) {
                    tl = &bottomLeftColor_, tr = &bottomRightColor_, br = &topRightColor_,
                    bl = &topLeftColor_;
                }
                // With 4 columns, tile 1 spans 0.25 to 0.5; row 0 is at the bottom.
                const float x0 = static_cast<float>(c) / columns_;
                const float x1 = static_cast<float>(c + 1) / columns_;
                const float y0 = static_cast<float>(r) / rows_;
                const float y1 = static_cast<float>(r + 1) / rows_;
                vertex(*tl, x0, y1, depth_);
                vertex(*tr, x1, y1, depth_);
                vertex(*br, x1, y0, depth_);
                vertex(*bl, x0, y0, depth_);
                // Mode 2 mirrors alternate rows, mode 1 alternate columns and mode 3 both; other
                // values repeat the same tile.
                if (mirrorMode_ == 2 || mirrorMode_ == 3) {
                    mirrorRow = !mirrorRow;
                }
            }
            if (mirrorMode_ == 1 || mirrorMode_ == 3) {
                mirrorColumn = !mirrorColumn;
            }
        }
        glEnd();
    }
    glPopAttrib();
    // The projection matrix is still the current one here, so it is popped first.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    timer->stop();
}

}  // namespace zorvan3DView
