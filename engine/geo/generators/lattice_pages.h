#pragma once

// Page-parallel writes of the tables that the lattice generators fill: each
// page is written by one task, made private first, and the written table
// takes a fresh data id.

#include <cstdint>

#include "core/math/vec3.h"
#include "core/page_attribute.h"
#include "core/page_slot.h"

namespace zv::geo::generators {

// Element i of [0, count) of a one-component 64-bit table becomes valueOf(i).
// valueOf is called from several threads, on consecutive elements per page.
template <class ValueOf>
void writeTable(PageAttribute<long long>& table, int64_t count, ValueOf&& valueOf) {
    parallelForPages(count, [&](int64_t first, int64_t last) {
        table.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = valueOf(i);
            }
        });
    });
}

// Elements [first, last) of a one-component 64-bit table become value; whole
// pages become constant pages.
inline void fillTable(PageAttribute<long long>& table, int64_t first, int64_t last, long long value) {
    if (first >= last) {
        return;
    }
    table.fillRange(first, last, value);
    table.renewDataId();
}

// Point i of [0, count) gets positionOf(i) in a three-float store such as "P".
template <class PositionOf>
void writePositions(PageAttribute<float>& store, int64_t count, PositionOf&& positionOf) {
    parallelForPages(count, [&](int64_t first, int64_t last) {
        store.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                const math::Vec3<float> p = positionOf(i);
                float* out = values + (i & kPageMask) * 3;
                out[0] = p.x;
                out[1] = p.y;
                out[2] = p.z;
            }
        });
    });
}

// Every point of [0, count) is moved by delta, in single precision.
void translatePoints(PageAttribute<float>& store, int64_t count, const math::Vec3<float>& delta);

// Moves the points from centre `from` to centre `to` when they differ. False,
// with nothing moved, when either centre is not finite: such a move cannot be
// undone later, so the caller rebuilds the positions.
bool movePointsToCentre(PageAttribute<float>& store, int64_t count, const float (&from)[3],
                        const float (&to)[3]);

}  // namespace zv::geo::generators
