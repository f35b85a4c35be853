// The draw-polyline tool of an Add node. This build has no point parameters to
// write, so the tool keeps its target and takes no points.
#pragma once

#include "viewport/ogl_view.h"

class IEngine;

class AddPolyline {
public:
    AddPolyline(IEngine* engine, int node) : engine_(engine), node_(node) {}

    int node() const { return node_; }
    // A changed node drops the stroke in progress.
    void setNode(int node);
    bool strokeInProgress() const { return primitive_ >= 0; }
    int strokePointCount() const { return strokePoints_; }
    void finish();
    bool close();
    bool appendPoint(const float* xyz);
    zorvan3DView::OGLView::Guide guide() const { return {}; }

private:
    IEngine* engine_;
    int node_;
    int primitive_ = -1;
    int strokePoints_ = 0;
};
