#include "sops/copy/copy_xform.h"

#include <optional>
#include <utility>

#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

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

constexpr MenuEntry kGroupTypeMenu[] = {
    {0, "guess", "Guess from Group"}, {1, "prims", "Primitives"}, {2, "points", "Points"}};
constexpr MenuEntry kPivotMenu[] = {{0, "origin", "Origin"}, {1, "centroid", "Centroid"}};
constexpr MenuEntry kDisplayMenu[] = {{0, "full", "Full Geometry"},
                                      {1, "points", "Point Cloud"},
                                      {2, "box", "Bounding Box"},
                                      {3, "centroid", "Centroid"},
                                      {4, "hidden", "Hidden"}};
constexpr MenuEntry kXformOrderMenu[] = {{0, "srt", "Scale Rot Trans"}, {1, "str", "Scale Trans Rot"},
                                         {2, "rst", "Rot Scale Trans"}, {3, "rts", "Rot Trans Scale"},
                                         {4, "tsr", "Trans Scale Rot"}, {5, "trs", "Trans Rot Scale"}};
constexpr MenuEntry kRotateOrderMenu[] = {{0, "xyz", "Rx Ry Rz"}, {1, "xzy", "Rx Rz Ry"},
                                          {2, "yxz", "Ry Rx Rz"}, {3, "yzx", "Ry Rz Rx"},
                                          {4, "zxy", "Rz Rx Ry"}, {5, "zyx", "Rz Ry Rx"}};

using CookParms = geo::CopyXformParms;

params::ParmHandle addString(params::ParmsList& list, const char* name, const char* label,
                             const char* value) {
    return list.add(params::Template(params::kTypeString, 1, name, label, TrackedString(value)));
}

void addVector(params::ParmsList& list, const char* name, const char* label, double value, double low,
               double high) {
    const double defaults[] = {value, value, value};
    params::addFloatParm(list, name, label, defaults, 3).setRange(low, high, 0, 0);
}

void declareParms(params::ParmsList& list) {
    addString(list, kSourceGroup, "Source Group", "");
    addMenu(list, kSourceGroupType, "Source Group Type", kGroupTypeMenu, 0);
    const int count[] = {2};
    params::addIntParm(list, kCount, "Total Number", count, 1).setRange(0, 20, 0, 0);
    params::addToggleParm(list, kPack, "Pack and Instance", 0);
    addMenu(list, kPivot, "Pivot Location", kPivotMenu, 1).hideWhen("{ pack == 0 }");
    addMenu(list, kDisplayAs, "Display As", kDisplayMenu, 0).hideWhen("{ pack == 0 }");
    addMenu(list, kXformOrder, "Transform Order", kXformOrderMenu, -1).tmpl->joinNext = true;
    addMenu(list, kRotateOrder, "Rotate Order", kRotateOrderMenu, -1).tmpl->labelNone = true;
    addVector(list, kTranslate, "Translate", 0, -1, 1);
    addVector(list, kRotate, "Rotate", 0, 0, 360);
    addVector(list, kScale, "Scale", 1, -1, 1);
    addVector(list, kShear, "Shear", 0, 0, 10);
    const double one[] = {1};
    params::addFloatParm(list, kUniformScale, "Uniform Scale", one, 1).setRange(0, 10, 0, 0);
    params::addFolderParm(list, "parmgroup_pivotxform", "Pivot Transform", params::kFolderCollapsible);
    addVector(list, kPivotTranslate, "Pivot Translate", 0, -1, 1);
    addVector(list, kPivotRotate, "Pivot Rotate", 0, 0, 360);
    list.endFolder();
    params::ParmHandle groups = params::addToggleParm(list, kNewGroups, "Create Output Groups", 0);
    groups.tmpl->joinNext = true;
    groups.tmpl->labelNone = true;
    addString(list, kGroupPrefix, "Output Group Prefix", "copyGroup").disableWhen("{ newgroups == 0 }");
    params::ParmHandle numbers = params::addToggleParm(list, kDoCopyAttrib, "Create Output Groups", 0);
    numbers.tmpl->joinNext = true;
    numbers.tmpl->labelNone = true;
    addString(list, kCopyAttrib, "Copy Number Attribute", "copynum").disableWhen("{ docopyattrib == 0 }");
}

int64_t readInt(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalInt(0);
}

double readFloat(const params::ParmsList& list, const char* name, int32_t component) {
    return static_cast<float>(params::ParmAccess(list, name).evalFloat(component));
}

math::Vec3d readVector(const params::ParmsList& list, const char* name) {
    return {readFloat(list, name, 0), readFloat(list, name, 1), readFloat(list, name, 2)};
}

CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    p.copyCount = readInt(list, kCount);
    p.sourceGroup = params::ParmAccess(list, kSourceGroup).evalString(0);
    p.sourceGroupType = static_cast<int32_t>(readInt(list, kSourceGroupType));
    math::XformParms& x = p.xform;
    x.transformOrder = static_cast<int32_t>(readInt(list, kXformOrder));
    x.rotateOrder = static_cast<int32_t>(readInt(list, kRotateOrder));
    x.translate = readVector(list, kTranslate);
    x.rotate = readVector(list, kRotate);
    x.scale = readVector(list, kScale);
    x.shear = readVector(list, kShear);
    x.pivot = readVector(list, kPivotTranslate);
    x.pivotRotate = readVector(list, kPivotRotate);
    x.uniformScale = readFloat(list, kUniformScale, 0);
    p.newGroups = readInt(list, kNewGroups) != 0;
    p.groupPrefix = params::ParmAccess(list, kGroupPrefix).evalString(0);
    p.copyNumbers = readInt(list, kDoCopyAttrib) != 0;
    p.copyAttrib = params::ParmAccess(list, kCopyAttrib).evalString(0);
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
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void CopyXform::cook() {
    if (readInt(parms(), kPack) != 0) {
        failCook("Pack and Instance is not supported: Zorvan has no packed primitives.");
    }
    const geo::Detail* source = inputGeo(0);
    // The copies' tables of the last cook, while the output is still what
    // that cook left.
    std::optional<geo::SavedTopology> saved;
    if (stamp_.matches(output())) {
        const geo::Detail& last = *output();
        saved = geo::SavedTopology{last.vertexPoint, last.primStart, last.primVertexCount, last.primClosed};
    }
    const geo::TopologyKey oldKey = std::exchange(key_, {});
    stamp_.clear();
    if (!copyInputGeometry(*this, 0) || !source) {
        failCook("Not enough sources specified.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<geo::CopyXformScratch>();
    }
    if (!patternScratch()) {
        patternScratch() = makeTracked<geo::PatternScratch>();
    }
    const CookParms p = readParms(parms());
    geo::Detail& out = writableOutput();
    const char* error = geo::copyXform(out, *source, p, *scratch_, saved ? &*saved : nullptr, oldKey, key_,
                                       errorText(), patternScratch().get());
    saved.reset();
    if (error) {
        key_.clear();
        failCook(error);
    }
    stamp_.record(output());
    countCook();
}

TrackedPtr<NodeBase> makeCopyXform(const NodeArgs& args) {
    return makeSopNode<CopyXform>(args);
}

}  // namespace zv
