/*
 * Prepares the guide curves of a path deform: picks and optionally reverses them, reads and
 * adjusts a frame per point, and measures lengths along each curve. Row 2 of a frame is used as
 * the tangent and row 1 as the up direction. readFrames sizes s.frames to the points of curveGeo,
 * and later steps index it without a check, so it comes first. buildCurveRecords copies end
 * tangents out of the frames, so blending and up-vector changes have to be done before it to show
 * in the records.
 */
#include "geo/pathdeform/path_curves.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <variant>

#include "core/cook_stop_work.h"
#include "core/stop_sort.h"
#include "geo/curve/basis_of.h"
#include "geo/curve/evaluate.h"
#include "geo/pathdeform/piece_key_table.h"
#include "geo/pathdeform/subset_records.h"

namespace zv::geo::pathdeform {

namespace {

// appendSampling multiplies by 0.0078125, which is 1 / 128, so the two numbers must change
// together.
constexpr int32_t kSamplesPerSpan = 128;

// The comparison is false for zero and for NaN alike, so both give a zero vector and no division
// by zero.
math::Vec3f normalisedOrZero(const math::Vec3f& v) {
    const float l2 = math::lengthSquared(v);
    return l2 > 0.0f ? v / std::sqrt(l2) : math::Vec3f{0, 0, 0};
}

float length(const math::Vec3f& v) {
    return std::sqrt(math::lengthSquared(v));
}

double distance(const math::Vec3d& a, const math::Vec3d& b) {
    return std::sqrt(math::lengthSquared(a - b));
}

// Without pieces all curves share one key. A primitive attribute goes before a point attribute,
// which is read at the curve's first vertex; {1, -1} is left for curves with no attribute to read
// or no vertex to read it at.
PieceKey curveKey(const Detail& d, const CurvePieceSource& pieces, int64_t prim, const PrimitiveInfo& info) {
    if (!pieces.usePiece) {
        return {0, 0};
    }
    if (pieces.primitive) {
        return attributeKey(*pieces.primitive, prim);
    }
    if (pieces.point && info.vertexCount > 0) {
        return attributeKey(*pieces.point, pointOf(d, info.start));
    }
    return {1, -1};
}

void appendPolylineLengths(PathDeformScratch& s, PathCurve& c) {
    const Detail& d = s.curveGeo;
    // A closed polyline gets its first vertex again as the last sample: a unit square of 4
    // vertices has 5 samples with lengths 0, 1, 2, 3, 4.
    c.sampleCount = c.vertexCount + (c.closed && c.vertexCount >= 1 ? 1 : 0);
    c.lengthStart = static_cast<int32_t>(s.polylineLengths.size());
    const PositionReader position(d);
    double sum = 0.0;
    s.polylineLengths.push_back(0.0f);
    for (int32_t j = 1; j < c.sampleCount; ++j) {
        const int64_t to = c.firstVertex + (j == c.vertexCount ? 0 : j);
        const math::Vec3f a = position(pointOf(d, c.firstVertex + j - 1));
        const math::Vec3f b = position(pointOf(d, to));
        sum += static_cast<double>(length(b - a));
        s.polylineLengths.push_back(static_cast<float>(sum));
    }
    c.length = c.sampleCount < 2 ? 0.0f : s.polylineLengths.back();
}

bool appendSampling(PathDeformScratch& s, PathCurve& c) {
    CurveSampling table;
    if (!curve::basisOf(s.curveGeo, c.prim, table.basis)) {
        return false;
    }
    curve::controlPoints(s.curveGeo, table.basis, table.controlPoints);
    TrackedVector<int64_t> spans;
    table.basis.spans(spans);
    const TrackedVector<double>& knots = table.basis.knots;
    // Knot order - 1 is where the curve's parameter range begins; the ones before it just shape
    // the basis.
    double u = knots[table.basis.order - 1];
    double total = 0.0;
    math::Vec3d previous = curve::evaluate(table.basis, table.controlPoints, u);
    table.u.reserve(1 + kSamplesPerSpan * spans.size());
    table.s.reserve(table.u.capacity());
    table.u.push_back(u);
    table.s.push_back(0.0);
    for (const int64_t span : spans) {
        const double a = knots[span];
        const double b = knots[span + 1];
        for (int32_t k = 1; k <= kSamplesPerSpan; ++k) {
            // The last sample takes b itself, so rounding cannot miss the knot and the next span
            // continues from the same point. For a = 0 and b = 2, k = 64 gives u = 1.
            u = k == kSamplesPerSpan ? b : k * (b - a) * 0.0078125 + a;
            const math::Vec3d point = curve::evaluate(table.basis, table.controlPoints, u);
            total += distance(point, previous);
            previous = point;
            table.u.push_back(u);
            table.s.push_back(total);
        }
    }
    c.length = static_cast<float>(total);
    c.sampling = static_cast<int32_t>(s.samplings.size());
    s.samplings.push_back(std::move(table));
    return true;
}

}  // namespace

math::Vec3f pointPosition(const Detail& d, int64_t point) {
    return PositionReader(d)(point);
}

// floats_ is null when the positions are missing or stored as anything but float pages; slow()
// copes with both cases, giving the origin for missing ones.
PositionReader::PositionReader(const Detail& d)
    : attribute_(d.P()),
      floats_(attribute_ ? std::get_if<PageAttribute<float>>(&attribute_->values) : nullptr) {}

math::Vec3f PositionReader::slow(int64_t point) const {
    if (!attribute_) {
        return {0, 0, 0};
    }
    return {static_cast<float>(attribute_->getAsDouble(point, 0)),
            static_cast<float>(attribute_->getAsDouble(point, 1)),
            static_cast<float>(attribute_->getAsDouble(point, 2))};
}

void planCurveSubset(const Detail& in, const ElementGroup& selection, bool reverse, SubsetPlan& plan,
                     const CookStop& stop) {
    plan.clear();
    const int64_t points = in.pointCount();
    const int64_t prims = in.primitiveCount();
    // Bit 0: used by a selected primitive; bit 1: used by another one.
    TrackedVector<uint8_t> used(static_cast<size_t>(points), 0);
    for (int64_t p = 0; p < prims; ++p) {
        checkStretch(stop, p);
        const PrimitiveInfo info = in.primitiveInfo(p);
        const uint8_t mark = selection.contains(p) ? 1 : 2;
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            used[pointOf(in, v)] |= mark;
        }
    }
    plan.pointMap.resize(points);
    for (int64_t p = 0; p < points; ++p) {
        checkStretch(stop, p);
        // Points used by unselected primitives alone go; points used by no primitive stay. Marks
        // 1, 3 and 0 are kept, 2 is dropped.
        const bool kept = (used[p] & 1) != 0 || (used[p] & 2) == 0;
        plan.pointMap[p] = kept ? static_cast<int32_t>(plan.pointSources.size()) : -1;
        if (kept) {
            plan.pointSources.push_back(static_cast<int32_t>(p));
        }
    }
    for (int64_t p = 0; p < prims; ++p) {
        checkStretch(stop, p);
        if (!selection.contains(p)) {
            continue;
        }
        const PrimitiveInfo info = in.primitiveInfo(p);
        const int32_t n = info.vertexCount;
        // A closed polyline reverses around its first vertex so that it still starts there: 4
        // vertices give 0, 3, 2, 1, while other curves give 3, 2, 1, 0.
        const bool keepFirst = info.closed && in.primitiveKind(p) == 0;
        SubsetPrimitive record;
        record.source = static_cast<int32_t>(p);
        record.firstVertex = static_cast<int32_t>(plan.vertexSources.size());
        record.vertexCount = n;
        record.closed = info.closed;
        plan.primitives.push_back(record);
        for (int32_t j = 0; j < n; ++j) {
            int64_t offset = j;
            if (reverse) {
                offset = keepFirst ? (j == 0 ? 0 : n - j) : n - 1 - j;
            }
            const int64_t v = info.start + offset;
            plan.vertexSources.push_back(static_cast<int32_t>(v));
            plan.vertexPoints.push_back(plan.pointMap[pointOf(in, v)]);
        }
    }
}

void mirrorKnots(Detail& curves) {
    if (!curves.hasCurveData()) {
        return;
    }
    TrackedVector<double> mirrored;
    for (int64_t p = 0; p < curves.primitiveCount(); ++p) {
        const int32_t kind = curves.primitiveKind(p);
        const int64_t count = curves.primKnotCount.get(p, 0);
        if ((kind != 1 && kind != 2) || count < 1) {
            continue;
        }
        const int64_t start = curves.primKnotStart.get(p, 0);
        // Each knot t becomes first + last - t, read backwards so the values still ascend: 0, 0,
        // 1, 3, 3 becomes 0, 0, 2, 3, 3. Reversed control points trace the same curve only with
        // knots mirrored this way.
        const double ends = curves.knots.get(start, 0) + curves.knots.get(start + count - 1, 0);
        mirrored.resize(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            mirrored[i] = ends - curves.knots.get(start + count - 1 - i, 0);
        }
        const PrimitiveInfo info = curves.primitiveInfo(p);
        curves.setCurvePrimitive(p, kind, info.start, info.vertexCount, info.closed, curves.primitiveOrder(p),
                                 mirrored.data(), count);
    }
}

void readFrames(PathDeformScratch& s, std::string_view name, const CookStop& stop) {
    Detail& d = s.curveGeo;
    s.frames.assign(static_cast<size_t>(d.pointCount()), Frame::zero());
    AttributeSet& set = d.attributes(AttributeOwner::Point);
    const Attribute* a = set.find(name);
    if (!a) {
        return;
    }
    // A shorter attribute fills the leading components and leaves the others zero; components past
    // the ninth are ignored.
    const int64_t components = std::min<int64_t>(a->tupleSize, 9);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        checkStretch(stop, p);
        for (int64_t k = 0; k < components; ++k) {
            s.frames[p].m[k] = static_cast<float>(a->getAsDouble(p, k));
        }
    }
    // Removed last, as a points at the attribute; s.frames holds the values from here on.
    set.remove(name);
}

void blendTangents(PathDeformScratch& s, float strength, int64_t iterations, const CookStop& stop) {
    const Detail& d = s.curveGeo;
    const int64_t points = d.pointCount();
    TrackedVector<uint64_t> pairs;
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        checkStretch(stop, p);
        const PrimitiveInfo info = d.primitiveInfo(p);
        const int64_t n = info.vertexCount;
        const int64_t edges = info.closed ? n : n - 1;
        for (int64_t j = 0; j < edges; ++j) {
            const uint64_t a = static_cast<uint64_t>(pointOf(d, info.start + j));
            const uint64_t b = static_cast<uint64_t>(pointOf(d, info.start + (j + 1) % n));
            if (a != b) {
                // Both directions are stored, from-point in the high 32 bits, so sorting groups
                // the pairs by that point and unique counts an edge shared by two curves once.
                pairs.push_back(a << 32 | b);
                pairs.push_back(b << 32 | a);
            }
        }
    }
    sortWithStop(pairs.begin(), pairs.end(), std::less<uint64_t>(), stop);
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    s.adjacencyOffsets.assign(static_cast<size_t>(points + 1), 0);
    s.adjacency.resize(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        // Counted one place up and summed below. The path 0-1-2 gives pairs (0,1), (1,0), (1,2),
        // (2,1), offsets {0, 1, 3, 4} and neighbours {1, 0, 2, 1}.
        ++s.adjacencyOffsets[(pairs[i] >> 32) + 1];
        s.adjacency[i] = static_cast<int32_t>(pairs[i] & 0xFFFFFFFFu);
    }
    for (int64_t p = 0; p < points; ++p) {
        s.adjacencyOffsets[p + 1] += s.adjacencyOffsets[p];
    }
    if (iterations < 1) {
        return;
    }
    // A second buffer, so each pass reads the tangents of the pass before and the point order has
    // no effect.
    TrackedVector<Frame> next(s.frames);
    // A pass over a few points is short: the passes count their points.
    StopCounter blended(stop, kStopStretch);
    for (int64_t pass = 0; pass < iterations; ++pass) {
        blended.add(std::max<int64_t>(points, 1));
        for (int64_t p = 0; p < points; ++p) {
            checkStretch(stop, p);
            const Frame& f = s.frames[p];
            math::Vec3f sum{0, 0, 0};
            const int32_t first = s.adjacencyOffsets[p];
            const int32_t last = s.adjacencyOffsets[p + 1];
            for (int32_t i = first; i < last; ++i) {
                sum += s.frames[s.adjacency[i]].row(2);
            }
            // The point weighs 1 and each neighbour strength: with 2 neighbours and strength 0.5
            // the divisor is 2. A point without neighbours keeps its tangent, which is then
            // normalised.
            const math::Vec3f average =
                last > first
                    ? (f.row(2) + strength * sum) / (1.0f + strength * static_cast<float>(last - first))
                    : f.row(2);
            const math::Vec3f tangent = normalisedOrZero(average);
            next[p] = f;
            // Row 1 stays as read and row 0 is rebuilt from it; a tangent parallel to row 1 gives
            // a zero row.
            next[p].setRow(0, normalisedOrZero(math::cross(f.row(1), tangent)));
            next[p].setRow(2, tangent);
        }
        s.frames.swap(next);
    }
}

math::Vec3f constantUpVector(const PathDeformScratch& s, int64_t controlUp, const math::Vec3f& custom) {
    switch (controlUp) {
        case 0:
            return s.frames.empty() ? math::Vec3f{0, 0, 0} : s.frames[0].row(1);
        case 1:
            return {1, 0, 0};
        case 2:
            return {0, 1, 0};
        case 3:
            return {0, 0, 1};
        default:
            return normalisedOrZero(custom);
    }
}

void measureFrames(PathDeformScratch& s, bool constantUp, const math::Vec3f& up, bool orthoTangent,
                   const CookStop& stop) {
    s.frameScales.assign(s.frames.size(), math::Vec3f{0, 0, 0});
    for (size_t p = 0; p < s.frames.size(); ++p) {
        checkStretch(stop, static_cast<int64_t>(p));
        Frame& f = s.frames[p];
        // Measured before the rows are replaced, since their original lengths are gone afterwards.
        s.frameScales[p] = {length(f.row(0)), length(f.row(1)), length(f.row(2))};
        if (!constantUp) {
            continue;
        }
        // A tangent parallel to up makes side zero, and the rebuilt tangent with it. For up (0, 1,
        // 0) and tangent (0, 0.6, 0.8), side is (1, 0, 0) and the new tangent (0, 0, 1).
        const math::Vec3f side = normalisedOrZero(math::cross(up, f.row(2)));
        f.setRow(0, side);
        f.setRow(1, up);
        if (orthoTangent) {
            f.setRow(2, normalisedOrZero(math::cross(side, up)));
        }
    }
}

bool buildCurveRecords(PathDeformScratch& s, const CurvePieceSource& pieces, const CookStop& stop) {
    const Detail& d = s.curveGeo;
    s.curves.clear();
    // One record per primitive: growing a long list would copy it whole.
    s.curves.reserve(static_cast<size_t>(d.primitiveCount()));
    s.polylineLengths.clear();
    s.samplings.clear();
    int64_t source = -1;
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        checkStretch(stop, p);
        // Relies on curveGeo holding the selected primitives in their old order, so that record p
        // belongs to the p-th selected one, counted from 0: bits 0, 1, 0, 1 give sources 1 and 3.
        // Past the end of the bits source just counts up.
        do {
            ++source;
        } while (source < s.curveSelection.bits.size() && !s.curveSelection.contains(source));
        const PrimitiveInfo info = d.primitiveInfo(p);
        PathCurve c;
        c.prim = p;
        c.sourcePrim = static_cast<int32_t>(source);
        c.piece = curveKey(d, pieces, p, info);
        c.isPolyline = d.primitiveKind(p) == 0;
        c.closed = info.closed;
        c.firstVertex = info.start;
        c.vertexCount = info.vertexCount;
        if (c.isPolyline) {
            appendPolylineLengths(s, c);
        } else if (!appendSampling(s, c)) {
            // The records made so far stay in s.curves, so a false result leaves them incomplete.
            return false;
        }
        if (c.vertexCount > 0) {
            const int64_t start = pointOf(d, c.firstVertex);
            // A closed polyline ends where it starts; other curves end at their last vertex, even
            // when closed.
            const int64_t end =
                pointOf(d, c.isPolyline && c.closed ? c.firstVertex : c.firstVertex + c.vertexCount - 1);
            c.startPos = pointPosition(d, start);
            c.startTangent = s.frames[start].row(2);
            c.endPos = pointPosition(d, end);
            c.endTangent = s.frames[end].row(2);
        }
        s.curves.push_back(c);
    }
    return true;
}

}  // namespace zv::geo::pathdeform
