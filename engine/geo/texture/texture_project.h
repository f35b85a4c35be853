#pragma once

// Texture coordinates written into a geometry: a projection through the
// bounding box of the whole geometry or of a primitive group, a generator
// run per primitive, or the existing coordinates placed anew. The result
// lands in a point or vertex attribute, converted from the other class when
// that holds the coordinates, and goes through one placement (scale, offset
// and turn).

#include <array>
#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "geo/texture/texture_coords.h"

namespace zv::geo::texture {

// Scales s and offsets o of (u, v, w), then a turn of (u, v) by the angle
// whose cosine and sine are ca and sa.
struct Placement {
    double s[3];
    double o[3];
    double ca;
    double sa;
    // Unit scales, +0 offsets and no turn: apply then maps finite (u, v, w)
    // to (u + 0, v + 0, w + 0).
    bool identity;

    std::array<double, 3> apply(double u, double v, double w) const {
        const double hu = s[0] * u + o[0];
        const double hv = s[1] * v + o[1];
        return {ca * hu + sa * hv, ca * hv - sa * hu, s[2] * w + o[2]};
    }
};

// The placement of those scales and offsets and of a turn by angle degrees.
Placement placementOf(const double scale[3], const double offset[3], double angle);

struct ProjectSettings {
    // The target attribute's name.
    TrackedString name;
    // A TextureType below kPerspective.
    int type = kOrthographic;
    // The projection axis: 0 x, 1 y, 2 z.
    int axis = 1;
    // The attribute class: 0 or below chooses, 1 points, 2 or above vertices.
    int64_t coordClass = 2;
    // Asked for; acts on the types that wrap around.
    bool fixSeams = false;
    Placement placement;
};

// Writes the coordinates of the settings' type into out, on the elements of
// the primitives of group (null: every element).
void project(Detail& out, const ElementGroup* group, const ProjectSettings& settings);

}  // namespace zv::geo::texture
