/*
 * Bends the geometry of the first input along the curves of the second, and fills the alignment
 * parameters from a curve on a button press. A cook checks its inputs, prepares the curves into a
 * new scratch, and lets the deformation read that scratch to write the output. The button runs the
 * same curve preparation on a scratch of its own and writes parameters instead of geometry.
 */
#include "sops/deform/path_deform.h"

#include <cstring>
#include <utility>

#include "core/cook_error.h"
#include "core/math/vec3.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/path_deform.h"
#include "geo/pathdeform/path_deform_setup.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/path_deform_curves.h"
#include "sops/deform/path_deform_parms.h"
#include "sops/deform/path_deform_settings.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace pd = geo::pathdeform;
using namespace sops::deform;

const char* const kInputLabels[] = {"Geometry To Deform", "Spine Curve"};
const char* const kOutputLabels[] = {"Deformed Geometry"};

// Writes component i of a float parameter only while it is one.
void setFloatComponent(params::ParmsList& list, const char* name, int32_t i, float value) {
    params::Parm* p = list.findParm(name);
    if (p && p->type == params::kTypeFloat && i < p->size) {
        p->setNumeric(i, static_cast<double>(value));
    }
}

// Writes the entry number into component 0, and does nothing when the list has no such parameter.
void setMenu(params::ParmsList& list, const char* name, double value) {
    if (params::Parm* p = list.findParm(name)) {
        p->setNumeric(0, value);
    }
}

}  // namespace

PathDeform::PathDeform(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    setOutputLabels(kOutputLabels, 1);
    declareParms(parms());
}

PathDeform::~PathDeform() = default;

void PathDeform::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void PathDeform::fail(TrackedString text) {
    // The text moves into the node first because the error is built from a raw pointer, and the
    // parameter itself is destroyed as the exception leaves.
    errorText() = std::move(text);
    throw CookError{errorText().c_str()};
}

geo::PatternScratch* PathDeform::ensurePatternScratch() {
    return &usePatternScratch();
}

void PathDeform::pressButton(const char* name) {
    if (!name || std::strcmp(name, kInitGeoAlign) != 0) {
        return;
    }
    const geo::Detail* curves = inputGeo(1);
    if (!curves) {
        return;
    }
    // A local scratch keeps the record that cookScratch returns untouched.
    pd::PathDeformScratch scratch(strings());
    TrackedString error;
    // The message is dropped here: a failed press changes neither the node's error text nor its
    // parameters.
    if (!prepareCurves(scratch, *curves, &error, ensurePatternScratch(), id(), strings())) {
        return;
    }
    if (scratch.curves.empty() || scratch.curves[0].vertexCount == 0) {
        return;
    }
    const geo::Detail& prepared = scratch.curveGeo;
    // Frames are indexed by the points of the prepared geometry, whose numbering can differ from
    // the input's when only some curves are selected.
    const int64_t point = prepared.vertexPoint.get(scratch.curves[0].firstVertex, 0);
    const pd::Frame& frame = scratch.frames[point];
    const math::Vec3f position = pd::pointPosition(prepared, point);
    params::ParmsList& list = parms();
    setMenu(list, kGeoControlAxis, 3);
    setMenu(list, kGeoControlUp, 3);
    setMenu(list, kGeoOrigin, 1);
    // Row 2 of the frame supplies the forward axis and row 1 the up axis.
    for (int32_t c = 0; c < 3; ++c) {
        setFloatComponent(list, kGeoAxisVector, c, frame.row(2)[c]);
    }
    for (int32_t c = 0; c < 3; ++c) {
        setFloatComponent(list, kGeoUpVector, c, frame.row(1)[c]);
    }
    for (int32_t c = 0; c < 3; ++c) {
        setFloatComponent(list, kGeoOriginPos, c, position[c]);
    }
}

void PathDeform::cook() {
    const geo::Detail* in = inputGeo(0);
    const geo::Detail* curves = inputGeo(1);
    if (!in || !curves) {
        fail("Not enough sources specified.");
    }
    const params::ParmsList& list = parms();
    // The switch is tested after the inputs, so a missing curve input fails the cook even with
    // deformation off. The pass-through leaves scratch_ holding the record of an earlier cook.
    if (!params::readToggle(list, kEnableDeformations)) {
        writableOutput() = *in;
        countCook();
        return;
    }
    if (pd::tooManyElements(in->pointCount(), in->vertexCount())) {
        fail("Too many elements.");
    }

    // Replaced on each deforming cook, so no curve data carries over from the last one.
    scratch_ = makeTracked<pd::PathDeformScratch>(strings());
    SettingsRamps ramps;
    const pd::PathDeformSettings settings = readSettings(list, ramps);
    geo::PatternScratch* patterns = ensurePatternScratch();
    TrackedString error;
    // One stop serves both the curve preparation and the deformation.
    const CookStop stop = cookStop(*this);
    if (!preparePathCurves(*scratch_, *curves, settings.curves, &error, patterns, id(), strings(), stop)) {
        fail(std::move(error));
    }
    if (!pd::deformAlongCurves(writableOutput(), *in, *scratch_, settings, patterns, error, stop)) {
        fail(std::move(error));
    }
    // fail throws, so only cooks that reach their end are counted.
    countCook();
}

TrackedPtr<NodeBase> makePathDeform(const NodeArgs& args) {
    return makeSopNode<PathDeform>(args);
}

}  // namespace zv
