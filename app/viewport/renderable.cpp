/*
 * Default hooks that do nothing, so an item overrides just those it needs; getBounds reports no
 * bounds.
 */
#include "viewport/renderable.h"

namespace zorvan3DView {

void IRenderable::init(QOpenGLFunctions*, IViewport*) {}

bool IRenderable::getBounds(Vector3<float>&, Vector3<float>&) const {
    return false;
}

void IRenderable::prepare(IViewport*) {}

void IRenderable::renderOverlay(IViewport*) {}

}  // namespace zorvan3DView
