/*
 * Turns the node's parameters into one grid shape and builds it into the output, starting from the
 * previous result where that still stands. The constructor declares the parameters, and a cook
 * reads and limits them, has the size checked and then calls the builder. Between cooks the node
 * keeps the shape it built last and a stamp of the output it built it in; the old shape is of use
 * only while that stamp matches.
 */
#include "sops/generators/grid.h"

#include <algorithm>

#include "geo/generators/lattice.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm_reads.h"
#include "sops/generators/lattice_menus.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kSurfType = "surftype";
constexpr const char* kOrient = "orient";
constexpr const char* kSize = "size";
constexpr const char* kCenter = "t";
constexpr const char* kRotate = "r";
constexpr const char* kRows = "rows";
constexpr const char* kCols = "cols";
constexpr const char* kOrderU = "orderu";
constexpr const char* kOrderV = "orderv";
constexpr const char* kInterpU = "interpu";
constexpr const char* kInterpV = "interpv";

using CookParms = geo::generators::GridShape;

void declareParms(params::ParmsList& list) {
    addMenu(list, kSurfType, "Connectivity", params::kConnectivity, geo::generators::kConnectQuads)
        .disableWhen("{ type == points }");
    addMenu(list, kOrient, "Orientation", sops::generators::kPlaneMenu, 2);
    const double size[] = {10, 10};
    params::addFloatParm(list, kSize, "Size", size, 2).setRange(0.0001, 100, 1, 0);
    const double zero[] = {0, 0, 0};
    params::addFloatParm(list, kCenter, "Center", zero, 3);
    params::addFloatParm(list, kRotate, "Rotate", zero, 3);
    const int ten[] = {10};
    params::addIntParm(list, kRows, "Rows", ten, 1).setRange(1, 100, 1, 0);
    params::addIntParm(list, kCols, "Columns", ten, 1).setRange(1, 100, 1, 0);
    const int four[] = {4};
    params::addIntParm(list, kOrderU, "U Order", four, 1)
        .setRange(2, 11, 1, 1)
        .disableWhen("{ type != nurbs type != bezier }");
    params::addIntParm(list, kOrderV, "V Order", four, 1)
        .setRange(2, 11, 1, 1)
        .disableWhen("{ type != nurbs type != bezier }");
    params::addToggleParm(list, kInterpU, "End-point interpolate in U", 1).disableWhen("{ type != nurbs }");
    params::addToggleParm(list, kInterpV, "End-point interpolate in V", 1).disableWhen("{ type != nurbs }");
}

int32_t readCount(const params::ParmsList& list, const char* name) {
    const int32_t n = geo::generators::saturateToInt32(params::readInt(list, name));
    // Counts below 2 collapse to 1, so -5, 0 and 1 all give a single row or column, while 2 and
    // above pass unchanged.
    return n < 2 ? 1 : n;
}

// The orders and interpolation flags belong to curve types the grid does not
// build; they are declared for documents and not read.
CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    p.surftype = geo::generators::clampConnectivity(params::readInt(list, kSurfType));
    p.orient = static_cast<int32_t>(params::readMenu(list, kOrient, 0, 2));
    p.rows = readCount(list, kRows);
    p.cols = readCount(list, kCols);
    const params::Parm* size = list.findParm(kSize);
    for (int i = 0; i < 2; ++i) {
        const auto s = params::readSingle(size, i);
        // The comparison is written so that NaN fails it and becomes the minimum, as 0 and -3 do;
        // std::max(s, 0.0001f) would return the NaN.
        p.size[i] = s >= 0.0001f ? s : 0.0001f;
    }
    const params::Parm* t = list.findParm(kCenter);
    const params::Parm* r = list.findParm(kRotate);
    for (int i = 0; i < 3; ++i) {
        p.t[i] = params::readSingle(t, i);
        p.r[i] = params::readSingle(r, i);
    }
    return p;
}

}  // namespace

Grid::Grid(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 0, 1) {
    declareParms(parms());
}

void Grid::cook() {
    const CookParms p = readParms(parms());
    // Checked before the output, last_ and stamp_ are touched, so after a refused size the next
    // cook can still build on the earlier result.
    if (const char* error = geo::generators::gridSizeError(p)) {
        failCook(error);
    }
    geo::Detail& out = writableOutput();
    // Points into last_ when a shape is stored and the output still carries its stamp; null tells
    // the builder that there is no earlier result to start from.
    const geo::generators::GridShape* last = last_ && stamp_.matches(output()) ? &*last_ : nullptr;
    // A cook that stops half way leaves nothing to build on.
    stamp_.clear();
    geo::generators::buildGrid(out, p, last);
    // Stored after the build because last points into last_: assigned earlier, the old and new
    // shapes would be equal and the builder could see no change.
    last_ = p;
    stamp_.record(output());
    countCook();
}

TrackedPtr<NodeBase> makeGrid(const NodeArgs& args) {
    return makeSopNode<Grid>(args);
}

}  // namespace zv
