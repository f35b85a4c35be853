#include <algorithm>

#include "core/build_subset.h"
#include "core/element_selection.h"
#include "geo/pathdeform/path_curves.h"
#include "nodes/params/parm_reads.h"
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

// The piece attribute of the curves: a primitive attribute, else a point one.
pd::CurvePieceSource curvePieces(const params::ParmsList& list, const geo::Detail& curves) {
    pd::CurvePieceSource pieces;
    pieces.usePiece = params::readToggle(list, kUsePiece);
    const TrackedString& name = params::readText(list, kPieceAttrib);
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
    const int64_t controlUp = params::readMenu(list, kCurveControlUp, 0, 4);
    const bool constantUp = params::readToggle(list, kCurveConstantUp);
    const math::Vec3f up = params::readVector(list, kCurveUpCustom);
    InternalNode<OrientAlongCurve> inner(nodeId, strings, 1);
    inner.setInt("transformbyattribs", 0, params::readToggle(list, kCurveOrientPointAttribs) ? 1 : 0);
    inner.setInt("upvectortype", 0, controlUp == 4 ? 5 : controlUp);
    inner.setInt("useendupvector", 0, params::readToggle(list, kCurveControlAtEnd) && !constantUp ? 1 : 0);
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
    const TrackedString& pattern = params::readText(list, kCurveGroup);
    if (pattern.empty()) {
        s.curveSelection.setRange(0, curves.primitiveCount(), true);
    } else if (!geo::parseElementPattern(curves, geo::AttributeOwner::Primitive, pattern, s.curveSelection,
                                         error, patterns)) {
        return false;
    }

    const bool reverse = params::readToggle(list, kCurveReverse);
    pd::planCurveSubset(curves, s.curveSelection, reverse, s.subsetPlan);
    geo::buildSubset(s.curveGeo, curves, s.subsetPlan);
    if (reverse) {
        pd::mirrorKnots(s.curveGeo);
    }
    s.subsetPlan.clear();
    if (reverse && params::readToggle(list, kCurveReverseN) && !reverseNormals(s, error, nodeId, strings)) {
        return false;
    }

    if (!orientFrames(list, s, error, nodeId, strings)) {
        return false;
    }
    pd::readFrames(s, kFrameAttrib);
    if (params::readToggle(list, kEnableTangentBlend)) {
        const params::Parm* iterations = list.findParm(kTangentBlendIter);
        const bool readable = iterations && params::isIntegerValued(iterations->type) && iterations->size > 0;
        pd::blendTangents(s, params::readSingle(list, kTangentBlendStrength),
                          readable ? params::readInt(iterations) : 0);
    }
    const int64_t controlUp = params::readMenu(list, kCurveControlUp, 0, 4);
    const math::Vec3f up = pd::constantUpVector(s, controlUp, params::readVector(list, kCurveUpCustom));
    pd::measureFrames(s, params::readToggle(list, kCurveConstantUp), up,
                      params::readToggle(list, kCurveOrthoTangent));

    if (!pd::buildCurveRecords(s, curvePieces(list, s.curveGeo))) {
        *error = "Invalid curve.";
        return false;
    }
    return true;
}

}  // namespace zv
