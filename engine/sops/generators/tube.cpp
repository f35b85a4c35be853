/*
 * Builds a tube from the node's parameters, or one that encloses the geometry on its input.
 * Whether an input is there decides both where the placement comes from and which parameters are
 * read: without one they supply centre, rotation, radii and height, with one the fitting step
 * does. The finished shape is checked for size before the output is touched. Nothing is carried
 * from one cook to the next, so a build depends on the present parameters and input alone.
 */
#include "sops/generators/tube.h"

#include <algorithm>

#include "geo/generators/lattice.h"
#include "geo/generators/tube.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm_reads.h"
#include "sops/generators/lattice_menus.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kType = "type";
constexpr const char* kSurfType = "surftype";
constexpr const char* kOrient = "orient";
constexpr const char* kCap = "cap";
constexpr const char* kConsolidate = "consolidatepts";
constexpr const char* kVertexNormals = "vertexnormals";
constexpr const char* kCenter = "t";
constexpr const char* kRotate = "r";
constexpr const char* kRadius = "rad";
constexpr const char* kRadiusScale = "radscale";
constexpr const char* kHeight = "height";
constexpr const char* kRows = "rows";
constexpr const char* kCols = "cols";

const char* const kInputLabels[] = {"Bounding Source"};

using CookParms = geo::generators::TubeShape;

// "type" offers polygons alone and is not read.
void declareParms(params::ParmsList& list) {
    addMenu(list, kType, "Primitive Type", sops::generators::kPolygonOnlyMenu, 0);
    addMenu(list, kSurfType, "Connectivity", params::kConnectivity, geo::generators::kConnectQuads)
        .disableWhen("{ type == prim }");
    addMenu(list, kOrient, "Orientation", params::kAxis, 1);
    params::addToggleParm(list, kCap, "End Caps", 0);
    params::addToggleParm(list, kConsolidate, "Consolidate Corner Points", 1)
        .disableWhen("{ cap == 0 } { type != poly type != polysoup }");
    params::addToggleParm(list, kVertexNormals, "Add Vertex Normals", 0);
    // Shared by the parameters that readParms skips when an input is connected; a new placement
    // parameter needs both this condition and a place after the early return there.
    const char* fitted = "{ hasinput(0) != 0 }";
    const double zeros[] = {0, 0, 0};
    params::addFloatParm(list, kCenter, "Center", zeros, 3).setRange(-1, 1, 0, 0).disableWhen(fitted);
    params::addFloatParm(list, kRotate, "Rotate", zeros, 3).setRange(0, 360, 0, 0).disableWhen(fitted);
    const double ones[] = {1, 1};
    params::addFloatParm(list, kRadius, "Radius", ones, 2).setRange(0, 1, 1, 0).disableWhen(fitted);
    // Takes only the first element of ones, as the count of 1 says; the radius above uses both.
    params::addFloatParm(list, kRadiusScale, "Radius Scale", ones, 1)
        .setRange(0, 1, 1, 0)
        .disableWhen(fitted);
    params::addFloatParm(list, kHeight, "Height", ones, 1).setRange(0, 10, 0, 0).disableWhen(fitted);
    const int rows[] = {2};
    params::addIntParm(list, kRows, "Rows", rows, 1).setRange(2, 50, 1, 0).disableWhen("{ type == prim }");
    const int cols[] = {12};
    params::addIntParm(list, kCols, "Columns", cols, 1)
        .setRange(3, 50, 1, 0)
        .disableWhen("{ type == prim } { type == bezier imperfect == 0 } { type == nurbs imperfect == 0 }");
}

// The placement parameters are read only when no input fits the tube.
CookParms readParms(const params::ParmsList& list, bool placed) {
    CookParms p;
    p.surftype = geo::generators::clampConnectivity(params::readInt(list, kSurfType));
    p.orient = static_cast<int32_t>(params::readMenu(list, kOrient, 0, 2));
    p.cap = params::readToggle(list, kCap);
    p.consolidate = params::readToggle(list, kConsolidate);
    p.vertexNormals = params::readToggle(list, kVertexNormals);
    // Two rows are the two ends of the tube and three columns the smallest closed ring, so 1 row
    // becomes 2 and 2 columns become 3.
    p.rows = std::max(params::readInt32(list, kRows), 2);
    p.cols = std::max(params::readInt32(list, kCols), 3);
    // Leaves the placement fields at the shape's defaults, so the caller has to fit the tube
    // before using it.
    if (!placed) {
        return p;
    }
    const params::Parm* t = list.findParm(kCenter);
    const params::Parm* r = list.findParm(kRotate);
    for (int i = 0; i < 3; ++i) {
        p.center[i] = params::readSingle(t, i);
        p.angles[i] = params::readSingle(r, i);
    }
    const params::Parm* rad = list.findParm(kRadius);
    const double scale = params::readFloat(list, kRadiusScale);
    // The scale applies to both radii but not to the height: radii 1 and 0.5 with a scale of 2
    // give 2 and 1. A radius of 0 at one end makes a cone.
    p.radius0 = params::readFloat(rad) * scale;
    p.radius1 = params::readFloat(rad, 1) * scale;
    p.height = params::readFloat(list, kHeight);
    return p;
}

}  // namespace

Tube::Tube(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    // The count matches both the label array and the single input passed to the base class.
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Tube::~Tube() = default;

void Tube::cook() {
    const geo::Detail* input = inputGeo(0);
    // The test here and the one below must agree: reading without placement and then skipping the
    // fit would leave a tube at default placement. Both look at the pointer alone, so an input
    // without points also goes to the fitting step.
    CookParms p = readParms(parms(), input == nullptr);
    if (input) {
        geo::generators::fitTubeAround(p, *input);
    }
    // Comes after the fitting so that the check sees the shape that will be built, and before
    // writableOutput so that a refusal changes nothing.
    if (const char* error = geo::generators::tubeSizeError(p)) {
        failCook(error);
    }
    // Working memory for the builder that lives for this one cook and is freed when it ends, also
    // when the build is cut short by an exception.
    geo::normals::NormalScratch scratch;
    geo::generators::buildTube(writableOutput(), p, scratch);
    countCook();
}

TrackedPtr<NodeBase> makeTube(const NodeArgs& args) {
    return makeSopNode<Tube>(args);
}

}  // namespace zv
