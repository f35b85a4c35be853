#include "geo/subdivide/fvar.h"

#include <numeric>

#include "geo/subdivide/parallel_range.h"

namespace zv::geo::subdivide {

namespace {

constexpr int kGrain = 512;

// The corner of entry i of the incidence's point rows.
int rowCorner(const Level& level, const Incidence& incidence, int i) {
    return level.faceStart[incidence.pointFaces[i]] + incidence.pointFaceCorners[i];
}

bool sameTuple(const Attribute& a, int64_t u, int64_t v) {
    for (int64_t j = 0; j < a.tupleSize; ++j) {
        if (!(a.getAsDouble(u, j) == a.getAsDouble(v, j))) {
            return false;
        }
    }
    return true;
}

// The earlier entry of the row starting at rowBegin whose corner carries the
// same tuple as entry i's, or -1.
int firstEqual(const Attribute& a, const Level& level, const Incidence& incidence, int rowBegin, int i) {
    const int64_t vertex = level.cornerOrigin[rowCorner(level, incidence, i)];
    for (int k = rowBegin; k < i; ++k) {
        if (sameTuple(a, level.cornerOrigin[rowCorner(level, incidence, k)], vertex)) {
            return k;
        }
    }
    return -1;
}

void buildFVar(const Attribute& a, const Level& level, const Incidence& incidence, FVar& fvar) {
    const int size = fvar.tupleSize;
    TrackedVector<int> valueStart(static_cast<size_t>(level.numPoints) + 1, 0);
    parallelRange(
        level.numPoints,
        [&](int begin, int end) {
            for (int p = begin; p < end; ++p) {
                const int rowBegin = incidence.pointFaceStart[p];
                for (int i = rowBegin; i < incidence.pointFaceStart[p + 1]; ++i) {
                    valueStart[p + 1] += firstEqual(a, level, incidence, rowBegin, i) < 0 ? 1 : 0;
                }
            }
        },
        kGrain);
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
                    const int earlier = firstEqual(a, level, incidence, rowBegin, i);
                    if (earlier >= 0) {
                        fvar.cornerValue[corner] = fvar.cornerValue[rowCorner(level, incidence, earlier)];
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
        kGrain);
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
