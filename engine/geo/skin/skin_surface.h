#pragma once

// The whole skin: the cross sections chosen, formed into sets, skinned into
// grids and written after the output's base of kept primitives.

#include <cstdint>

#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/skin/skin_layout.h"
#include "geo/skin/skin_scratch.h"
#include "geo/skin/skin_set.h"

namespace zv::geo::skin {

enum class SetOperation : int32_t { All = 0, Groups = 1, Skip = 2 };

struct SkinSettings {
    TrackedString uPattern;
    TrackedString vPattern;
    Connectivity connectivity = Connectivity::Quads;
    VWrap wrap = VWrap::Off;
    SetOperation sets = SetOperation::All;
    // Sections per set (Groups) or the stride between them (Skip); at least 1.
    int64_t step = 2;
    bool keepPrimitives = false;
};

// output, holding a copy of first on entry, becomes the skin of first's
// cross sections (and those of second, when given). Returns null, or the
// failure text ("Too many elements.", "Some primitive types in the source
// geometry cannot be skinned. " or a rejected pattern's text, left in error)
// with output again holding first. A wrapped set of two rows throws
// skinSet's CookError.
const char* skinSurface(Detail& output, const Detail& first, const Detail* second,
                        const SkinSettings& settings, SkinScratch& scratch, PatternScratch& patterns,
                        TrackedString& error);

}  // namespace zv::geo::skin
