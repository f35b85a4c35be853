/*
 * Generates a circle or arc, as a polygon or a spline curve, from parameters alone. declareParms
 * defines the controls and greys out those the chosen type does not use; readParms limits the
 * values and converts units; cook checks the size, then lets buildCircle write the output. Unlike
 * Box, the node remembers no shape between cooks.
 */
#include "sops/generators/circle.h"

#include <algorithm>

#include "core/math/xform.h"
#include "geo/generators/circle.h"
#include "geo/generators/lattice.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm_reads.h"
#include "sops/generators/lattice_menus.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kType = "type";
constexpr const char* kOrient = "orient";
constexpr const char* kReverse = "reverse";
constexpr const char* kRadius = "rad";
constexpr const char* kCenter = "t";
constexpr const char* kRotate = "r";
constexpr const char* kScale = "scale";
constexpr const char* kOrder = "order";
constexpr const char* kDivisions = "divs";
constexpr const char* kArc = "arc";
constexpr const char* kAngle = "angle";
constexpr const char* kImperfect = "imperfect";

constexpr MenuEntry kTypeMenu[] = {
    {0, "poly", "Polygon"},
    {1, "nurbs", "NURBS Curve"},
    {2, "bezier", "Bezier Curve"},
};

constexpr MenuEntry kArcMenu[] = {
    {0, "closed", "Closed"},
    {1, "openarc", "Open Arc"},
    {2, "closedarc", "Closed Arc"},
    {3, "slicedarc", "Sliced Arc"},
};

using CookParms = geo::generators::CircleShape;

void declareParms(params::ParmsList& list) {
    addMenu(list, kType, "Primitive Type", kTypeMenu, 0);
    addMenu(list, kOrient, "Orientation", sops::generators::kPlaneMenu, 0).tmpl->joinNext = true;
    params::addToggleParm(list, kReverse, "Reverse", 1);
    const double ones[] = {1, 1};
    params::addFloatParm(list, kRadius, "Radius", ones, 2).setRange(-1, 1, 0, 0);
    const double zeros[] = {0, 0, 0};
    params::addFloatParm(list, kCenter, "Center", zeros, 3).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, kRotate, "Rotate", zeros, 3).setRange(0, 360, 0, 0);
    params::addFloatParm(list, kScale, "Uniform Scale", ones, 1).setRange(0, 10, 0, 0);
    const int order[] = {4};
    params::addIntParm(list, kOrder, "Order", order, 1)
        .setRange(2, 11, 1, 1)
        .disableWhen("{ type == prim } { type == poly }");
    // Turns off divisions, arc type and angles for a NURBS or Bezier curve with Imperfect off;
    // polygons keep them whatever the toggle says.
    const char* samplesOnly =
        "{ type == prim } { type == nurbs imperfect == 0 } { type == bezier imperfect == 0 }";
    const int divisions[] = {12};
    params::addIntParm(list, kDivisions, "Divisions", divisions, 1)
        .setRange(1, 50, 0, 0)
        .disableWhen(samplesOnly);
    addMenu(list, kArc, "Arc Type", kArcMenu, 0).disableWhen(samplesOnly);
    const double angles[] = {0, 360};
    params::addFloatParm(list, kAngle, "Arc Angles", angles, 2)
        .setRange(0, 360, 0, 0)
        .disableWhen(samplesOnly);
    // Imperfect starts on, so switching the type to a spline leaves the divisions and arc controls
    // enabled.
    params::addToggleParm(list, kImperfect, "Imperfect", 1).disableWhen("{ type != nurbs type != bezier }");
}

CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    p.type = params::readMenu(list, kType, 0, 2);
    p.orient = params::readMenu(list, kOrient, 0, 2);
    p.reverse = params::readToggle(list, kReverse);
    p.arc = params::readMenu(list, kArc, 0, 3);
    const int32_t divisions = geo::generators::saturateToInt32(params::readInt(list, kDivisions));
    // Values below 2, negative ones included, become 1: -5 and 0 both give 1, while 12 stays 12.
    // Saturating first keeps a large 64-bit value from wrapping into this branch.
    p.divisions = divisions < 2 ? 1 : divisions;
    const params::Parm* radius = list.findParm(kRadius);
    const params::Parm* angle = list.findParm(kAngle);
    for (int i = 0; i < 2; ++i) {
        p.radius[i] = params::readSingle(radius, i);
        p.angles[i] = params::readSingle(angle, i);
    }
    const params::Parm* t = list.findParm(kCenter);
    const params::Parm* r = list.findParm(kRotate);
    for (int i = 0; i < 3; ++i) {
        p.center[i] = params::readSingle(t, i);
        // Rotation goes to the builder in radians, so 90 becomes about 1.571; the arc angles above
        // are passed on as typed.
        p.rotate[i] = params::readSingle(r, i) * math::kDegToRad;
    }
    p.scale = params::readSingle(list, kScale);
    // readMenu serves here as a bounded integer read, with the same 2 to 11 as the slider range.
    p.order = params::readMenu(list, kOrder, 2, 11);
    p.imperfect = params::readToggle(list, kImperfect);
    return p;
}

}  // namespace

Circle::Circle(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 0, 1) {
    declareParms(parms());
}

void Circle::cook() {
    const CookParms p = readParms(parms());
    // Runs before writableOutput is called, so a refused size does not begin writing to the
    // output.
    if (const char* error = geo::generators::circleSizeError(p)) {
        failCook(error);
    }
    // A false return is a separate failure from the size check and carries no text of its own,
    // hence the fixed message.
    if (!geo::generators::buildCircle(writableOutput(), p)) {
        failCook("Cannot build the curve.");
    }
    countCook();
}

TrackedPtr<NodeBase> makeCircle(const NodeArgs& args) {
    return makeSopNode<Circle>(args);
}

}  // namespace zv
