#pragma once

// The piece-labelling operator: copies its input and writes the number of
// the connected piece of every point or primitive into an integer or string
// attribute; primitives can be joined through shared points, through shared
// edges other than seams, or through coinciding UV values.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/groups/connectivity_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Connectivity : public SopNode {
public:
    Connectivity(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Connectivity() override;

    // Fails with "Not enough sources specified.", "Too many elements.",
    // "Missing '<uv>' vertex float attribute from input geometry." or the
    // message of a failed pattern, before the attribute is written. An
    // invalid attribute name or an include or seam group naming nothing adds
    // a warning.
    void cook() override;
    // Frees the labelling scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    void warn(const TrackedString& text);

    TrackedPtr<geo::groups::ConnectivityScratch> scratch_;
};

}  // namespace zv
