#pragma once

// Before an extrusion resizes its reused output: every attribute and group
// of the output that the source lacks (for the same owner) is retired, point
// "P" excepted, and every edge group of the output is retired.

#include "core/detail.h"

namespace zv::geo::extrude {

void retireStaleOutputData(Detail& output, const Detail& source);

}  // namespace zv::geo::extrude
