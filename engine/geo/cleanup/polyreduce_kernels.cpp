/*
 * Fills three separate parts of the reduction input with parallel loops: double positions read
 * from a paged float attribute, a facing flag and raised weight per triangle for one view point,
 * and a seam class per triangle corner. The functions do not call each other. They assign into
 * arrays that the caller has already sized and never grow them, so tasks on different ranges need
 * no lock.
 */
#include "geo/cleanup/polyreduce_kernels.h"

#include <algorithm>
#include <cmath>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace zv::geo::cleanup {

void copyWorkingPositions(int64_t count, const PageAttribute<float>& P,
                          TrackedVector<math::Vec3d>& positions) {
    const int64_t t = P.tupleSize();
    parallelForPages(count, [&](int64_t first, int64_t last) {
        for (int64_t b = first; b < last;) {
            // One slot describes one page, so each run stops at the next page boundary or at last.
            // If a page held 1024 elements, b = 1500 would give 1024 + 1024 = 2048 as the end.
            const int64_t e = std::min(last, (b & ~kPageMask) + kPageSize);
            const PageSlot& slot = P.slot(b >> kPageShift);
            if (isConstantSlot(slot)) {
                // A constant slot stands for one value across its page, so it is read once and the
                // whole run is filled with it.
                const math::Vec3d c{
                    PageAttribute<float>::constantComponent(slot, 0, static_cast<int32_t>(t)),
                    PageAttribute<float>::constantComponent(slot, 1, static_cast<int32_t>(t)),
                    PageAttribute<float>::constantComponent(slot, 2, static_cast<int32_t>(t))};
                std::fill(positions.begin() + b, positions.begin() + e, c);
            } else {
                const float* values = PageAttribute<float>::pageValues(slot);
                for (int64_t p = b; p < e; ++p) {
                    // The masked index counts from the start of the page, and the stride is the
                    // full tuple size. The attribute needs at least three components; further ones
                    // are skipped.
                    const float* v = values + (p & kPageMask) * t;
                    positions[static_cast<size_t>(p)] = {v[0], v[1], v[2]};
                }
            }
            b = e;
        }
    });
}

void markFrontFacing(polyreduce::Input& input, const math::Vec3d& view, uint8_t* facing, double weight,
                     double falloff) {
    const auto count = static_cast<int32_t>(input.triangles.size() / 3);
    const math::Vec3d* positions = input.points.data();
    const int32_t* triangles = input.triangles.data();
    float* weights = input.triangleWeights.data();
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, count, 4096), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t t = r.begin(); t < r.end(); ++t) {
            const math::Vec3d& a = positions[triangles[3 * t]];
            const math::Vec3d& b = positions[triangles[3 * t + 1]];
            const math::Vec3d& c = positions[triangles[3 * t + 2]];
            constexpr double kThird = 0.3333333333333333;
            const math::Vec3d g{(a.x + b.x + c.x) * kThird, (a.y + b.y + c.y) * kThird,
                                (a.z + b.z + c.z) * kThird};
            // Only the sign of m matters, so the normal stays unnormalized. For a = (0,0,0), b =
            // (1,0,0), c = (0,1,0) the normal is (0,0,1), and a view point at height z = 2 gives m
            // = 2, facing.
            const double m = math::dot(view - g, math::cross(b - a, c - a));
            facing[t] = m > 0 ? 1 : 0;
            // The negated test also catches NaN and zero-area triangles, which count as not facing
            // and keep their weight.
            if (!(m > 0)) {
                continue;
            }
            double u = 1.0;
            if (falloff == 0) {
                u = 0.0;
            } else if (falloff > 0) {
                // With falloff 10 and distance 4, u is 0.6, so a weight of 3 gives w = 2 * 0.6 + 1
                // = 2.2. Past the falloff distance u is clamped to 0 and w is 1.
                u = std::max(0.0, 1.0 - math::length(view - g) / falloff);
            }
            const auto w = static_cast<float>((weight - 1.0) * u + 1.0);
            // Taking the maximum lets calls for several view points share one weight array in any
            // order, while facing is overwritten by each call.
            weights[t] = std::max(weights[t], w);
        }
    });
}

namespace {

bool sameValues(std::span<const Attribute* const> attribs, int64_t v, int64_t w) {
    for (const Attribute* a : attribs) {
        for (int64_t k = 0; k < a->tupleSize; ++k) {
            if (!(a->getAsDouble(v, k) == a->getAsDouble(w, k))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

void classifyCornerSeams(const TrackedVector<int32_t>& ptCornerOff, const TrackedVector<int32_t>& ptCorners,
                         const TrackedVector<int32_t>& cornerVertex,
                         std::span<const Attribute* const> seamAttribs, TrackedVector<int32_t>& cornerSeams) {
    // The offsets carry one closing entry, so 5 entries describe 4 points and reading p + 1 stays
    // in range for the last one.
    const auto points = static_cast<int64_t>(ptCornerOff.size()) - 1;
    constexpr int32_t kMaxClasses = 16;
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, points, 1024), [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t p = r.begin(); p < r.end(); ++p) {
                int32_t representatives[kMaxClasses];
                int32_t count = 0;
                for (int32_t i = ptCornerOff[static_cast<size_t>(p)];
                     i < ptCornerOff[static_cast<size_t>(p) + 1]; ++i) {
                    const int32_t c = ptCorners[static_cast<size_t>(i)];
                    const int32_t v = cornerVertex[static_cast<size_t>(c)];
                    int32_t cls = 0;
                    // A corner is compared with the first corner of each class found so far, not
                    // with every earlier corner of the point.
                    while (cls < count && !sameValues(seamAttribs, v, cornerVertex[representatives[cls]])) {
                        ++cls;
                    }
                    // When 16 classes exist, a corner that matches none ends with cls = 16, is not
                    // stored, and gets min(16, 15) = 15, sharing the last class. The count check
                    // keeps the fixed array from overflowing.
                    if (cls == count && count < kMaxClasses) {
                        representatives[count++] = c;
                    }
                    cornerSeams[static_cast<size_t>(c)] = std::min(cls, kMaxClasses - 1);
                }
            }
        });
}

}  // namespace zv::geo::cleanup
