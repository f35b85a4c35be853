#include "viewport/add_polyline.h"

void AddPolyline::setNode(int node) {
    if (node != node_) {
        node_ = node;
        finish();
    }
}

void AddPolyline::finish() {
    primitive_ = -1;
    strokePoints_ = 0;
}

bool AddPolyline::close() {
    return false;
}

bool AddPolyline::appendPoint(const float*) {
    return false;
}
