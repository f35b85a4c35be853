/*
 * Computes the map colours of a block of samples. For each sample the tracer finds the low face
 * under the uv position, blends its corners and looks for the matching point on the high triangles
 * of the same piece. That result is held in a Sample, which every requested map then reads, so the
 * high surface is searched once per sample however many maps there are. Occlusion, thickness and
 * curvature cast further rays from the point found, and these rays drive the checks of the cook
 * stop.
 */
#include "geo/bake/texel_kernel.h"

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"
#include "core/math/orient.h"
#include "geo/bake/ray_samples.h"

namespace zv::geo::bake {

namespace {

using Vec3f = math::Vec3<float>;
using math::Vec3d;

constexpr double kNearestReach = 10000.0;
// Moves the start of occlusion and thickness rays off the surface, so they do not hit the triangle
// they leave from.
constexpr float kRayOffset = 0.001f;

// A zero or NaN length gives the zero vector instead of a division, and callers test for it with
// isZero.
Vec3f unit(const Vec3f& v) {
    const float l2 = math::lengthSquared(v);
    return l2 > 0.0f ? v / std::sqrt(l2) : Vec3f{};
}

bool isZero(const Vec3f& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

Vec3d wide(const Vec3f& v) {
    return {v.x, v.y, v.z};
}

// Corner weights of face coordinates (a, b).
struct Weights {
    float w[4] = {};
    int32_t count = 0;

    // A quad is bilinear with its corners at (0,0), (0,1), (1,1) and (1,0): a = 0.25, b = 0.5
    // gives 0.375, 0.375, 0.125, 0.125. In a triangle a belongs to the second corner and b to the
    // third. Other corner counts get count 0, which makes blend return zero.
    Weights(int32_t corners, double a, double b) : count(corners) {
        if (corners == 4) {
            w[0] = static_cast<float>((1 - a) * (1 - b));
            w[1] = static_cast<float>((1 - a) * b);
            w[2] = static_cast<float>(a * b);
            w[3] = static_cast<float>(a * (1 - b));
        } else if (corners == 3) {
            w[0] = static_cast<float>(1 - a - b);
            w[1] = static_cast<float>(a);
            w[2] = static_cast<float>(b);
        } else {
            count = 0;
        }
    }

    Vec3f blend(const TrackedVector<Vec3f>& values, int32_t first) const {
        Vec3f sum{};
        for (int32_t c = 0; c < count; ++c) {
            sum += values[static_cast<size_t>(first + c)] * w[c];
        }
        return sum;
    }
};

// What one sample found.
struct Sample {
    // The flags build on each other: covered means a low face lies under the uv position, traced
    // that its piece also has a high tree, hit that a high point was found.
    bool covered = false;
    bool traced = false;
    bool hit = false;
    // Blended from the low face: position, ray offset and tangent, the last two not normalized.
    Vec3f P, R, T;
    // The point and unit normal on the high surface, set on a hit.
    Vec3f Ph, Nh;
    // The high triangle and the coordinates on it; tri is negative on a miss, so it must not be
    // used as an index unless hit is set.
    int32_t tri = -1;
    double a = 0, b = 0;
    const FaceBvh* tree = nullptr;
};

// Fills a Sample from a uv position. It holds references and changes none of its own state, so one
// tracer serves a whole block as long as the inputs and the image outlive it.
class SampleTracer {
public:
    SampleTracer(const KernelInputs& inputs, const TileImage& image)
        : scene_(*inputs.scene), settings_(*inputs.settings), image_(image) {}

    void trace(float u, float v, Sample& s) const {
        double t = 0, a = 0, b = 0;
        // Casts a segment from (u, -1, v) to (u, 4, v): the uv layout is searched as geometry with
        // u on x and v on z.
        const int id = image_.layout->uvBvh.intersect({u, -1.0, v}, {0.0, 5.0, 0.0}, t, a, b);
        if (id < 0) {
            return;
        }
        s.covered = true;
        // The hit number counts within this tile's faces and has to be mapped to the scene's face
        // number before any scene array is read.
        const int32_t f = image_.layout->faces[static_cast<size_t>(id)];
        const int32_t first = scene_.faceEnds[static_cast<size_t>(f)];
        const Weights w(scene_.faceEnds[static_cast<size_t>(f) + 1] - first, a, b);
        s.P = w.blend(scene_.cornerP, first);
        s.R = w.blend(scene_.cornerRay, first);
        s.T = w.blend(scene_.cornerTangent, first);
        s.tree = pieceTree(scene_.facePiece[static_cast<size_t>(f)]);
        if (!s.tree) {
            return;
        }
        s.traced = true;
        s.tri = findHigh(s, f);
        if (s.tri < 0) {
            return;
        }
        s.hit = true;
        const int32_t corner = scene_.triEnds[static_cast<size_t>(s.tri)];
        const Weights hw(3, s.a, s.b);
        s.Ph = hw.blend(scene_.triCornerP, corner);
        // Blending unit normals shortens them, so the result is normalized again.
        s.Nh = unit(hw.blend(scene_.triCornerN, corner));
    }

private:
    // Goes from piece to tree index to tree. An index out of range at either step means there is
    // no high geometry to trace, which leaves the sample covered but not traced.
    const FaceBvh* pieceTree(int32_t piece) const {
        if (piece < 0 || static_cast<size_t>(piece) >= scene_.pieceBvh.size()) {
            return nullptr;
        }
        const int32_t index = scene_.pieceBvh[static_cast<size_t>(piece)];
        if (index < 0 || static_cast<size_t>(index) >= scene_.bvhs.size()) {
            return nullptr;
        }
        return scene_.bvhs[static_cast<size_t>(index)].get();
    }

    int32_t findHigh(Sample& s, int32_t f) const {
        switch (settings_.tracingMode) {
            case 0:
                return s.tree->nearest(wide(s.P), kNearestReach, s.a, s.b);
            case 3:
                return copyLowpoly(s, scene_.facePrim[static_cast<size_t>(f)]);
            default: {
                double t = 0;
                // Starts at P + R and ends at P - 4R, so with an offset of length 0.1 it searches
                // from 0.1 on the offset's side to 0.4 on the other.
                return s.tree->intersect(wide(s.P + s.R), wide(s.R * -5.0f), t, s.a, s.b);
            }
        }
    }

    // The closest point over the soup triangles of the face's primitive; a
    // squared distance above 1 is a miss.
    int32_t copyLowpoly(Sample& s, int32_t prim) const {
        if (prim < 0 || static_cast<size_t>(prim) + 1 >= scene_.primTriEnds.size()) {
            return -1;
        }
        int32_t best = -1;
        double bestDistance = 0;
        for (int32_t i = scene_.primTriEnds[static_cast<size_t>(prim)];
             i < scene_.primTriEnds[static_cast<size_t>(prim) + 1]; ++i) {
            const int32_t tri = scene_.primTris[static_cast<size_t>(i)];
            double a = 0, b = 0;
            const double d2 = FaceBvh::closest(scene_.triCornerP, scene_.triEnds, tri, wide(s.P), a, b);
            // The strict comparison keeps the first of equally near triangles. The coordinates are
            // stored with each improvement, so they belong to the triangle returned.
            if (best < 0 || d2 < bestDistance) {
                best = tri;
                bestDistance = d2;
                s.a = a;
                s.b = b;
            }
        }
        return best >= 0 && bestDistance <= 1.0 ? best : -1;
    }

    const BakeScene& scene_;
    const KernelSettings& settings_;
    const TileImage& image_;
};

Vec3f fill(float value) {
    return {value, value, value};
}

// Turns a traced Sample into the three channels of one map. The sample is only read, so maps can
// be evaluated in any order; the shared ray counter is the one thing that changes.
class MapValues {
public:
    // Counts every ray it casts in rays.
    MapValues(const KernelInputs& inputs, StopCounter& rays)
        : scene_(*inputs.scene), k_(*inputs.settings), inputs_(inputs), rays_(rays) {
        centre_ = {static_cast<float>(inputs.centre.centre[0]), static_cast<float>(inputs.centre.centre[1]),
                   static_cast<float>(inputs.centre.centre[2])};
    }

    Vec3f value(int32_t kind, const Sample& s, const BakeMap& map) const {
        switch (kind) {
            case kTangentNormalMap:
                return tangentNormal(s);
            case kVertexColorMap:
                return s.hit && scene_.hasCd ? blendHigh(scene_.triCornerCd, s) : Vec3f{};
            case kOcclusionMap:
                return fill(occlusion(s));
            case kThicknessMap:
                return fill(thickness(s));
            case kCurvatureMap:
                return fill(curvature(s));
            case kWorldNormalMap:
                return s.Nh * 0.5f + fill(0.5f);
            case kHeightMap:
                return fill(height(s, map.floatHeight));
            case kAlphaMap:
                // With uvFill the alpha shows where the low uv faces lie; otherwise it shows where
                // a high point was found.
                return fill((k_.uvFill ? s.covered : s.hit) ? 1.0f : 0.0f);
            case kPositionMap:
                return position(s);
            case kCustomAttributeMap:
                return custom(s, map.customIndex);
            default:
                return {};
        }
    }

private:
    Vec3f blendHigh(const TrackedVector<Vec3f>& values, const Sample& s) const {
        // Needs a hit, since s.tri indexes triEnds; the callers check that first.
        return Weights(3, s.a, s.b).blend(values, scene_.triEnds[static_cast<size_t>(s.tri)]);
    }

    Vec3f tangentNormal(const Sample& s) const {
        if (!s.hit) {
            // A miss gets the colour of an undisturbed normal, (0, 0, 1) mapped to 0..1.
            return {0.5f, 0.5f, 1.0f};
        }
        const Vec3f n = unit(s.R);
        const Vec3f t = unit(s.T);
        const Vec3f b = unit(math::cross(n, t));
        Vec3f v{};
        // The blended tangent need not be perpendicular to the ray direction, so a plain
        // projection on the axes would be wrong and the 3 x 3 system is solved. If an axis or the
        // determinant is zero, v stays zero and the colour is 0.5 in all channels.
        const float det = math::dot(t, math::cross(b, n));
        if (!isZero(n) && !isZero(t) && !isZero(s.Nh) && !isZero(b) && det != 0.0f) {
            // Cramer's rule for Nh = v.x t + v.y b + v.z n.
            v = unit(Vec3f{math::dot(s.Nh, math::cross(b, n)), math::dot(t, math::cross(s.Nh, n)),
                           math::dot(t, math::cross(b, s.Nh))} /
                     det);
        }
        Vec3f c = v * 0.5f + fill(0.5f);
        if (k_.flipX) {
            c.x = 1.0f - c.x;
        }
        if (!k_.keepY) {
            c.y = 1.0f - c.y;
        }
        return c;
    }

    // Hands each ray around axis from origin, `length` long (times sign),
    // to cast as a segment origin and delta.
    template <class Cast>
    void castRays(const Vec3f& origin, const Vec3f& axis, float cone, int32_t rays, float length,
                  bool curvatureSamples, float sign, Cast&& cast) const {
        // Rays are made around the x axis and turned by one matrix for the whole cone. The axis
        // has to be nonzero, which the callers check.
        const math::Mat3<float> turn = math::rotationBetween(Vec3f{1, 0, 0}, axis);
        const float cosTheta = std::cos(cone);
        for (int32_t l = 0; l < rays; ++l) {
            rays_.add(1);
            const Vec3f dir = coneDirection(raySample(l, curvatureSamples), cosTheta, turn);
            cast(wide(origin), wide(dir * (length * sign)));
        }
    }

    // The share of unblocked rays, then biased: 4 hits of 16 rays give 0.75, which a bias of 0.5
    // leaves unchanged. With no rays the share is 1.
    float occlusion(const Sample& s) const {
        int32_t hits = 0;
        if (s.traced && !isZero(s.Nh)) {
            castRays(s.Ph + s.Nh * kRayOffset, s.Nh, k_.occlusionCone, k_.occlusionRays, k_.occlusionDistance,
                     false, 1.0f,
                     [&](const Vec3d& o, const Vec3d& d) { hits += s.tree->occluded(o, d) ? 1 : 0; });
        }
        const float f = k_.occlusionRays > 0
                            ? 1.0f - static_cast<float>(hits) / static_cast<float>(k_.occlusionRays)
                            : 1.0f;
        return std::clamp(biasValue(f, k_.occlusionBias), 0.0f, 1.0f);
    }

    // Averages how far rays into the surface travel before they hit it again. A ray that hits
    // nothing counts as thicknessMax, and so does each ray of a sample without a high point.
    float thickness(const Sample& s) const {
        const int32_t n = k_.thicknessRays;
        float sum = 0.0f;
        if (s.hit && !isZero(s.Nh)) {
            castRays(s.Ph - s.Nh * kRayOffset, -s.Nh, k_.thicknessCone, n, k_.thicknessMax, false, 1.0f,
                     [&](const Vec3d& o, const Vec3d& d) {
                         double t = 0, a = 0, b = 0;
                         if (s.tree->intersect(o, d, t, a, b) >= 0) {
                             // Measured from the surface point itself, not from the shifted
                             // origin.
                             sum += static_cast<float>(math::length(o + d * t - wide(s.Ph)));
                         } else {
                             sum += k_.thicknessMax;
                         }
                     });
        } else {
            for (int32_t l = 0; l < n; ++l) {
                sum += k_.thicknessMax;
            }
        }
        // The limits are scaled by the ray count rather than the sum divided by it. With 4 rays,
        // limits 0 and 2 and a sum of 4 the result is 4 / 8 = 0.5. Equal limits, which zero rays
        // also cause, would divide by zero and return 0.
        const float lo = k_.thicknessMin * static_cast<float>(n);
        const float hi = k_.thicknessMax * static_cast<float>(n);
        if (lo == hi) {
            return 0.0f;
        }
        return (std::clamp(sum, std::min(lo, hi), std::max(lo, hi)) - lo) / (hi - lo);
    }

    // Compares the two sides of the surface: pass 0 shoots against the normal and pass 1 along it.
    // Hits behind the surface raise the result above 0.5 and hits in front lower it. Without hits
    // both sums are 0 and the result is 0.5.
    float curvature(const Sample& s) const {
        const int32_t n = k_.curvatureRays;
        const float d = k_.curvatureDistance;
        float sums[2] = {0.0f, 0.0f};
        if (s.hit && !isZero(s.Nh) && n > 0) {
            // Moves both origins away from the surface, each to its own side, by the flatBias part
            // of the ray length.
            const Vec3f o = s.Nh * (k_.flatBias * d);
            const Vec3f origins[2] = {s.Ph - o, s.Ph + o};
            for (int pass = 0; pass < 2; ++pass) {
                castRays(origins[pass], s.Nh, k_.curvatureCone, n, d, true, pass == 0 ? -1.0f : 1.0f,
                         [&](const Vec3d& origin, const Vec3d& delta) {
                             double t = 0, a = 0, b = 0;
                             if (s.tree->intersect(origin, delta, t, a, b) >= 0) {
                                 // Near hits weigh more: one at a quarter of the ray length adds
                                 // 0.75, one at its end adds 0.
                                 sums[pass] += 1.0f - static_cast<float>(t * math::length(delta)) / d;
                             }
                         });
            }
        }
        const float scale = n > 0 ? k_.curvatureScale / static_cast<float>(n) : 0.0f;
        const float a = biasValue(sums[0] * scale, k_.curvatureBias);
        const float b = biasValue(sums[1] * scale, k_.curvatureBias);
        return (a - b) * 0.5f + 0.5f;
    }

    float height(const Sample& s, bool floatHeight) const {
        float h = 0.0f;
        if (s.hit) {
            const float dist = math::length(s.Ph - s.P);
            const Vec3f e = unit(s.P - s.Ph);
            // The height is positive when the high point lies on the side the ray offset points
            // to. With R = (0, 0, 1), P at the origin and Ph at z = 0.02, e is (0, 0, -1), the dot
            // product is negative and h is +0.02.
            h = math::dot(s.R, e) < 0.0f ? dist : -dist;
        }
        if (floatHeight) {
            return h;
        }
        const float lo = k_.heightRange[0];
        const float hi = k_.heightRange[1];
        if (lo == hi) {
            return 0.0f;
        }
        // Taking min and max for the clamp allows a reversed range, which inverts the map. In the
        // range -0.1 to 0.1 a height of 0.02 becomes 0.6, and a miss, at height 0, lands in the
        // middle.
        return (std::clamp(h, std::min(lo, hi), std::max(lo, hi)) - lo) / (hi - lo);
    }

    Vec3f position(const Sample& s) const {
        const float half = inputs_.centre.halfExtentX;
        if (half == 0.0f) {
            return fill(0.5f);
        }
        // All axes are divided by the half extent in x, which keeps proportions but lets y and z
        // leave 0..1 on a model that is longer there. With half 2, a point 1 to the right of the
        // centre gives x = 0.75.
        return ((s.Ph - centre_) / half + fill(1.0f)) * 0.5f;
    }

    Vec3f custom(const Sample& s, int32_t index) const {
        if (!s.hit || index < 0 || static_cast<size_t>(index) >= scene_.triCornerAttribs.size()) {
            return {};
        }
        return blendHigh(scene_.triCornerAttribs[static_cast<size_t>(index)], s);
    }

    const BakeScene& scene_;
    const KernelSettings& k_;
    const KernelInputs& inputs_;
    StopCounter& rays_;
    Vec3f centre_;
};

}  // namespace

// A bias curve that keeps 0 and 1 for g between 0 and 1 and sends 0.5 to g: with g = 0.25, k is 2,
// q is 2 and 0.5 becomes 0.25. At g = 0.5 it is the identity. A g that is zero, negative or NaN
// turns it into a step at 1.
float biasValue(float f, float g) {
    if (!(g > 0.0f)) {
        return f >= 1.0f ? 1.0f : 0.0f;
    }
    const float k = 1.0f / g - 2.0f;
    const float q = (1.0f - f) * k + 1.0f;
    return q == 0.0f ? 0.0f : f / q;
}

// Samples the half-open ranges of rows and columns. It writes only the coverage and pixels of its
// own samples, so blocks that do not overlap do not disturb each other.
void sampleTexelBlock(const KernelInputs& inputs, const TileImage& image, int32_t firstRow, int32_t lastRow,
                      int32_t firstColumn, int32_t lastColumn) {
    const int32_t sw = image.sampledWidth;
    const int32_t sh = image.sampledHeight;
    if (firstRow >= lastRow || firstColumn >= lastColumn) {
        return;
    }
    const float invW = 1.0f / static_cast<float>(sw);
    const float halfW = 0.5f / static_cast<float>(sw);
    const float invH = 1.0f / static_cast<float>(sh);
    const float halfH = 0.5f / static_cast<float>(sh);
    // A block of samples looks at the stop first, then by the rays cast.
    inputs.stop.check();
    StopCounter rays(inputs.stop, kTestsPerLook);
    const SampleTracer tracer(inputs, image);
    const MapValues values(inputs, rays);
    for (int32_t y = firstRow; y < lastRow; ++y) {
        // Gives the centre of the sample, shifted into the tile: with 4 rows, row 0 is at 0.25 -
        // 0.125 = 0.125 above the tile's origin.
        const float v = static_cast<float>(y + 1) * invH - halfH + image.layout->originV;
        for (int32_t x = firstColumn; x < lastColumn; ++x) {
            const float u = static_cast<float>(x + 1) * invW - halfW + image.layout->originU;
            Sample s;
            tracer.trace(u, v, s);
            // Rows are counted upwards in v but stored from the top, so with 4 rows y = 0 goes to
            // stored row 3.
            const size_t i =
                static_cast<size_t>(sh - 1 - y) * static_cast<size_t>(sw) + static_cast<size_t>(x);
            image.coverage[i] = s.covered ? 1 : 0;
            for (int32_t kind = 0; kind < kMapKindCount; ++kind) {
                // Skips a kind that was not asked for without going through the map list.
                if (!inputs.kinds.present[static_cast<size_t>(kind)]) {
                    continue;
                }
                for (size_t m = 0; m < image.mapCount; ++m) {
                    BakeMap& map = image.maps[m];
                    if (map.kind != kind) {
                        continue;
                    }
                    // Evaluated per map, not per kind, because two maps of one kind can differ in
                    // customIndex or floatHeight.
                    const Vec3f c = values.value(kind, s, map);
                    float* out = map.pixels.data() + 3 * i;
                    out[0] = c.x;
                    out[1] = c.y;
                    out[2] = c.z;
                }
            }
        }
    }
}

}  // namespace zv::geo::bake
