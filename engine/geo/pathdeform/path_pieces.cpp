#include "geo/pathdeform/path_pieces.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "core/page_attribute.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/piece_key_table.h"

namespace zv::geo::pathdeform {

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();

math::Vec3f minimum(const math::Vec3f& a, const math::Vec3f& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

math::Vec3f maximum(const math::Vec3f& a, const math::Vec3f& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// Runs body(first, last) in parallel over blocks of [0, count).
template <class Body>
void forEachBlock(int64_t count, Body&& body) {
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, count, 4096),
                      [&](const tbb::blocked_range<int64_t>& r) { body(r.begin(), r.end()); });
}

// The primitives around every point, each point's in descending primitive
// order and once per vertex on the point.
struct Incidence {
    TrackedVector<int32_t> start;
    TrackedVector<int32_t> prims;
};

Incidence incidentPrimitives(const Detail& d) {
    Incidence in;
    const int64_t points = d.pointCount();
    in.start.assign(static_cast<size_t>(points + 1), 0);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        ++in.start[d.vertexPoint.get(v, 0) + 1];
    }
    for (int64_t p = 0; p < points; ++p) {
        in.start[p + 1] += in.start[p];
    }
    in.prims.resize(static_cast<size_t>(in.start[points]));
    TrackedVector<int32_t> fill(in.start.begin(), in.start.end() - 1);
    for (int64_t prim = d.primitiveCount() - 1; prim >= 0; --prim) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            in.prims[fill[d.vertexPoint.get(v, 0)]++] = static_cast<int32_t>(prim);
        }
    }
    return in;
}

// The key of a point from the primitive attribute over its incident list.
PieceKey primitiveKey(const Attribute& a, const int32_t* first, const int32_t* last,
                      TrackedVector<std::pair<PieceKey, int32_t>>& counts) {
    const bool isString = a.storage == Storage::String;
    if (first == last) {
        return isString ? PieceKey{1, -1} : PieceKey{0, 0};
    }
    if (!isString) {
        double sum = 0.0;
        for (const int32_t* p = first; p != last; ++p) {
            sum += a.getAsDouble(*p, 0);
        }
        const double rounded = std::floor(sum / static_cast<double>(last - first) + 0.5);
        return {0, std::isfinite(rounded) ? static_cast<int64_t>(std::clamp(rounded, -9.2e18, 9.2e18)) : 0};
    }
    counts.clear();
    PieceKey best;
    int32_t bestCount = 0;
    for (const int32_t* p = first; p != last; ++p) {
        const PieceKey key = attributeKey(a, *p);
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == key; });
        if (it == counts.end()) {
            counts.push_back({key, 0});
            it = counts.end() - 1;
        }
        if (++it->second > bestCount) {
            bestCount = it->second;
            best = key;
        }
    }
    return best;
}

// Sorts a point's short list of primitives; most lists arrive sorted.
void sortAscending(int32_t* first, int32_t* last) {
    if (last - first > 16) {
        std::sort(first, last);
        return;
    }
    for (int32_t* i = first + 1; i < last; ++i) {
        const int32_t value = *i;
        int32_t* j = i;
        for (; j != first && *(j - 1) > value; --j) {
            *j = *(j - 1);
        }
        *j = value;
    }
}

// Per-piece bounds and first points over a range of points.
struct PieceFold {
    TrackedVector<math::Vec3f> lo;
    TrackedVector<math::Vec3f> hi;
    TrackedVector<int32_t> firstPoint;

    explicit PieceFold(size_t pieces)
        : lo(pieces, math::Vec3f{kLargest, kLargest, kLargest}),
          hi(pieces, math::Vec3f{-kLargest, -kLargest, -kLargest}),
          firstPoint(pieces, -1) {}

    void add(const PathDeformScratch& s, const TrackedVector<math::Vec3f>& pointLo,
             const TrackedVector<math::Vec3f>& pointHi, int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            const int32_t k = s.pointPiece[p];
            if (k < 0) {
                continue;
            }
            if (firstPoint[k] < 0) {
                firstPoint[k] = static_cast<int32_t>(p);
            }
            if (!s.pointGroup.contains(p)) {
                continue;
            }
            hi[k] = maximum(hi[k], pointHi[p]);
            lo[k] = minimum(lo[k], pointLo[p]);
        }
    }

    // Folds a later range's results into this one.
    void append(const PieceFold& later) {
        for (size_t k = 0; k < lo.size(); ++k) {
            if (firstPoint[k] < 0) {
                firstPoint[k] = later.firstPoint[k];
            }
            hi[k] = maximum(hi[k], later.hi[k]);
            lo[k] = minimum(lo[k], later.lo[k]);
        }
    }
};

}  // namespace

bool assignPieces(PathDeformScratch& s, bool usePiece, std::string_view attrib, bool selectAll) {
    const Detail& d = s.workGeo;
    const int64_t points = d.pointCount();
    s.pointPiece.assign(static_cast<size_t>(points), 0);
    s.pieceKeys.clear();
    PieceKeyTable table;
    if (!usePiece) {
        table.indexOf(kWholePiece, s.pieceKeys);
        if (!selectAll) {
            const int32_t unselected = table.indexOf(kUnselected, s.pieceKeys);
            for (int64_t p = 0; p < points; ++p) {
                if (!s.pointGroup.contains(p)) {
                    s.pointPiece[p] = unselected;
                }
            }
        }
        return true;
    }
    if (const Attribute* a = d.findAttribute(AttributeOwner::Point, attrib)) {
        for (int64_t p = 0; p < points; ++p) {
            s.pointPiece[p] = table.indexOf(attributeKey(*a, p), s.pieceKeys);
        }
        return true;
    }
    const Attribute* a = d.findAttribute(AttributeOwner::Primitive, attrib);
    if (!a) {
        return false;
    }
    const Incidence in = incidentPrimitives(d);
    TrackedVector<std::pair<PieceKey, int32_t>> counts;
    for (int64_t p = 0; p < points; ++p) {
        const int32_t* first = in.prims.data() + in.start[p];
        const int32_t* last = in.prims.data() + in.start[p + 1];
        s.pointPiece[p] = table.indexOf(primitiveKey(*a, first, last, counts), s.pieceKeys);
    }
    return true;
}

void measurePieces(PathDeformScratch& s) {
    const Detail& d = s.workGeo;
    const PositionReader position(d);
    const int64_t points = d.pointCount();
    const int64_t prims = d.primitiveCount();
    TrackedVector<math::Vec3f> primLo(static_cast<size_t>(prims));
    TrackedVector<math::Vec3f> primHi(static_cast<size_t>(prims));
    TrackedVector<uint8_t> measured(static_cast<size_t>(prims), 0);
    TrackedVector<int32_t> start(static_cast<size_t>(points + 1), 0);
    forEachBlock(prims, [&](int64_t first, int64_t last) {
        for (int64_t prim = first; prim < last; ++prim) {
            const PrimitiveInfo info = d.primitiveInfo(prim);
            if (info.vertexCount < 1 || !s.primGroup.contains(prim)) {
                continue;
            }
            math::Vec3f lo{kLargest, kLargest, kLargest};
            math::Vec3f hi{-kLargest, -kLargest, -kLargest};
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                const int64_t p = d.vertexPoint.get(v, 0);
                const math::Vec3f at = position(p);
                lo = minimum(lo, at);
                hi = maximum(hi, at);
                std::atomic_ref<int32_t>(start[p + 1]).fetch_add(1, std::memory_order_relaxed);
            }
            primLo[prim] = lo;
            primHi[prim] = hi;
            measured[prim] = 1;
        }
    });
    for (int64_t p = 0; p < points; ++p) {
        start[p + 1] += start[p];
    }
    // Each point's measured primitives, sorted so that the sums below add
    // them in primitive order whatever the thread count.
    TrackedVector<int32_t> around(static_cast<size_t>(start[points]));
    TrackedVector<int32_t> cursor(start.begin(), start.end() - 1);
    forEachBlock(prims, [&](int64_t first, int64_t last) {
        for (int64_t prim = first; prim < last; ++prim) {
            if (!measured[prim]) {
                continue;
            }
            const PrimitiveInfo info = d.primitiveInfo(prim);
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                const int64_t p = d.vertexPoint.get(v, 0);
                around[std::atomic_ref<int32_t>(cursor[p]).fetch_add(1, std::memory_order_relaxed)] =
                    static_cast<int32_t>(prim);
            }
        }
    });
    TrackedVector<math::Vec3f> pointLo(static_cast<size_t>(points));
    TrackedVector<math::Vec3f> pointHi(static_cast<size_t>(points));
    forEachBlock(points, [&](int64_t first, int64_t last) {
        for (int64_t p = first; p < last; ++p) {
            if (!s.pointGroup.contains(p)) {
                continue;
            }
            int32_t* from = around.data() + start[p];
            int32_t* to = around.data() + start[p + 1];
            sortAscending(from, to);
            const math::Vec3f at = position(p);
            math::Vec3f lo = at;
            math::Vec3f hi = at;
            if (from != to) {
                math::Vec3f upper{0, 0, 0};
                math::Vec3f lower{0, 0, 0};
                for (const int32_t* prim = from; prim != to; ++prim) {
                    upper += primHi[*prim];
                    lower += primLo[*prim];
                }
                const float n = static_cast<float>(to - from);
                lo = minimum(lower / n, at);
                hi = maximum(upper / n, at);
            }
            pointLo[p] = lo;
            pointHi[p] = hi;
        }
    });
    // Fixed blocks folded in order keep the bounds independent of the thread count.
    const size_t pieces = s.pieceKeys.size();
    constexpr int64_t kBlocks = 16;
    const bool split = static_cast<int64_t>(pieces) * kBlocks * 4 <= points;
    const int64_t blocks = split ? kBlocks : 1;
    TrackedVector<PieceFold> folds(static_cast<size_t>(blocks), PieceFold(0));
    tbb::parallel_for(int64_t{0}, blocks, [&](int64_t b) {
        // Folded into a task-local copy so that blocks share no cache lines.
        PieceFold fold(pieces);
        fold.add(s, pointLo, pointHi, points * b / blocks, points * (b + 1) / blocks);
        folds[b] = std::move(fold);
    });
    for (int64_t b = 1; b < blocks; ++b) {
        folds[0].append(folds[b]);
    }
    s.pieceMin = std::move(folds[0].lo);
    s.pieceMax = std::move(folds[0].hi);
    s.pieceFirstPoint = std::move(folds[0].firstPoint);
}

void placeOrigins(PathDeformScratch& s, const OriginSettings& settings, const math::Mat3<float>& alignment) {
    const math::Vec3f aligned{math::dot(alignment.row(0), settings.offset),
                              math::dot(alignment.row(1), settings.offset),
                              math::dot(alignment.row(2), settings.offset)};
    s.pieceOrigin.resize(s.pieceKeys.size());
    for (size_t k = 0; k < s.pieceKeys.size(); ++k) {
        const math::Vec3f& lo = s.pieceMin[k];
        const math::Vec3f& hi = s.pieceMax[k];
        if (settings.custom) {
            s.pieceOrigin[k] = aligned;
        } else if (settings.centerOnCurve) {
            s.pieceOrigin[k] = {0.5f * (lo.x + hi.x), 0.5f * (lo.y + hi.y), lo.z};
        } else {
            s.pieceOrigin[k] = {0, 0, lo.z};
        }
    }
    PageAttribute<float>& positions = s.workGeo.positions();
    const int64_t points = std::min<int64_t>(s.workGeo.pointCount(), s.pointGroup.bits.size());
    parallelForPages(points, [&](int64_t first, int64_t last) {
        const auto moves = [&](int64_t p) {
            if (!s.pointGroup.contains(p)) {
                return false;
            }
            const math::Vec3f& origin = s.pieceOrigin[s.pointPiece[p]];
            return origin.x != 0.0f || origin.y != 0.0f || origin.z != 0.0f;
        };
        int64_t p = first;
        while (p < last && !moves(p)) {
            ++p;
        }
        if (p == last) {
            return;
        }
        TrackedVector<float> moved(static_cast<size_t>(3 * (last - first)));
        positions.copyVec3Range(first, last, moved.data(), 3);
        for (; p < last; ++p) {
            if (!moves(p)) {
                continue;
            }
            const math::Vec3f& origin = s.pieceOrigin[s.pointPiece[p]];
            float* at = moved.data() + 3 * (p - first);
            for (int c = 0; c < 3; ++c) {
                if (origin[c] != 0.0f) {
                    at[c] -= origin[c];
                }
            }
        }
        positions.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            std::memcpy(values + (b & kPageMask) * 3, moved.data() + 3 * (b - first),
                        static_cast<size_t>(e - b) * 3 * sizeof(float));
        });
    });
}

void matchPieceCurves(PathDeformScratch& s, bool usePiece) {
    const size_t pieces = s.pieceKeys.size();
    s.pieceCurveStart.assign(pieces + 1, 0);
    s.pieceCurves.clear();
    // Piece numbers of the curve keys; -1 for a key that no piece has.
    TrackedVector<int32_t> curvePiece(s.curves.size(), -1);
    if (usePiece) {
        PieceKeyTable table;
        TrackedVector<PieceKey> keys;
        for (size_t k = 0; k < pieces; ++k) {
            table.indexOf(s.pieceKeys[k], keys);
        }
        for (size_t r = 0; r < s.curves.size(); ++r) {
            const int32_t k = table.indexOf(s.curves[r].piece, keys);
            curvePiece[r] = k < static_cast<int32_t>(pieces) ? k : -1;
        }
    } else {
        for (size_t k = 0; k < pieces; ++k) {
            if (s.pieceKeys[k] == kWholePiece) {
                std::fill(curvePiece.begin(), curvePiece.end(), static_cast<int32_t>(k));
            }
        }
    }
    for (const int32_t k : curvePiece) {
        if (k >= 0) {
            ++s.pieceCurveStart[k + 1];
        }
    }
    for (size_t k = 0; k < pieces; ++k) {
        s.pieceCurveStart[k + 1] += s.pieceCurveStart[k];
    }
    s.pieceCurves.resize(static_cast<size_t>(s.pieceCurveStart[pieces]));
    TrackedVector<int32_t> fill(s.pieceCurveStart.begin(), s.pieceCurveStart.end() - 1);
    for (size_t r = 0; r < s.curves.size(); ++r) {
        if (curvePiece[r] >= 0) {
            s.pieceCurves[fill[curvePiece[r]]++] = static_cast<int32_t>(r);
        }
    }
}

}  // namespace zv::geo::pathdeform
