/*
 * Colours geometry by filling a settings record and passing it to writeColors, which produces the
 * values. cook copies the input, reads the parameters into a CookParms, deletes old colours if
 * asked, resolves the group and then gathers what the chosen colour type needs. The settings point
 * at locals of cook, namely the selection and the keys, and the lookup refers to the local ramps,
 * so these must live until writeColors returns.
 */
#include "sops/attributes/color.h"

#include <algorithm>
#include <bit>

#include "core/type_info.h"
#include "geo/attributes/color_keys.h"
#include "geo/attributes/color_write.h"
#include "nodes/group_selection.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/attributes/attrib_owner.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace ga = geo::attributes;

constexpr const char* kDeleteAll = "deleteallcolorattribs";
constexpr const char* kEnable = "enable";
constexpr const char* kClass = "class";
constexpr const char* kColorType = "colortype";
constexpr const char* kColor = "color";
constexpr const char* kSeed = "seed";
constexpr const char* kRampAttribute = "rampattribute";
constexpr const char* kRampRange = "ramprange";
constexpr const char* kRamp = "ramp";
constexpr const char* kCd = "Cd";

constexpr const char* kDisabled = "{ enable == 0 }";
constexpr const char* kInputLabels[] = {"Geometry to Color"};

// The chosen value is handed on as the colour kind without translation, so these numbers must stay
// equal to the ga::kColor constants that cook compares with.
constexpr MenuEntry kColorTypeMenu[] = {
    {0, "0", "Constant"},
    {1, "1", "Bounding Box"},
    {2, "2", "Random"},
    {3, "3", "Ramp from Attribute"},
    {4, "4", "Random from Attribute"},
};

struct CookParms {
    bool deleteAll = false;
    bool enable = false;
    geo::AttributeOwner owner = geo::AttributeOwner::Detail;
    int32_t kind = ga::kColorConstant;
    TrackedString rampAttribute;
    double rampRange[2] = {0, 0};
    double color[3] = {0, 0, 0};
    double seed = 0;
};

void declareParms(params::ParmsList& list) {
    params::addGroupParms(list, "");
    params::addToggleParm(list, kDeleteAll, "Delete All Existing Color Attributes", 0).tmpl->joinNext = true;
    params::addToggleParm(list, kEnable, "Set Color Attribute", 1);
    addMenu(list, kClass, "Class", sops::attributes::kClassMenu, 2).disableWhen(kDisabled);
    addMenu(list, kColorType, "Color Type", kColorTypeMenu, 0).disableWhen(kDisabled);
    const double ones[] = {1, 1, 1};
    params::ParmHandle color = params::addFloatParm(list, kColor, "Color", ones, 3);
    color.tmpl->isColor = true;
    color.setRange(0, 1, 0, 0).disableWhen(kDisabled).hideWhen("{ colortype != 0 }");
    const double zero[] = {0};
    // Conditions inside one pair of braces have to hold together, so Seed is hidden for types 0, 1
    // and 3 and shown for 2 and 4.
    params::addFloatParm(list, kSeed, "Seed", zero, 1)
        .setRange(0, 10, 0, 0)
        .disableWhen(kDisabled)
        .hideWhen("{ colortype != 2 colortype != 4 }");
    list.add(params::Template(params::kTypeString, 1, kRampAttribute, "Attribute", TrackedString()))
        .disableWhen(kDisabled)
        .hideWhen("{ colortype != 3 colortype != 4 }");
    const double range[] = {0, 1};
    params::addFloatParm(list, kRampRange, "Range", range, 2)
        .setRange(0, 10, 0, 0)
        .disableWhen(kDisabled)
        .hideWhen("{ colortype != 3 }");
    // Linear from black at 0 to white at 1, so an untouched ramp turns 0.25 into 0.25 in each
    // channel.
    const params::ColorRampDefaultKey keys[] = {{0, 0, 0, 0, params::kRampLinear},
                                                {1, 1, 1, 1, params::kRampLinear}};
    params::addColorRampParm(list, kRamp, "Attribute Ramp", keys, 2)
        .disableWhen(kDisabled)
        .hideWhen("{ colortype != 3 }");
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.deleteAll = params::readToggle(list, kDeleteAll);
    c.enable = params::readToggle(list, kEnable);
    c.owner = sops::attributes::ownerOfClass(params::readMenu(list, kClass, 0, 3));
    c.kind = static_cast<int32_t>(params::readMenu(list, kColorType, 0, 4));
    c.rampAttribute = params::readText(list, kRampAttribute);
    c.rampRange[0] = params::readFloat(list, kRampRange);
    c.rampRange[1] = params::readFloat(list, kRampRange, 1);
    for (int32_t k = 0; k < 3; ++k) {
        c.color[k] = params::readFloat(list, kColor, k);
    }
    c.seed = params::readFloat(list, kSeed);
    return c;
}

// Goes through all four classes, since the same name can exist on several of them at once.
void removeEverywhere(geo::Detail& d, const char* name) {
    for (const geo::AttributeOwner o : {geo::AttributeOwner::Point, geo::AttributeOwner::Vertex,
                                        geo::AttributeOwner::Primitive, geo::AttributeOwner::Detail}) {
        d.attributes(o).remove(name);
    }
}

}  // namespace

Color::Color(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

void Color::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const CookParms c = readParms(parms());
    geo::Detail& out = writableOutput();
    // Comes before the enable test, so the node can be used just to strip colours. A ramp
    // attribute named "Cd" is then already gone when it is looked up below.
    if (c.deleteAll) {
        removeEverywhere(out, kCd);
    }
    // This still counts as a finished cook: the output is the copied input, less any colours
    // deleted above.
    if (!c.enable) {
        countCook();
        return;
    }
    const geo::AttributeOwner owner = c.owner;
    const bool detail = owner == geo::AttributeOwner::Detail;
    const int64_t n = out.attributes(owner).elementCount;
    // The detail class has no group to evaluate. Its selection is a placeholder with the point
    // owner, and it is not passed on, because s.group becomes null for that class.
    geo::ElementGroup selection(nullptr, {}, detail ? geo::AttributeOwner::Point : owner, n, false, true);
    bool all = true;
    if (!detail) {
        if (!evalGroupSelection(*this, owner, selection, all, &errorText())) {
            failCook(errorText().c_str());
        }
        // Point and vertex colours are not left side by side: writing one class drops "Cd" from
        // the other. Primitive and detail runs leave the remaining classes alone.
        if (owner == geo::AttributeOwner::Point) {
            out.attributes(geo::AttributeOwner::Vertex).remove(kCd);
        } else if (owner == geo::AttributeOwner::Vertex) {
            out.attributes(geo::AttributeOwner::Point).remove(kCd);
        }
    }

    ga::ColorSettings s;
    s.kind = c.kind;
    s.owner = owner;
    TrackedVector<uint64_t> keys;
    // The source must be on the class being coloured. A ramp needs numbers and so skips string
    // attributes, while keys are gathered from any storage. If nothing suitable is found,
    // rampSource and keys stay at their defaults and the cook continues.
    if (c.kind == ga::kColorRamp || c.kind == ga::kColorKeyed) {
        const geo::Attribute* source = out.findAttribute(owner, c.rampAttribute);
        if (source && c.kind == ga::kColorRamp && source->storage != geo::Storage::String) {
            s.rampSource = source;
        } else if (source && c.kind == ga::kColorKeyed) {
            // One 64-bit key per element, sized before gatherKeys fills it. s.keys borrows this
            // buffer, so the vector must not be resized afterwards.
            keys.resize(static_cast<size_t>(n));
            ga::gatherKeys(*source, n, keys.data());
            s.keys = keys.data();
        }
    }
    const double white[] = {1, 1, 1};
    // White is the default value, which is what elements outside the group show when "Cd" is newly
    // created.
    geo::Attribute* cd = out.addAttribute(owner, kCd, geo::Storage::Float, 3, geo::kTypeInfoColor, white);
    // Only the bounding box type uses the box, so the other types skip the work of computing it.
    if (c.kind == ga::kColorBox) {
        s.box = out.boundingBox();
    }
    // One ramp per channel: index 0, 1 and 2 select red, green and blue of the same colour
    // parameter.
    const params::Ramp ramps[3] = {params::Ramp::fromColorParms(parms(), kRamp, 0),
                                   params::Ramp::fromColorParms(parms(), kRamp, 1),
                                   params::Ramp::fromColorParms(parms(), kRamp, 2)};
    s.rampMin = c.rampRange[0];
    s.rampMax = c.rampRange[1];
    for (int k = 0; k < 3; ++k) {
        s.color[k] = c.color[k];
    }
    // Takes the bit pattern instead of converting to an integer, so fractional seeds stay
    // distinct: 0.25 and 0.5 would both truncate to 0. Seed 1.0 becomes 0x3FF0000000000000.
    s.seedBits = std::bit_cast<uint64_t>(c.seed);
    // Null stands for every element, so a selection is passed only when it leaves something out.
    s.group = detail || all ? nullptr : &selection;
    // Both arrays hold three values per element, and each channel has its own ramp position. With
    // a count of 2 the loop covers entries 0 to 5, and entries 1 and 4 go through the green ramp.
    const ga::RampLookup lookup = [&ramps](const double* t, double* rgb, int64_t count) {
        for (int64_t i = 0; i < 3 * count; i += 3) {
            for (int k = 0; k < 3; ++k) {
                rgb[i + k] = ramps[k].lookup(t[i + k]);
            }
        }
    };
    ga::writeColors(out, *cd, s, lookup);
    countCook();
}

TrackedPtr<NodeBase> makeColor(const NodeArgs& args) {
    return makeSopNode<Color>(args);
}

}  // namespace zv
