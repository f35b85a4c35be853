/*
 * Moves and scales the first input to match a target's bounds, or restores a transform from an
 * attribute. The constructor declares the parameters. On a cook, input 0 is copied to the output,
 * and then either the restore runs or readParms gathers the settings for gd::matchSize. Both paths
 * edit the output in place and share one scratch object, which is made on the first cook that
 * needs it and dropped with the cook buffers.
 */
#include "sops/deform/match_size.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/math/mat4.h"
#include "geo/deform/match_size.h"
#include "geo/transform/geo_transform_attribute.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gd = geo::deform;

constexpr const char* kGroup = "group";
constexpr const char* kGroupType = "grouptype";
constexpr const char* kJustifyTarget = "justifytarget";
constexpr const char* kUseBoundGroups = "doboundgroup";
constexpr const char* kSourceGroup = "sourcegroup";
constexpr const char* kSourceGroupType = "sourcegrouptype";
constexpr const char* kTargetGroup = "refgroup";
constexpr const char* kTargetGroupType = "refgrouptype";
constexpr const char* kPosition = "t";
constexpr const char* kSize = "size";
constexpr const char* kTranslate = "dotranslate";
constexpr const char* kScale = "doscale";
constexpr const char* kUniformScale = "uniformscale";
constexpr const char* kScaleAxis = "scale_axis";
constexpr const char* kRestore = "restorexform";
constexpr const char* kRestoreAttrib = "restoreattrib";
constexpr const char* kStash = "stashxform";
constexpr const char* kStashAttrib = "stashattrib";
constexpr const char* kStashMerge = "stashmerge";

constexpr char kAxisLetters[] = {'x', 'y', 'z'};

const char* const kInputLabels[] = {"Geometry to move and resize",
                                    "Geometry whose Bounding Box is to be matched"};

constexpr const char* kRestoreOn = "{ restorexform == 1 }";
// Tests inside one pair of braces must hold together, while the pairs are alternatives. The target
// group therefore shows for input, and for auto with two inputs wired, the choices that targetMode
// resolves to Input.
constexpr const char* kTargetGroupHidden =
    "{ ninputs() < 2 justifytarget == auto } { justifytarget == origin } { justifytarget == explicit }";
// The counterpart for the typed-in box: it shows for explicit, and for auto while no second input
// is wired.
constexpr const char* kTargetHidden =
    "{ ninputs() == 2 justifytarget == auto } { justifytarget == input } { justifytarget == origin }";

// The folders store kind 2.
constexpr int kFolderKind = params::kFolderSimple;

// targetMode casts 0 to 2 straight to gd::MatchTarget, so these numbers must agree with that enum.
// The value 3 is resolved to Input or Explicit before the cast.
constexpr MenuEntry kJustifyTargets[] = {
    {0, "origin", "Origin and Unit Size"},
    {1, "input", "Second Input"},
    {2, "explicit", "Location and Size"},
    {3, "auto", "Input If Wired"},
};

constexpr MenuEntry kJustifyMenu[] = {
    {0, "none", "None"},
    {1, "min", "Min"},
    {2, "center", "Center"},
    {3, "max", "Max"},
};

// Numbered like kJustifyMenu, except that 0 means same here and none there; readParms reads both
// with the same bounds.
constexpr MenuEntry kGoalMenu[] = {
    {0, "same", "Same"},
    {1, "min", "Min"},
    {2, "center", "Center"},
    {3, "max", "Max"},
};

constexpr MenuEntry kScaleAxes[] = {
    {0, "x", "X"},
    {1, "y", "Y"},
    {2, "z", "Z"},
    {3, "min", "Best Fit"},
    {4, "perimeter", "Perimeter"},
    {5, "area", "Area"},
    {6, "volume", "Volume"},
};

// A name or text built from a pattern holding the axis letter.
struct AxisText {
    // snprintf cuts anything beyond 95 characters. The longest pattern used here, the three-part
    // condition in declareAxis, comes to 64 characters with its letter filled in; a much longer
    // condition would need a larger buffer.
    AxisText(const char* format, char letter) { std::snprintf(text, sizeof(text), format, letter); }
    // The pointer is good only as long as this object, which for the temporaries passed to the
    // parameter calls means until the end of that statement.
    const char* c_str() const { return text; }
    char text[96];
};

// Valid for lowercase ASCII letters only: 'x' is 120, less 97 plus 65 gives 88, which is 'X'.
char upper(char letter) {
    return static_cast<char>(letter - 'a' + 'A');
}

// Declares the justify, goal and offset parameters of one axis. joinNext ties the first two to the
// parameter declared after them, so the three calls must stay adjacent and in this order. The goal
// and the offset are also disabled while the axis's justify menu is at none.
void declareAxis(params::ParmsList& list, char letter) {
    const AxisText justify("justify_%c", letter);
    const AxisText justified("{ restorexform == 1 } { dotranslate == 0 } { justify_%c == none }", letter);
    params::ParmHandle j = addMenu(list, justify.c_str(), AxisText("Justify %c", upper(letter)).c_str(),
                                   kJustifyMenu, gd::kSideCenter);
    j.tmpl->joinNext = true;
    j.disableWhen("{ restorexform == 1 } { dotranslate == 0 }");
    params::ParmHandle goal = addMenu(list, AxisText("goal_%c", letter).c_str(), "to", kGoalMenu, 0);
    goal.tmpl->joinNext = true;
    goal.disableWhen(justified.c_str());
    const double zero = 0;
    params::addFloatParm(list, AxisText("offset_%c", letter).c_str(), "Offset by", &zero, 1)
        .setRange(-1, 1, 0, 0)
        .disableWhen(justified.c_str());
}

// A parameter added between addFolderParm and endFolder belongs to that folder, so moving a call
// across either one moves the parameter to another folder.
void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    addMenu(list, kGroupType, "Group Type", params::kBreakpointGroupType, 0);
    params::addSeparatorParm(list, "sepparm");
    // The default 3 is auto: a new node follows the second input when one is wired, and otherwise
    // uses the position and size below, which start at 0, 0, 0 and 1, 1, 1.
    addMenu(list, kJustifyTarget, "Justify With", kJustifyTargets, 3).disableWhen(kRestoreOn);
    params::addToggleParm(list, kUseBoundGroups, "Use Groups to Determine Justification Bounds", 0)
        .disableWhen(kRestoreOn);

    params::addFolderParm(list, "folder2", "Bounds", kFolderKind).hideWhen("{ doboundgroup == 0 }");
    params::addStringParm(list, kSourceGroup, "Source Group", "").disableWhen(kRestoreOn);
    addMenu(list, kSourceGroupType, "Source Group Type", params::kBreakpointGroupType, 0)
        .disableWhen(kRestoreOn);
    params::addStringParm(list, kTargetGroup, "Target Group", "")
        .disableWhen(kRestoreOn)
        .hideWhen(kTargetGroupHidden);
    addMenu(list, kTargetGroupType, "Target Group Type", params::kBreakpointGroupType, 0)
        .disableWhen(kRestoreOn)
        .hideWhen(kTargetGroupHidden);
    list.endFolder();

    params::addFolderParm(list, "folder1", "Target", kFolderKind).hideWhen(kTargetHidden);
    params::addFloatParm(list, kPosition, "Target Position", {0, 0, 0})
        .setRange(-1, 1, 0, 0)
        .disableWhen(kRestoreOn);
    params::addFloatParm(list, kSize, "Target Size", {1, 1, 1}).setRange(-1, 1, 0, 0).disableWhen(kRestoreOn);
    list.endFolder();

    params::addFolderParm(list, "folder0", "Matching", kFolderKind);
    params::addToggleParm(list, kTranslate, "Translate", 1).disableWhen(kRestoreOn);
    for (const char letter : kAxisLetters) {
        declareAxis(list, letter);
    }
    params::addToggleParm(list, kScale, "Scale to Fit", 0).disableWhen(kRestoreOn);
    params::addToggleParm(list, kUniformScale, "Uniform Scale", 1)
        .disableWhen("{ restorexform == 1 } { doscale == 0 }");
    addMenu(list, kScaleAxis, "Scale Axis", kScaleAxes, gd::kScaleBestFit)
        .disableWhen(kRestoreOn)
        .hideWhen("{ uniformscale == 0 } { doscale == 0 }");
    // These toggles and the scale axis menu exclude each other: uniformscale on hides the toggles,
    // off hides the menu, and doscale off hides both.
    for (const char letter : kAxisLetters) {
        params::addToggleParm(list, AxisText("scale_%c", letter).c_str(),
                              AxisText("Scale %c", upper(letter)).c_str(), 1)
            .disableWhen(kRestoreOn)
            .hideWhen("{ doscale == 0 } { uniformscale == 1 }");
    }
    list.endFolder();

    params::ParmHandle restore = params::addToggleParm(list, kRestore, "Restore Transform", 0);
    restore.tmpl->joinNext = true;
    restore.tmpl->labelNone = true;
    params::addStringParm(list, kRestoreAttrib, "Restore Transform", "xform")
        .disableWhen("{ restorexform == 0 }");
    params::ParmHandle stash = params::addToggleParm(list, kStash, "Stash Transform", 0);
    stash.tmpl->joinNext = true;
    stash.tmpl->labelNone = true;
    stash.disableWhen(kRestoreOn);
    params::ParmHandle name = params::addStringParm(list, kStashAttrib, "Stash Transform", "xform");
    name.tmpl->joinNext = true;
    name.disableWhen("{ restorexform == 1 } { stashxform == 0 }");
    params::ParmHandle merge = addMenu(list, kStashMerge, "Stash Combine", params::kXformCombine, 0);
    merge.tmpl->labelNone = true;
    merge.disableWhen("{ restorexform == 1 } { stashxform == 0 }");
}

// Turns the stored menu value into a definite target, given whether second input geometry exists.
// Values outside the menu are absorbed: -2 becomes Origin, and 7 is treated like auto. Only 0 to 2
// reach the cast.
gd::MatchTarget targetMode(const params::ParmsList& list, bool hasSecond) {
    const int mode = params::readInt32(list, kJustifyTarget);
    if (mode < 0) {
        return gd::MatchTarget::Origin;
    }
    if (mode >= 3) {
        return hasSecond ? gd::MatchTarget::Input : gd::MatchTarget::Explicit;
    }
    return static_cast<gd::MatchTarget>(mode);
}

// Serves both the restore and the match path, so the two pick the same elements and treat
// attributes and normals alike.
XformTarget readTarget(const params::ParmsList& list) {
    XformTarget t;
    t.group = params::readText(list, kGroup);
    t.groupType = params::readInt32(list, kGroupType);
    // Every attribute; GCC 12 warns falsely (-Wrestrict) on assigning "*" here.
    t.attribs.push_back('*');
    t.updateNormals = false;
    t.updateAffectedNormals = true;
    t.preserveNormalLength = true;
    return t;
}

gd::MatchSizeSettings readParms(const params::ParmsList& list, bool hasSecond) {
    gd::MatchSizeSettings s;
    s.target = readTarget(list);
    const bool boundGroups = params::readToggle(list, kUseBoundGroups);
    // With the toggle off, the group names typed into the parameters are ignored and the settings
    // keep their default names. The group types are read either way.
    if (boundGroups) {
        s.sourceGroup = params::readText(list, kSourceGroup);
        s.targetGroup = params::readText(list, kTargetGroup);
    }
    s.sourceGroupType = params::readInt32(list, kSourceGroupType);
    s.targetGroupType = params::readInt32(list, kTargetGroupType);
    s.mode = targetMode(list, hasSecond);
    // Index i stands for the same axis throughout. For i = 1 the letter is y, so justify_y,
    // goal_y, offset_y and scale_y are read, along with component 1 of the position and size
    // vectors.
    for (int i = 0; i < 3; ++i) {
        const char letter = kAxisLetters[i];
        s.justify[i] = params::readMenu(list, AxisText("justify_%c", letter).c_str(), 0, gd::kSideMax);
        s.goal[i] = params::readMenu(list, AxisText("goal_%c", letter).c_str(), 0, gd::kSideMax);
        s.offset[i] = params::readSingle(list, AxisText("offset_%c", letter).c_str());
        s.position[i] = params::readSingle(list, kPosition, i);
        s.size[i] = params::readSingle(list, kSize, i);
        s.scaleAxes[i] = params::readToggle(list, AxisText("scale_%c", letter).c_str());
    }
    s.translate = params::readToggle(list, kTranslate);
    s.scale = params::readToggle(list, kScale);
    s.uniformScale = params::readToggle(list, kUniformScale);
    s.scaleAxis = params::readMenu(list, kScaleAxis, 0, gd::kScaleVolume);
    s.stash = params::readToggle(list, kStash);
    s.stashName = params::readText(list, kStashAttrib);
    s.stashMode = params::readInt32(list, kStashMerge);
    return s;
}

}  // namespace

MatchSize::MatchSize(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

MatchSize::~MatchSize() = default;

// Dropping the scratch object costs no results, since cook makes a new one whenever the pointer is
// empty.
void MatchSize::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

// The steps rely on failCook not returning: no return or break follows it, and the code after each
// check assumes that the check passed.
void MatchSize::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<XformScratch>();
    }
    geo::Detail& out = writableOutput();
    const params::ParmsList& list = parms();
    // Restoring takes over the whole cook: the matching and stash settings are not even read,
    // which is why their parameters are disabled under kRestoreOn.
    if (params::readToggle(list, kRestore)) {
        if (!gd::restoreMatchTransform(out, params::readText(list, kRestoreAttrib), readTarget(list),
                                       *scratch_, errorText(), usePatternScratch())) {
            failCook(errorText().c_str());
        }
        countCook();
        return;
    }
    // This is null when there is no second geometry, and then auto resolves to Explicit.
    const geo::Detail* second = inputGeo(1);
    const gd::MatchSizeSettings s = readParms(list, second != nullptr);
    // The attribute is written ahead of the match and outside the test below, so it is present
    // even when neither translate nor scale is on. With stash off, the short circuit skips the
    // write.
    if (s.stash && !storeXformAttribute(out, s.stashName, math::Mat4(), s.stashMode)) {
        failCook("Invalid attribute name.");
    }
    // With both toggles off the points stay as copied from the input, and the cook still counts as
    // done.
    if (s.translate || s.scale) {
        // Selection failures report the text that matchSize left in errorText(), while the other
        // failures have fixed messages.
        switch (gd::matchSize(out, second, s, *scratch_, errorText(), usePatternScratch())) {
            case gd::MatchStatus::Done:
                break;
            case gd::MatchStatus::SelectionFailed:
                failCook(errorText().c_str());
            case gd::MatchStatus::InvalidStashName:
                failCook("Invalid attribute name.");
            case gd::MatchStatus::NegativeRatio:
                failCook("Unable to evaluate the scale: the measure ratio is negative.");
        }
    }
    countCook();
}

TrackedPtr<NodeBase> makeMatchSize(const NodeArgs& args) {
    return makeSopNode<MatchSize>(args);
}

}  // namespace zv
