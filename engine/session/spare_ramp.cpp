#include "session/spare_ramp.h"

namespace zv {

namespace {

using params::Template;

// Interpolation codes of ramp keys in code order.
const params::MenuItems& interpolationMenu() {
    static const params::MenuItems items{
        {0, "constant", "Constant"},       {1, "linear", "Linear"},
        {2, "catmull-rom", "Catmull-Rom"}, {3, "monotonecubic", "Monotone Cubic"},
        {4, "bezier", "Bezier"},           {5, "bspline", "B-Spline"},
        {6, "hermite", "Hermite"},
    };
    return items;
}
constexpr double kLinear = 1.0;

TrackedString childName(std::string_view name, const char* suffix) {
    TrackedString out(name);
    out += '#';
    out += suffix;
    return out;
}

// One child as the open multiparm receives it: directly under the multiparm.
void addChild(Template& ramp, Template child) {
    child.parent = -1;
    child.childIndex = static_cast<int32_t>(ramp.children.size());
    ramp.children.push_back(std::move(child));
}

Template floatChild(std::string_view name, const char* suffix, const char* label, int32_t size,
                    const params::Range& range) {
    return Template(params::kTypeFloat, size, childName(name, suffix).c_str(), label,
                    TrackedVector<double>(static_cast<size_t>(size), 0.0), &range);
}

}  // namespace

Template spareRampTemplate(std::string_view name, std::string_view label, bool color) {
    const TrackedString rampName(name);
    const TrackedString rampLabel(label);
    Template ramp(params::kTypeMultiparm, 1, rampName.c_str(), rampLabel.c_str(),
                  TrackedVector<double>{static_cast<double>(kSpareRampKeys)});
    ramp.firstInstance = 1;
    ramp.rampKind = color ? 1 : 0;
    if (color) {
        ramp.instanceDefaults.push_back({0.0, 0.0, 0.0, 0.0, kLinear});
        ramp.instanceDefaults.push_back({1.0, 1.0, 1.0, 1.0, kLinear});
    } else {
        ramp.instanceDefaults.push_back({0.0, 0.0, kLinear});
        ramp.instanceDefaults.push_back({1.0, 1.0, kLinear});
    }

    addChild(ramp, floatChild(name, "pos", "Position", 1, params::Range{0.0, 1.0, 1, 1}));
    if (color) {
        Template c = floatChild(name, "c", "Color", 3, params::Range{0.0, 1.0, 0, 0});
        c.isColor = true;
        addChild(ramp, std::move(c));
    } else {
        addChild(ramp, floatChild(name, "value", "Value", 1, params::Range{0.0, 1.0, 0, 0}));
    }
    addChild(ramp, Template(params::kTypeMenu, 1, childName(name, "interp").c_str(), "Interpolation",
                            TrackedVector<double>{kLinear}, nullptr, &interpolationMenu()));
    return ramp;
}

}  // namespace zv
