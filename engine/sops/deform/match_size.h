#pragma once
// The match-size operator: moves and scales its input so that its bounds fit
// the bounds of the second input, the unit box or a given box, per axis, and
// can stash the applied transform in a detail attribute that a later
// match-size node restores.
#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/transform/geo_transform.h"
#include "nodes/sop_node.h"

namespace zv {

class MatchSize : public SopNode {
public:
    MatchSize(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~MatchSize() override;

    // Fails with "Not enough sources specified.", the message of a rejected
    // group pattern, "Invalid attribute name." for a bad stash name, or
    // "Unable to evaluate the scale: the measure ratio is negative.".
    void cook() override;
    // Frees the transform scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<XformScratch> scratch_;
};

}  // namespace zv
