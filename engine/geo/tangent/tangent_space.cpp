/*
 * Feeds a mesh of flat corner lists to the callback-driven tangent generator and collects one
 * tangent and sign per corner. mikkTangents fills both outputs with defaults, checks its input and
 * then runs the generator on a TangentJob that lives on its stack. Each callback gets the context
 * back and finds the job through userData, so no global state is changed.
 */
#include "geo/tangent/tangent_space.h"

#include "geo/tangent/mikk_generator.h"

namespace zv::geo {

namespace {

using tangent::MikkCallbacks;
using tangent::MikkContext;
using tangent::mikkGenerateDefault;

struct TangentJob {
    const TangentSpaceInput& input;
    TrackedVector<math::Vec3<float>>& tangents;
    TrackedVector<float>& signs;
};

const TangentJob& jobOf(const MikkContext* context) {
    return *static_cast<const TangentJob*>(context->userData);
}

size_t cornerOf(const MikkContext* context, int face, int corner) {
    return static_cast<size_t>(jobOf(context).input.faceStarts[static_cast<size_t>(face)] + corner);
}

void copy3(float out[3], const math::Vec3<float>& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The entries follow the field order of MikkCallbacks. Face and corner map to one flat index: with
// starts of 0, 3, 7, corner 2 of face 1 is 3 + 2 = 5. The null last entry is setFull, as only
// tangent and sign are kept.
const MikkCallbacks kCallbacks{
    [](const MikkContext* c) { return static_cast<int>(jobOf(c).input.faceStarts.size()) - 1; },
    [](const MikkContext* c, int face) {
        const auto& starts = jobOf(c).input.faceStarts;
        return starts[static_cast<size_t>(face) + 1] - starts[static_cast<size_t>(face)];
    },
    [](const MikkContext* c, float out[3], int face, int corner) {
        copy3(out, jobOf(c).input.positions[cornerOf(c, face, corner)]);
    },
    [](const MikkContext* c, float out[3], int face, int corner) {
        copy3(out, jobOf(c).input.normals[cornerOf(c, face, corner)]);
    },
    [](const MikkContext* c, float out[2], int face, int corner) {
        const math::Vec3<float>& t = jobOf(c).input.texCoords[cornerOf(c, face, corner)];
        out[0] = t.x;
        out[1] = t.y;
    },
    [](const MikkContext* c, const float tangent[3], float sign, int face, int corner) {
        const TangentJob& s = jobOf(c);
        const size_t i = cornerOf(c, face, corner);
        s.tangents[i] = {tangent[0], tangent[1], tangent[2]};
        s.signs[i] = sign;
    },
    nullptr,
};

}  // namespace

bool mikkTangents(const TangentSpaceInput& input, TrackedVector<math::Vec3<float>>& tangents,
                  TrackedVector<float>& signs) {
    const auto& starts = input.faceStarts;
    const int32_t corners = starts.empty() ? 0 : starts.back();
    const size_t n = corners > 0 ? static_cast<size_t>(corners) : 0;
    // Filled before any check, so a false return still leaves both outputs sized and holding
    // defaults.
    tangents.assign(n, math::Vec3<float>{1.0f, 0.0f, 0.0f});
    signs.assign(n, 1.0f);
    for (size_t f = 0; f + 1 < starts.size(); ++f) {
        if (starts[f + 1] - starts[f] > 4) {
            return false;
        }
    }
    // A mesh without corners succeeds here, since the generator reports failure when it finds no
    // usable face.
    if (n == 0) {
        return true;
    }
    if (input.positions.size() < n || input.normals.size() < n || input.texCoords.size() < n) {
        return false;
    }
    TangentJob job{input, tangents, signs};
    const MikkContext context{&kCallbacks, &job};
    return mikkGenerateDefault(context);
}

}  // namespace zv::geo
