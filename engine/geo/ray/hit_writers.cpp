/*
 * Copies per-point ray results into attributes of whatever numeric storage the destination has.
 * The public writers differ in the two small functions they hand to writePoints: which points to
 * take, and what value a component gets. writePoints resolves the storage type once, then has
 * writePointPages go through the points page by page. The scratch is read and not changed here, so
 * the search must have filled it first.
 */
#include "geo/ray/hit_writers.h"

#include <algorithm>
#include <variant>

#include "geo/ray/point_pages.h"

namespace zv::geo::ray {

namespace {

// Runs value(p, c) -> double into components [0, count) of every point that
// take(p) accepts.
template <class Take, class Value>
void writePoints(Attribute& dest, int64_t pointCount, int count, Take&& take, Value&& value) {
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const int components = std::min<int>(count, store.tupleSize());
            // True only when the range keeps none of its old values: each component is written and
            // take accepts each point. A four-component destination given three values answers
            // false, since its last component has to survive.
            const auto whole = [&](int64_t begin, int64_t end) {
                if (components != store.tupleSize()) {
                    return false;
                }
                for (int64_t p = begin; p < end; ++p) {
                    if (!take(p)) {
                        return false;
                    }
                }
                return true;
            };
            writePointPages(store, pointCount, whole, [&](int64_t first, int64_t last) {
                for (int64_t p = first; p < last; ++p) {
                    if (!take(p)) {
                        continue;
                    }
                    // Fetched after take, so a refused point never asks for a writable tuple.
                    T* tuple = privateTuple(store, p);
                    for (int c = 0; c < components; ++c) {
                        tuple[c] = static_cast<T>(value(p, c));
                    }
                }
            });
        },
        dest.values);
}

}  // namespace

void writeVectorArray(Attribute& dest, const math::Vec3d* values, int64_t pointCount) {
    writePoints(
        dest, pointCount, 3, [](int64_t) { return true; }, [&](int64_t p, int c) { return values[p][c]; });
}

// A processed point that missed keeps its old value here, while the distance, primitive and uvw
// writers overwrite theirs with 0, -1 and 0.
void writeHitNormals(Attribute& dest, const Scratch& scratch, int64_t pointCount) {
    writePoints(
        dest, pointCount, 3,
        [&](int64_t p) {
            return scratch.processed[static_cast<size_t>(p)] != 0 &&
                   scratch.hitPrim[static_cast<size_t>(p)] >= 0;
        },
        [&](int64_t p, int c) { return static_cast<double>(scratch.hitNormal[static_cast<size_t>(p)][c]); });
}

void writeHitDistances(Attribute& dest, const Scratch& scratch, int64_t pointCount) {
    writePoints(
        dest, pointCount, 1, [&](int64_t p) { return scratch.processed[static_cast<size_t>(p)] != 0; },
        [&](int64_t p, int) { return static_cast<double>(scratch.hitDist[static_cast<size_t>(p)]); });
}

void writeHitPrims(Attribute& dest, const Scratch& scratch, int64_t pointCount) {
    writePoints(
        dest, pointCount, 1, [&](int64_t p) { return scratch.processed[static_cast<size_t>(p)] != 0; },
        [&](int64_t p, int) {
            const int32_t hit = scratch.hitPrim[static_cast<size_t>(p)];
            // hitPrim is a position in scratch.prims, not a primitive number: with prims {4, 7,
            // 9}, a stored 2 writes 9.
            return hit < 0 ? -1.0 : static_cast<double>(scratch.prims[static_cast<size_t>(hit)]);
        });
}

void writeHitUvw(Attribute& dest, const Scratch& scratch, int64_t pointCount) {
    writePoints(
        dest, pointCount, 3, [&](int64_t p) { return scratch.processed[static_cast<size_t>(p)] != 0; },
        [&](int64_t p, int c) {
            return c < 2 ? static_cast<double>(scratch.hitUV[static_cast<size_t>(p)][static_cast<size_t>(c)])
                         : 0.0;
        });
}

}  // namespace zv::geo::ray
