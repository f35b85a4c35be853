#include <algorithm>

#include "core/build_subset.h"
#include "core/element_selection.h"
#include "geo/pathdeform/path_curves.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"
#include "sops/curves/orient_along_curve.h"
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

// The frames of curveGeo's points from a private orient-along-curve node, as
// the nine-float point attribute kFrameAttrib.
bool orientFrames(const params::ParmsList& list, pd::PathDeformScratch& s, TrackedString* error,
                  uint32_t nodeId, StringsTable* strings) {
    const int64_t controlUp = std::clamp<int64_t>(params::ParmAccess(list, kCurveControlUp).evalInt(0), 0, 4);
    const bool constantUp = readBool(list, kCurveConstantUp);
    const math::Vec3f up = readVector(list, kCurveUpCustom);
    InternalNode<OrientAlongCurve> inner(nodeId, strings, 1);
    inner.setInt("transformbyattribs", 0, readBool(list, kCurveOrientPointAttribs) ? 1 : 0);
    inner.setInt("upvectortype", 0, controlUp == 4 ? 5 : controlUp);
    inner.setInt("useendupvector", 0, readBool(list, kCurveControlAtEnd) && !constantUp ? 1 : 0);
    for (int32_t c = 0; c < 3; ++c) {
        inner.setFloat("upvector", c, up[c]);
        inner.setFloat("endupvector", c, up[c]);
    }
    inner.setInt("normalize", 0, 0);
    for (const char* output : {"outputxaxis", "outputyaxis", "outputzaxis", "outputtranslation",
                               "outputquaternion", "outputtransform4"}) {
        inner.setInt(output, 0, 0);
    }
    inner.setInt("outputtransform3", 0, 1);
    inner.setString("transform3name", 0, kFrameAttrib);
    inner.setInt("class", 0, 0);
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

    if (!orientFrames(list, s, error, nodeId, strings)) {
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
