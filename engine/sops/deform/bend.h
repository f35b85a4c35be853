#pragma once

// The bend operator: deforms the points of its first input inside a capture
// region (origin, direction, length, up vector) by bending them into an arc,
// twisting, tapering, squishing and length-scaling them; normals and vectors
// follow through per-point Jacobians.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/deform/bend_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Bend : public SopNode {
public:
    Bend(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Bend() override;

    // Fails with "Not enough sources specified.", the message of a rejected
    // group pattern or "Invalid attribute name." for the capture attribute.
    void cook() override;
    // "setcaptureregion" fits the capture region to the box of the selected
    // points of input 0's last cooked geometry; other names do nothing.
    void pressButton(const char* name) override;
    // Frees the bend scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::deform::BendScratch> scratch_;
};

}  // namespace zv
