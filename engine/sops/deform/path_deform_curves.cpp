#include <algorithm>

#include "core/build_subset.h"
#include "core/element_selection.h"
#include "geo/pathdeform/path_curves.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/path_deform.h"
#include "sops/deform/path_deform_parms.h"
#include "sops/internal_node.h"
#include "sops/measure/normal.h"

namespace zv {

namespace {

namespace pd = geo::pathdeform;
using namespace path_deform_parms;

constexpr const char* kFrameAttrib = "__pd_transform";

bool readBool(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalBool(0);
}

math::Vec3f readVector(const params::ParmsList& list, const char* name) {
    const params::ParmAccess a(list, name);
    return {static_cast<float>(a.evalFloat(0)), static_cast<float>(a.evalFloat(1)),
            static_cast<float>(a.evalFloat(2))};
}

// The piece attribute of the curves: a primitive attribute, else a point one.
pd::CurvePieceSource curvePieces(const params::ParmsList& list, const geo::Detail& curves) {
    pd::CurvePieceSource pieces;
    pieces.usePiece = readBool(list, kUsePiece);
    const TrackedString& name = params::ParmAccess(list, kPieceAttrib).evalString(0);
    if (pieces.usePiece && !name.empty()) {
        pieces.primitive = curves.findAttribute(geo::AttributeOwner::Primitive, name);
        pieces.point = pieces.primitive ? nullptr : curves.findAttribute(geo::AttributeOwner::Point, name);
    }
    return pieces;
}

// curveGeo with its normals negated by a private normal node.
bool reverseNormals(pd::PathDeformScratch& s, TrackedString* error, uint32_t nodeId, StringsTable* strings) {
    InternalNode<Normal> inner(nodeId, strings, 1);
    inner.setInt("docompute", 0, 0);
    inner.setInt("reverse", 0, 1);
    inner.setInput(0, s.curveGeo);
    if (!inner.cook(*error)) {
        return false;
    }
    s.curveGeo = *inner.output();
    return true;
}

}  // namespace

bool PathDeform::prepareCurves(pd::PathDeformScratch& s, const geo::Detail& curves, TrackedString* error,
                               geo::PatternScratch* patterns, uint32_t nodeId, StringsTable* strings) const {
    const params::ParmsList& list = parms();
    s.curveSelection.resize(curves.primitiveCount());
    s.curveSelection.clear();
    const TrackedString& pattern = params::ParmAccess(list, kCurveGroup).evalString(0);
    if (pattern.empty()) {
        s.curveSelection.setRange(0, curves.primitiveCount(), true);
    } else if (!geo::parseElementPattern(curves, geo::AttributeOwner::Primitive, pattern, s.curveSelection,
                                         error, patterns)) {
        return false;
    }

    const bool reverse = readBool(list, kCurveReverse);
    pd::planCurveSubset(curves, s.curveSelection, reverse, s.subsetPlan);
    geo::buildSubset(s.curveGeo, curves, s.subsetPlan);
    if (reverse) {
        pd::mirrorKnots(s.curveGeo);
    }
    s.subsetPlan.clear();
    if (reverse && readBool(list, kCurveReverseN) && !reverseNormals(s, error, nodeId, strings)) {
        return false;
    }

    pd::readFrames(s, kFrameAttrib);
    if (readBool(list, kEnableTangentBlend)) {
        const params::ParmAccess iterations(list, kTangentBlendIter);
        const bool readable = iterations.parm() && params::isIntegerValued(iterations.parm()->type) &&
                              iterations.parm()->size > 0;
        pd::blendTangents(s, static_cast<float>(params::ParmAccess(list, kTangentBlendStrength).evalFloat(0)),
                          readable ? iterations.evalInt(0) : 0);
    }
    const int64_t controlUp = std::clamp<int64_t>(params::ParmAccess(list, kCurveControlUp).evalInt(0), 0, 4);
    const math::Vec3f up = pd::constantUpVector(s, controlUp, readVector(list, kCurveUpCustom));
    pd::measureFrames(s, readBool(list, kCurveConstantUp), up, readBool(list, kCurveOrthoTangent));

    if (!pd::buildCurveRecords(s, curvePieces(list, s.curveGeo))) {
        *error = "Invalid curve.";
        return false;
    }
    return true;
}

}  // namespace zv
