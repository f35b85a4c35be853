/*
 * Declares the parameters of the copy node, reads them into one settings struct and cooks by
 * handing the input, the settings and the tables of the last cook to geo::copy::copyXform().
 * cook() picks up the topology tables of its own last output before the input copy takes that
 * output's place. The stamp tells whether the output is still the one this node left, and the key
 * of that cook travels along with the tables. Both are emptied before the output is touched and
 * set again by a successful copy, so a cook that fails in between leaves nothing for the next one
 * to reuse.
 */
#include "sops/copy/copy_xform.h"

#include <optional>
#include <utility>

#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/copy/copy_menus.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

// These names are repeated as plain text in the hide and disable conditions below, such as "{
// newgroups == 0 }", so a changed constant needs its conditions changed with it.
constexpr const char* kSourceGroup = "sourcegroup";
constexpr const char* kSourceGroupType = "sourcegrouptype";
constexpr const char* kCount = "ncy";
constexpr const char* kPack = "pack";
constexpr const char* kPivot = "pivot";
constexpr const char* kDisplayAs = "viewportlod";
constexpr const char* kXformOrder = "xOrd";
constexpr const char* kRotateOrder = "rOrd";
constexpr const char* kTranslate = "t";
constexpr const char* kRotate = "r";
constexpr const char* kScale = "s";
constexpr const char* kShear = "shear";
constexpr const char* kUniformScale = "scale";
constexpr const char* kPivotTranslate = "p";
constexpr const char* kPivotRotate = "pr";
constexpr const char* kNewGroups = "newgroups";
constexpr const char* kGroupPrefix = "newgroupprefix";
constexpr const char* kDoCopyAttrib = "docopyattrib";
constexpr const char* kCopyAttrib = "copyattrib";

constexpr const char* kInputLabels[] = {"Primitives to Copy"};

using CookParms = geo::copy::CopyXformParms;

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kSourceGroup, "Source Group", "");
    addMenu(list, kSourceGroupType, "Source Group Type", sops::copy::kGroupTypeMenu, 0);
    const int count[] = {2};
    params::addIntParm(list, kCount, "Total Number", count, 1).setRange(0, 20, 0, 0);
    params::addToggleParm(list, kPack, "Pack and Instance", 0);
    addMenu(list, kPivot, "Pivot Location", params::kPivot, 1).hideWhen("{ pack == 0 }");
    addMenu(list, kDisplayAs, "Display As", sops::copy::kDisplayMenu, 0).hideWhen("{ pack == 0 }");
    addMenu(list, kXformOrder, "Transform Order", params::kTransformOrder, -1).tmpl->joinNext = true;
    addMenu(list, kRotateOrder, "Rotate Order", params::kRotateOrder, -1).tmpl->labelNone = true;
    params::addFloatParm(list, kTranslate, "Translate", {0, 0, 0}).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, kRotate, "Rotate", {0, 0, 0}).setRange(0, 360, 0, 0);
    params::addFloatParm(list, kScale, "Scale", {1, 1, 1}).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, kShear, "Shear", {0, 0, 0}).setRange(0, 10, 0, 0);
    const double one[] = {1};
    params::addFloatParm(list, kUniformScale, "Uniform Scale", one, 1).setRange(0, 10, 0, 0);
    params::addFolderParm(list, "parmgroup_pivotxform", "Pivot Transform", params::kFolderCollapsible);
    params::addFloatParm(list, kPivotTranslate, "Pivot Translate", {0, 0, 0}).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, kPivotRotate, "Pivot Rotate", {0, 0, 0}).setRange(0, 360, 0, 0);
    list.endFolder();
    params::ParmHandle groups = params::addToggleParm(list, kNewGroups, "Create Output Groups", 0);
    groups.tmpl->joinNext = true;
    groups.tmpl->labelNone = true;
    params::addStringParm(list, kGroupPrefix, "Output Group Prefix", "copyGroup")
        .disableWhen("{ newgroups == 0 }");
    params::ParmHandle numbers = params::addToggleParm(list, kDoCopyAttrib, "Create Output Groups", 0);
    numbers.tmpl->joinNext = true;
    numbers.tmpl->labelNone = true;
    params::addStringParm(list, kCopyAttrib, "Copy Number Attribute", "copynum")
        .disableWhen("{ docopyattrib == 0 }");
}

// Works from the parameter list alone, so the stop, which needs the node, is added by cook(). The
// copy count is passed on as read; no limit is applied here.
CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    p.copyCount = params::readInt(list, kCount);
    p.sourceGroup = params::readText(list, kSourceGroup);
    p.sourceGroupType = static_cast<int32_t>(params::readInt(list, kSourceGroupType));
    math::XformParms& x = p.xform;
    x.transformOrder = static_cast<int32_t>(params::readInt(list, kXformOrder));
    x.rotateOrder = static_cast<int32_t>(params::readInt(list, kRotateOrder));
    x.translate = params::readVector<double>(list, kTranslate);
    x.rotate = params::readVector<double>(list, kRotate);
    x.scale = params::readVector<double>(list, kScale);
    x.shear = params::readVector<double>(list, kShear);
    x.pivot = params::readVector<double>(list, kPivotTranslate);
    x.pivotRotate = params::readVector<double>(list, kPivotRotate);
    x.uniformScale = params::readSingle(list, kUniformScale);
    p.newGroups = params::readInt(list, kNewGroups) != 0;
    p.groupPrefix = params::readText(list, kGroupPrefix);
    p.copyNumbers = params::readInt(list, kDoCopyAttrib) != 0;
    p.copyAttrib = params::readText(list, kCopyAttrib);
    return p;
}

}  // namespace

CopyXform::CopyXform(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
    setInputLabels(kInputLabels, 1);
}

CopyXform::~CopyXform() = default;

void CopyXform::releaseCookBuffers() {
    // cook() makes a new scratch whenever it finds none, so the buffers can be dropped between any
    // two cooks.
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void CopyXform::cook() {
    // This test runs before the key and the stamp are touched, so a cook refused here keeps what
    // the last one recorded.
    if (params::readInt(parms(), kPack) != 0) {
        failCook("Pack and Instance is not supported: Zorvan has no packed primitives.");
    }
    const geo::Detail* source = inputGeo(0);
    // The copies' tables of the last cook, while the output is still what
    // that cook left.
    std::optional<geo::copy::SavedTopology> saved;
    // The tables have to be picked up now, because copyInputGeometry() below replaces the output
    // they belong to. If the stamp does not match, saved stays empty and copyXform() gets a null
    // pointer instead.
    if (stamp_.matches(output())) {
        const geo::Detail& last = *output();
        saved =
            geo::copy::SavedTopology{last.vertexPoint, last.primStart, last.primVertexCount, last.primClosed};
    }
    // Moves the old key out and leaves key_ empty in one step. With the stamp cleared as well, a
    // failure on any later line cannot leave a key that describes an output which is gone.
    const geo::copy::TopologyKey oldKey = std::exchange(key_, {});
    stamp_.clear();
    // The source is dereferenced further down without another test, so this relies on failCook()
    // not returning.
    if (!copyInputGeometry(*this, 0) || !source) {
        failCook("Not enough sources specified.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<geo::copy::CopyXformScratch>();
    }
    CookParms p = readParms(parms());
    p.stop = cookStop(*this);
    geo::Detail& out = writableOutput();
    // Reads the source, writes the output and fills key_ with the key of this cook, while oldKey
    // still holds that of the last one. The result is null on success and otherwise the message to
    // fail with.
    const char* error = geo::copy::copyXform(out, *source, p, *scratch_, saved ? &*saved : nullptr, oldKey,
                                             key_, errorText(), &usePatternScratch());
    saved.reset();
    if (error) {
        // The call may already have written to key_ when it reports an error, so the key is
        // emptied again before failing.
        key_.clear();
        failCook(error);
    }
    // Recorded last, when the output is complete, so that the next cook compares its output with
    // the finished state.
    stamp_.record(output());
    countCook();
}

TrackedPtr<NodeBase> makeCopyXform(const NodeArgs& args) {
    return makeSopNode<CopyXform>(args);
}

}  // namespace zv
