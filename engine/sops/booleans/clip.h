#pragma once

// The clip operator: cuts its input by a plane and keeps what lies above it,
// below it or both; can close the cut with fill polygons, separate the
// halves and name cut pieces, halves, fills and cut edges in groups.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/clip/clip_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Clip : public SopNode {
public:
    Clip(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Clip() override;

    // Fails with "Not enough sources specified.", "Orient Plane with
    // Transform is not supported yet.", "Too many vertices to clip.", "Too
    // many primitives to clip.", "Invalid clipping plane direction.",
    // "Invalid clip attribute: " with the quoted name, or the message of a
    // rejected group pattern; every failure comes before the output changes.
    void cook() override;
    // Frees the clip scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::clip::ClipScratch> scratch_;
};

}  // namespace zv
