/*
 * Brackets 2D drawing by pushing both matrices in beginDraw and popping them in endDraw. Call
 * endDraw only after a beginDraw that received a viewport, since nothing is pushed for null.
 */
#include "viewport/overlay.h"

#include <qopengl.h>

#include "viewport/renderable.h"

namespace zorvan3DView {

void Overlay::beginDraw(const IViewport* viewport) {
    if (viewport == nullptr) {
        return;
    }
    const auto sizes = viewport->getSizes();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, sizes.x, 0.0, sizes.y, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Overlay::endDraw() {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    // Expects modelview to be still selected, as beginDraw left it.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

}  // namespace zorvan3DView
