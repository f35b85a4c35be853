#pragma once

// The transform operator: moves, rotates, scales and shears its input (or a
// group of it) by a transform from its parameters, followed by an optional
// pre-transform and optionally inverted, keeps normals consistent and can
// record the matrix in a detail attribute. Two buttons place the pivot and
// translation at the centre of the input's bounding box.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/transform/geo_transform.h"
#include "nodes/sop_node.h"

namespace zv {

class Xform : public SopNode {
public:
    Xform(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Xform() override;

    // Fails with "Not enough sources specified." without input geometry,
    // with the selection message for a bad group pattern and with "Invalid
    // attribute name." for a bad output attribute name.
    void cook() override;
    // "movecentroid" and "movepivot"; other names do nothing.
    void pressButton(const char* name) override;
    void releaseCookBuffers() override;

private:
    TrackedPtr<XformScratch> scratch_;
};

}  // namespace zv
