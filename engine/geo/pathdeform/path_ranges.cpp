/*
 * Computes for each curve record which fraction of its piece is captured, at what scale, and over
 * which fractions of the curve it is laid. mapCurveRanges reads each setting through valueFor,
 * either as the parameter or from the curve's primitive, and inCurveUnits brings ends and offsets
 * to one unit. It needs the piece keys, bounds and first points, and the curve lengths, to be in
 * the scratch already.
 */
#include "geo/pathdeform/path_ranges.h"

#include "core/cook_stop_work.h"
#include "geo/pathdeform/piece_key_table.h"

namespace zv::geo::pathdeform {

namespace {

enum Unit : int64_t { kFractionCurveLength = 0, kFractionGeoLength = 1, kWorldDistance = 2 };

// With byAttribute set, a missing attribute yields 0 and not the parameter's value.
float valueFor(const PathDeformScratch& s, const CurveValue& v, int64_t prim) {
    return v.byAttribute ? curvePrimFloat(s, v.attribute, prim) : v.value;
}

// A curve end or offset in fractions of the curve's length.
float inCurveUnits(float v, int64_t unit, float span, float captured, float curveLength) {
    // On a curve of length 16 with 8 captured and a span of 0.5, v = 1 in geometry lengths gives 1
    // * 0.5 * 8 / 16 = 0.25, and a world distance of 4 also gives 0.25. Other units pass through
    // as fractions.
    switch (unit) {
        case kFractionGeoLength:
            return curveLength == 0.0f ? 0.0f : v * span * captured / curveLength;
        case kWorldDistance:
            return curveLength == 0.0f ? 0.0f : v / curveLength;
        default:
            return v;
    }
}

}  // namespace

float curvePrimFloat(const PathDeformScratch& s, std::string_view name, int64_t prim) {
    const Detail& d = s.curveGeo;
    if (prim < 0 || prim >= d.primitiveCount()) {
        return 0.0f;
    }
    const Attribute* a = d.findAttribute(AttributeOwner::Primitive, name);
    if (!a || a->storage == Storage::String || a->tupleSize < 1) {
        return 0.0f;
    }
    return static_cast<float>(a->getAsDouble(prim, 0));
}

CurveAttrib findCurveAttrib(const PathDeformScratch& s, std::string_view name) {
    for (const AttributeOwner owner :
         {AttributeOwner::Vertex, AttributeOwner::Point, AttributeOwner::Primitive}) {
        const Attribute* a = s.curveGeo.findAttribute(owner, name);
        // A string attribute does not end the search, so a numeric one on a later owner is still
        // found.
        if (a && a->storage != Storage::String) {
            return {a, owner};
        }
    }
    return {};
}

void mapCurveRanges(PathDeformScratch& s, const RangeSettings& settings, const CookStop& stop) {
    PieceKeyTable table;
    TrackedVector<PieceKey> keys;
    for (const PieceKey& key : s.pieceKeys) {
        table.indexOf(key, keys);
    }
    const auto pieces = static_cast<int32_t>(s.pieceKeys.size());
    for (size_t r = 0; r < s.curves.size(); ++r) {
        checkStretch(stop, static_cast<int64_t>(r));
        PathCurve& c = s.curves[r];
        const PieceKey key = settings.usePiece ? c.piece : kWholePiece;
        // A key unknown to the pieces is numbered from pieces upwards, which the test below
        // rejects.
        const int32_t k = table.indexOf(key, keys);
        float scale = settings.uniformScale;
        if (settings.scaleByAttribute) {
            scale *= curvePrimFloat(s, settings.scaleAttribute, c.prim);
        }
        // A piece without points has only the starting extremes as bounds, so its length is taken
        // as 0.
        const bool measured = k < pieces && s.pieceFirstPoint[k] != -1;
        const float captured = measured ? scale * (s.pieceMax[k].z - s.pieceMin[k].z) : 0.0f;
        float start = valueFor(s, settings.captureStart, c.prim);
        float end = valueFor(s, settings.captureEnd, c.prim);
        if (settings.captureInDistance) {
            start = captured == 0.0f ? 0.0f : start / captured;
            end = captured == 0.0f ? 0.0f : end / captured;
        }
        // Added after the conversion, so both are fractions: start 0.25 and a relative end of 0.5
        // give 0.75.
        if (settings.endRelativeToStart) {
            end += start;
        }
        c.captureStart = start;
        c.captureEnd = end;
        c.capturedLength = captured;
        c.uniformScale = scale;
        const float span = end - start;
        const float e =
            inCurveUnits(valueFor(s, settings.posEnd, c.prim), settings.endUnit, span, captured, c.length);
        const float o = inCurveUnits(valueFor(s, settings.posOffset, c.prim), settings.offsetUnit, span,
                                     captured, c.length);
        c.curveStart = o;
        // The end setting is a length measured from the offset: offset 0.1 and end 0.5 finish at
        // 0.6.
        c.curveEnd = o + e;
        c.uncapturedScale = valueFor(s, settings.uncapturedScale, c.prim);
    }
}

}  // namespace zv::geo::pathdeform
