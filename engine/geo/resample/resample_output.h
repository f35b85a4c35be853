#pragma once
// A resample from its settings to the output geometry: the chunk loop over
// the source primitives, the kept points, the numbering of the output and
// its attributes, groups, topology and positions.
#include <cstdint>
#include <string_view>

#include "core/detail.h"
#include "geo/resample/resample_scratch.h"
#include "geo/resample/resample_settings.h"

namespace zv::geo::resample {

struct OutputOptions {
    bool maintainPrimOrder = false;
    bool onlyPoints = false;
};

// An optional point attribute of the new points; empty name for none.
struct OptionalAttributes {
    std::string_view distance;
    std::string_view tangent;
    std::string_view curveU;
    std::string_view curveNumber;
};

// Plans the output from s.source and scratch.selection, with the extra
// values the attributes ask for. False, with nothing written, when an
// element count would pass kMaxElements.
bool planResample(const ResampleSettings& s, const OutputOptions& options,
                  const OptionalAttributes& attributes, ResampleScratch& scratch);

// Rewrites out, a copy of the source, from the plan.
void writeResample(Detail& out, const ResampleSettings& s, const OptionalAttributes& attributes,
                   ResampleScratch& scratch);

}  // namespace zv::geo::resample
