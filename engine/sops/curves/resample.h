#pragma once
// The resample operator: rebuilds the selected polygons, NURBS and Bezier
// curves of its input as polylines or points spaced by a maximum segment
// length or count; every other primitive passes through.
#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/resample/resample_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Resample : public SopNode {
public:
    Resample(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Resample() override;

    // Fails with "Not enough sources specified.", the message of a rejected
    // group pattern, or "Too many elements.", the output then holding the
    // copy of the input.
    void cook() override;
    // Frees the resample scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::resample::ResampleScratch> scratch_;
};

}  // namespace zv
