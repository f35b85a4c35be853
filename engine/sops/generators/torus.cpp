/*
 * Builds a torus from the node's parameters into its output. A cook reads them into one shape,
 * raises counts that are too small, has the size checked and runs the builder. The shape built
 * last and a stamp of the output survive between cooks, and the builder is given the old shape
 * only while the stamp still matches.
 */
#include "sops/generators/torus.h"

#include <algorithm>

#include "geo/generators/lattice.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/generators/lattice_menus.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kFolder = "stdswitcher";
constexpr const char* kType = "type";
constexpr const char* kSurfType = "surftype";
constexpr const char* kOrient = "orient";
constexpr const char* kRadius = "rad";
constexpr const char* kCenter = "t";
constexpr const char* kRotate = "r";
constexpr const char* kScale = "scale";
constexpr const char* kRows = "rows";
constexpr const char* kCols = "cols";

using CookParms = geo::generators::TorusShape;

// "type" offers polygons alone and is not read.
void declareParms(params::ParmsList& list) {
    // Opens the folder that holds the parameters below; it stays open until endFolder, so a
    // parameter meant for it has to be added before that call.
    params::addFolderParm(list, kFolder, "Torus", params::kFolderTabs);
    addMenu(list, kType, "Primitive Type", sops::generators::kPolygonOnlyMenu, 0);
    addMenu(list, kSurfType, "Connectivity", params::kConnectivity, geo::generators::kConnectQuads);
    addMenu(list, kOrient, "Orientation", params::kAxis, 1);
    const double radius[] = {1, 0.5};
    params::addFloatParm(list, kRadius, "Radius", radius, 2);
    const double zeros[] = {0, 0, 0};
    params::addFloatParm(list, kCenter, "Center", zeros, 3);
    params::addFloatParm(list, kRotate, "Rotate", zeros, 3);
    const double one[] = {1};
    params::addFloatParm(list, kScale, "Uniform Scale", one, 1).setRange(0, 10, 0, 0);
    const char* curvesOnly = "{ type == nurbs imperfect == 0 } { type == bezier imperfect == 0 }";
    const int rows[] = {12};
    params::addIntParm(list, kRows, "Rows", rows, 1).setRange(3, 50, 0, 0).disableWhen(curvesOnly);
    const int cols[] = {24};
    params::addIntParm(list, kCols, "Columns", cols, 1).setRange(3, 50, 0, 0).disableWhen(curvesOnly);
    list.endFolder();
}

CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    p.surftype = geo::generators::clampConnectivity(params::readInt(list, kSurfType));
    p.orient = static_cast<int32_t>(params::readMenu(list, kOrient, 0, 2));
    // A closed ring needs three points to enclose an area, so 2, 0 or -4 all become 3. There is no
    // upper limit here; torusSizeError decides on large counts.
    p.rows = std::max(params::readInt32(list, kRows), 3);
    p.cols = std::max(params::readInt32(list, kCols), 3);
    const params::Parm* rad = list.findParm(kRadius);
    const params::Parm* t = list.findParm(kCenter);
    const params::Parm* r = list.findParm(kRotate);
    // The radius has two components where centre and rotation have three, so it needs a loop of
    // its own.
    for (int i = 0; i < 2; ++i) {
        p.rad[i] = params::readSingle(rad, i);
    }
    for (int i = 0; i < 3; ++i) {
        p.t[i] = params::readSingle(t, i);
        p.r[i] = params::readSingle(r, i);
    }
    p.scale = params::readSingle(list, kScale);
    return p;
}

}  // namespace

Torus::Torus(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 0, 1) {
    declareParms(parms());
}

Torus::~Torus() = default;

void Torus::cook() {
    const CookParms p = readParms(parms());
    // A refused size leaves last_ and stamp_ alone, so the next valid cook can still start from
    // the present output.
    if (const char* error = geo::generators::torusSizeError(p)) {
        failCook(error);
    }
    geo::Detail& out = writableOutput();
    // Null when nothing was built yet or the output no longer matches the stamp; the builder then
    // has no earlier shape to compare with.
    const geo::generators::TorusShape* last = last_ && stamp_.matches(output()) ? &*last_ : nullptr;
    // A cook that stops half way leaves nothing to build on.
    stamp_.clear();
    builder_.build(out, p, last);
    // Overwrites the shape that last points to, so it has to wait until the builder has finished
    // comparing.
    last_ = p;
    stamp_.record(output());
    // Reached only after a finished build, so a cook refused for its size is not counted.
    countCook();
}

TrackedPtr<NodeBase> makeTorus(const NodeArgs& args) {
    return makeSopNode<Torus>(args);
}

}  // namespace zv
