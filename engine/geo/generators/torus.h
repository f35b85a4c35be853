#pragma once

// The torus lattice: rows rings around an axis, each of cols points, wrapping
// in both directions, connected as rings or faces, sized by a major and a
// minor radius and a uniform scale, rotated and centred.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::generators {

struct TorusShape {
    int32_t surftype = 4;
    // The torus's axis: 0 X, 1 Y, 2 Z.
    int32_t orient = 1;
    // Rings around the axis (points around the tube), at least 3.
    int32_t rows = 12;
    // Points per ring, at least 3.
    int32_t cols = 24;
    // Major radius (axis to tube centre), then minor radius.
    float rad[2] = {1, 0.5f};
    float t[3] = {0, 0, 0};
    float r[3] = {0, 0, 0};
    float scale = 1;
};

// "Too many points." or "Too many vertices." when the torus would exceed
// kMaxLatticeElements; null otherwise.
const char* torusSizeError(const TorusShape& p);

// Builds tori, keeping the ring sines and cosines between builds.
class TorusBuilder {
public:
    // Builds the torus into out. With `last`, the shape that out was built
    // with and that nothing changed since, only the stages whose values
    // differ are rebuilt (a move of a finite centre only translates). Looks
    // at the current stop along every pass.
    void build(Detail& out, const TorusShape& p, const TorusShape* last);

private:
    void buildTopology(Detail& d, const TorusShape& p);
    void buildPositions(Detail& d, const TorusShape& p);

    TrackedVector<float> rowSin_, rowCos_, colSin_, colCos_;
};

}  // namespace zv::geo::generators
