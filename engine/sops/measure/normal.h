#pragma once

// The normal operator: copies its input and computes normals of points,
// vertices, primitives or the detail into a three-float attribute, or with
// computing off reverses or normalises an existing attribute in place; the
// standard group parameters restrict which elements change.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/normals/normals.h"
#include "nodes/sop_node.h"

namespace zv {

class Normal : public SopNode {
public:
    Normal(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Normal() override;

    // Fails with "Not enough sources specified.", "Invalid attribute name.",
    // the message of a failed group selection or "Too many vertices to
    // compute normals.".
    void cook() override;
    // Frees the normal scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    geo::normals::NormalScratch scratch_;
};

}  // namespace zv
