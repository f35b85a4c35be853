/*
 * Moves points of a copy of the input geometry, leaving the displacement itself to gd::peakPoints.
 * The constructor declares the parameters; a cook copies the input, reads them into CookParms,
 * resolves the group to a point selection and passes both on. The copy comes first because all
 * later steps work on the output. Scratch buffers live from one cook to the next until
 * releaseCookBuffers drops them.
 */
#include "sops/deform/peak.h"

#include <algorithm>
#include <string>

#include "core/group_type_selection.h"
#include "geo/deform/peak.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/template.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gd = geo::deform;

constexpr const char* kGroup = "group";
constexpr const char* kGroupType = "grouptype";
constexpr const char* kMask = "mask";
constexpr const char* kEnableMaskAttrib = "enablemaskattrib";
constexpr const char* kMaskAttrib = "maskattrib";
constexpr const char* kUseCustomAttrib = "usecustomattrib";
constexpr const char* kCustomAttrib = "customattrib";
constexpr const char* kNormalizeAttrib = "normalizeattrib";
constexpr const char* kDist = "dist";
constexpr const char* kUpdateNormals = "updatenmls";

// Either condition greys out the peak attribute fields: the attribute is not in use, or the group
// type is breakpoints, for which cook moves nothing.
constexpr const char* kCustomDisabled = "{ usecustomattrib == 0 } { grouptype == breakpoints }";

const char* const kInputLabels[] = {"Points to displace"};

// Must equal the value of the breakpoints entry in params::kBreakpointGroupType.
constexpr int64_t kBreakpoints = 1;

// readParms tests for value 1, while the hide condition on the mask attribute tests the token
// "noscaling".
constexpr MenuEntry kMaskScalingMenu[] = {
    {0, "noscaling", "No Scaling"},
    {1, "byattrib", "Scale by Attribute"},
};

struct CookParms {
    int64_t groupType = 0;
    TrackedString group;
    gd::PeakSettings settings;
};

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    addMenu(list, kGroupType, "Group Type", params::kBreakpointGroupType, 0);
    const double one = 1;
    params::ParmHandle mask = params::addFloatParm(list, kMask, "Mask", &one, 1);
    mask.setRange(0, 1, 0, 0);
    mask.tmpl->joinNext = true;
    addMenu(list, kEnableMaskAttrib, "Enable Mask Attribute", kMaskScalingMenu, 0).tmpl->labelNone = true;
    params::addStringParm(list, kMaskAttrib, "Mask Attribute", "mask")
        .hideWhen("{ enablemaskattrib == noscaling }");
    params::ParmHandle custom = params::addToggleParm(list, kUseCustomAttrib, "Use Peak Attribute", 0);
    custom.tmpl->joinNext = true;
    custom.tmpl->labelNone = true;
    params::addStringParm(list, kCustomAttrib, "Peak Attribute", "N").disableWhen(kCustomDisabled);
    params::addToggleParm(list, kNormalizeAttrib, "Normalize Peak Attribute", 1).disableWhen(kCustomDisabled);
    const double zero = 0;
    params::addFloatParm(list, kDist, "Distance", &zero, 1).setRange(-10, 10, 0, 0);
    params::addToggleParm(list, kUpdateNormals, "Recompute Point Normals", 1);
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    // Keeps the value within 0 to 4 before cook casts it to geo::GroupTypeParm: 7 becomes 4 and -3
    // becomes 0.
    c.groupType = std::clamp<int64_t>(params::readInt(list, kGroupType), 0, 4);
    c.group = params::readText(list, kGroup);
    gd::PeakSettings& s = c.settings;
    s.useCustom = params::readToggle(list, kUseCustomAttrib);
    s.custom = params::readText(list, kCustomAttrib);
    s.normalize = params::readToggle(list, kNormalizeAttrib);
    // The mask value is folded into the distance, so a distance of 2 with a mask of 0.5 gives an
    // amount of 1. A negative distance gives a negative amount.
    s.amount = params::readFloat(list, kDist) * params::readFloat(list, kMask);
    s.maskByAttrib = params::readInt(list, kEnableMaskAttrib) == 1;
    s.mask = params::readText(list, kMaskAttrib);
    s.updateNormals = params::readToggle(list, kUpdateNormals);
    return c;
}

}  // namespace

Peak::Peak(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Peak::~Peak() = default;

void Peak::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Peak::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    countCook();
    CookParms c = readParms(parms());
    // The input has already been copied, so returning here passes it through unchanged with a
    // warning instead of failing the cook.
    if (c.groupType == kBreakpoints) {
        addNodeMessage(*this, kMessageWarning, "Breakpoint groups are not supported.");
        return;
    }
    geo::Detail& out = writableOutput();
    if (!scratch_) {
        scratch_ = makeTracked<gd::PeakScratch>();
    }
    gd::PeakScratch& s = *scratch_;
    // The selection is reused from the previous cook, so it is sized to this input's points and
    // cleared before selectElements marks anything in it.
    s.selection.resize(out.pointCount());
    s.selection.clear();
    bool all = true;
    // Point is the requested owner whatever group type the user picked, since peakPoints works on
    // points. A rejected pattern leaves its message in errorText, which becomes the cook error.
    if (!geo::selectElements(out, c.group, static_cast<geo::GroupTypeParm>(c.groupType),
                             geo::AttributeOwner::Point, s.selection, all, &errorText(),
                             &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    // A null selection stands for all points. Otherwise the settings point into the scratch, which
    // has to stay in place until peakPoints returns.
    c.settings.selection = all ? nullptr : &s.selection.bits;
    // Called with the name of an attribute that cannot be used. It only adds a warning, so a name
    // such as foo is reported as Invalid attribute specification: "foo". and the cook does not
    // fail.
    gd::peakPoints(out, c.settings, s, [this](const TrackedString& name) {
        errorText() = "Invalid attribute specification: \"" + name + "\".";
        addNodeMessage(*this, kMessageWarning, errorText().c_str());
    });
}

TrackedPtr<NodeBase> makePeak(const NodeArgs& args) {
    return makeSopNode<Peak>(args);
}

}  // namespace zv
