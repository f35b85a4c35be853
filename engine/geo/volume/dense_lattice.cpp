/*
 * Lays a regular or tetrahedral point lattice over a box, jitters the candidates and keeps those
 * that pass an inside test. fillDenseLattice has denseLattice size the lattice and reject one that
 * is too large; one parallel pass then writes the unjittered positions, a second jitters and
 * classifies them, and a serial pass packs the kept points. The candidate number gives the lattice
 * position, the jitter key and the buffer slot alike, so the result does not depend on how threads
 * split the work.
 */
#include "geo/volume/dense_lattice.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cmath>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "geo/volume/inside.h"
#include "geo/volume/jitter.h"

namespace zv::geo::volume {

namespace {

constexpr double kMaxCandidates = 2147483647.0;

// Adds the largest double below 0.5 instead of 0.5 itself: 0.49999999999999994 then gives 0, where
// adding 0.5 would round the sum up to 1. 2.5 still gives 3.
double roundHalfAway(double v) {
    return std::copysign(std::trunc(std::fabs(v) + 0.49999999999999994), v);
}

struct SubLattices {
    double offsets[4][3];
};

// Four shifted copies of one box lattice form the tetrahedral packing. For a = 1 the shifts are
// (0, 0, 0), (0.5, 0, 0.866), (0, 0.816, 0.577) and (0.5, 0.816, 1.443), which puts nearest
// neighbours at distance 1.
SubLattices subLattices(double a) {
    const double y = 0.816496580927726 * a;
    const double z2 = a / 1.7320508075688772;
    return {{{0, 0, 0},
             {0.5 * a, 0, 0.8660254037844386 * a},
             {0, y, z2},
             {0.5 * a, y, z2 + 0.8660254037844386 * a}}};
}

// Unjittered position of every candidate, from its number alone.
struct LatticeCandidates {
    const DenseLattice& lattice;
    const SubLattices& subs;
    int64_t perLattice;
    float origin[3];
    float step[3];
    float* out;
    const CookStop& stop;

    void operator()(const tbb::blocked_range<int64_t>& r) const {
        const int64_t nz = lattice.cells[2] + 1;
        const int64_t ny = lattice.cells[1] + 1;
        for (int64_t c = r.begin(); c != r.end(); ++c) {
            checkStretch(stop, c);
            const int64_t w = c % perLattice;
            const int64_t s = c / perLattice;
            // z runs fastest, then y, then x. With cells {2, 3, 4} a sublattice has 60 points, so
            // candidate 73 is sublattice 1, w = 13, index (0, 2, 3).
            const int64_t idx[3] = {w / (ny * nz), (w / nz) % ny, w % nz};
            double q[3];
            for (int a = 0; a < 3; ++a) {
                q[a] = static_cast<double>(static_cast<float>(idx[a]) * step[a] + origin[a]);
            }
            float* p = out + 3 * c;
            for (int a = 0; a < 3; ++a) {
                if (s == 0) {
                    p[a] = static_cast<float>(q[a]);
                } else if (s < 3) {
                    p[a] = static_cast<float>(q[a] + subs.offsets[s][a]);
                } else {
                    // Two steps with a rounding to float between them, so the low bits can differ
                    // from adding offsets[3] at once.
                    const float r1 = static_cast<float>(q[a] + subs.offsets[1][a]);
                    p[a] = static_cast<float>(static_cast<double>(r1) +
                                              (subs.offsets[3][a] - subs.offsets[1][a]));
                }
            }
        }
    }
};

}  // namespace

DenseLattice denseLattice(const double boxMin[3], const double boxMax[3], const DenseSettings& settings,
                          int64_t& candidates) {
    const double sep = settings.sep;
    const bool tet = settings.tetrahedral;
    const double snap[3] = {sep, tet ? 1.632993162 * sep : sep, tet ? 1.732050808 * sep : sep};
    const double extentStep[3] = {snap[0], tet ? 1.6329931621 * sep : sep, snap[2]};
    bool emptyBox = false;
    for (int a = 0; a < 3; ++a) {
        // The negated comparison makes a NaN bound count as empty too; one bad axis zeroes all
        // three.
        emptyBox = emptyBox || !(boxMin[a] <= boxMax[a]);
    }
    DenseLattice lattice;
    double cells[3];
    for (int a = 0; a < 3; ++a) {
        const double lo = emptyBox ? 0.0 : boxMin[a];
        const double hi = emptyBox ? 0.0 : boxMax[a];
        const double c = (lo + hi) * 0.5;
        const double extent = hi - lo;
        // Moves the centre by less than one snap, to a whole number of snaps from the offset; the
        // extra 1 in the extent makes up for that shift. For a box from 0 to 1, sep 0.4 and offset
        // 0, the centre goes from 0.5 to 0.4, the extent is 2.4 and cells is 6, so points run from
        // -0.8 to 1.6.
        lattice.centre[a] = c - std::fmod(c - settings.offset[a], snap[a]);
        lattice.extent[a] = std::ceil(extent / (2 * snap[a]) + 1) * 2 * extentStep[a];
        cells[a] = roundHalfAway(lattice.extent[a] / snap[a]);
    }
    const double total = (tet ? 4.0 : 1.0) * (cells[2] + 1) * ((cells[1] + 1) * (cells[0] + 1));
    // Tested in double before any cast, so a huge product cannot overflow an integer, and negated
    // so that NaN, as from a sep of 0, throws too.
    if (!(total <= kMaxCandidates)) {
        throw CookError{"Too many points."};
    }
    for (int a = 0; a < 3; ++a) {
        lattice.cells[a] = static_cast<int64_t>(cells[a]);
    }
    candidates = static_cast<int64_t>(total);
    return lattice;
}

void fillDenseLattice(Sdf& sdf, const FieldBounds& bounds, const double boxMin[3], const double boxMax[3],
                      const DenseSettings& settings) {
    int64_t count = 0;
    const DenseLattice lattice = denseLattice(boxMin, boxMax, settings, count);
    const SubLattices subs = subLattices(settings.sep);
    resizeLooking(sdf.latticePoints, static_cast<size_t>(3 * count), settings.stop);

    LatticeCandidates latticeCandidates{
        lattice,      subs, (lattice.cells[0] + 1) * (lattice.cells[1] + 1) * (lattice.cells[2] + 1),
        {},           {},   sdf.latticePoints.data(),
        settings.stop};
    for (int a = 0; a < 3; ++a) {
        latticeCandidates.origin[a] = static_cast<float>(lattice.centre[a] - 0.5 * lattice.extent[a]);
        // Even the zero box gets 2 cells per axis, so the divisor is not zero.
        latticeCandidates.step[a] =
            static_cast<float>(lattice.extent[a]) / static_cast<float>(lattice.cells[a]);
    }
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, count, 1), latticeCandidates);

    const float amplitude = static_cast<float>(settings.jitterScale * settings.sep);
    Field field;
    field.sdf = &sdf;
    field.bounds = &bounds;
    sdf.keep.clear();
    resizeLooking(sdf.keep, static_cast<size_t>(count), settings.stop);
    resizeLooking(sdf.points, static_cast<size_t>(3 * count), settings.stop);
    const Sdf& grid = sdf;
    const float* lattices = sdf.latticePoints.data();
    uint8_t* keep = sdf.keep.data();
    float* points = sdf.points.data();
    // A step per candidate and per column entry and triangle it reads.
    const auto classifyCandidates = [&](const tbb::blocked_range<int64_t>& r) {
        StopCounter steps(settings.stop, kStepsPerLook);
        for (int64_t c = r.begin(); c != r.end(); ++c) {
            steps.add(1);
            const math::Vec3f p = jitterPosition(lattices, c, c, amplitude, settings.jitterSeed);
            bool inside = false;
            // These two sources decide without reading the grid: Fog counts every candidate as
            // inside, Sdf none, before invert is applied.
            if (settings.source == VolumeSource::Fog || settings.source == VolumeSource::Sdf) {
                inside = settings.source == VolumeSource::Fog;
            } else if (settings.convertToFog) {
                inside = field.sample(p.x, p.y, p.z) <= 0.0f;
            } else {
                inside = insideTriangles(grid, p, steps);
            }
            keep[c] = inside != settings.invert ? 1 : 0;
            points[3 * c] = p.x;
            points[3 * c + 1] = p.y;
            points[3 * c + 2] = p.z;
        }
    };
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, count, 1), classifyCandidates);

    size_t kept = 0;
    // Packs in place: kept never exceeds c, so no unread point is overwritten, and the serial walk
    // preserves candidate order. keep stays at full length, one flag per candidate.
    for (int64_t c = 0; c < count; ++c) {
        checkStretch(settings.stop, c);
        if (keep[c]) {
            for (int a = 0; a < 3; ++a) {
                points[3 * kept + static_cast<size_t>(a)] = points[3 * c + a];
            }
            ++kept;
        }
    }
    sdf.points.resize(3 * kept);
}

}  // namespace zv::geo::volume
