#pragma once

// The read-only inputs every stage of a wire cook shares: the input
// geometry, its positions and the cook settings.

#include <cstdint>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/page_attribute.h"
#include "geo/wire/wire_settings.h"

namespace zv::geo::wire {

struct WireInput {
    const Detail& detail;
    const PageAttribute<float>& P;
    const WireSettings& settings;

    math::Vec3<double> position(int64_t p) const { return {P.get(p, 0), P.get(p, 1), P.get(p, 2)}; }
};

}  // namespace zv::geo::wire
