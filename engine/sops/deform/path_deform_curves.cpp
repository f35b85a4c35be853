/*
 * Prepares curves for a path deformation by running them through a chain of steps that share one
 * scratch. The selected curves are copied into its curveGeo, which private nodes then replace with
 * versions that have flipped normals and a frame per point. The frames are read out, optionally
 * blended, measured, and turned into curve records. Each step reads what the one before left in
 * the scratch, so their order is fixed.
 */
#include "sops/deform/path_deform_curves.h"
#include "core/build_subset.h"
#include "core/element_selection.h"
#include "geo/pathdeform/path_curves.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "nodes/stop_lookup.h"
#include "sops/curves/orient_along_curve.h"
#include "sops/deform/path_deform.h"
#include "sops/deform/path_deform_settings.h"
#include "sops/internal_node.h"
#include "sops/measure/normal.h"

namespace zv::sops::deform {

namespace {

namespace pd = geo::pathdeform;

// Links two steps: orientFrames has the private node write this attribute, and readFrames looks it
// up under the same name.
constexpr const char* kFrameAttrib = "__pd_transform";

// The piece attribute of the curves: a primitive attribute, else a point one.
pd::CurvePieceSource curvePieces(const pd::CurveSettings& settings, const geo::Detail& curves) {
    pd::CurvePieceSource pieces;
    pieces.usePiece = settings.usePiece;
    const TrackedString& name = settings.pieceAttrib;
    // With an empty name, or one found on neither owner, usePiece stays set while both pointers
    // are null.
    if (pieces.usePiece && !name.empty()) {
        pieces.primitive = curves.findAttribute(geo::AttributeOwner::Primitive, name);
        pieces.point = pieces.primitive ? nullptr : curves.findAttribute(geo::AttributeOwner::Point, name);
    }
    return pieces;
}

// curveGeo with its normals negated by a private normal node.
bool reverseNormals(pd::PathDeformScratch& s, TrackedString* error, uint32_t nodeId, StringsTable* strings) {
    InternalNode<Normal> inner(nodeId, strings, 1);
    // Computing is switched off so that the node only flips the normals already there.
    inner.setInt("docompute", 0, 0);
    inner.setInt("reverse", 0, 1);
    inner.setInput(0, s.curveGeo);
    if (!inner.cook(*error)) {
        return false;
    }
    // Copied out because the private node and its output end with this function. After a failed
    // cook curveGeo is still the old geometry.
    s.curveGeo = *inner.output();
    return true;
}

// The frames of curveGeo's points from a private orient-along-curve node, as
// the nine-float point attribute kFrameAttrib; the private node sees the
// stop.
bool orientFrames(const pd::CurveSettings& settings, pd::PathDeformScratch& s, TrackedString* error,
                  uint32_t nodeId, StringsTable* strings, const CookStop& stop) {
    const int64_t controlUp = settings.controlUp;
    const math::Vec3f& up = settings.customUp;
    // Declared before the node that keeps a pointer to it, so it is destroyed after that node.
    StopLookup lookup(stop);
    InternalNode<OrientAlongCurve> inner(nodeId, strings, 1);
    inner.node.setNodeLookup(&lookup);
    inner.setInt("transformbyattribs", 0, settings.orientPointAttribs ? 1 : 0);
    // The two menus number one choice differently: 4 here is 5 there, and other values pass
    // through as they are.
    inner.setInt("upvectortype", 0, controlUp == 4 ? 5 : controlUp);
    // The end vector is used only when control at the end is on and the up vector is not constant:
    // a constant one is applied later, by measureFrames.
    inner.setInt("useendupvector", 0, settings.controlAtEnd && !settings.constantUp ? 1 : 0);
    for (int32_t c = 0; c < 3; ++c) {
        inner.setFloat("upvector", c, up[c]);
        inner.setFloat("endupvector", c, up[c]);
    }
    inner.setInt("normalize", 0, 0);
    // These outputs are turned off so that the 3x3 transform enabled below is the one curveGeo
    // receives.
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

// error must not be null, since the private cooks write through it. After a false return s may be
// partly filled and should not be used.
bool preparePathCurves(pd::PathDeformScratch& s, const geo::Detail& curves, const pd::CurveSettings& settings,
                       TrackedString* error, geo::PatternScratch* patterns, uint32_t nodeId,
                       StringsTable* strings, const CookStop& stop) {
    // The scratch can come from an earlier use, so the selection is sized to these curves and
    // emptied before the pattern adds to it.
    s.curveSelection.resize(curves.primitiveCount());
    s.curveSelection.clear();
    const TrackedString& pattern = settings.group;
    // An empty group selects every primitive: with 5 curves, 0 to 4 are set.
    if (pattern.empty()) {
        s.curveSelection.setRange(0, curves.primitiveCount(), true);
    } else if (!geo::parseElementPattern(curves, geo::AttributeOwner::Primitive, pattern, s.curveSelection,
                                         error, patterns)) {
        return false;
    }

    stop.check();
    pd::planCurveSubset(curves, s.curveSelection, settings.reverse, s.subsetPlan, stop);
    stop.check();
    geo::buildSubset(s.curveGeo, curves, s.subsetPlan);
    // A reversed spline keeps its shape only if its knots are mirrored too: 0 0 1 3 3 becomes 0 0
    // 2 3 3.
    if (settings.reverse) {
        pd::mirrorKnots(s.curveGeo);
    }
    s.subsetPlan.clear();
    // The flip comes before orientFrames, which takes curveGeo with its normals as input.
    if (settings.reverse && settings.reverseNormals && !reverseNormals(s, error, nodeId, strings)) {
        return false;
    }

    stop.check();
    if (!orientFrames(settings, s, error, nodeId, strings, stop)) {
        return false;
    }
    stop.check();
    pd::readFrames(s, kFrameAttrib, stop);
    // Blending changes the frames, so it has to precede the up vector and the measuring that are
    // derived from them.
    if (settings.blendTangents) {
        pd::blendTangents(s, settings.blendStrength, settings.blendIterations, stop);
    }
    const math::Vec3f up = pd::constantUpVector(s, settings.controlUp, settings.customUp);
    pd::measureFrames(s, settings.constantUp, up, settings.orthoTangent, stop);

    stop.check();
    // The piece attributes are looked up only now because orientFrames replaced curveGeo, and
    // pointers taken earlier would refer to the old geometry.
    if (!pd::buildCurveRecords(s, curvePieces(settings, s.curveGeo), stop)) {
        *error = "Invalid curve.";
        return false;
    }
    return true;
}

}  // namespace zv::sops::deform

namespace zv {

// Reads the curve settings from the current parameters and passes no stop, so the default one
// applies.
bool PathDeform::prepareCurves(geo::pathdeform::PathDeformScratch& s, const geo::Detail& curves,
                               TrackedString* error, geo::PatternScratch* patterns, uint32_t nodeId,
                               StringsTable* strings) const {
    return sops::deform::preparePathCurves(s, curves, sops::deform::readCurveSettings(parms()), error,
                                           patterns, nodeId, strings);
}

}  // namespace zv
