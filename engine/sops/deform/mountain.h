#pragma once
// The mountain operator: moves the selected points of its input along their
// normals by a fractal noise of their position and the time, then recomputes
// the point and vertex normals the input has.
#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/deform/mountain.h"
#include "nodes/sop_node.h"

namespace zv {

class Mountain : public SopNode {
public:
    Mountain(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Mountain() override;

    // Fails with "Not enough sources specified.", "Invalid data storage size
    // for input value 'N'." for a detail "N" without a usable point "N", or
    // the message of a rejected group pattern.
    void cook() override;
    // Frees the mountain scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::deform::MountainScratch> scratch_;
};

}  // namespace zv
