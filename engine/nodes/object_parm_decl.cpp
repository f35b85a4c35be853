/*
 * Adapts the general parameter builders to brace-list arguments and adds two helpers that work on
 * existing parameters. The declare functions set up a parameter and return its handle for further
 * settings, while chosenMenuItem and setUnlessChannel serve later reads and writes.
 */
#include "nodes/object_parm_decl.h"

#include "nodes/params/numeric.h"

namespace zv {

params::ParmHandle declareFloat(params::ParmsList& list, const char* name, const char* label,
                                std::initializer_list<double> defaults, double min, double max, bool strict) {
    // The component count comes from the number of defaults, so {0, 0, 1} declares three; an empty
    // list still yields one component, without a default.
    params::ParmHandle h =
        params::addFloatParm(list, name, label, defaults.begin(), static_cast<int>(defaults.size()));
    h.setRange(min, max, strict ? 1 : 0, strict ? 1 : 0);
    return h;
}

params::ParmHandle declareInt(params::ParmsList& list, const char* name, const char* label,
                              std::initializer_list<int> defaults, double min, double max, bool strict) {
    params::ParmHandle h =
        params::addIntParm(list, name, label, defaults.begin(), static_cast<int>(defaults.size()));
    h.setRange(min, max, strict ? 1 : 0, strict ? 1 : 0);
    return h;
}

params::ParmHandle declareString(params::ParmsList& list, const char* name, const char* label,
                                 const char* value, int32_t fileKind) {
    params::ParmHandle h =
        list.add(params::Template(params::kTypeString, 1, name, label, TrackedString(value)));
    h.tmpl->fileKind = fileKind;
    return h;
}

params::ParmHandle declareMenu(params::ParmsList& list, const char* name, const char* label,
                               std::initializer_list<params::MenuItem> items, int defaultValue) {
    return params::addMenuParm(list, name, label, items.begin(), static_cast<int>(items.size()),
                               defaultValue);
}

const params::MenuItem* chosenMenuItem(const NodeBase& node, const char* name) {
    const params::Parm* parm = node.findParm(name);
    if (!parm || !parm->hasMenu) {
        return nullptr;
    }
    // A menu on a parameter that isn't integer-valued, such as a string, is treated as if 0 were
    // chosen.
    const int32_t chosen =
        params::isIntegerValued(parm->type) && parm->size > 0 ? params::toInt32(parm->evalNumeric(0)) : 0;
    for (const params::MenuItem& item : parm->menu) {
        // Matches the item's value and not its position: with items valued 0 and 2, a stored 1
        // finds nothing. The first match decides, even if its empty token makes the result null.
        if (item.value == chosen) {
            return item.token.empty() ? nullptr : &item;
        }
    }
    return nullptr;
}

void setUnlessChannel(params::Parm& parm, int32_t c, double v) {
    const auto slot = static_cast<size_t>(c);
    if (c >= 0 && slot < parm.channelSlots.size() && parm.channelSlots[slot]) {
        return;
    }
    parm.setNumeric(c, v);
}

}  // namespace zv
