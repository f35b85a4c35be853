#pragma once

// The measure operator: copies its input and writes one measured quantity
// per point or primitive into a float attribute (perimeter, area, volume,
// centroid, curvature, or the gradient, Laplacian or integrals of a point
// attribute), per element, per piece or throughout, with an optional total,
// range group and baked range.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/measure/measure_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Measure : public SopNode {
public:
    Measure(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Measure() override;

    // Fails with "Not enough sources specified.", "Too many elements.",
    // "Invalid position attribute '<name>'.", "Invalid source attribute
    // '<name>'.", "Source attribute must be vector3. " or the message of a
    // failed group selection.
    void cook() override;
    // Frees the measure scratch, then the selection scratch.
    void releaseCookBuffers() override;

private:
    TrackedPtr<geo::measure::MeasureScratch> scratch_;
};

}  // namespace zv
