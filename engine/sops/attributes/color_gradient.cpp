/*
 * Writes a ramp-coloured gradient to a point attribute by preparing a target, a selection and a
 * ramp lookup for writeGradient. cook works on a copy of the input and gives up early, without
 * failing, when there is no target name or the existing attribute cannot take a colour.
 * groupTypeFor decides how the group pattern is read before it is resolved to points. The
 * selection and the ramps are locals that writeGradient borrows, so they must outlive that call.
 */
#include "sops/attributes/color_gradient.h"

#include "core/group_type_selection.h"
#include "core/type_info.h"
#include "geo/attributes/color_gradient.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/ramp.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace ga = geo::attributes;

constexpr const char* kGroup = "group";
constexpr const char* kGroupType = "grouptype";
constexpr const char* kAxis = "axis";
constexpr const char* kAngle = "fRotationAngle";
constexpr const char* kCustom = "custom_attribute";
constexpr const char* kCustomName = "custom_attribute_name";
constexpr const char* kRamp = "ramp";
constexpr const char* kInputLabels[] = {"Input Mesh"};

constexpr MenuEntry kAxisMenu[] = {{0, "0", "X"}, {1, "1", "Y"}, {2, "2", "Z"}, {3, "3", "Custom"}};

struct CookParms {
    int32_t axis = 0;
    double angle = 0;
    TrackedString target;
    TrackedString pattern;
    int64_t groupType = -1;  // -1: missing or not an integer
};

void declareParms(params::ParmsList& list) {
    params::addGroupParms(list, "");
    addMenu(list, kAxis, "Axis", kAxisMenu, 1);
    const double zero[] = {0};
    // Angle is shown only for the custom axis, 3, yet cook passes its value on for the other axes
    // too.
    params::addFloatParm(list, kAngle, "Angle", zero, 1).setRange(0, 360, 0, 0).hideWhen("{ axis != 3 }");
    params::ParmHandle custom = params::addToggleParm(list, kCustom, "Use Custom Attribute", 0);
    custom.tmpl->joinNext = true;
    custom.tmpl->labelNone = true;
    list.add(params::Template(params::kTypeString, 1, kCustomName, "Custom Attribute", TrackedString("Cd")))
        .disableWhen("{ custom_attribute == 0 }");
    const params::ColorRampDefaultKey keys[] = {{0, 0, 0, 0, params::kRampLinear},
                                                {1, 1, 1, 1, params::kRampLinear}};
    params::addColorRampParm(list, kRamp, "Ramp", keys, 2);
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.axis = static_cast<int32_t>(params::readMenu(list, kAxis, 0, 3));
    c.angle = params::readFloat(list, kAngle);
    // With the toggle off, the name field is ignored and "Cd" is used. With it on, an emptied
    // field gives an empty target, which cook treats as nothing to do.
    c.target = params::readToggle(list, kCustom) ? params::readText(list, kCustomName) : TrackedString("Cd");
    c.pattern = params::readText(list, kGroup);
    c.groupType = params::readInt(list, kGroupType);
    return c;
}

// Maps the menu number to a way of reading the pattern. Values from 4 up mean primitives, and 1 to
// 3 are cast directly, so they must match the enum's numbers. Zero and the -1 of a missing value
// go on to the guess from the pattern itself.
geo::GroupTypeParm groupTypeFor(const geo::Detail& d, const CookParms& c) {
    if (c.groupType >= 4) {
        return geo::GroupTypeParm::Prims;
    }
    if (c.groupType >= 1) {
        return static_cast<geo::GroupTypeParm>(c.groupType);
    }
    bool edges = false;
    bool hint = false;
    geo::guessGroupClass(d, c.pattern, geo::AttributeOwner::Point, edges, &hint);
    // Without a hint from the pattern the group is read as points, the class that is coloured.
    return hint ? geo::GroupTypeParm::Guess : geo::GroupTypeParm::Points;
}

}  // namespace

ColorGradient::ColorGradient(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

void ColorGradient::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const CookParms c = readParms(parms());
    // The copied input is the result. The group is not evaluated on this path, so a bad pattern
    // does not fail the cook.
    if (c.target.empty()) {
        countCook();
        return;
    }
    geo::Detail& out = writableOutput();
    const int64_t n = out.pointCount();
    geo::ElementGroup selection(nullptr, {}, geo::AttributeOwner::Point, n, false, true);
    bool all = true;
    // Whatever class the pattern names, the result is a selection of points. It is resolved before
    // the target is examined, so a bad pattern is reported even if the target turns out to be
    // unusable.
    if (!geo::selectElements(out, c.pattern, groupTypeFor(out, c), geo::AttributeOwner::Point, selection, all,
                             &errorText(), &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    geo::Attribute* target = out.findAttribute(geo::AttributeOwner::Point, c.target);
    if (target) {
        const bool floating =
            target->storage == geo::Storage::Float || target->storage == geo::Storage::Double;
        // An attribute that cannot hold three floating values is left as it is, and the cook still
        // succeeds. A float tuple of 2 or an integer tuple of 3 stops here; a double tuple of 4
        // goes on.
        if (!floating || target->tupleSize < 3) {
            countCook();
            return;
        }
    } else {
        // The vertex attribute of the same name is removed only when the point one is newly
        // created; if the point attribute already exists, the vertex one stays.
        out.attributes(geo::AttributeOwner::Vertex).remove(c.target);
        const bool cd = c.target == "Cd";
        const double white[] = {1, 1, 1};
        // Only "Cd" gets the colour type and a white default, which points outside the group keep.
        // Other names are created without a type or an explicit default.
        target = out.attributes(geo::AttributeOwner::Point)
                     .create(c.target, geo::Storage::Float, 3, cd ? geo::kTypeInfoColor : geo::kTypeInfoNone,
                             cd ? white : nullptr);
    }
    const params::Ramp ramps[3] = {params::Ramp::fromColorParms(parms(), kRamp, 0),
                                   params::Ramp::fromColorParms(parms(), kRamp, 1),
                                   params::Ramp::fromColorParms(parms(), kRamp, 2)};
    ga::GradientSettings s;
    s.axis = c.axis;
    s.angle = c.angle;
    s.group = all ? nullptr : &selection;
    // A single position drives all three channel ramps. With the default keys, 0.25 gives the grey
    // 0.25, 0.25, 0.25.
    const ga::GradientRamp lookup = [&ramps](double t, double* rgb) {
        for (int k = 0; k < 3; ++k) {
            rgb[k] = ramps[k].lookup(t);
        }
    };
    ga::writeGradient(out, *target, s, lookup);
    countCook();
}

TrackedPtr<NodeBase> makeColorGradient(const NodeArgs& args) {
    return makeSopNode<ColorGradient>(args);
}

}  // namespace zv
