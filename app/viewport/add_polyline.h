// The draw-polyline tool of an Add node: every click becomes a new point entry of the node, and
// the stroke being drawn is one of its polygon entries, a pattern of output point numbers. The
// tool keeps only the stroke's point numbers; everything else is read back from the node.
#pragma once

#include <zorvan.h>

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "viewport/node_parms.h"
#include "viewport/ogl_view.h"

class IEngine;

namespace zorvan3DView {

class AddPolyline {
public:
    explicit AddPolyline(IEngine* engine) : engine_(engine) {}

    int node() const { return nodeId_; }
    // Another node drops the stroke in progress; the same node keeps it.
    void setNode(int nodeId);
    bool strokeInProgress() const { return currentPrim_ >= 0; }
    int strokePointCount() const { return static_cast<int>(strokePoints_.size()); }
    // Ends the stroke, keeping what was drawn.
    void finish();

    std::optional<ZV_ParmInfo> findParm(const std::string& name) const;
    // The parameter's first int value; 0 when it cannot be read.
    int intValue(const ZV_ParmInfo& parm) const;
    void setInt(const std::string& name, int value);
    // The number the next new point gets in the node's output.
    int outputPointCount();
    // Adds a point (object space) to the node and to the stroke; starts a stroke when none is in progress.
    bool appendPoint(float x, float y, float z);
    // Rewrites the stroke's polygon pattern from its points.
    bool updatePattern();
    // Repeats the stroke's first point and ends the stroke.
    bool close();
    // The node's enabled points and its polygons as indices into them, object space.
    zorvan3DView::OGLView::Guide guide();

private:
    unsigned session() const;
    // The records of one operation: fetched once, and again after an instance insertion.
    NodeParms fetchParms() const;
    void setInt(const NodeParms& parms, const std::string& name, int value);
    QString stringValue(const ZV_ParmInfo& parm) const;
    int outputPointCount(const NodeParms& parms);
    bool updatePattern(const NodeParms& parms);
    void endStroke();

    IEngine* engine_;
    int nodeId_ = -1;
    int currentPrim_ = -1;
    std::vector<int> strokePoints_;
};

}  // namespace zorvan3DView
