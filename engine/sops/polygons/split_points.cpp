/*
 * Splits shared points so that selected vertices get points of their own, either vertex by vertex
 * or guided by compared attributes and a tolerance. Cook copies the input to the output and edits
 * that copy in place, handing one scratch object through selection, the optional compare list,
 * preparation, the split, writing and optional promotion. Later steps build on what earlier ones
 * left in the scratch, so their order matters. The scratch outlives the cook until
 * releaseCookBuffers frees it.
 */
#include "sops/polygons/split_points.h"

#include <algorithm>

#include "geo/topology/split_classes.h"
#include "geo/topology/split_selection.h"
#include "geo/topology/split_write.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gt = geo::topology;

constexpr MenuEntry kGroupTypeMenu[] = {{0, "guess", "Guess from Group"},
                                        {1, "vertices", "Vertices"},
                                        {2, "points", "Points"},
                                        {3, "prims", "Primitives"}};

constexpr const char* kNoAttributes = "{ useattrib == 0 }";
// Both limits are inclusive: 1073741823 points pass and 1073741824 fail.
constexpr int64_t kMaxPoints = 1073741823;
constexpr int64_t kMaxVertices = 2147483647;

struct CookParms {
    gt::SplitGroupType groupType = gt::SplitGroupType::Guess;
    TrackedString group;
    bool useAttributes = false;
    bool promote = false;
    double tol = 0;
    TrackedString attributes;
};

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, "group", "Group", TrackedString()));
    addMenu(list, "grouptype", "Group Type", kGroupTypeMenu, 0);
    params::ParmHandle use = params::addToggleParm(list, "useattrib", "Limit by Attribute", 0);
    use.tmpl->joinNext = true;
    use.tmpl->labelNone = true;
    list.add(params::Template(params::kTypeString, 1, "attribname", "Attributes", TrackedString("N")))
        .disableWhen(kNoAttributes);
    const double tol[] = {0.001};
    params::addFloatParm(list, "tol", "Tolerance", tol, 1).setRange(0, 1, 1, 0).disableWhen(kNoAttributes);
    params::addToggleParm(list, "promote", "Promote to Point Attribute", 0).disableWhen(kNoAttributes);
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    // The menu number is cast straight to the enum, so the values in kGroupTypeMenu must stay in
    // step with SplitGroupType.
    c.groupType = static_cast<gt::SplitGroupType>(params::readMenu(list, "grouptype", 0, 3));
    c.group = params::readText(list, "group");
    c.useAttributes = params::readToggle(list, "useattrib");
    // Promotion depends on the attribute limit: a promote toggle left on has no effect once
    // useattrib is off.
    c.promote = c.useAttributes && params::readToggle(list, "promote");
    c.tol = params::readFloat(list, "tol");
    if (c.useAttributes) {
        c.attributes = params::readText(list, "attribname");
    }
    return c;
}

}  // namespace

SplitPoints::SplitPoints(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

SplitPoints::~SplitPoints() = default;

void SplitPoints::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void SplitPoints::cook() {
    // The copy comes first because the later steps read and change the output, not the input.
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    geo::Detail& out = writableOutput();
    if (out.pointCount() > kMaxPoints || out.vertexCount() > kMaxVertices) {
        failCook("Too many elements.");
    }
    const CookParms c = readParms(parms());
    const CookStop stop = cookStop(*this);
    if (!scratch_) {
        scratch_ = makeTracked<gt::SplitPointsScratch>();
    }
    gt::SplitPointsScratch& s = *scratch_;
    if (!gt::selectSplitVertices(out, c.group, c.groupType, s, &errorText(), &usePatternScratch(), stop)) {
        failCook(errorText().c_str());
    }
    if (c.useAttributes) {
        gt::buildCompareList(out, c.attributes, s);
        // With nothing to compare, no point can be split, so the cook ends successfully with the
        // plain copy and skips promotion as well.
        if (s.compareList.empty()) {
            countCook();
            return;
        }
    }
    gt::prepareSplit(out, s, stop);
    // A negative tolerance is raised to 0, so -0.5 compares like 0. The per-vertex split ignores
    // the tolerance.
    const bool fits = c.useAttributes ? gt::splitByAttributes(out, std::max(c.tol, 0.0), s, stop)
                                      : gt::splitPerVertex(out.pointCount(), s, stop);
    // The input passed the limit earlier, but splitting adds points, so the result can still be
    // too large.
    if (!fits) {
        failCook("Too many elements.");
    }
    // An empty list means no new points came out of the split, and the copied geometry stays as it
    // is.
    if (!s.sourcePoints.empty()) {
        gt::writeSplit(out, s, stop);
    }
    // Stands outside the check above, so attributes are promoted even when no point had to be
    // split.
    if (c.promote) {
        gt::promoteAttributes(out, s, stop);
    }
    countCook();
}

TrackedPtr<NodeBase> makeSplitPoints(const NodeArgs& args) {
    return makeSopNode<SplitPoints>(args);
}

}  // namespace zv
