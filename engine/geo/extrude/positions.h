/*
 * Gives indexed access to a detail's float positions, widening them to double on each read.
 */
#pragma once

// Reading a container's "P" as double vectors.

#include <cstdint>
#include <variant>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/page_attribute.h"

namespace zv::geo::extrude {

class Positions {
public:
    // Holds only a reference, so the detail must outlive this object. std::get throws unless P
    // stores floats.
    explicit Positions(const Detail& d) : p_(std::get<PageAttribute<float>>(d.P()->values)) {}
    math::Vec3d operator[](int64_t point) const {
        return {p_.get(point, 0), p_.get(point, 1), p_.get(point, 2)};
    }

private:
    const PageAttribute<float>& p_;
};

}  // namespace zv::geo::extrude
