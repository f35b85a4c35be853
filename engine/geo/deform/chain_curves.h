#pragma once

// The curves a chain lays its pieces along: the primitives a pattern selects,
// with the points they use, each numbered in "__curve_num_chain".

#include <cstdint>
#include <string_view>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"

namespace zv::geo::deform {

// curves becomes the primitives of input that pattern selects, numbered from
// 0 in the primitive attribute "__curve_num_chain"; numbers gets their
// numbers in input. False leaves the parser's text in error; the loops look
// at the stop.
bool extractChainCurves(Detail& curves, const Detail& input, std::string_view pattern,
                        TrackedVector<int64_t>& numbers, PatternScratch* scratch, TrackedString& error,
                        const CookStop& stop = {});

}  // namespace zv::geo::deform
