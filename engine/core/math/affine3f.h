#pragma once

#include "core/math/vec3.h"

namespace zv::math {

// Float affine transform: a 3x3 linear part stored row by row whose columns
// are the images of the x, y and z axes, then the translation. A point maps
// to x·column0 + y·column1 + z·column2 + translation. Default: the identity.
struct Affine3f {
    float linear[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float translation[3] = {0, 0, 0};

    static constexpr Affine3f fromColumns(const Vec3<float>& x, const Vec3<float>& y, const Vec3<float>& z,
                                          const Vec3<float>& t) {
        return Affine3f{{x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z}, {t.x, t.y, t.z}};
    }

    // True when the twelve floats equal the identity's exactly.
    constexpr bool isIdentity() const {
        const Affine3f id;
        for (int i = 0; i < 9; ++i) {
            if (!(linear[i] == id.linear[i])) {
                return false;
            }
        }
        for (int i = 0; i < 3; ++i) {
            if (!(translation[i] == 0.0f)) {
                return false;
            }
        }
        return true;
    }

    constexpr Vec3<float> apply(const Vec3<float>& p) const {
        return {linear[0] * p.x + linear[1] * p.y + linear[2] * p.z + translation[0],
                linear[3] * p.x + linear[4] * p.y + linear[5] * p.z + translation[1],
                linear[6] * p.x + linear[7] * p.y + linear[8] * p.z + translation[2]};
    }
};

}  // namespace zv::math
