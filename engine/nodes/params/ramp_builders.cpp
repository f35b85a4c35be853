/*
 * Declares float and colour ramps as multiparms in a ParmsList. Both builders collect the default
 * keys into rows, open the multiparm with its position child, add their own value or colour child,
 * and close it with the interpolation child. That order has to match the order of numbers in a
 * row. The child names are the ones the Ramp factories look up, with the instance number in place
 * of '#'.
 */
#include <string_view>

#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"

namespace zv::params {

namespace {

// The codes come from RampInterp, so a menu choice and the switch in Ramp::segmentValue mean the
// same curve.
constexpr MenuEntry kInterpolations[] = {
    {kRampConstant, "constant", "Constant"},
    {kRampLinear, "linear", "Linear"},
    {kRampCatmullRom, "catmull-rom", "Catmull-Rom"},
    {kRampMonotoneCubic, "monotonecubic", "Monotone Cubic"},
    {kRampBezier, "bezier", "Bezier"},
    {kRampBSpline, "bspline", "B-Spline"},
    {kRampHermite, "hermite", "Hermite"},
};

// The name "ramp" with the suffix "pos" gives "ramp#pos"; a null name counts as empty and gives
// "#pos".
TrackedString childName(const char* name, std::string_view suffix) {
    TrackedString out(name ? name : "");
    out += '#';
    out += suffix;
    return out;
}

// Opens the multiparm of a ramp of `kind` with its default rows.
ParmHandle openRamp(ParmsList& list, const char* name, const char* label, int count, int32_t kind,
                    TrackedVector<TrackedVector<double>> rows) {
    ParmHandle ramp = beginMultiparm(list, name, label, count > 0 ? count : 0, 1);
    ramp.tmpl->rampKind = kind;
    ramp.tmpl->instanceDefaults = std::move(rows);
    list.add(Template(kTypeFloat, 1, childName(name, "pos").c_str(), "Position", TrackedVector<double>{0.0}))
        .setRange(0.0, 1.0, 1, 1);
    return ramp;
}

void closeRamp(ParmsList& list, const char* name) {
    // A key without a default row starts as linear here, while a default-constructed Ramp::Key is
    // constant.
    const MenuItems menu = menuItems(kInterpolations);
    list.add(Template(kTypeMenu, 1, childName(name, "interp").c_str(), "Interpolation",
                      TrackedVector<double>{static_cast<double>(kRampLinear)}, nullptr, &menu));
    list.endMultiparm();
}

}  // namespace

ParmHandle addRampParm(ParmsList& list, const char* name, const char* label, const Ramp::Key* keys, int count,
                       double min, double max) {
    TrackedVector<TrackedVector<double>> rows;
    // Null keys give no rows, yet count is still passed on to openRamp. A linear key at 0.5 with
    // value 2 becomes the row {0.5, 2, 1}.
    for (int k = 0; keys && k < count; ++k) {
        rows.push_back({keys[k].pos, keys[k].value, static_cast<double>(keys[k].interp)});
    }
    ParmHandle ramp = openRamp(list, name, label, count, 0, std::move(rows));
    list.add(Template(kTypeFloat, 1, childName(name, "value").c_str(), "Value", TrackedVector<double>{0.0}))
        .setRange(min, max, 0, 0);
    closeRamp(list, name);
    return ramp;
}

ParmHandle addColorRampParm(ParmsList& list, const char* name, const char* label,
                            const ColorRampDefaultKey* keys, int count) {
    TrackedVector<TrackedVector<double>> rows;
    for (int k = 0; keys && k < count; ++k) {
        // Five numbers for three children: the colour child takes the middle three, between
        // position and interpolation.
        rows.push_back(
            {keys[k].pos, keys[k].red, keys[k].green, keys[k].blue, static_cast<double>(keys[k].interp)});
    }
    ParmHandle ramp = openRamp(list, name, label, count, 1, std::move(rows));
    ParmHandle color = list.add(
        Template(kTypeFloat, 3, childName(name, "c").c_str(), "Color", TrackedVector<double>{0.0, 0.0, 0.0}));
    color.setRange(0.0, 1.0, 0, 0);
    color.tmpl->isColor = true;
    closeRamp(list, name);
    return ramp;
}

}  // namespace zv::params
