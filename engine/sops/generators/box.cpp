/*
 * Cooks a box from its parameters, or around the input's bounds when there is an input. readParms
 * gathers a BoxShape, fitAround may overwrite its size and placement, and BoxBuilder writes the
 * output. last_ and stamp_ carry state between cooks: the shape last built and a record of the
 * output it went into, which together let the builder be told what is already there. Both are set
 * only after a build succeeds.
 */
#include "sops/generators/box.h"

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
constexpr const char* kConsolidate = "consolidatepts";
constexpr const char* kSize = "size";
constexpr const char* kCenter = "t";
constexpr const char* kRotate = "r";
constexpr const char* kScale = "scale";
constexpr const char* kDivisions = "divrate";
constexpr const char* kVertexNormals = "vertexnormals";

const char* const kInputLabels[] = {"Bounding Source"};

constexpr MenuEntry kTypeMenu[] = {{0, "polymesh", "Polygon Mesh"}};

// The primitive type has one entry and is not read.
using CookParms = geo::generators::BoxShape;

void declareParms(params::ParmsList& list) {
    addMenu(list, kType, "Primitive Type", kTypeMenu, 0);
    addMenu(list, kSurfType, "Connectivity", params::kConnectivity, geo::generators::kConnectQuads);
    params::addToggleParm(list, kConsolidate, "Consolidate Corner Points", 1);
    const double ones[3] = {1, 1, 1};
    const double zeros[3] = {0, 0, 0};
    params::addFloatParm(list, kSize, "Size", ones, 3);
    params::addFloatParm(list, kCenter, "Center", zeros, 3);
    params::addFloatParm(list, kRotate, "Rotate", zeros, 3);
    params::addFloatParm(list, kScale, "Uniform Scale", ones, 1).setRange(0, 10, 0, 0);
    const int divisions[3] = {4, 4, 4};
    params::addIntParm(list, kDivisions, "Axis Divisions", divisions, 3).setRange(1, 50, 0, 0);
    params::addToggleParm(list, kVertexNormals, "Add Vertex Normals", 0);
}

CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    p.surfType = static_cast<int>(params::readMenu(list, kSurfType, 0, 6));
    p.consolidatePoints = params::readToggle(list, kConsolidate);
    p.addVertexNormals = params::readToggle(list, kVertexNormals);
    const params::Parm* divrate = list.findParm(kDivisions);
    const params::Parm* size = list.findParm(kSize);
    const params::Parm* center = list.findParm(kCenter);
    const params::Parm* rotate = list.findParm(kRotate);
    for (int a = 0; a < 3; ++a) {
        // Clamped to 2 or more, although the slider starts at 1, so a 1 gives the same box as a 2.
        // The 64-bit clamp also keeps the cast to int from overflowing.
        p.divisions[a] = static_cast<int>(std::clamp<int64_t>(params::readInt(divrate, a), 2, INT32_MAX));
        p.size[a] = params::readSingle(size, a);
        p.center[a] = params::readSingle(center, a);
        p.rotate[a] = params::readSingle(rotate, a);
    }
    p.scale = params::readSingle(list, kScale);
    return p;
}

// The shape spanning the input's bounding box, unrotated and unscaled; an
// empty box leaves p as it is.
void fitAround(CookParms& p, const geo::Detail& input) {
    const math::BBox3<float> box = input.boundingBox();
    // Passes for a flat or single-point box, where min equals max and that size becomes 0. On an
    // axis from 1 to 5 the size is 4 and the center 3.
    if (box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z) {
        for (int a = 0; a < 3; ++a) {
            p.size[a] = box.max[a] - box.min[a];
            p.center[a] = (box.min[a] + box.max[a]) * 0.5f;
        }
        p.rotate = {};
        p.scale = 1;
    }
}

}  // namespace

Box::Box(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
    setInputLabels(kInputLabels, 1);
}

Box::~Box() = default;

void Box::cook() {
    CookParms p = readParms(parms());
    if (const geo::Detail* input = inputGeo(0)) {
        fitAround(p, *input);
    }
    geo::Detail& out = writableOutput();
    // The previous shape counts only while the stamp matches the output; otherwise the builder
    // gets null. The pointer aims into last_, so last_ must not change until build returns.
    const geo::generators::BoxShape* last = last_ && stamp_.matches(output()) ? &*last_ : nullptr;
    try {
        // Checked inside the try so a refused size also clears the output.
        if (const char* error = geo::generators::boxSizeError(p)) {
            failCook(error);
        }
        builder_.build(out, p, last);
    } catch (...) {
        out.clear();
        // last_ still holds the older shape here; clearing the stamp stops the next cook from
        // taking it as a description of the emptied output.
        stamp_.clear();
        throw;
    }
    last_ = p;
    stamp_.record(output());
    countCook();
}

TrackedPtr<NodeBase> makeBox(const NodeArgs& args) {
    return makeSopNode<Box>(args);
}

}  // namespace zv
