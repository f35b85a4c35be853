/*
 * Both functions find the knot span of u and pair basis value j with control point span - order +
 * 1 + j: order 4 in span 5 uses points 2 to 5.
 */
#include "geo/curve/evaluate.h"

namespace zv::geo::curve {

math::Vec3d evaluate(const Basis& basis, const ControlPoints& cps, double u) {
    const int64_t s = basis.findSpan(u);
    // The buffer is on the stack, so the order may not exceed kMaxOrder.
    double N[kMaxOrder];
    basis.basisFuns(s, u, N);
    math::Vec3d sum;
    double total = 0.0;
    for (int32_t j = 0; j < basis.order; ++j) {
        const auto c = static_cast<std::size_t>(s - basis.order + 1 + j);
        const double b = N[j] * cps.weights[c];
        sum += cps.points[c] * b;
        total += b;
    }
    if (total != 0.0 && total != 1.0) {
        return sum / total;
    }
    return sum;
}

int64_t weights(const Basis& basis, const ControlPoints& cps, double u, double* out) {
    const int64_t s = basis.findSpan(u);
    basis.basisFuns(s, u, out);
    const int64_t first = s - basis.order + 1;
    // Without weights the basis values are final, since they already sum to 1 inside the domain.
    if (cps.rational) {
        double sum = 0.0;
        for (int32_t j = 0; j < basis.order; ++j) {
            out[j] *= cps.weights[static_cast<std::size_t>(first + j)];
            sum += out[j];
        }
        if (sum != 0.0) {
            for (int32_t j = 0; j < basis.order; ++j) {
                out[j] /= sum;
            }
        }
    }
    return first;
}

}  // namespace zv::geo::curve
