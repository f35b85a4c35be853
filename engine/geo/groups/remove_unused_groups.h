#pragma once

#include "core/detail.h"

namespace zv::geo::groups {

// Retires every point, primitive and vertex group without members, then
// every edge group without edges; the other groups keep their order.
void removeUnusedGroups(Detail& detail);

}  // namespace zv::geo::groups
