#pragma once

// The copy-to-points operator: a copy of a selection of input 0 on every
// selected point of input 1, each moved, oriented and scaled by its point,
// with pieces of the source per point and attributes and groups of the
// points carried over by rules.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/copy/copy_points_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class CopyToPoints : public SopNode {
public:
    CopyToPoints(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~CopyToPoints() override;

    // Fails with "Not enough sources specified." (output emptied), "Pack and
    // Instance is not supported: Zorvan has no packed primitives.", "Too many
    // elements." or the message of a failed pattern (output unchanged).
    void cook() override;
    // "resettargetattribs": three rules that copy the target's attributes
    // (but its transform attributes), multiply "Alpha" and add "v".
    void pressButton(const char* name) override;
    // Frees the copy scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::copy::CopyScratch> scratch_;
};

}  // namespace zv
