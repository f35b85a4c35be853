#include "viewport/ogl_view.h"

namespace zorvan3DView {

OGLView::OGLView(QWidget*) {}

void OGLView::renderNow() {}

QImage OGLView::grabFrame() {
    return {};
}

void OGLView::setPickMode(bool on) {
    pickMode_ = on;
    setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

bool OGLView::pickPoint(const QPointF&, Vector3<float>&) {
    return false;
}

QPointF OGLView::worldToScreen(const Vector3<float>&) const {
    return {};
}

void OGLView::setGuide(Guide guide) {
    guide_ = std::move(guide);
    renderNow();
}

void OGLView::setDisplayMode(int mode) {
    displayMode_ = mode;
    renderNow();
}

}  // namespace zorvan3DView
