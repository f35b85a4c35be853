/*
 * Declares the parameters of the carve node and turns them into the settings for two cuts along U,
 * each at a constant position or at one taken from a primitive attribute. cook() copies the input
 * to the output, fills the selection in the scratch, reads the settings and checks the size of the
 * result before it plans the cuts. The plan stays in the scratch, from which the output is then
 * built. Selection, settings, size check, plan and output have to follow in this order, since each
 * step uses what the earlier ones filled in.
 */
#include "sops/curves/carve.h"

#include <algorithm>
#include <cstdint>

#include "core/element_group.h"
#include "geo/carve/carve_output.h"
#include "geo/carve/carve_plan.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gk = geo::carve;

constexpr const char* kGroup = "group";
constexpr const char* kArcLength = "arclen";
constexpr const char* kOnlyBreakpoints = "onlybreakpoints";
constexpr const char* kDivisionsU = "divsu";
constexpr const char* kDivisionsV = "divsv";
constexpr const char* kAllUBreakpoints = "allubreakpoints";
constexpr const char* kAllVBreakpoints = "allvbreakpoints";
constexpr const char* kTabs = "stdswitcher1";
constexpr const char* kKeepInside = "keepin";
constexpr const char* kKeepOutside = "keepout";
constexpr const char* kExtractType = "extractop";
constexpr const char* kKeepOriginal = "keepOriginal";

const char* const kInputLabels[] = {"Carve source"};

// One cut: its toggle, value, source menu and attribute name.
struct CutControl {
    // The first four members are parameter names and the next three their labels; the toggle and
    // the value are both declared with the label member.
    const char* toggle;
    const char* value;
    const char* source;
    const char* attribute;
    const char* label;
    const char* sourceLabel;
    const char* attributeLabel;
    uint8_t toggleDefault;
    double valueDefault;
};

// The row order counts twice: declareParms() shows the cuts in this order, and kFirstU and
// kSecondU pick rows 0 and 1 by index.
constexpr CutControl cutControlTable[] = {
    {"firstu", "domainu1", "usedomainu1attrib", "domainu1attrib", "First U", "Use First U Attrib",
     "First U Attrib", 1, 0.25},
    {"secondu", "domainu2", "usedomainu2attrib", "domainu2attrib", "Second U", "Use Second U Attrib",
     "Second U Attrib", 0, 0.75},
    {"firstv", "domainv1", "usedomainv1attrib", "domainv1attrib", "First V", "Use First V Attrib",
     "First V Attrib", 0, 0.25},
    {"secondv", "domainv2", "usedomainv2attrib", "domainv2attrib", "Second V", "Use Second V Attrib",
     "Second V Attrib", 0, 0.75},
};

constexpr const CutControl& kFirstU = cutControlTable[0];
constexpr const CutControl& kSecondU = cutControlTable[1];

constexpr MenuEntry kSourceMenu[] = {
    {gk::kDomainConstant, "constant", "Constant"},
    {gk::kDomainAttribute, "attrib", "Attribute"},
    {gk::kDomainScale, "scale", "Scale"},
};

constexpr MenuEntry kOnOffMenu[] = {
    {0, "off", "off"},
    {1, "on", "on"},
};

constexpr MenuEntry kExtractMenu[] = {
    {0, "xisoparm", "Extract 3D Isoparametric Curve(s)"},
    {1, "xpoint", "Extract Point(s)"},
    {2, "xprofile", "Extract 2D Isoparametric Profile(s)"},
};

// Puts the toggle, value and source menu of a cut on one row by joining each to its successor. The
// toggle's label is hidden because the value beside it carries the same text.
void declareCut(params::ParmsList& list, const CutControl& c) {
    params::addToggleParm(list, c.toggle, c.label, c.toggleDefault).joinNext().hideLabel();
    params::ParmHandle value = params::addFloatParm(list, c.value, c.label, &c.valueDefault, 1);
    // A handle may come back without a template, so tmpl is tested before the range is set and
    // again before labelNone is written.
    if (value.tmpl) {
        value.setRange(0, 1, 1, 1);
    }
    value.joinNext();
    params::ParmHandle source = addMenu(list, c.source, c.sourceLabel, kSourceMenu, gk::kDomainConstant);
    if (source.tmpl) {
        source.tmpl->labelNone = true;
    }
    params::addStringParm(list, c.attribute, c.attributeLabel);
}

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group");
    params::addToggleParm(list, kArcLength, "Carve Curves by Relative Arc Length", 0);
    for (const CutControl& c : cutControlTable) {
        declareCut(list, c);
    }
    addMenu(list, kOnlyBreakpoints, "", kOnOffMenu, 1);
    params::addIntParm(list, kDivisionsU, "U Divisions", 2).setRange(2, 20, 1, 0);
    params::addIntParm(list, kDivisionsV, "V Divisions", 2).setRange(2, 20, 1, 0);
    params::addToggleParm(list, kAllUBreakpoints, "Cut At All Internal U Breakpoints", 0);
    params::addToggleParm(list, kAllVBreakpoints, "Cut At All Internal V Breakpoints", 0);
    // The radio folders share one value under the name in kTabs: 0 while "Cut" is open and 1 while
    // "Extract" is open. readParms() tests for 1, so swapping the two folders would swap the
    // modes.
    params::addFolderParm(list, "stdswitcher", "Cut", params::kFolderRadio, kTabs);
    params::addToggleParm(list, kKeepInside, "Keep Inside", 1);
    params::addToggleParm(list, kKeepOutside, "Keep Outside", 0);
    list.endFolder();
    params::addFolderParm(list, "stdswitcher_1", "Extract", params::kFolderRadio);
    addMenu(list, kExtractType, "Extract Type", kExtractMenu, 0);
    params::addToggleParm(list, kKeepOriginal, "Keep Original", 0);
    list.endFolder();
}

// The primitive attribute a domain reads: numeric with a component.
const geo::Attribute* domainAttribute(const geo::Detail& in, const TrackedString& name) {
    // An empty name, a detail without a strings table, a missing attribute, a string attribute and
    // one without components all give null, which the caller reports as one and the same error.
    if (name.empty() || !in.strings()) {
        return nullptr;
    }
    const geo::Attribute* a = in.attributes(geo::AttributeOwner::Primitive).find(name);
    return a && a->storage != geo::Storage::String && a->tupleSize > 0 ? a : nullptr;
}

// False, with the message in error, when an allowed attribute is missing.
bool readDomainValue(const params::ParmsList& list, const geo::Detail& in, const CutControl& c,
                     bool allowAttrib, gk::DomainValue& out, TrackedString& error) {
    // Starting from a reset value means that every early return below leaves a usable result: the
    // constant from the value parameter, with the default mode unless one was read.
    out = {};
    out.value = params::readSingle(list, c.value);
    const params::Parm* mode = list.findParm(c.source);
    // A source parameter that is missing, not integer valued or empty counts as no choice, not as
    // an error. A negative menu value is treated the same way below.
    if (!mode || !params::isIntegerValued(mode->type) || mode->size < 1) {
        return true;
    }
    const int64_t m = params::readInt(mode);
    if (m < 0) {
        return true;
    }
    // The limit is applied in 64 bits before the cast, so a menu value above kDomainScale becomes
    // kDomainScale instead of wrapping round.
    out.mode = static_cast<int32_t>(std::min<int64_t>(m, gk::kDomainScale));
    // For a cut that is switched off allowAttrib is false, so a bad attribute name in its field
    // does not fail the cook. The mode is already stored by then, but the attribute stays null.
    if (!allowAttrib || m == 0) {
        return true;
    }
    const TrackedString& name = params::readText(list, c.attribute);
    out.attribute = domainAttribute(in, name);
    if (!out.attribute) {
        error = "Invalid primitive attribute \"" + name + "\".";
        return false;
    }
    return true;
}

gk::CarveSettings readParms(const params::ParmsList& list) {
    gk::CarveSettings p;
    p.arcLength = params::readToggle(list, kArcLength);
    p.extract = params::readInt(list, kTabs) == 1;
    p.keepInside = params::readToggle(list, kKeepInside);
    p.keepOutside = params::readToggle(list, kKeepOutside);
    p.keepOriginal = params::readToggle(list, kKeepOriginal);
    // Fewer than 2 divisions are raised to 2, so 1, 0 and -5 all give 2. Larger values pass
    // unchanged.
    p.divisions = std::max<int64_t>(params::readInt(list, kDivisionsU), 2);
    p.firstCut = params::readToggle(list, kFirstU.toggle);
    p.secondCut = params::readToggle(list, kSecondU.toggle);
    return p;
}

}  // namespace

Carve::Carve(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Carve::~Carve() = default;

void Carve::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Carve::cook() {
    if (!inputGeo(0) || !copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    // The geometry is read from the input throughout, so rebuilding the output below does not
    // disturb what the plan refers to.
    const geo::Detail& in = *inputGeo(0);
    if (!scratch_) {
        scratch_ = makeTracked<gk::CarveScratch>();
    }
    gk::CarveScratch& s = *scratch_;

    // A rejected pattern ends the cook inside this call, as there is no result to test here.
    selectPrimitivesOrAll(in, params::readText(parms(), kGroup), s.selection);

    gk::CarveSettings settings = readParms(parms());
    settings.stop = cookStop(*this);
    // The second cut is read only if the first one succeeded, so errorText() holds the message of
    // the first bad attribute. The toggles read into settings decide whether a cut's attribute is
    // looked at.
    if (!readDomainValue(parms(), in, kFirstU, settings.firstCut, settings.first, errorText()) ||
        !readDomainValue(parms(), in, kSecondU, settings.secondCut, settings.second, errorText())) {
        failCook(errorText().c_str());
    }
    // Tested before planning, so that a result which is too large fails before the plan and the
    // output are built. The answer depends on the selection and on both cuts, which must therefore
    // be complete.
    if (gk::tooManyCarvePoints(in, &s.selection, settings)) {
        failCook("Too many points.");
    }
    gk::planCarve(in, &s.selection, settings, s);
    // The third argument is true for every cut, and for an extraction only with "Keep Original"
    // on: extract with keepOriginal off gives false, the other three combinations give true.
    gk::buildCarveOutput(writableOutput(), in, !settings.extract || settings.keepOriginal, s, settings.stop);
}

TrackedPtr<NodeBase> makeCarve(const NodeArgs& args) {
    return makeSopNode<Carve>(args);
}

}  // namespace zv
