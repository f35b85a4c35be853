/*
 * Copies the input, checks the attribute name, resolves an optional primitive group and hands
 * everything to geo::texture::project, which writes the coordinates. The parameters reach it as
 * one ProjectSettings record built by readSettings, with scale, offset and angle already combined
 * into a placement. The group is a member so that its storage is reused between cooks, which is
 * why cook resizes and clears it before parsing into it.
 */
#include "sops/attributes/texture.h"

#include <algorithm>

#include "core/element_selection.h"
#include "core/valid_name.h"
#include "geo/texture/texture_project.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kUvAttrib = "uvattrib";
constexpr const char* kGroup = "group";
constexpr const char* kType = "type";
constexpr const char* kAxis = "axis";
constexpr const char* kCamPath = "campath";
constexpr const char* kCoord = "coord";
constexpr const char* kScale = "s";
constexpr const char* kOffset = "offset";
constexpr const char* kAngle = "angle";
constexpr const char* kFixSeams = "fixseams";

const char* const kInputLabels[] = {"Texture source"};

// The chosen number is passed on unchanged as ProjectSettings::type and compared with
// kPerspective, so these values must stay in step with the geo::texture constants.
constexpr MenuEntry kTypeMenu[] = {
    {0, "texture", "Orthographic"},
    {1, "polar", "Polar"},
    {2, "cylin", "Cylindrical"},
    {3, "rowcol", "Rows & Columns"},
    {4, "face", "Face"},
    {5, "modify", "Modify Source"},
    {6, "suniform", "Uniform Spline"},
    {7, "saverage", "Average Spline"},
    {8, "sarclen", "Arc Length Spline"},
    {9, "persp", "Perspective From Camera"},
};
constexpr MenuEntry kAxisMenu[] = {{0, "x", "X Axis"}, {1, "y", "Y Axis"}, {2, "z", "Z Axis"}};
constexpr MenuEntry kCoordMenu[] = {
    {0, "natural", "Auto Select"}, {1, "point", "Point"}, {2, "vertex", "Vertex"}};

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kUvAttrib, "UV Attribute", "uv");
    params::addStringParm(list, kGroup, "Group", "");
    addMenu(list, kType, "Texture Type", kTypeMenu, 0);
    // The terms in the braces must all hold for the axis to be disabled. With type polar, for
    // example, the second term is false and the axis stays editable; with type face all three are
    // true and it is greyed out.
    addMenu(list, kAxis, "Projection Axis", kAxisMenu, 1)
        .disableWhen("{ type != texture type != polar type != cylin }");
    params::addStringParm(list, kCamPath, "Camera", "").disableWhen("{ type != persp }");
    addMenu(list, kCoord, "Attribute Class", kCoordMenu, 2).disableWhen("{ type == modify }");
    const double ones[] = {1, 1, 1};
    params::addFloatParm(list, kScale, "Scale", ones, 3).setRange(0, 1, 0, 0);
    const double zeros[] = {0, 0, 0};
    params::addFloatParm(list, kOffset, "Offset", zeros, 3).setRange(0, 1, 0, 0);
    params::addFloatParm(list, kAngle, "Angle", zeros, 1).setRange(0, 360, 0, 0);
    params::addToggleParm(list, kFixSeams, "Fix Boundary Seams", 0);
}

// The type comes in as an argument because cook has already read and bounded it. The name is
// likewise the one that passed the validity check.
geo::texture::ProjectSettings readSettings(const params::ParmsList& list, const TrackedString& name,
                                           int type) {
    geo::texture::ProjectSettings s;
    s.name = name;
    s.type = type;
    s.axis = static_cast<int>(params::readMenu(list, kAxis, 0, 2));
    s.coordClass = params::readInt(list, kCoord);
    s.fixSeams = params::readInt(list, kFixSeams) != 0;
    double scale[3];
    double offset[3];
    for (int i = 0; i < 3; ++i) {
        scale[i] = params::readSingle(list, kScale, i);
        offset[i] = params::readSingle(list, kOffset, i);
    }
    s.placement = geo::texture::placementOf(scale, offset, params::readSingle(list, kAngle, 0));
    return s;
}

}  // namespace

// The group starts with no elements, since the primitive count is known only once an input has
// been copied.
Texture::Texture(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1),
      primGroup_(nullptr, {}, geo::AttributeOwner::Primitive, 0, false, false) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Texture::~Texture() = default;

void Texture::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    // Counted before the parameters are checked, so a cook that stops on a bad name or group
    // pattern still counts, while one without an input does not.
    countCook();
    const params::ParmsList& list = parms();
    const TrackedString name = params::readText(list, kUvAttrib);
    // The name is tested ahead of the type, so an invalid name is reported even for a type that
    // writes no coordinates.
    if (!isValidName(name)) {
        errorText() = "Invalid attribute specification: \"" + name + "\".";
        failCook(errorText().c_str());
    }
    // A negative value falls back to 0, the orthographic projection: -3 becomes 0, while 4 stays
    // 4.
    const int64_t type = std::max<int64_t>(params::readInt(list, kType), 0);
    // From kPerspective upwards the output remains the unchanged copy, and the group pattern is
    // not parsed.
    if (type >= geo::texture::kPerspective) {
        return;
    }
    geo::Detail& out = writableOutput();
    const TrackedString pattern = params::readText(list, kGroup);
    // Null tells project that no group was given, which differs from a group that matched nothing.
    // A pattern of spaces is not empty, so it does go through the parser.
    const geo::ElementGroup* group = nullptr;
    if (!pattern.empty()) {
        primGroup_.resize(out.primitiveCount());
        primGroup_.clear();
        if (!geo::parseElementPattern(out, geo::AttributeOwner::Primitive, pattern, primGroup_, &errorText(),
                                      &usePatternScratch())) {
            failCook(errorText().c_str());
        }
        group = &primGroup_;
    }
    // The narrowing cast cannot lose anything, because the type now lies between 0 and
    // kPerspective - 1.
    geo::texture::project(out, group, readSettings(list, name, static_cast<int>(type)));
}

TrackedPtr<NodeBase> makeTexture(const NodeArgs& args) {
    return makeSopNode<Texture>(args);
}

}  // namespace zv
