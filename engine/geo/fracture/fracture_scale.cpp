#include "geo/fracture/fracture_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv::geo::fracture {

FractureScale measureFracture(const Detail& part) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    FractureScale s{{kInf, kInf, kInf, -kInf, -kInf, -kInf}, 1.0, 1e-7, false};
    const int64_t primitives = part.primitiveCount();
    for (int64_t p = 0; p < primitives; ++p) {
        const PrimitiveInfo info = part.primitiveInfo(p);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            const int64_t point = part.vertexPoint.get(info.start + i, 0);
            for (int k = 0; k < 3; ++k) {
                const double x = part.P()->getAsDouble(point, k);
                // A not-a-number coordinate stays in the box.
                if (x < s.box[k] || std::isnan(x)) {
                    s.box[k] = x;
                }
                if (x > s.box[k + 3] || std::isnan(x)) {
                    s.box[k + 3] = x;
                }
            }
        }
    }
    if (primitives == 0) {
        return s;
    }
    double length2 = 0;
    for (int k = 0; k < 3; ++k) {
        if (!(s.box[k + 3] >= s.box[k])) {
            return s;
        }
        const double d = s.box[k + 3] - s.box[k];
        length2 += d * d;
    }
    s.length = std::max(1e-12, std::sqrt(length2));
    s.tolerance = s.length * 1e-7;
    s.principalAxes = true;
    return s;
}

}  // namespace zv::geo::fracture
