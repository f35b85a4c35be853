#include "sops/surfaces/poly_wire.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <variant>

#include "core/element_selection.h"
#include "geo/wire/build_poly_wire.h"
#include "geo/wire/wire_input.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gw = geo::wire;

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

constexpr MenuEntry kAttribMenu[] = {
    {0, "constant", "Constant"},
    {1, "attrib", "Attribute"},
};

constexpr MenuEntry kTextVMenu[] = {
    {0, "constant", "Constant"},
    {1, "attrib", "Attrib"},
};

constexpr MenuEntry kUpMenu[] = {
    {0, "off", "None"},
    {1, "on", "Constant"},
    {2, "attrib", "Attrib"},
};

constexpr const char* kNoTexture = "{ dotexture == 0 }";

struct CookParms {
    gw::WireSettings settings;
    TrackedString group;
};

params::ParmHandle addString(params::ParmsList& list, const char* name, const char* label,
                             const char* value) {
    return list.add(params::Template(params::kTypeString, 1, name, label, TrackedString(value)));
}

params::ParmHandle addFloats(params::ParmsList& list, const char* name, const char* label,
                             std::initializer_list<double> values, double min, double max,
                             int32_t minStrict) {
    return params::addFloatParm(list, name, label, values.begin(), static_cast<int>(values.size()))
        .setRange(min, max, minStrict, 0);
}

params::ParmHandle addInt(params::ParmsList& list, const char* name, const char* label, int value, double min,
                          double max, int32_t minStrict) {
    return params::addIntParm(list, name, label, &value, 1).setRange(min, max, minStrict, 0);
}

// The constant-or-attribute menu of an override attribute.
params::ParmHandle addAttribMenu(params::ParmsList& list, const char* name, const char* label) {
    return addMenu(list, name, label, kAttribMenu, 0);
}

void joinNext(params::ParmHandle handle) {
    if (handle.tmpl) {
        handle.tmpl->joinNext = true;
    }
}

void noLabel(params::ParmHandle handle) {
    if (handle.tmpl) {
        handle.tmpl->labelNone = true;
    }
}

void declareParms(params::ParmsList& list) {
    addString(list, kGroup, "Group", "");
    joinNext(addFloats(list, kRadius, "Wire Radius", {0.1}, 0, 10, 0));
    noLabel(addAttribMenu(list, kUseScaleAttrib, "Scale Attrib"));
    addString(list, kScaleAttrib, "Scale Attrib", "pscale").hideWhen("{ usescaleattrib == constant }");
    params::addToggleParm(list, kJointCorrect, "Prevent Joint Buckling", 1);
    addFloats(list, kMaxScale, "Max Joint Scale", {2.0}, 1, 10, 1).disableWhen("{ jointcorrect == 0 }");
    joinNext(addInt(list, kSmooth, "Smooth Point", 1, 0, 10, 0));
    noLabel(addAttribMenu(list, kUseSmoothAttrib, "Smooth Attrib"));
    addString(list, kSmoothAttrib, "Smooth Attrib", "smooth").hideWhen("{ usesmoothattrib == constant }");
    addInt(list, kMaxValence, "Max Valence", 25, 0, 100, 1);
    joinNext(addInt(list, kDiv, "Divisions", 4, 3, 10, 1));
    noLabel(addAttribMenu(list, kUseDivAttrib, "Div Attrib"));
    addString(list, kDivAttrib, "Div Attrib", "div").hideWhen("{ usedivattrib == constant }");
    joinNext(addInt(list, kSegs, "Segments", 1, 1, 10, 1));
    noLabel(addAttribMenu(list, kUseSegsAttrib, "Segs Attrib"));
    addString(list, kSegsAttrib, "Segs Attrib", "segs").hideWhen("{ usesegsattrib == constant }");
    const params::ParmHandle useSegScale = params::addToggleParm(list, kUseSegScale, "Segment Scales", 1);
    joinNext(useSegScale);
    noLabel(useSegScale);
    addFloats(list, kSegScale, "Segment Scales", {0, 0}, 0, 10, 0).disableWhen("{ usesegscale == 0 }");
    params::addToggleParm(list, kDoTexture, "Do Vertex Textures", 1);
    addFloats(list, kUOff, "U Seam Offset", {0}, 0, 10, 0).disableWhen(kNoTexture);
    addFloats(list, kTextU, "U Textures", {0, 1}, 0, 10, 0).disableWhen(kNoTexture);
    addMenu(list, kUseTextVAttrib, "V Texture", kTextVMenu, 0).disableWhen(kNoTexture);
    addString(list, kTextVAttrib, "V Texture Attrib", "arc")
        .disableWhen(kNoTexture)
        .hideWhen("{ usetextvattrib != attrib }");
    addFloats(list, kTextV, "V Textures", {0, 1}, 0, 10, 0)
        .disableWhen(kNoTexture)
        .hideWhen("{ usetextvattrib != constant }");
    addMenu(list, kUpEnable, "Use Up Vector", kUpMenu, 0);
    addFloats(list, kUpVector, "Joint Up Vector", {0, 1, 0}, -1, 1, 0).hideWhen("{ upenable != on }");
    addString(list, kUpAttrib, "Joint Up Attrib", "up").hideWhen("{ upenable != attrib }");
}

int32_t toInt(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double readFloat(const params::ParmsList& list, const char* name, int32_t component = 0) {
    return params::ParmAccess(list, name).evalFloat(component);
}

int64_t readInt(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalInt(0);
}

// A numeric point attribute of in named by the string parameter, or null.
const geo::Attribute* pointAttribute(const geo::Detail& in, const params::ParmsList& list, const char* name) {
    const geo::Attribute* a =
        in.findAttribute(geo::AttributeOwner::Point, params::ParmAccess(list, name).evalString(0));
    return a && a->storage != geo::Storage::String ? a : nullptr;
}

// The override attribute when its menu is on "attrib".
const geo::Attribute* overrideAttribute(const geo::Detail& in, const params::ParmsList& list,
                                        const char* menu, const char* name) {
    return readInt(list, menu) == 1 ? pointAttribute(in, list, name) : nullptr;
}

CookParms readParms(const params::ParmsList& list, const geo::Detail& in) {
    CookParms p;
    gw::WireSettings& w = p.settings;
    w.radius = readFloat(list, kRadius);
    w.jointCorrection = readInt(list, kJointCorrect) != 0;
    w.maxJointScale = std::max(readFloat(list, kMaxScale), 1.0);
    w.maxValence = toInt(readInt(list, kMaxValence));
    w.texture = readInt(list, kDoTexture) != 0;
    w.uOffset = readFloat(list, kUOff);
    w.uStart = readFloat(list, kTextU, 0);
    w.uEnd = readFloat(list, kTextU, 1);
    w.vStart = readFloat(list, kTextV, 0);
    w.vEnd = readFloat(list, kTextV, 1);
    w.upMode = static_cast<int32_t>(std::clamp<int64_t>(readInt(list, kUpEnable), 0, 2));
    w.upVector = {readFloat(list, kUpVector, 0), readFloat(list, kUpVector, 1),
                  readFloat(list, kUpVector, 2)};
    w.scale = overrideAttribute(in, list, kUseScaleAttrib, kScaleAttrib);
    w.smooth = overrideAttribute(in, list, kUseSmoothAttrib, kSmoothAttrib);
    w.divisions = overrideAttribute(in, list, kUseDivAttrib, kDivAttrib);
    w.segments = overrideAttribute(in, list, kUseSegsAttrib, kSegsAttrib);
    w.vTexture = w.texture ? overrideAttribute(in, list, kUseTextVAttrib, kTextVAttrib) : nullptr;
    if (w.upMode == gw::kUpAttribute) {
        const geo::Attribute* up = pointAttribute(in, list, kUpAttrib);
        w.up = up && up->tupleSize >= 3 ? up : nullptr;
    }
    w.smoothing = toInt(readInt(list, kSmooth));
    w.divisionCount = toInt(readInt(list, kDiv));
    w.segmentCount = toInt(readInt(list, kSegs));
    p.group = params::ParmAccess(list, kGroup).evalString(0);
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
    const CookParms p = readParms(parms(), *in);

    geo::ElementGroup& selection = s.selection;
    selection.setOrdered(false);
    selection.resize(in->primitiveCount());
    selection.clear();
    const geo::ElementGroup* selected = nullptr;
    if (!p.group.empty()) {
        if (!patternScratch()) {
            patternScratch() = makeTracked<geo::PatternScratch>();
        }
        if (!geo::parseElementPattern(*in, geo::AttributeOwner::Primitive, p.group, selection, &errorText(),
                                      patternScratch().get())) {
            failCook(errorText().c_str());
        }
        selected = &selection;
    }
    if (in->pointCount() >= (int64_t{1} << 30)) {
        failCook("Too many points.");
    }

    const gw::WireInput input{*in, std::get<geo::PageAttribute<float>>(in->P()->values), p.settings};
    if (gw::buildPolyWire(writableOutput(), input, selected, s) == gw::WireResult::TooManyElements) {
        failCook("Too many elements.");
    }
}

TrackedPtr<NodeBase> makePolyWire(const NodeArgs& args) {
    return makeSopNode<PolyWire>(args);
}

}  // namespace zv
