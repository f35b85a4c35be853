/*
 * Turns the node's parameters into settings for the wire builder and runs it on the input. Values
 * are read first, together with pointers to the point attributes that override them; then the
 * primitive group is parsed and the point count checked, and only then is the builder given the
 * output. The geometry itself is made in the builder, so this code decides just what it is told.
 * The scratch memory, which also holds the parsed selection, is kept from one cook to the next
 * until the node is asked to release it.
 */
#include "sops/surfaces/poly_wire.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <variant>

#include "core/element_selection.h"
#include "geo/wire/build_poly_wire.h"
#include "geo/wire/wire_input.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gw = geo::wire;

// The show and hide conditions in declareParms() spell these names out again inside their strings,
// so a changed name has to be changed there too.
constexpr const char* kGroup = "group";
constexpr const char* kRadius = "radius";
constexpr const char* kUseScaleAttrib = "usescaleattrib";
constexpr const char* kScaleAttrib = "scaleattrib";
constexpr const char* kJointCorrect = "jointcorrect";
constexpr const char* kMaxScale = "maxscale";
constexpr const char* kSmooth = "smooth";
constexpr const char* kUseSmoothAttrib = "usesmoothattrib";
constexpr const char* kSmoothAttrib = "smoothattrib";
constexpr const char* kMaxValence = "maxvalence";
constexpr const char* kDiv = "div";
constexpr const char* kUseDivAttrib = "usedivattrib";
constexpr const char* kDivAttrib = "divattrib";
constexpr const char* kSegs = "segs";
constexpr const char* kUseSegsAttrib = "usesegsattrib";
constexpr const char* kSegsAttrib = "segsattrib";
constexpr const char* kUseSegScale = "usesegscale";
constexpr const char* kSegScale = "segscale";
constexpr const char* kDoTexture = "dotexture";
constexpr const char* kUOff = "uoff";
constexpr const char* kTextU = "textu";
constexpr const char* kUseTextVAttrib = "usetextvattrib";
constexpr const char* kTextVAttrib = "textvattrib";
constexpr const char* kTextV = "textv";
constexpr const char* kUpEnable = "upenable";
constexpr const char* kUpVector = "upvector";
constexpr const char* kUpAttrib = "upattrib";

const char* const kInputLabels[] = {"Polygons to Wire"};

// overrideAttribute() tests for the value 1, and the hide conditions compare with the token
// "constant"; both have to follow any change to these entries.
constexpr MenuEntry kAttribMenu[] = {
    {0, "constant", "Constant"},
    {1, "attrib", "Attribute"},
};

// Goes through overrideAttribute() as well, so "attrib" has to keep the value 1 here too.
constexpr MenuEntry kTextVMenu[] = {
    {0, "constant", "Constant"},
    {1, "attrib", "Attrib"},
};

// The value is stored directly as the up mode, and the last one has to equal the builder's
// kUpAttribute for the attribute lookup in readParms() to take place.
constexpr MenuEntry kUpMenu[] = {
    {0, "off", "None"},
    {1, "on", "Constant"},
    {2, "attrib", "Attrib"},
};

constexpr const char* kNoTexture = "{ dotexture == 0 }";

// The settings hold pointers to attributes of the input, so they are good only as long as that
// input is, which here means within one cook.
struct CookParms {
    gw::WireSettings settings;
    TrackedString group;
};

// The constant-or-attribute menu of an override attribute.
params::ParmHandle addAttribMenu(params::ParmsList& list, const char* name, const char* label) {
    return addMenu(list, name, label, kAttribMenu, 0);
}

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    params::addFloatParm(list, kRadius, "Wire Radius", {0.1}).setRange(0, 10, 0, 0).joinNext();
    addAttribMenu(list, kUseScaleAttrib, "Scale Attrib").hideLabel();
    params::addStringParm(list, kScaleAttrib, "Scale Attrib", "pscale")
        .hideWhen("{ usescaleattrib == constant }");
    params::addToggleParm(list, kJointCorrect, "Prevent Joint Buckling", 1);
    params::addFloatParm(list, kMaxScale, "Max Joint Scale", {2.0})
        .setRange(1, 10, 1, 0)
        .disableWhen("{ jointcorrect == 0 }");
    params::addIntParm(list, kSmooth, "Smooth Point", 1).setRange(0, 10, 0, 0).joinNext();
    addAttribMenu(list, kUseSmoothAttrib, "Smooth Attrib").hideLabel();
    params::addStringParm(list, kSmoothAttrib, "Smooth Attrib", "smooth")
        .hideWhen("{ usesmoothattrib == constant }");
    params::addIntParm(list, kMaxValence, "Max Valence", 25).setRange(0, 100, 1, 0);
    params::addIntParm(list, kDiv, "Divisions", 4).setRange(3, 10, 1, 0).joinNext();
    addAttribMenu(list, kUseDivAttrib, "Div Attrib").hideLabel();
    params::addStringParm(list, kDivAttrib, "Div Attrib", "div").hideWhen("{ usedivattrib == constant }");
    params::addIntParm(list, kSegs, "Segments", 1).setRange(1, 10, 1, 0).joinNext();
    addAttribMenu(list, kUseSegsAttrib, "Segs Attrib").hideLabel();
    params::addStringParm(list, kSegsAttrib, "Segs Attrib", "segs").hideWhen("{ usesegsattrib == constant }");
    params::ParmHandle useSegScale = params::addToggleParm(list, kUseSegScale, "Segment Scales", 1);
    useSegScale.joinNext();
    useSegScale.hideLabel();
    params::addFloatParm(list, kSegScale, "Segment Scales", {0, 0})
        .setRange(0, 10, 0, 0)
        .disableWhen("{ usesegscale == 0 }");
    params::addToggleParm(list, kDoTexture, "Do Vertex Textures", 1);
    params::addFloatParm(list, kUOff, "U Seam Offset", {0}).setRange(0, 10, 0, 0).disableWhen(kNoTexture);
    params::addFloatParm(list, kTextU, "U Textures", {0, 1}).setRange(0, 10, 0, 0).disableWhen(kNoTexture);
    addMenu(list, kUseTextVAttrib, "V Texture", kTextVMenu, 0).disableWhen(kNoTexture);
    params::addStringParm(list, kTextVAttrib, "V Texture Attrib", "arc")
        .disableWhen(kNoTexture)
        .hideWhen("{ usetextvattrib != attrib }");
    params::addFloatParm(list, kTextV, "V Textures", {0, 1})
        .setRange(0, 10, 0, 0)
        .disableWhen(kNoTexture)
        .hideWhen("{ usetextvattrib != constant }");
    addMenu(list, kUpEnable, "Use Up Vector", kUpMenu, 0);
    params::addFloatParm(list, kUpVector, "Joint Up Vector", {0, 1, 0})
        .setRange(-1, 1, 0, 0)
        .hideWhen("{ upenable != on }");
    params::addStringParm(list, kUpAttrib, "Joint Up Attrib", "up").hideWhen("{ upenable != attrib }");
}

int32_t toInt(int64_t v) {
    // Limits the value before narrowing, so a huge count stays huge: 3000000000 becomes
    // 2147483647, where a bare cast would wrap to -1294967296.
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A numeric point attribute of in named by the string parameter, or null.
const geo::Attribute* pointAttribute(const geo::Detail& in, const params::ParmsList& list, const char* name) {
    const geo::Attribute* a = in.findAttribute(geo::AttributeOwner::Point, params::readText(list, name));
    // Text cannot serve as a number, so a string attribute is treated the same as a missing one.
    return a && a->storage != geo::Storage::String ? a : nullptr;
}

// The override attribute when its menu is on "attrib".
const geo::Attribute* overrideAttribute(const geo::Detail& in, const params::ParmsList& list,
                                        const char* menu, const char* name) {
    // Null stands both for a menu on "constant" and for an attribute that is missing or holds
    // text, so a mistyped name raises no error and looks to the builder like no override.
    return params::readInt(list, menu) == 1 ? pointAttribute(in, list, name) : nullptr;
}

CookParms readParms(const params::ParmsList& list, const geo::Detail& in) {
    CookParms p;
    gw::WireSettings& w = p.settings;
    w.radius = params::readFloat(list, kRadius);
    w.jointCorrection = params::readInt(list, kJointCorrect) != 0;
    // The lower limit applies whatever was typed or computed: 0.5 is read as 1.0.
    w.maxJointScale = std::max(params::readFloat(list, kMaxScale), 1.0);
    w.maxValence = toInt(params::readInt(list, kMaxValence));
    w.texture = params::readInt(list, kDoTexture) != 0;
    w.uOffset = params::readFloat(list, kUOff);
    w.uStart = params::readFloat(list, kTextU);
    w.uEnd = params::readFloat(list, kTextU, 1);
    w.vStart = params::readFloat(list, kTextV);
    w.vEnd = params::readFloat(list, kTextV, 1);
    // The bounds 0 and 2 are the first and last values of kUpMenu; a further entry needs the upper
    // one raised.
    w.upMode = static_cast<int32_t>(params::readMenu(list, kUpEnable, 0, 2));
    w.upVector = {params::readFloat(list, kUpVector), params::readFloat(list, kUpVector, 1),
                  params::readFloat(list, kUpVector, 2)};
    w.scale = overrideAttribute(in, list, kUseScaleAttrib, kScaleAttrib);
    w.smooth = overrideAttribute(in, list, kUseSmoothAttrib, kSmoothAttrib);
    w.divisions = overrideAttribute(in, list, kUseDivAttrib, kDivAttrib);
    w.segments = overrideAttribute(in, list, kUseSegsAttrib, kSegsAttrib);
    // With texturing off the attribute is not even looked up, whatever its menu says.
    w.vTexture = w.texture ? overrideAttribute(in, list, kUseTextVAttrib, kTextVAttrib) : nullptr;
    if (w.upMode == gw::kUpAttribute) {
        const geo::Attribute* up = pointAttribute(in, list, kUpAttrib);
        // An up vector needs three components, so a narrower attribute is dropped. The mode stays
        // on "attrib" in that case, and the builder sees that mode with a null attribute.
        w.up = up && up->tupleSize >= 3 ? up : nullptr;
    }
    w.smoothing = toInt(params::readInt(list, kSmooth));
    w.divisionCount = toInt(params::readInt(list, kDiv));
    w.segmentCount = toInt(params::readInt(list, kSegs));
    p.group = params::readText(list, kGroup);
    return p;
}

}  // namespace

PolyWire::PolyWire(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

PolyWire::~PolyWire() = default;

void PolyWire::releaseCookBuffers() {
    // Leaves the pointer null, which makes the next cook allocate a new scratch.
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void PolyWire::cook() {
    countCook();
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        failCook("Not enough sources specified.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<gw::PolyWireScratch>();
    }
    gw::PolyWireScratch& s = *scratch_;
    CookParms p = readParms(parms(), *in);
    // The stop comes from the node and not from its parameters, so it is added after readParms()
    // and before the settings go to the builder.
    p.settings.stop = cookStop(*this);

    geo::ElementGroup& selection = s.selection;
    // The selection is left over from the previous cook, so it is set to unordered, fitted to this
    // input's primitive count and emptied before the pattern adds to it.
    selection.setOrdered(false);
    selection.resize(in->primitiveCount());
    selection.clear();
    // Stays null when no group is given, which is different from a pattern that matches nothing:
    // that one passes an empty selection.
    const geo::ElementGroup* selected = nullptr;
    if (!p.group.empty()) {
        // The parser writes its message into the node's error text, which is then used as the
        // reason for the failure.
        if (!geo::parseElementPattern(*in, geo::AttributeOwner::Primitive, p.group, selection, &errorText(),
                                      &usePatternScratch())) {
            failCook(errorText().c_str());
        }
        selected = &selection;
    }
    // The limit is 1073741824 points: that count is refused and one fewer is accepted. It is
    // checked before the output is requested, so a refusal leaves the earlier result alone.
    if (in->pointCount() >= (int64_t{1} << 30)) {
        failCook("Too many points.");
    }

    // Positions must be stored as floats; std::get throws for any other alternative of the
    // variant.
    const gw::WireInput input{*in, std::get<geo::PageAttribute<float>>(in->P()->values), p.settings};
    // The builder receives the output itself, so it has to find out that there are too many
    // elements before it writes, or a failed cook would leave a changed output.
    if (gw::buildPolyWire(writableOutput(), input, selected, s) == gw::WireResult::TooManyElements) {
        failCook("Too many elements.");
    }
}

TrackedPtr<NodeBase> makePolyWire(const NodeArgs& args) {
    return makeSopNode<PolyWire>(args);
}

}  // namespace zv
