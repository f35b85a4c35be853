#include "sops/deform/path_deform.h"

#include <cstring>
#include <utility>

#include "core/cook_error.h"
#include "core/math/vec3.h"
#include "geo/pathdeform/path_curves.h"
#include "geo/pathdeform/path_deform_setup.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/path_deform_parms.h"

namespace zv {

namespace {

namespace pd = geo::pathdeform;
using namespace path_deform_parms;

const char* const kInputLabels[] = {"Geometry To Deform", "Spine Curve"};
const char* const kOutputLabels[] = {"Deformed Geometry"};

// Three float components, each 0 where the parameter has none.
math::Vec3f readVector(const params::ParmsList& list, const char* name) {
    const params::ParmAccess a(list, name);
    return {static_cast<float>(a.evalFloat(0)), static_cast<float>(a.evalFloat(1)),
            static_cast<float>(a.evalFloat(2))};
}

// A direction menu; a missing or non-integer one gives +X.
math::Vec3f readDirection(const params::ParmsList& list, const char* menu, const char* vector,
                          const math::Vec3f& fallback) {
    const params::ParmAccess a(list, menu);
    if (!a.parm() || !params::isIntegerValued(a.parm()->type) || a.parm()->size < 1) {
        return {1, 0, 0};
    }
    return pd::axisDirection(a.evalInt(0), readVector(list, vector), fallback);
}

// Writes component i of a float parameter only while it is one.
void setFloatComponent(params::ParmsList& list, const char* name, int32_t i, float value) {
    params::Parm* p = list.findParm(name);
    if (p && p->type == params::kTypeFloat && i < p->size) {
        p->setNumeric(i, static_cast<double>(value));
    }
}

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
    errorText() = std::move(text);
    throw CookError{errorText().c_str()};
}

geo::PatternScratch* PathDeform::ensurePatternScratch() {
    if (!patternScratch()) {
        patternScratch() = makeTracked<geo::PatternScratch>();
    }
    return patternScratch().get();
}

void PathDeform::pressButton(const char* name) {
    if (!name || std::strcmp(name, kInitGeoAlign) != 0) {
        return;
    }
    const geo::Detail* curves = inputGeo(1);
    if (!curves) {
        return;
    }
    pd::PathDeformScratch scratch(strings());
    TrackedString error;
    if (!prepareCurves(scratch, *curves, &error, ensurePatternScratch(), id(), strings())) {
        return;
    }
    if (scratch.curves.empty() || scratch.curves[0].vertexCount == 0) {
        return;
    }
    const geo::Detail& prepared = scratch.curveGeo;
    const int64_t point = prepared.vertexPoint.get(scratch.curves[0].firstVertex, 0);
    const pd::Frame& frame = scratch.frames[point];
    const math::Vec3f position = pd::pointPosition(prepared, point);
    params::ParmsList& list = parms();
    setMenu(list, kGeoControlAxis, 3);
    setMenu(list, kGeoControlUp, 3);
    setMenu(list, kGeoOrigin, 1);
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
    if (!params::ParmAccess(list, kEnableDeformations).evalBool(0)) {
        writableOutput() = *in;
        countCook();
        return;
    }
    if (pd::tooManyElements(in->pointCount(), in->vertexCount())) {
        fail("Too many elements.");
    }

    scratch_ = makeTracked<pd::PathDeformScratch>(strings());
    pd::PathDeformScratch& s = *scratch_;
    geo::PatternScratch* patterns = ensurePatternScratch();
    TrackedString error;
    if (!prepareCurves(s, *curves, &error, patterns, id(), strings())) {
        fail(std::move(error));
    }

    s.workGeo = *in;
    bool selectAll = false;
    const TrackedString& group = params::ParmAccess(list, kGroup).evalString(0);
    if (!pd::selectDeformed(s, group, params::ParmAccess(list, kGroupType).evalInt(0), selectAll,
                            &errorText(), patterns)) {
        throw CookError{errorText().c_str()};
    }

    const math::Vec3f forward = readDirection(list, kGeoControlAxis, kGeoAxisVector, {0, 0, 1});
    const math::Vec3f up = readDirection(list, kGeoControlUp, kGeoUpVector, {0, 1, 0});
    pd::alignPositions(s.workGeo, s.pointGroup, pd::alignmentFrame(forward, up));
}

}  // namespace zv
