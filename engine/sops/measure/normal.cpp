/*
 * Computes a normal attribute on a copy of the input, or edits one without recomputing it. Each
 * cook reads the parameters into CookParms, checks the attribute name, fills a NormalEdit and
 * resolves the group selection for the element class concerned. The compute toggle then decides
 * between computeNormalAttribute, which also uses the node's scratch, and modifyNormalAttribute,
 * which does not.
 */
#include "sops/measure/normal.h"

#include <algorithm>
#include <cmath>

#include "core/element_group.h"
#include "core/valid_name.h"
#include "geo/normals/normal_attribute.h"
#include "nodes/group_selection.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kOverride = "overridenormal";
constexpr const char* kAttribName = "normalattrib";
constexpr const char* kCompute = "docompute";
constexpr const char* kType = "type";
constexpr const char* kCuspAngle = "cuspangle";
constexpr const char* kMethod = "method";
constexpr const char* kKeepIfZero = "origifzero";
constexpr const char* kNormalize = "normalize";
constexpr const char* kReverse = "reverse";

// readParms casts these values straight to AttributeOwner, so their order must follow that
// enumeration. The default, 1, adds vertex normals.
constexpr MenuEntry kTypeMenu[] = {
    {0, "typepoint", "Points"},
    {1, "typevertex", "Vertices"},
    {2, "typeprim", "Primitives"},
    {3, "typedetail", "Detail"},
};

constexpr MenuEntry kMethodMenu[] = {
    {0, "uniform", "Each Vertex Equally"},
    {1, "angle", "By Vertex Angle"},
    {2, "area", "By Face Area"},
};

const char* const kInputLabels[] = {"Geometry to add normals to"};

// The initial values agree with the declared defaults, but readParms overwrites each field, so
// changing a default here alone has no effect on a cook.
struct CookParms {
    TrackedString name;
    geo::AttributeOwner owner = geo::AttributeOwner::Vertex;
    bool compute = true;
    int method = geo::normals::kWeightAngle;
    float cuspAngle = 60;
    bool keepIfZero = true;
    bool normalize = false;
    bool reverse = false;
};

void declareParms(params::ParmsList& list) {
    params::addGroupParms(list, nullptr);
    // The variable may be called override because the word is special only in member function and
    // class declarations.
    params::ParmHandle override = params::addToggleParm(list, kOverride, kOverride, 0);
    override.tmpl->labelNone = true;
    override.tmpl->joinNext = true;
    list.add(params::Template(params::kTypeString, 1, kAttribName, "Override Normal", TrackedString("N")))
        .disableWhen("{ overridenormal == 0 }");
    params::addFolderParm(list, "construct", "Construct", params::kFolderSimple);
    params::addToggleParm(list, kCompute, "Compute Normals", 1);
    addMenu(list, kType, "Add Normals to", kTypeMenu, 1).disableWhen("{ docompute == 0 }");
    const double cusp[] = {60};
    // The angle can be edited only for computed vertex normals; either brace alone disables it.
    params::addFloatParm(list, kCuspAngle, "Cusp Angle", cusp, 1)
        .setRange(0, 180, 1, 1)
        .disableWhen("{ docompute == 0 } { type != typevertex }");
    addMenu(list, kMethod, "Weighting Method", kMethodMenu, 1).disableWhen("{ docompute == 0 }");
    params::addToggleParm(list, kKeepIfZero, "Keep Original Normal Where Computed Normal Is Zero", 1)
        .disableWhen("{ docompute == 0 }");
    list.endFolder();
    params::addFolderParm(list, "modify", "Modify", params::kFolderSimple);
    params::addToggleParm(list, kNormalize, "Make Normals Unit Length", 0).disableWhen("{ docompute == 1 }");
    params::addToggleParm(list, kReverse, "Reverse Normals", 0);
    list.endFolder();
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    // With the toggle off the text field is ignored and the name is N, whatever was typed there.
    c.name = params::readToggle(list, kOverride) ? params::readText(list, kAttribName) : TrackedString("N");
    c.owner = static_cast<geo::AttributeOwner>(params::readMenu(list, kType, 0, 3));
    c.compute = params::readToggle(list, kCompute);
    c.method = static_cast<int>(params::readMenu(list, kMethod, 0, 2));
    c.cuspAngle = params::readSingle(list, kCuspAngle);
    c.keepIfZero = params::readToggle(list, kKeepIfZero);
    c.normalize = params::readToggle(list, kNormalize);
    c.reverse = params::readToggle(list, kReverse);
    return c;
}

}  // namespace

Normal::Normal(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Normal::~Normal() = default;

// cook hands scratch_ on without testing or rebuilding it, so it has to remain usable after this
// release.
void Normal::releaseCookBuffers() {
    scratch_.release();
    SopNode::releaseCookBuffers();
}

void Normal::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const CookParms c = readParms(parms());
    // Checked before the edit is set up, so a rejected name never reaches the code that writes
    // attributes.
    if (!isValidName(c.name)) {
        failCook("Invalid attribute name.");
    }
    geo::Detail& out = writableOutput();
    geo::normals::NormalEdit edit;
    edit.name = c.name;
    // When computing, the menu picks the owner. Otherwise it is looked up by name in the output,
    // because an edit has to follow the attribute to where it already lives.
    edit.owner = c.compute ? c.owner : geo::normals::existingAttributeOwner(out, c.name, c.owner);
    edit.method = c.method;
    edit.cuspAngle = c.cuspAngle;
    edit.keepIfZero = c.keepIfZero;
    edit.reverse = c.reverse;
    edit.normalize = c.normalize;
    edit.stop = cookStop(*this);

    // Detail has no elements to pick from, so the selection is built for points merely to have a
    // valid owner and size. The group is then not evaluated, all stays true and the edit runs
    // unrestricted.
    const geo::AttributeOwner selectOwner =
        edit.owner == geo::AttributeOwner::Detail ? geo::AttributeOwner::Point : edit.owner;
    geo::ElementGroup selection(nullptr, {}, selectOwner, out.attributes(selectOwner).elementCount, false,
                                true);
    bool all = true;
    if (edit.owner != geo::AttributeOwner::Detail &&
        !evalGroupSelection(*this, edit.owner, selection, all, &errorText())) {
        failCook(errorText().c_str());
    }
    // Null means no restriction; otherwise this points to a local that lives until cook returns.
    const geo::ElementGroup* restricted = all ? nullptr : &selection;
    if (c.compute) {
        geo::normals::computeNormalAttribute(out, edit, restricted, scratch_);
    } else {
        geo::normals::modifyNormalAttribute(out, edit, restricted);
    }
    countCook();
}

TrackedPtr<NodeBase> makeNormal(const NodeArgs& args) {
    return makeSopNode<Normal>(args);
}

}  // namespace zv
