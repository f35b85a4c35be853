/*
 * Builds the face-varying channels by merging equal vertex values around each point. For a float
 * or double vertex attribute, buildFVar walks each point's row of corners twice: the first pass
 * finds for each corner the earlier corner it equals and counts the distinct tuples, the second
 * stores them. A running sum between the passes gives each point its own stretch of values, so
 * both passes can handle points in parallel. The incidence must be built from the same level.
 */
#include "geo/subdivide/fvar.h"

#include <numeric>

#include "geo/subdivide/parallel_range.h"

namespace zv::geo::subdivide {

namespace {

constexpr int kFvarGrain = 512;

// The corner of entry i of the incidence's point rows.
int rowCorner(const Level& level, const Incidence& incidence, int i) {
    return level.faceStart[incidence.pointFaces[i]] + incidence.pointFaceCorners[i];
}

// Entry i of the row [rowBegin, rowEnd) at tuples + (i - rowBegin) * size
// for every entry.
void loadRow(const Attribute& a, const Level& level, const Incidence& incidence, int rowBegin, int rowEnd,
             int size, TrackedVector<double>& tuples) {
    tuples.resize(static_cast<size_t>(rowEnd - rowBegin) * static_cast<size_t>(size));
    for (int i = rowBegin; i < rowEnd; ++i) {
        // Values come from the input vertex behind the corner, so the corners a Loop fan repeats
        // from one vertex load identical tuples and merge, NaN aside.
        const int64_t vertex = level.cornerOrigin[rowCorner(level, incidence, i)];
        for (int j = 0; j < size; ++j) {
            tuples[static_cast<size_t>(i - rowBegin) * size + j] = a.getAsDouble(vertex, j);
        }
    }
}

// The first of the row's entries before k whose tuple equals entry k's in
// every component (NaN equals nothing), or -1.
int firstEqual(const TrackedVector<double>& tuples, int size, int k) {
    const double* own = tuples.data() + static_cast<size_t>(k) * size;
    for (int e = 0; e < k; ++e) {
        const double* other = tuples.data() + static_cast<size_t>(e) * size;
        bool same = true;
        for (int j = 0; j < size && same; ++j) {
            // -0.0 equals 0.0 here, so the two merge and the first one's sign is kept.
            same = own[j] == other[j];
        }
        if (same) {
            return e;
        }
    }
    return -1;
}

void buildFVar(const Attribute& a, const Level& level, const Incidence& incidence, FVar& fvar) {
    const int size = fvar.tupleSize;
    TrackedVector<int> valueStart(static_cast<size_t>(level.numPoints) + 1, 0);
    // Per row entry, the row position of the earlier entry it shares its
    // value with, or -1.
    UnfilledVector<int> earlier(incidence.pointFaces.size());
    parallelRange(
        level.numPoints,
        [&](int begin, int end) {
            TrackedVector<double> tuples;
            for (int p = begin; p < end; ++p) {
                const int rowBegin = incidence.pointFaceStart[p];
                const int rowEnd = incidence.pointFaceStart[p + 1];
                loadRow(a, level, incidence, rowBegin, rowEnd, size, tuples);
                for (int i = rowBegin; i < rowEnd; ++i) {
                    const int e = firstEqual(tuples, size, i - rowBegin);
                    earlier[i] = e < 0 ? -1 : rowBegin + e;
                    // Counts go one slot up for the running sum, and only this point writes slot p
                    // + 1. Tuples A, B, A count 2, with the third entry pointing back at the
                    // first.
                    valueStart[p + 1] += e < 0 ? 1 : 0;
                }
            }
        },
        kFvarGrain);
    // Counts 2, 1, 3 stored as 0, 2, 1, 3 become the starts 0, 2, 3, 6; the last entry is the
    // total number of values.
    std::partial_sum(valueStart.begin(), valueStart.end(), valueStart.begin());
    fvar.values.assign(static_cast<size_t>(valueStart.back()) * static_cast<size_t>(size), 0.0);
    fvar.cornerValue.assign(static_cast<size_t>(level.cornerCount()), 0);
    parallelRange(
        level.numPoints,
        [&](int begin, int end) {
            for (int p = begin; p < end; ++p) {
                const int rowBegin = incidence.pointFaceStart[p];
                int next = valueStart[p];
                for (int i = rowBegin; i < incidence.pointFaceStart[p + 1]; ++i) {
                    const int corner = rowCorner(level, incidence, i);
                    if (earlier[i] >= 0) {
                        // The earlier entry lies before i in the same row, so this loop has
                        // already set its value; walking the row in another order could copy the
                        // initial 0.
                        fvar.cornerValue[corner] = fvar.cornerValue[rowCorner(level, incidence, earlier[i])];
                        continue;
                    }
                    for (int j = 0; j < size; ++j) {
                        fvar.values[static_cast<size_t>(next) * size + j] =
                            a.getAsDouble(level.cornerOrigin[corner], j);
                    }
                    fvar.cornerValue[corner] = next++;
                }
            }
        },
        kFvarGrain);
}

}  // namespace

void buildFVars(const Detail& in, const Level& level, const Incidence& incidence,
                TrackedVector<FVar>& fvars) {
    fvars.clear();
    for (const auto& a : in.attributes(AttributeOwner::Vertex).live) {
        if (a->storage != Storage::Float && a->storage != Storage::Double) {
            continue;
        }
        FVar& fvar = fvars.emplace_back();
        in.attributes(AttributeOwner::Vertex).strings->get(a->nameId, fvar.name);
        fvar.tupleSize = static_cast<int>(a->tupleSize);
        buildFVar(*a, level, incidence, fvar);
    }
}

}  // namespace zv::geo::subdivide
