/*
 * Turns one carved piece into flat plan data in the shared scratch: a vertex entry per control
 * point, the knots its kind stores, and a record of where both ranges start and how long they are.
 * A control point that is exactly one input vertex can reuse that vertex's point; the others go
 * through addNewPoint. In curveVertexPoints a value of 0 or more is an input point, a negative one
 * the complement of a new point's index.
 */
#include "geo/carve/emit_curve.h"

#include "core/cook_stop_work.h"

namespace zv::geo::carve {
namespace {

// Raising the stamp forgets the marks of the previous piece without touching the array, which is
// refilled only when the point count differs. Zeros with stamp 1 leave no point marked.
void advanceStamp(CarveScratch& s, int64_t pointCount, const CookStop& stop) {
    if (static_cast<int64_t>(s.pointStamp.size()) == pointCount) {
        ++s.stamp;
        return;
    }
    assignLooking(s.pointStamp, static_cast<std::size_t>(pointCount), 0, stop);
    s.stamp = 1;
}

void appendKnots(CarveScratch& s, int32_t kind, const curve::WorkCurve& piece, const CookStop& stop) {
    if (kind == 1 || kind == 2) {
        reserveLooking(s.knots, s.knots.size() + piece.knots.size(), stop);
    }
    if (kind == 1) {
        s.knots.insert(s.knots.end(), piece.knots.begin(), piece.knots.end());
        return;
    }
    if (kind != 2 || piece.knots.empty()) {
        return;
    }
    s.knots.push_back(piece.knots.front());
    // Each knot is compared exactly with the one before it, so 0 0 0 0 1 1 1 1 is stored as 0 1.
    for (std::size_t i = 1; i < piece.knots.size(); ++i) {
        if (piece.knots[i] != piece.knots[i - 1]) {
            s.knots.push_back(piece.knots[i]);
        }
    }
}

}  // namespace

void emitCurve(const EmitContext& context, const curve::WorkCurve& piece, bool sharePoints) {
    CarveScratch& s = *context.scratch;
    CurveRecord record;
    record.sourcePrimitive = context.sourcePrimitive;
    record.cut = 1;
    record.kind = context.kind;
    record.order = piece.order;
    record.firstVertex = static_cast<int32_t>(s.curveVertexPoints.size());
    record.sharesPoints = sharePoints ? 1 : 0;
    if (sharePoints) {
        advanceStamp(s, context.source->pointCount(), context.stop);
    }
    const size_t count = piece.cvs.size();
    reserveLooking(s.curveVertexSources, s.curveVertexSources.size() + count, context.stop);
    reserveLooking(s.curveVertexPoints, s.curveVertexPoints.size() + count, context.stop);
    for (size_t k = 0; k < count; ++k) {
        checkStretch(context.stop, static_cast<int64_t>(k));
        const curve::BlendedCV& cv = piece.cvs[k];
        if (sharePoints && cv.count == 1 && cv.weights[0] == 1.0) {
            const int64_t v = context.firstVertex + cv.sources[0];
            const int64_t q = context.source->vertexPoint.get(v, 0);
            if (s.pointStamp[static_cast<std::size_t>(q)] != s.stamp) {
                s.pointStamp[static_cast<std::size_t>(q)] = s.stamp;
                ElementSource exact;
                exact.indices[0] = v;
                exact.weights[0] = 1.0f;
                exact.count = 1;
                s.curveVertexSources.push_back(exact);
                s.curveVertexPoints.push_back(static_cast<int32_t>(q));
                continue;
            }
        }
        // A shareable control point also lands here when its input point is already stamped. New
        // point 0 is stored as -1, new point 3 as -4.
        const int32_t i = addNewPoint(s.newPoints, cv, context.firstVertex, context.stop);
        s.curveVertexSources.push_back(s.newPoints.sources[static_cast<std::size_t>(i)]);
        s.curveVertexPoints.push_back(~i);
    }
    record.vertexCount = static_cast<int32_t>(piece.cvs.size());
    record.firstKnot = static_cast<int32_t>(s.knots.size());
    appendKnots(s, context.kind, piece, context.stop);
    // Measured from the growth of s.knots, since a Bezier piece may add fewer knots than it holds.
    record.knotCount = static_cast<int32_t>(s.knots.size()) - record.firstKnot;
    pushBackLooking(s.curves, record, context.stop);
}

}  // namespace zv::geo::carve
