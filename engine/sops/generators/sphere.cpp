/*
 * Builds a sphere from the node's parameters, or around the geometry on its input when that has at
 * least one point. A cook reads the parameters into a shape, lets the input's bounding sphere
 * replace the placement, has the size checked and passes the shape to the builder. The last shape
 * built and a stamp of the output are kept between cooks; together they decide whether the builder
 * may start from what is already there.
 */
#include "sops/generators/sphere.h"

#include <algorithm>

#include "geo/generators/lattice.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm_reads.h"
#include "sops/generators/lattice_menus.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kType = "type";
constexpr const char* kSurfType = "surftype";
constexpr const char* kRadius = "rad";
constexpr const char* kCenter = "t";
constexpr const char* kRotate = "r";
constexpr const char* kScale = "scale";
constexpr const char* kOrient = "orient";
constexpr const char* kFreq = "freq";
constexpr const char* kRows = "rows";
constexpr const char* kCols = "cols";
constexpr const char* kOrderU = "orderu";
constexpr const char* kOrderV = "orderv";
constexpr const char* kImperfect = "imperfect";
constexpr const char* kUniquePoles = "upole";
constexpr const char* kAccurate = "accurate";
constexpr const char* kTriangularPoles = "triangularpoles";

// The orders and "imperfect" belong to curve types the sphere does not
// build; they are declared for documents and not read.
struct CookParms {
    geo::generators::SphereShape shape;
    // Kept outside the shape because it only steers how the input is measured. The builder never
    // receives it, and a change shows through the centre and radius it leads to.
    bool accurate = true;
};

void declareParms(params::ParmsList& list) {
    addMenu(list, kType, "Primitive Type", sops::generators::kPrimitiveTypeMenu, 1);
    addMenu(list, kSurfType, "Connectivity", params::kConnectivity, geo::generators::kConnectQuads)
        .disableWhen("{ type == prim } { type == poly } { type == polysoup }");
    const double ones[] = {1, 1, 1};
    const double zeros[] = {0, 0, 0};
    // Radius, centre and uniform scale give way to the input's bounding sphere in fitAround, hence
    // the condition on the input.
    params::addFloatParm(list, kRadius, "Radius", ones, 3).disableWhen("{ hasinput(0) == 1 }");
    params::addFloatParm(list, kCenter, "Center", zeros, 3).disableWhen("{ hasinput(0) == 1 }");
    params::addFloatParm(list, kRotate, "Rotate", zeros, 3);
    params::addFloatParm(list, kScale, "Uniform Scale", ones, 1)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ hasinput(0) == 1 }");
    addMenu(list, kOrient, "Orientation", params::kAxis, 1);
    const int freq[] = {2};
    params::addIntParm(list, kFreq, "Frequency", freq, 1)
        .setRange(1, 20, 0, 0)
        .disableWhen("{ type != poly type != polysoup }");
    // Each brace group is an alternative, and the terms inside one group must hold together. With
    // "poly" the second group holds and the counts are disabled; with "polymesh" no group holds
    // and they can be edited.
    const char* meshOnly =
        "{ type == prim } { type == poly } { type == polysoup } { type == nurbs imperfect == 0 } "
        "{ type == bezier imperfect == 0 }";
    const int rows[] = {13};
    params::addIntParm(list, kRows, "Rows", rows, 1).setRange(3, 50, 0, 0).disableWhen(meshOnly);
    const int cols[] = {24};
    params::addIntParm(list, kCols, "Columns", cols, 1).setRange(3, 50, 0, 0).disableWhen(meshOnly);
    const int order[] = {4};
    params::addIntParm(list, kOrderU, "U Order", order, 1)
        .setRange(2, 11, 1, 1)
        .disableWhen("{ type != bezier type != nurbs }");
    params::addIntParm(list, kOrderV, "V Order", order, 1)
        .setRange(2, 11, 1, 1)
        .disableWhen("{ type != bezier type != nurbs }");
    params::addToggleParm(list, kImperfect, "Imperfect", 1).disableWhen("{ type != bezier type != nurbs }");
    params::addToggleParm(list, kUniquePoles, "Unique Points per Pole", 0)
        .disableWhen("{ type != polymesh type != mesh }");
    params::addToggleParm(list, kAccurate, "Accurate Bounds", 1).disableWhen("{ hasinput(0) == 0 }");
    // The second group lists the connectivities that leave the toggle usable: for "polymesh" with
    // "quads" one of its terms is false, while with "triangles" all of them hold and the toggle is
    // disabled.
    params::addToggleParm(list, kTriangularPoles, "Triangular Poles", 1)
        .disableWhen(
            "{ type != polymesh } { type == polymesh surftype != quads surftype != rows surftype != cols "
            "surftype != rowcol }");
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    geo::generators::SphereShape& p = c.shape;
    // Any stored value maps to one of the two types: 5 becomes 1, the mesh, and -2 becomes 0, the
    // geodesic sphere.
    p.type = params::readInt(list, kType) > 0 ? 1 : 0;
    p.surftype = geo::generators::clampConnectivity(params::readInt(list, kSurfType));
    p.orient = params::readMenu(list, kOrient, 0, 2);
    // The lower limits are enforced here, whatever the parameter holds: 0 rows become 3. Large
    // counts pass unchanged and are left to sphereSizeError.
    p.rows = std::max(params::readInt32(list, kRows), 3);
    p.cols = std::max(params::readInt32(list, kCols), 3);
    p.freq = std::max(params::readInt32(list, kFreq), 1);
    p.upole = params::readToggle(list, kUniquePoles);
    p.triangularpoles = params::readToggle(list, kTriangularPoles);
    const params::Parm* rad = list.findParm(kRadius);
    const params::Parm* t = list.findParm(kCenter);
    const params::Parm* r = list.findParm(kRotate);
    for (int i = 0; i < 3; ++i) {
        p.rad[i] = params::readSingle(rad, i);
        p.t[i] = params::readSingle(t, i);
        p.r[i] = params::readSingle(r, i);
    }
    p.scale = params::readSingle(list, kScale);
    c.accurate = params::readToggle(list, kAccurate);
    return c;
}

// The shape placed around the input's bounding sphere: centred on it, its
// radius on every axis, unrotated and unscaled.
void fitAround(geo::generators::SphereShape& p, const geo::Detail& input, bool accurate) {
    math::Vec3<float> centre;
    float radius = 0;
    geo::generators::boundingSphere(input, accurate, centre, radius);
    for (int i = 0; i < 3; ++i) {
        p.t[i] = centre[i];
        p.rad[i] = radius;
        p.r[i] = 0;
    }
    // The measured radius is already the final one: a uniform scale of 2 left in place would turn
    // a radius of 1.5 into 3. Orientation, counts and connectivity still come from the parameters.
    p.scale = 1;
}

}  // namespace

Sphere::Sphere(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

Sphere::~Sphere() = default;

void Sphere::cook() {
    CookParms c = readParms(parms());
    const geo::Detail* input = inputGeo(0);
    // An input without points has nothing to enclose, so it is treated like no input and the
    // placement parameters stand.
    if (input && input->pointCount() >= 1) {
        fitAround(c.shape, *input, c.accurate);
    }
    const geo::generators::SphereShape& p = c.shape;
    // Runs before writableOutput and before the stamp is cleared, so a refused shape costs neither
    // the output nor the chance to build on it.
    if (const char* error = geo::generators::sphereSizeError(p)) {
        failCook(error);
    }
    geo::Detail& out = writableOutput();
    // The old shape describes the output only while the stamp matches; otherwise the builder gets
    // null and has nothing to reuse.
    const geo::generators::SphereShape* last = last_ && stamp_.matches(output()) ? &*last_ : nullptr;
    // A cook that stops half way leaves nothing to build on.
    stamp_.clear();
    builder_.build(out, p, last);
    // This is the shape after fitting, so an input that moves is seen as a changed shape in the
    // next cook even when no parameter changed. It must follow the build, since last points into
    // last_.
    last_ = p;
    stamp_.record(output());
    countCook();
}

TrackedPtr<NodeBase> makeSphere(const NodeArgs& args) {
    return makeSopNode<Sphere>(args);
}

}  // namespace zv
