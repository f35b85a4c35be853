/*
 * Adds jittered copies of near-surface lattice candidates to the point list. Candidates whose
 * field value is at most the jitter amplitude are flagged in parallel and listed serially in index
 * order. Every round then jitters the whole list with its own seed, samples the field at the moved
 * positions and keeps those at or below zero, thinned by a hashed draw. Rounds append one after
 * another, and the result does not depend on how threads split the work.
 */
#include "geo/volume/oversampling.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "core/math/mix64.h"
#include "geo/volume/jitter.h"

namespace zv::geo::volume {

namespace {

constexpr uint64_t kOversamplingGamma = 0x9e3779b97f4a7c15ull;
constexpr double kMaxPoints = 2147483647.0;

void markNearSurface(Sdf& sdf, const Field& field, float reach, const CookStop& stop) {
    const auto count = static_cast<int64_t>(sdf.latticePoints.size() / 3);
    sdf.keep.clear();
    resizeLooking(sdf.keep, static_cast<size_t>(count), stop);
    const float* p = sdf.latticePoints.data();
    uint8_t* near = sdf.keep.data();
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, count, 1024), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t i = r.begin(); i != r.end(); ++i) {
            checkStretch(stop, i);
            near[i] = field.sample(p[3 * i], p[3 * i + 1], p[3 * i + 2]) <= reach ? 1 : 0;
        }
    });
    sdf.nearSurface.clear();
    for (int64_t i = 0; i < count; ++i) {
        checkStretch(stop, i);
        if (near[i]) {
            sdf.nearSurface.push_back(static_cast<int32_t>(i));
        }
    }
}

// The acceptance draw of candidate k of round r, in [0, 1).
double acceptanceDraw(int64_t r, int64_t m, int64_t k, uint64_t seedBits) {
    const uint64_t h = math::mix64(kOversamplingGamma + static_cast<uint64_t>(r) * static_cast<uint64_t>(m) +
                                   static_cast<uint64_t>(k));
    // Only the top 24 bits are kept, which a float holds exactly: the largest word gives 1 -
    // 2^-24, so the draw cannot round up to 1.
    const uint64_t word = math::mix64((h ^ seedBits) + kOversamplingGamma) >> 40;
    return static_cast<float>(static_cast<float>(word) * 0x1p-24f);
}

}  // namespace

void oversampleSurface(Sdf& sdf, const FieldBounds& bounds, const OversamplingParms& p) {
    const auto amplitude = static_cast<float>(p.jitterScale * p.sep);
    Field field;
    field.sdf = &sdf;
    field.bounds = &bounds;
    field.mode = p.invert ? 3 : 2;
    field.offset = static_cast<float>(p.bandwidth * p.sep);
    markNearSurface(sdf, field, amplitude, p.stop);

    const auto m = static_cast<int64_t>(sdf.nearSurface.size());
    // An oversampling of 2.5 gives ceil(1.5) = 2 rounds and a ratio of 1.5 / 2 = 0.75, so two
    // rounds at three quarters add 1.5 copies on average where the field accepts them.
    const double rounds = std::ceil(p.oversampling - 1);
    const auto kept = static_cast<double>(sdf.points.size() / 3);
    if (m == 0) {
        return;
    }
    // Counts every candidate as accepted, so no round can pass the limit later; the negated
    // comparison also rejects NaN.
    if (!(rounds * static_cast<double>(m) + kept <= kMaxPoints)) {
        throw CookError{"Too many points."};
    }
    if (rounds <= 0) {
        return;
    }
    const auto roundCount = static_cast<int64_t>(rounds);
    const double ratio = (p.oversampling - 1) / rounds;
    const uint64_t seedBits = std::bit_cast<uint64_t>(p.jitterSeed * 123.37);
    const float* lattice = sdf.latticePoints.data();
    const int32_t* near = sdf.nearSurface.data();
    // The candidates of the rounds so far, for rounds of few candidates.
    StopCounter candidates(p.stop, kStopStretch);
    for (int64_t r = 0; r < roundCount; ++r) {
        candidates.add(m);
        const double seed = static_cast<double>(r) * 123.53 + p.jitterSeed;
        const size_t base = sdf.points.size();
        // Room for all m candidates is made first because the resize may move the storage; slots
        // is taken only afterwards.
        sdf.points.resize(base + static_cast<size_t>(3 * m));
        float* slots = sdf.points.data() + base;
        // Each candidate writes its slot; a rejected one leaves NaN there.
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, m, 1024), [&](const tbb::blocked_range<int64_t>& b) {
            for (int64_t k = b.begin(); k != b.end(); ++k) {
                checkStretch(p.stop, k);
                const int64_t i = near[k];
                const math::Vec3f q = jitterPosition(lattice, i, i, amplitude, seed);
                const float s = field.sample(q.x, q.y, q.z);
                bool accepted = s <= 0;
                if (accepted && ratio < 0.99) {
                    accepted = acceptanceDraw(r, m, k, seedBits) <= ratio;
                }
                float* out = slots + 3 * k;
                // Only x carries the rejection mark, which is what the compaction below looks at.
                out[0] = accepted ? q.x : std::numeric_limits<float>::quiet_NaN();
                out[1] = q.y;
                out[2] = q.z;
            }
        });
        // Accepted triples slide down over rejected ones in candidate order; write never passes
        // read, so nothing unread is overwritten.
        size_t write = base;
        for (int64_t k = 0; k < m; ++k) {
            checkStretch(p.stop, k);
            const size_t read = base + static_cast<size_t>(3 * k);
            if (std::isnan(sdf.points[read])) {
                continue;
            }
            for (size_t a = 0; a < 3; ++a) {
                sdf.points[write + a] = sdf.points[read + a];
            }
            write += 3;
        }
        sdf.points.resize(write);
    }
}

}  // namespace zv::geo::volume
