/*
 * Cuts the masked primitives of a detail at a plane and rebuilds the output from the part on the
 * kept side. The signed distance of each point is measured first, then each input primitive
 * becomes zero or more records in clipPrims and clipVertices, with its cuts in cutPoints. After
 * that the points are numbered, the topology is written and the attributes are transferred, each
 * step reading what earlier ones left in the members. Rejected records are trimmed off again, so
 * once a primitive is done every clipVertices record belongs to a clipPrims entry.
 */
#include "geo/clip/one_side_clip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/cook_stop_work.h"
#include "geo/clip/clip_plane.h"
#include "geo/clip/clip_scratch.h"

namespace zv::geo::clip {

namespace {

// Given to computeClipDistances as the tolerance: distances this small become exactly 0, so the
// sign tests below need no margin of their own.
constexpr double kOnPlane = 1e-5;

// Strict on both sides: an edge with an end on the plane has no crossing, as that end itself
// serves as the boundary vertex.
bool crosses(double dp, double dc) {
    return (dp > 0 && dc < 0) || (dp < 0 && dc > 0);
}

}  // namespace

OneSideClip::ClipVertex OneSideClip::copiedVertex(const Detail& in, int64_t v) const {
    return {static_cast<int32_t>(in.vertexPoint.get(v, 0)), static_cast<int32_t>(v), -1, 0.0f};
}

void OneSideClip::copyWhole(const Detail& in, int64_t prim, int64_t first, int32_t count, bool closed) {
    const auto start = static_cast<int32_t>(clipVertices.size());
    for (int32_t k = 0; k < count; ++k) {
        checkStretch(stop_, k);
        clipVertices.push_back(copiedVertex(in, first + k));
    }
    // The last field marks a whole copy, which makes writeTopology take over the curve
    // information. A primitive without vertices still gets its record.
    clipPrims.push_back({static_cast<int32_t>(prim), start, count, static_cast<uint8_t>(closed ? 1 : 0), 1});
}

// Finds or creates the cut between vertices a and b, whose points must lie strictly on opposite
// sides so that da - db is not zero. The key ignores direction, so primitives sharing an edge
// share one cut point.
OneSideClip::ClipVertex OneSideClip::cutEdge(const Detail& in, int64_t a, int64_t b) {
    const int64_t pa = in.vertexPoint.get(a, 0);
    const int64_t pb = in.vertexPoint.get(b, 0);
    const int64_t key = edgeKey(pa, pb);
    int64_t k = -1;
    if (const std::optional<int64_t> found = edgeCuts.find(key); found && *found >= 0) {
        k = *found;
    } else {
        k = static_cast<int64_t>(cutPoints.size());
        const double da = distances[static_cast<size_t>(pa)];
        const double db = distances[static_cast<size_t>(pb)];
        edgeCuts.insert(key, k);
        // With da = 1 and db = -3 the cut lies at t = 1 / 4, counted from pa.
        cutPoints.push_back(
            {static_cast<int32_t>(pa), static_cast<int32_t>(pb), static_cast<float>(da / (da - db))});
    }
    const CutPoint& cut = cutPoints[static_cast<size_t>(k)];
    // A later visit may run along the edge the other way: a stored t of 0.25 is then a weight of
    // 0.75.
    const float weight = cut.pointA == pa ? cut.t : 1.0f - cut.t;
    // Adding 1 before negating keeps cut 0 apart from input point 0.
    return {static_cast<int32_t>(-(k + 1)), static_cast<int32_t>(a), static_cast<int32_t>(b), weight};
}

void OneSideClip::clipClosed(const Detail& in, int64_t prim, int64_t first, int32_t count, double side) {
    const auto distanceOf = [&](int64_t v) {
        return distances[static_cast<size_t>(in.vertexPoint.get(v, 0))];
    };
    // A polygon needs a vertex strictly on the kept side; one that only touches the plane or lies
    // in it is dropped.
    bool inside = false;
    for (int32_t k = 0; k < count && !inside; ++k) {
        inside = side * distanceOf(first + k) > 0;
    }
    if (!inside) {
        return;
    }
    const size_t start = clipVertices.size();
    bool closingCut = false;
    for (int32_t i = 0; i < count; ++i) {
        checkStretch(stop_, i);
        // Adding count keeps the remainder from going negative. For i = 0 this is the last vertex,
        // so the closing edge is tested first.
        const int64_t prev = first + (i - 1 + count) % count;
        const int64_t cur = first + i;
        const double dc = distanceOf(cur);
        if (crosses(distanceOf(prev), dc)) {
            clipVertices.push_back(cutEdge(in, prev, cur));
            closingCut = closingCut || i == 0;
        }
        if (side * dc >= 0) {
            clipVertices.push_back(copiedVertex(in, cur));
        }
    }
    // The closing edge's cut was pushed ahead of the first vertex. If that vertex is kept, the cut
    // moves to the end, so cut, v0, v1 becomes v0, v1, cut and the polygon still starts at its own
    // first vertex.
    if (closingCut && side * distanceOf(first) >= 0) {
        std::rotate(clipVertices.begin() + static_cast<std::ptrdiff_t>(start),
                    clipVertices.begin() + static_cast<std::ptrdiff_t>(start) + 1, clipVertices.end());
    }
    const size_t records = clipVertices.size() - start;
    // A triangle with one vertex inside still gives three records, so this drops only polygons
    // that came in with fewer than three vertices.
    if (records < 3) {
        clipVertices.resize(start);
        return;
    }
    clipPrims.push_back(
        {static_cast<int32_t>(prim), static_cast<int32_t>(start), static_cast<int32_t>(records), 1, 0});
}

// Splits the polyline into runs on the kept side, each an output primitive of the same source.
// With side 1 and distances 1, -1, -1, 2 there are two runs: the first vertex and a cut, then a
// cut and the last vertex.
void OneSideClip::clipOpen(const Detail& in, int64_t prim, int64_t first, int32_t count, double side) {
    const auto distanceOf = [&](int64_t v) {
        return distances[static_cast<size_t>(in.vertexPoint.get(v, 0))];
    };
    size_t start = clipVertices.size();
    const auto endRun = [&] {
        const size_t records = clipVertices.size() - start;
        // A lone vertex, such as one on the plane between two outside neighbours, makes no line,
        // so its record is taken back.
        if (records < 2) {
            clipVertices.resize(start);
        } else {
            clipPrims.push_back({static_cast<int32_t>(prim), static_cast<int32_t>(start),
                                 static_cast<int32_t>(records), 0, 0});
        }
        start = clipVertices.size();
    };
    for (int32_t j = 0; j < count; ++j) {
        checkStretch(stop_, j);
        const int64_t cur = first + j;
        const double dc = distanceOf(cur);
        const double c = side * dc;
        if (j > 0) {
            const double dp = distanceOf(cur - 1);
            const double sp = side * dp;
            if (crosses(dp, dc)) {
                clipVertices.push_back(cutEdge(in, cur - 1, cur));
                // On the way out the cut ends the current run; on the way in it is the first
                // record of the next one.
                if (sp >= 0) {
                    endRun();
                }
            } else if (sp >= 0 && c < 0) {
                // The previous vertex lies on the plane and already ends the run, so no cut is
                // added.
                endRun();
            }
        }
        if (c >= 0) {
            clipVertices.push_back(copiedVertex(in, cur));
        }
    }
    // Closes the run still open at the last vertex; an empty one leaves nothing behind.
    endRun();
}

void OneSideClip::numberPoints(const Detail& in) {
    // -2 no input vertex uses the point, -1 only removed ones, 0 a kept one.
    const auto n = static_cast<size_t>(in.pointCount());
    pointMap.assign(n, -2);
    for (int64_t v = 0; v < in.vertexCount(); ++v) {
        checkStretch(stop_, v);
        pointMap[static_cast<size_t>(in.vertexPoint.get(v, 0))] = -1;
    }
    for (size_t i = 0; i < clipVertices.size(); ++i) {
        checkStretch(stop_, static_cast<int64_t>(i));
        const ClipVertex& r = clipVertices[i];
        if (r.point >= 0) {
            pointMap[static_cast<size_t>(r.point)] = 0;
        }
    }
    pointSource.clear();
    for (size_t p = 0; p < n; ++p) {
        checkStretch(stop_, static_cast<int64_t>(p));
        // Points that no primitive uses still hold -2 and are numbered like kept ones, so loose
        // points survive on either side of the plane.
        if (pointMap[p] == -1) {
            continue;
        }
        pointMap[p] = static_cast<int32_t>(pointSource.size());
        pointSource.push_back(static_cast<int32_t>(p));
    }
    keptPoints_ = static_cast<int64_t>(pointSource.size());
    // Cut points follow the kept ones in the order of cutPoints, which writeTopology relies on.
    pointSource.resize(pointSource.size() + cutPoints.size(), -1);
}

void OneSideClip::writeTopology(Detail& out, const Detail& in) {
    out = Detail(out.strings());
    out.setPointCount(static_cast<int64_t>(pointSource.size()));
    out.setVertexAndPrimitiveCounts(static_cast<int64_t>(clipVertices.size()),
                                    static_cast<int64_t>(clipPrims.size()));
    primSource.resize(clipPrims.size());
    clipVertexOf.resize(clipVertices.size());
    int64_t v = 0;
    for (size_t i = 0; i < clipPrims.size(); ++i) {
        checkStretch(stop_, static_cast<int64_t>(i));
        const ClipPrim& prim = clipPrims[i];
        primSource[i] = prim.source;
        out.setPrimitive(static_cast<int64_t>(i), v, prim.vertexCount, prim.closed != 0);
        if (prim.wholeCopy) {
            out.copyCurveInfo(static_cast<int64_t>(i), in, prim.source);
        }
        for (int32_t j = 0; j < prim.vertexCount; ++j) {
            checkStretch(stop_, j);
            const int32_t record = prim.firstVertex + j;
            const int32_t point = clipVertices[static_cast<size_t>(record)].point;
            clipVertexOf[static_cast<size_t>(v)] = record;
            // Cut k is stored as -(k + 1), so this yields keptPoints_ + k: with 10 kept points, -3
            // becomes 12.
            out.setVertexPoint(v,
                               point >= 0 ? pointMap[static_cast<size_t>(point)] : keptPoints_ - point - 1);
            ++v;
        }
    }
}

void OneSideClip::run(Detail& out, const Detail& in, const math::Vec3<float>& origin,
                      const math::Vec3<float>& normal, bool keepPositive, const CookStop& stop) {
    stop_ = stop;
    ClipPlane plane;
    const double nx = normal.x;
    const double ny = normal.y;
    const double nz = normal.z;
    const double length = std::sqrt((nx * nx + ny * ny) + nz * nz);
    plane.normal[0] = nx / length;
    plane.normal[1] = ny / length;
    plane.normal[2] = nz / length;
    plane.origin[0] = origin.x;
    plane.origin[1] = origin.y;
    plane.origin[2] = origin.z;
    computeClipDistances(*in.P(), plane, kOnPlane, distances);
    const double side = keepPositive ? 1.0 : -1.0;

    clipVertices.clear();
    clipPrims.clear();
    // The cut list and the edge map must be emptied together, since the map holds indices into the
    // list.
    cutPoints.clear();
    edgeCuts.clear();

    const bool curves = in.hasCurveData();
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        checkStretch(stop_, p);
        const PrimitiveInfo info = in.primitiveInfo(p);
        if (static_cast<size_t>(p) >= primMask.size() || primMask[static_cast<size_t>(p)] == 0) {
            copyWhole(in, p, info.start, info.vertexCount, info.closed);
        } else if (curves && in.primitiveKind(p) != 0) {
            // A curve stays whole if a single vertex is on the kept side or on the plane, a looser
            // test than the strict one for closed polygons.
            bool kept = false;
            for (int32_t k = 0; k < info.vertexCount && !kept; ++k) {
                kept = side * distances[static_cast<size_t>(in.vertexPoint.get(info.start + k, 0))] >= 0;
            }
            if (kept) {
                copyWhole(in, p, info.start, info.vertexCount, info.closed);
            }
        } else if (info.closed) {
            clipClosed(in, p, info.start, info.vertexCount, side);
        } else {
            clipOpen(in, p, info.start, info.vertexCount, side);
        }
    }

    numberPoints(in);
    writeTopology(out, in);
    transfer(out, in);
}

}  // namespace zv::geo::clip
