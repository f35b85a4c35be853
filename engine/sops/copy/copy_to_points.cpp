/*
 * Declares the parameters of a node that copies its first input onto the points of its second, and
 * leaves the copying itself to geo::copy::copyToPoints. Each cook reads the plain settings into a
 * struct and the repeated attribute rules into a vector in the scratch, which survives between
 * cooks until the buffers are released. The reset button replaces the rule instances with preset
 * rows; it edits parameters only, and a cook reads them afterwards. A missing input, packing
 * switched on or an error returned by the copy ends the cook through failCook.
 */
#include "sops/copy/copy_to_points.h"

#include <algorithm>
#include <cstring>

#include "geo/copy/copy_points.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "sops/copy/copy_menus.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

using geo::copy::CopyScratch;
using geo::copy::TargetAttribRule;

// Declaring, reading and resetting share these constants, but the disable and hide conditions in
// declareParms spell the names out again. Renaming useidattrib, pack or transform means changing
// those texts too.
constexpr const char* kSourceGroup = "sourcegroup";
constexpr const char* kSourceGroupType = "sourcegrouptype";
constexpr const char* kTargetGroup = "targetgroup";
constexpr const char* kUseIdAttrib = "useidattrib";
constexpr const char* kIdAttrib = "idattrib";
constexpr const char* kPack = "pack";
constexpr const char* kTransform = "transform";
constexpr const char* kUseImplicitN = "useimplicitn";
constexpr const char* kResetTargetAttribs = "resettargetattribs";
constexpr const char* kTargetAttribs = "targetattribs";
// Names ending in # are templates that instanceName completes with an instance number, giving
// applyto1 for the first rule.
constexpr const char* kUseApply = "useapply#";
constexpr const char* kApplyTo = "applyto#";
constexpr const char* kApplyMethod = "applymethod#";
constexpr const char* kApplyAttribs = "applyattribs#";

constexpr const char* kInputLabels[] = {"Geometry to Copy", "Target Points to Copy to"};

constexpr MenuEntry kApplyToMenu[] = {
    {0, "points", "Points"}, {1, "verts", "Vertices"}, {2, "prims", "Primitives"}};
// The values 0 to 4 are the range readRules clamps to, and kResetRows refers to them by number.
constexpr MenuEntry kMethodMenu[] = {{0, "copy", "Copying"},
                                     {1, "none", "Nothing"},
                                     {2, "mult", "Multiplying"},
                                     {3, "add", "Adding"},
                                     {4, "sub", "Subtracting"}};

// The rules the reset button writes, in instance order.
struct ResetRow {
    int method;
    const char* pattern;
};
// The first row copies, and its ^ entries leave out Alpha and v because the next two rows treat
// those by multiplying (2) and adding (3). The number of rows has to match the literal 3 used in
// pressButton.
constexpr ResetRow kResetRows[] = {
    {0, "*,^v,^Alpha,^N,^up,^pscale,^scale,^orient,^rot,^pivot,^trans,^transform"},
    {2, "Alpha"},
    {3, "v"},
};

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kSourceGroup, "Source Group", "");
    addMenu(list, kSourceGroupType, "Source Group Type", sops::copy::kGroupTypeMenu, 0);
    params::addStringParm(list, kTargetGroup, "Target Points", "");
    params::ParmHandle useId = params::addToggleParm(list, kUseIdAttrib, "Piece Attribute", 0);
    useId.tmpl->joinNext = true;
    useId.tmpl->labelNone = true;
    params::addStringParm(list, kIdAttrib, "Piece Attribute", "name").disableWhen("{ useidattrib == 0 }");
    params::addToggleParm(list, kPack, "Pack and Instance", 0);
    addMenu(list, "pivot", "Pivot Location", params::kPivot, 1).hideWhen("{ pack == 0 }");
    addMenu(list, "viewportlod", "Display As", sops::copy::kDisplayMenu, 0).hideWhen("{ pack == 0 }");
    params::addToggleParm(list, kTransform, "Transform Using Target Point Orientations", 1);
    params::addToggleParm(list, kUseImplicitN,
                          "Transform Using Implicit Target Point Normals If No Point N Attribute", 1)
        .disableWhen("{ transform == 0 }");
    params::addButtonParm(list, kResetTargetAttribs, "Reset Attributes from Target");
    // There are no rules at first, and instances count from 1, as readRules and pressButton both
    // assume.
    params::beginMultiparm(list, kTargetAttribs, "Attributes from Target", 0, 1);
    params::ParmHandle use = params::addToggleParm(list, kUseApply, "Apply Attributes", 1);
    use.tmpl->joinNext = true;
    use.tmpl->labelNone = true;
    addMenu(list, kApplyTo, "Apply to", kApplyToMenu, 0).tmpl->joinNext = true;
    addMenu(list, kApplyMethod, "by", kMethodMenu, 0).tmpl->joinNext = true;
    params::addStringParm(list, kApplyAttribs, "Attributes", "");
    list.endMultiparm();
}

using CookParms = geo::copy::CopyToPointsParms;

CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    p.sourceGroup = params::readText(list, kSourceGroup);
    p.sourceGroupType = static_cast<int32_t>(params::readInt(list, kSourceGroupType));
    p.targetGroup = params::readText(list, kTargetGroup);
    // With the toggle off, idAttrib stays as constructed, so a name left in the disabled field has
    // no effect.
    if (params::readInt(list, kUseIdAttrib) != 0) {
        p.idAttrib = params::readText(list, kIdAttrib);
    }
    p.transform = params::readInt(list, kTransform) != 0;
    p.useImplicitNormals = params::readInt(list, kUseImplicitN) != 0;
    return p;
}

void readRules(const params::ParmsList& list, TrackedVector<TargetAttribRule>& rules) {
    // A negative count is treated as none. The resize drops rules left from an earlier cook with
    // more instances, and those that remain are overwritten in the loop.
    const int64_t n = std::max<int64_t>(params::readInt(list, kTargetAttribs), 0);
    rules.resize(static_cast<size_t>(n));
    for (int64_t i = 1; i <= n; ++i) {
        const int32_t instance = static_cast<int32_t>(i);
        // Instance numbers start at 1 and vector slots at 0, so instance 3 fills slot 2.
        TargetAttribRule& r = rules[static_cast<size_t>(i - 1)];
        const params::Parm* use = list.findParm(params::instanceName(kUseApply, instance).c_str());
        r.apply = use && params::readInt(use) != 0;
        // Numbers outside the menu move to its nearest end, so an applyTo of 5 becomes 2 and a
        // method of -1 becomes 0.
        r.applyTo = static_cast<int32_t>(std::clamp<int64_t>(
            params::readInt(list, params::instanceName(kApplyTo, instance).c_str()), 0, 2));
        r.method = static_cast<int32_t>(std::clamp<int64_t>(
            params::readInt(list, params::instanceName(kApplyMethod, instance).c_str()), 0, 4));
        r.pattern = params::readText(list, params::instanceName(kApplyAttribs, instance).c_str());
    }
}

}  // namespace

CopyToPoints::CopyToPoints(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    declareParms(parms());
    setInputLabels(kInputLabels, 2);
}

CopyToPoints::~CopyToPoints() = default;

void CopyToPoints::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void CopyToPoints::pressButton(const char* name) {
    // Other buttons and a null name are ignored without an error.
    if (!name || std::strcmp(name, kResetTargetAttribs) != 0) {
        return;
    }
    params::ParmsList& list = parms();
    int32_t index = -1;
    // The loop condition also tests index, so the search ends at the first parameter with the
    // matching name.
    for (int32_t i = 0; i < list.count() && index < 0; ++i) {
        const params::Parm* parm = list.parmAt(i);
        if (parm && parm->name == kTargetAttribs) {
            index = i;
        }
    }
    // The three instances have to exist before the loop below, which uses each findParm result
    // directly.
    if (index < 0 || !list.setInstanceCount(index, 3)) {
        return;
    }
    for (int32_t i = 1; i <= 3; ++i) {
        const ResetRow& row = kResetRows[i - 1];
        list.findParm(params::instanceName(kUseApply, i).c_str())->setNumeric(0, 1);
        list.findParm(params::instanceName(kApplyTo, i).c_str())->setNumeric(0, 0);
        list.findParm(params::instanceName(kApplyMethod, i).c_str())->setNumeric(0, row.method);
        list.findParm(params::instanceName(kApplyAttribs, i).c_str())
            ->setString(0, TrackedString(row.pattern));
    }
}

void CopyToPoints::cook() {
    const geo::Detail* source = inputGeo(0);
    const geo::Detail* target = inputGeo(1);
    if (!source || !target) {
        // Cleared before failing so that the result of an earlier cook does not remain in the
        // output.
        writableOutput().clear();
        failCook("Not enough sources specified.");
    }
    if (params::readInt(parms(), kPack) != 0) {
        failCook("Pack and Instance is not supported: Zorvan has no packed primitives.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<CopyScratch>();
    }
    CookParms p = readParms(parms());
    // The stop handle comes from the node and not from the parameter list, so readParms cannot
    // fill it in.
    p.stop = cookStop(*this);
    readRules(parms(), scratch_->rules);
    const char* error = geo::copy::copyToPoints(writableOutput(), *source, *target, p, *scratch_, errorText(),
                                                &usePatternScratch());
    // A null result means success; anything else is the message to fail with.
    if (error) {
        failCook(error);
    }
    // Placed last, so only a cook whose copy succeeded is counted.
    countCook();
}

TrackedPtr<NodeBase> makeCopyToPoints(const NodeArgs& args) {
    return makeSopNode<CopyToPoints>(args);
}

}  // namespace zv
