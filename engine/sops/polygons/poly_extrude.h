#pragma once

// The polygon extrude operator: extrudes the selected closed polygons of its
// first input, each face alone or connected pieces together, with a front
// cap moved along their normals, optional back faces and side walls of a
// number of divisions, straight or along a spine curve from the second
// input; a selection of open curves only extrudes into strips.

#include <cstdint>
#include <string_view>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/extrude/extrude_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class PolyExtrude : public SopNode {
public:
    PolyExtrude(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~PolyExtrude() override;

    // Fails with "Not enough sources specified.", "Too many elements.",
    // "Spine Shape Curved is not supported.", "Edge extrusion is not
    // supported.", the message of a rejected group pattern, an invalid
    // point normal attribute, or, for a selection of open curves only, "Spine
    // Shape Curve From Second Input is not supported for curves.".
    void cook() override;
    // Frees the cook scratch, then the selection scratch.
    void releaseCookBuffers() override;
    // Off: the output's normals stay as the attribute transfer made them,
    // for an owner that computes them afresh from the output right after.
    void setRefreshNormals(bool on) { refreshNormals_ = on; }

private:
    // The selection of the "group" pattern sorted into faces (selectedMask,
    // facePrims) and open curves (curvePrims).
    void selectPrimitives(const geo::Detail& input, std::string_view pattern);
    // The spine lists from the second input when the spine is external.
    void readSpineInput(bool external);

    TrackedPtr<geo::extrude::CookScratch> scratch_;
    bool refreshNormals_ = true;
};

}  // namespace zv
