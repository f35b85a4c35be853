#pragma once

// The whole peak: the direction of every point chosen (its "N", another
// vector attribute or computed normals), the points pushed along it by an
// amount scaled by an optional mask, then the existing normals recomputed.

#include <functional>

#include "core/bit_array.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "geo/normals/normals.h"

namespace zv::geo::deform {

// What the peak operator keeps between cooks.
struct PeakScratch {
    normals::NormalScratch normalScratch;
    TrackedVector<float> normals;
    ElementGroup selection{nullptr, {}, AttributeOwner::Point, 0, false, true};
};

struct PeakSettings {
    // Points to move; null moves every point.
    const BitArray* selection = nullptr;
    double amount = 0;
    // Push along the point attribute custom (normalised when asked) instead
    // of "N"; a missing "N" is computed in either case.
    bool useCustom = false;
    TrackedString custom;
    bool normalize = false;
    // Scale the amount by component 0 of the numeric point attribute mask.
    bool maskByAttrib = false;
    TrackedString mask;
    // Recompute the numeric point and vertex "N" of three or more components.
    bool updateNormals = false;
};

// Called with the name of an asked attribute that is missing or unfit, when
// it is found so.
using UnfitAttribute = std::function<void(const TrackedString& name)>;

// Pushes the points of d as settings ask; a missing peak attribute other
// than "N" leaves the points where they are. Throws computePointNormals'
// CookError.
void peakPoints(Detail& d, const PeakSettings& settings, PeakScratch& scratch, const UnfitAttribute& unfit);

}  // namespace zv::geo::deform
