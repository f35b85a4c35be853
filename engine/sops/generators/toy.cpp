/*
 * Puts a built-in figure into the output at a chosen level of detail, moved by the node's
 * transform parameters. A cook reads the level and the transform, turns the transform into a
 * matrix and hands both to the builder; no shape is kept between cooks.
 */
#include "sops/generators/toy.h"

#include <algorithm>

#include "core/math/xform.h"
#include "geo/generators/toy.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"
#include "sops/transform_parms.h"

namespace zv {

namespace {

constexpr const char* kLod = "lod";

constexpr MenuEntry kLodMenu[] = {
    {0, "high", "High (32000 points)"},
    {1, "medium", "Medium (12000 points)"},
    {2, "low", "Low (4000 points)"},
};

struct CookParms {
    int32_t level = 0;
    math::XformParms xform;
};

void declareParms(params::ParmsList& list) {
    addMenu(list, kLod, "Level of Detail", kLodMenu, 0);
    params::addSeparatorParm(list, "sepparm");
    addXformBlock(list);
}

CookParms readParms(const SopNode& node) {
    CookParms c;
    // The limits 0 to 2 match the three menu entries and keep the value usable as an index into
    // kLods, so menu, limits and table must change together.
    c.level = static_cast<int32_t>(params::readMenu(node.parms(), kLod, 0, 2));
    c.xform = readXformBlock(node);
    return c;
}

}  // namespace

Toy::Toy(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 0, 1) {
    declareParms(parms());
}

Toy::~Toy() = default;

void Toy::cook() {
    const CookParms c = readParms(*this);
    const math::Mat4 m = math::buildXform(c.xform);
    geo::Detail& out = writableOutput();
    countCook();
    // An identity matrix is passed as null, which spares the builder a transform that would move
    // nothing.
    geo::generators::buildToy(out, toy::kLods[c.level], m.isIdentity(0) ? nullptr : &m);
}

TrackedPtr<NodeBase> makeToy(const NodeArgs& args) {
    return makeSopNode<Toy>(args);
}

}  // namespace zv
