#pragma once
// The orient-along-curve operator: computes a frame at every vertex of the
// selected curves and writes its axes, translation, quaternion or
// transforms as point attributes (combined over each point's vertices) or
// as vertex attributes.
#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/frame/orient_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class OrientAlongCurve : public SopNode {
public:
    OrientAlongCurve(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~OrientAlongCurve() override;

    // Fails with "Not enough sources specified.", "Too many elements." or
    // "Invalid group pattern.".
    void cook() override;
    // Frees the frame scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<frame::OrientAlongCurveScratch> scratch_;
};

}  // namespace zv
