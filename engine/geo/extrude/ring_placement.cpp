#include "geo/extrude/ring_placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <variant>

#include <tbb/enumerable_thread_specific.h>

#include "core/math/orient.h"
#include "core/page_attribute.h"
#include "geo/extrude/positions.h"

namespace zv::geo::extrude {

namespace {

using math::cross;
using math::dot;
using math::normalized;

[[gnu::always_inline]] inline Vec3d rotateAbout(const Vec3d& v, const Vec3d& k, double cs, double sn) {
    return v * cs + cross(k, v) * sn + k * (dot(k, v) * (1 - cs));
}

// Two points side by side, one per lane.
using Pair = double __attribute__((vector_size(16)));

struct Lanes {
    Pair x, y, z;
};

// rotateAbout on both lanes.
[[gnu::always_inline]] inline Lanes rotateLanes(const Lanes& v, const Vec3d& k, double cs, double sn) {
    const Pair d = (k.x * v.x + k.y * v.y) + k.z * v.z;
    const Pair f = d * (1 - cs);
    return {(v.x * cs + (k.y * v.z - k.z * v.y) * sn) + k.x * f,
            (v.y * cs + (k.z * v.x - k.x * v.z) * sn) + k.y * f,
            (v.z * cs + (k.x * v.y - k.y * v.x) * sn) + k.z * f};
}

// Loops of at most this many corners keep their offsets while their rings
// are walked.
constexpr int32_t kCachedCorners = 256;

using Column = std::array<double, kCachedCorners>;

// Offsets and steps of at most this size keep every ring offset, turned
// twice about a unit axis, far from overflow.
constexpr double kOffsetBound = 1e300;

// Entries k and k + 1 of a column.
[[gnu::always_inline]] inline Pair pairAt(const Column& column, size_t k) {
    Pair p;
    std::memcpy(&p, column.data() + k, sizeof(p));
    return p;
}

double profile(const Profile& f, double t, double fallback) {
    return f ? f(t) : fallback;
}

void store(PageAttribute<float>& P, int64_t point, const Vec3d& p) {
    P.set(point, 0, static_cast<float>(p.x));
    P.set(point, 1, static_cast<float>(p.y));
    P.set(point, 2, static_cast<float>(p.z));
}

[[gnu::always_inline]] inline void storeInPage(float* values, int64_t point, const Vec3d& p) {
    float* out = values + 3 * (point & kPageMask);
    out[0] = static_cast<float>(p.x);
    out[1] = static_cast<float>(p.y);
    out[2] = static_cast<float>(p.z);
}

// The profile values of every ring of a straight cluster of `divisions`
// divisions: its parameter, thickness and the cosine and sine of the twist
// angle.
struct RingProfiles {
    int32_t divisions = 0;
    TrackedVector<double> values;

    void prepare(const FaceSettings& fs, int32_t d) {
        if (d == divisions) {
            return;
        }
        divisions = d;
        values.resize(4 * (static_cast<size_t>(d) + 1));
        for (int32_t r = 0; r <= d; ++r) {
            const double t = static_cast<double>(r) / d;
            const double phi = profile(fs.twistAngle, t, 0.0);
            double* v = values.data() + 4 * static_cast<size_t>(r);
            v[0] = t;
            v[1] = profile(fs.thickness, t, fs.thicknessScale);
            v[2] = std::cos(phi);
            v[3] = std::sin(phi);
        }
    }
};

// The cosine and sine of every ring's share t of a cluster's rotation, for
// clusters of `divisions` divisions rotating by `rotation`.
struct RingTurns {
    int32_t divisions = 0;
    double rotation = 0.0;
    TrackedVector<double> values;

    void prepare(const RingProfiles& profiles, double turn) {
        if (profiles.divisions == divisions && turn == rotation) {
            return;
        }
        divisions = profiles.divisions;
        rotation = turn;
        values.resize(2 * (static_cast<size_t>(divisions) + 1));
        for (int32_t r = 0; r <= divisions; ++r) {
            const double t = profiles.values[4 * static_cast<size_t>(r)];
            values[2 * static_cast<size_t>(r)] = std::cos(t * turn);
            values[2 * static_cast<size_t>(r) + 1] = std::sin(t * turn);
        }
    }
};

// The per-ring quantities of one straight ring of one cluster; the angles
// of the cluster's rotation only where it rotates.
struct StraightRing {
    int32_t cluster = -1;
    int64_t ring = -1;
    double t = 0.0;
    Vec3d centre;
    double thickness = 1.0;
    double cosPhi = 1.0, sinPhi = 0.0;
    double cosTa = 1.0, sinTa = 0.0;
    // A turn by cosine 1 and sine 0 leaves a finite offset as it is but for
    // the sign of a zero component, and that sign reaches the point only
    // through a centre component of -0: without one the turn changes no
    // point of the ring.
    bool untwisted = false;
};

// The spine value at arc length x of the samples' distances.
double spineValue(const CookScratch& s, const TrackedVector<double>& v, double x) {
    const size_t m = s.sampleDistances.size();
    size_t i = m - 2;
    for (size_t k = 0; k + 2 < m; ++k) {
        if (x <= s.sampleDistances[k + 1]) {
            i = k;
            break;
        }
    }
    const double den = s.sampleDistances[i + 1] - s.sampleDistances[i];
    const double f = den > 0 ? std::clamp((x - s.sampleDistances[i]) / den, 0.0, 1.0) : 0.0;
    return v[i] + f * (v[i + 1] - v[i]);
}

// The first non-zero normalised difference of consecutive samples, from the
// start or from the end.
Vec3d endTangent(const TrackedVector<Vec3d>& samples, bool fromEnd) {
    const size_t m = samples.size();
    for (size_t k = 1; k < m; ++k) {
        const Vec3d d = fromEnd ? samples[m - k] - samples[m - k - 1] : samples[k] - samples[k - 1];
        if (math::lengthSquared(d) > 0) {
            return normalized(d);
        }
    }
    return Vec3d{};
}

// Walks the ring points of straight clusters row by row, a row being one
// ring of one loop; the base offsets of a short loop's corners and their
// differences to the front offsets are read once for all its rings. Points
// of spine clusters are skipped. One walk serves many ranges of one cook.
class StraightRowWalk {
public:
    StraightRowWalk(const Positions& src, const FaceSettings& fs, const CookScratch& s, int64_t base)
        : src_(src), fs_(fs), s_(s), base_(base) {}

    // emit(i, position) for every straight ring point i of [first, last).
    template <class Emit>
    void run(int64_t first, int64_t last, Emit&& emit) {
        if (first >= last) {
            return;
        }
        const auto& starts = s_.loopRingStart;
        const int64_t h = first - base_;
        auto j = static_cast<int32_t>(std::upper_bound(starts.begin(), starts.end(), h) - starts.begin()) - 1;
        enterLoop(j);
        const int64_t local = h - starts[static_cast<size_t>(j)];
        int64_t r = local / n_ + 1;
        int64_t pos = local % n_;
        for (int64_t i = first; i < last;) {
            const int64_t rowEnd = std::min(last, i + (n_ - pos));
            if (!c_->usesSpine) {
                if (ring_.cluster != cluster_ || ring_.ring != r) {
                    enterRing(r);
                }
                if (!cached_) {
                    for (; i < rowEnd; ++i, ++pos) {
                        emit(i, pointAt(pos));
                    }
                } else {
                    const bool twisted = !(bounded_ && ring_.untwisted);
                    if (c_->totalRotation != 0) {
                        twisted ? emitRow<true, true>(i, pos, rowEnd, emit)
                                : emitRow<true, false>(i, pos, rowEnd, emit);
                    } else {
                        twisted ? emitRow<false, true>(i, pos, rowEnd, emit)
                                : emitRow<false, false>(i, pos, rowEnd, emit);
                    }
                }
            }
            i = rowEnd;
            pos = 0;
            if (i - base_ < starts[static_cast<size_t>(j) + 1]) {
                ++r;
            } else if (i < last) {
                while (i - base_ >= starts[static_cast<size_t>(j) + 1]) {
                    ++j;
                }
                enterLoop(j);
                r = 1;
            }
        }
    }

private:
    void enterLoop(int32_t j) {
        const int32_t cluster = s_.loopCluster[static_cast<size_t>(j)];
        if (j == loop_ && cluster == cluster_) {
            return;
        }
        loop_ = j;
        const BoundaryLoop loop = s_.boundaryLoops[static_cast<size_t>(j)];
        corners_ = s_.boundaryCorners.data() + loop.first;
        cluster_ = cluster;
        c_ = &s_.clusters[static_cast<size_t>(cluster_)];
        n_ = loop.count;
        if (c_->totalRotation != 0 && c_->totalRotation != rotationA_) {
            rotationA_ = c_->totalRotation;
            cosA_ = std::cos(-rotationA_);
            sinA_ = std::sin(-rotationA_);
        }
        cached_ = !c_->usesSpine && n_ <= kCachedCorners;
        if (!cached_) {
            return;
        }
        const auto inBound = [](double v) {
            return std::fabs(v) <= kOffsetBound;
        };
        const Vec3d& z = c_->axisZ;
        bounded_ = std::fabs(z.x) <= 1 && std::fabs(z.y) <= 1 && std::fabs(z.z) <= 1;
        for (int32_t k = 0; k < n_; ++k) {
            Vec3d p;
            Vec3d d;
            offsetsAt(k, p, d);
            const Vec3d step = d - p;
            const auto at = static_cast<size_t>(k);
            baseX_[at] = p.x;
            baseY_[at] = p.y;
            baseZ_[at] = p.z;
            stepX_[at] = step.x;
            stepY_[at] = step.y;
            stepZ_[at] = step.z;
            bounded_ = bounded_ && inBound(p.x) && inBound(p.y) && inBound(p.z) && inBound(step.x) &&
                       inBound(step.y) && inBound(step.z);
        }
    }

    [[gnu::always_inline]] void enterRing(int64_t r) {
        profiles_.prepare(fs_, c_->divisions);
        ring_.cluster = cluster_;
        ring_.ring = r;
        const double* v = profiles_.values.data() + 4 * r;
        ring_.t = v[0];
        ring_.centre = c_->baseCentre + ring_.t * (c_->frontCentre - c_->baseCentre);
        ring_.thickness = v[1];
        ring_.cosPhi = v[2];
        ring_.sinPhi = v[3];
        const auto negativeZero = [](double x) {
            return x == 0 && std::signbit(x);
        };
        ring_.untwisted = ring_.cosPhi == 1 && ring_.sinPhi == 0 && !negativeZero(ring_.centre.x) &&
                          !negativeZero(ring_.centre.y) && !negativeZero(ring_.centre.z);
        if (c_->totalRotation != 0) {
            turns_.prepare(profiles_, c_->totalRotation);
            ring_.cosTa = turns_.values[2 * static_cast<size_t>(r)];
            ring_.sinTa = turns_.values[2 * static_cast<size_t>(r) + 1];
        }
    }

    // The corner's offset from the base centre, and its front point's from
    // the front centre turned back by the cluster's rotation.
    void offsetsAt(int64_t pos, Vec3d& p, Vec3d& d) const {
        const auto k = static_cast<size_t>(corners_[pos]);
        p = src_[s_.cornerPoint[k]] - c_->baseCentre;
        d = s_.frontPositions[static_cast<size_t>(s_.cornerFrontPoint[k])] - c_->frontCentre;
        if (c_->totalRotation != 0) {
            d = rotateAbout(d, c_->axisZ, cosA_, sinA_);
        }
    }

    // The ring point at a position of a loop whose offsets are not cached.
    Vec3d pointAt(int64_t pos) const {
        Vec3d p;
        Vec3d d;
        offsetsAt(pos, p, d);
        Vec3d q = p + ring_.t * (d - p);
        if (c_->totalRotation != 0) {
            q = rotatedPoint(q);
        }
        return twistedPoint(q);
    }

    // The offset of the current ring at a cached position, before rotation
    // and twist.
    [[gnu::always_inline]] Vec3d cachedPoint(int64_t pos) const {
        const auto k = static_cast<size_t>(pos);
        return Vec3d{baseX_[k], baseY_[k], baseZ_[k]} + ring_.t * Vec3d{stepX_[k], stepY_[k], stepZ_[k]};
    }

    [[gnu::always_inline]] Vec3d rotatedPoint(const Vec3d& q) const {
        return rotateAbout(q, c_->axisZ, ring_.cosTa, ring_.sinTa);
    }

    [[gnu::always_inline]] Vec3d twistedPoint(const Vec3d& q) const {
        return ring_.centre + ring_.thickness * rotateAbout(q, c_->axisZ, ring_.cosPhi, ring_.sinPhi);
    }

    // The cached points of the current row from i (at pos) to rowEnd; the
    // twist turn is left out only where it changes no point (untwisted).
    template <bool Rotated, bool Twisted, class Emit>
    [[gnu::always_inline]] void emitRow(int64_t& i, int64_t& pos, int64_t rowEnd, Emit&& emit) const {
        for (; i + 1 < rowEnd; i += 2, pos += 2) {
            emitPair<Rotated, Twisted>(i, pos, emit);
        }
        for (; i < rowEnd; ++i, ++pos) {
            const Vec3d q = cachedPoint(pos);
            emit(i, twistedPoint(Rotated ? rotatedPoint(q) : q));
        }
    }

    // The cached points at pos and pos + 1 as emitted one by one, each lane
    // taking the same operations in the same order.
    template <bool Rotated, bool Twisted, class Emit>
    [[gnu::always_inline]] void emitPair(int64_t i, int64_t pos, Emit&& emit) const {
        const auto k = static_cast<size_t>(pos);
        const double t = ring_.t;
        Lanes q{pairAt(baseX_, k) + pairAt(stepX_, k) * t, pairAt(baseY_, k) + pairAt(stepY_, k) * t,
                pairAt(baseZ_, k) + pairAt(stepZ_, k) * t};
        if constexpr (Rotated) {
            q = rotateLanes(q, c_->axisZ, ring_.cosTa, ring_.sinTa);
        }
        if constexpr (Twisted) {
            q = rotateLanes(q, c_->axisZ, ring_.cosPhi, ring_.sinPhi);
        }
        const double h = ring_.thickness;
        const Pair x = ring_.centre.x + q.x * h;
        const Pair y = ring_.centre.y + q.y * h;
        const Pair z = ring_.centre.z + q.z * h;
        emit(i, Vec3d{x[0], y[0], z[0]});
        emit(i + 1, Vec3d{x[1], y[1], z[1]});
    }

    const Positions& src_;
    const FaceSettings& fs_;
    const CookScratch& s_;
    int64_t base_;
    int32_t loop_ = -1;
    const int32_t* corners_ = nullptr;
    int32_t cluster_ = -1;
    const Cluster* c_ = nullptr;
    int64_t n_ = 1;
    // The turn back by the rotation rotationA_.
    double rotationA_ = 0.0;
    double cosA_ = 1.0;
    double sinA_ = 0.0;
    bool cached_ = false;
    // Whether the axis components lie within 1 and every cached offset and
    // step within kOffsetBound, so that every offset of every ring, turned
    // or not, is finite.
    bool bounded_ = false;
    // The cached base offsets and their steps to the front offsets, one
    // array per component so that neighbouring corners load as one pair.
    Column baseX_, baseY_, baseZ_;
    Column stepX_, stepY_, stepZ_;
    StraightRing ring_;
    RingProfiles profiles_;
    RingTurns turns_;
};

}  // namespace

void placeStraightRings(Detail& output, const Detail& input, const FaceSettings& fs, const CookScratch& s,
                        const FaceExtrudeCounts& counts) {
    if (counts.ringPoints <= 0) {
        return;
    }
    const Positions src(input);
    auto& P = std::get<PageAttribute<float>>(output.P()->values);
    const int64_t base = counts.keptPoints + counts.frontPoints;
    const int64_t total = base + counts.ringPoints;
    // Spine clusters placed their points already: pages are then written
    // point by point, so that theirs stay.
    const bool anySpine =
        std::any_of(s.clusters.begin(), s.clusters.end(), [](const Cluster& c) { return c.usesSpine; });
    tbb::enumerable_thread_specific<StraightRowWalk> walks([&] { return StraightRowWalk(src, fs, s, base); });
    parallelForPages(total, [&](int64_t first, int64_t last) {
        StraightRowWalk& walk = walks.local();
        first = std::max(first, base);
        if (anySpine) {
            walk.run(first, last, [&](int64_t i, const Vec3d& p) { store(P, i, p); });
            return;
        }
        P.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            walk.run(b, e, [&](int64_t i, const Vec3d& p) { storeInPage(values, i, p); });
        });
    });
}

void placeSpineRings(Detail& output, const Detail& input, const FaceSettings& fs, const CookScratch& s,
                     const FaceExtrudeCounts& counts, int32_t cluster) {
    const Cluster& c = s.clusters[static_cast<size_t>(cluster)];
    if (c.divisions < 2 || s.spineRings.empty()) {
        return;
    }
    const Positions src(input);
    auto& P = std::get<PageAttribute<float>>(output.P()->values);
    const Vec3d t0 = endTangent(s.spineSamples, false);
    const Vec3d t1 = endTangent(s.spineSamples, true);
    const Vec3d u0 = normalized(math::rotateMinimal(s.ringNormals.front(), s.spineRings.front().tangent, t0));
    const Vec3d u1 = normalized(math::rotateMinimal(s.ringNormals.back(), s.spineRings.back().tangent, t1));
    const Vec3d w0 = cross(t0, u0);
    const Vec3d w1 = cross(t1, u1);
    const double cosA = std::cos(-c.totalRotation);
    const double sinA = std::sin(-c.totalRotation);
    const int64_t base = counts.keptPoints + counts.frontPoints;
    const auto lerp = [](double x, double y, double t) {
        return x + t * (y - x);
    };
    for (int32_t l = c.firstLoop; l < c.firstLoop + c.loopCount; ++l) {
        const BoundaryLoop loop = s.boundaryLoops[static_cast<size_t>(l)];
        for (int32_t r = 1; r < c.divisions; ++r) {
            const SpineRing& ring = s.spineRings[static_cast<size_t>(r)];
            const double t = s.ringParameters[static_cast<size_t>(c.firstRingParameter + r)];
            const Vec3d& N = s.ringNormals[static_cast<size_t>(r)];
            const Vec3d B = cross(ring.tangent, N);
            double psi = c.totalRotation * t + profile(fs.twistAngle, t, 0.0);
            if (!s.sampleTwist.empty()) {
                psi += fs.twistScale * spineValue(s, s.sampleTwist, ring.arcLength);
            }
            double h = profile(fs.thickness, t, fs.thicknessScale);
            if (!s.sampleThickness.empty()) {
                h *= spineValue(s, s.sampleThickness, ring.arcLength);
            }
            const double cp = std::cos(psi);
            const double sp = std::sin(psi);
            const int64_t ringFirst =
                base + s.loopRingStart[static_cast<size_t>(l)] + int64_t{loop.count} * (r - 1);
            for (int32_t pos = 0; pos < loop.count; ++pos) {
                const auto k = static_cast<size_t>(s.boundaryCorners[static_cast<size_t>(loop.first + pos)]);
                const Vec3d p = src[s.cornerPoint[k]] - c.baseCentre;
                const Vec3d d = s.frontPositions[static_cast<size_t>(s.cornerFrontPoint[k])] - c.frontCentre;
                const Vec3d back = rotateAbout(d, c.axisZ, cosA, sinA);
                const double tau = lerp(dot(p, t0), dot(d, t1), t);
                const double nu = lerp(dot(p, u0), dot(back, u1), t);
                const double beta = lerp(dot(p, w0), dot(back, w1), t);
                const double nu2 = nu * cp - beta * sp;
                const double beta2 = beta * cp + nu * sp;
                Vec3d o = tau * ring.tangent + nu2 * N + beta2 * B;
                if (ring.miterScale != 1) {
                    o += (dot(o, ring.miterDirection) * (ring.miterScale - 1)) * ring.miterDirection;
                }
                store(P, ringFirst + pos, ring.position + h * o);
            }
        }
    }
}

void placeFront(Detail& output, const FaceSettings& fs, CookScratch& s, const FaceExtrudeCounts& counts) {
    const double scale = fs.endThickness;
    if (scale != 1) {
        for (const Cluster& c : s.clusters) {
            for (int32_t g = c.firstPoint; g < c.firstPoint + c.pointCount; ++g) {
                Vec3d& f = s.frontPositions[static_cast<size_t>(g)];
                f = c.frontCentre + scale * (f - c.frontCentre);
            }
        }
    }
    const int64_t k = counts.keptPoints;
    const int64_t n = counts.frontPoints;
    if (n <= 0) {
        return;
    }
    auto& P = std::get<PageAttribute<float>>(output.P()->values);
    parallelForPages(k + n, [&](int64_t first, int64_t last) {
        P.writePageRange(std::max(first, k), last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                storeInPage(values, i, s.frontPositions[static_cast<size_t>(i - k)]);
            }
        });
    });
}

}  // namespace zv::geo::extrude
