/*
 * Turns short argument lists into parameter templates and appends them to a ParmsList. The simple
 * builders assemble a Template and pass it to the list, returning a handle on which callers chain
 * further settings. Folders and multiparms go through the list's own opening methods instead. The
 * composite builders, for toggled strings, groups and picking, are made from these pieces, and the
 * order of their calls is the order in which the parameters are added.
 */
#include "nodes/params/builders.h"

#include <algorithm>

#include "nodes/params/menu_entries.h"
#include "nodes/params/shared_menus.h"

namespace zv::params {

// Any nonzero default is stored as 1, so 5 and -1 both mean on.
ParmHandle addToggleParm(ParmsList& list, const char* name, const char* label, int defaultValue) {
    return list.add(
        Template(kTypeToggle, 1, name, label, TrackedVector<double>{defaultValue != 0 ? 1.0 : 0.0}));
}

ParmHandle addRowToggle(ParmsList& list, const char* name, const char* label, int defaultValue) {
    return addToggleParm(list, name, label, defaultValue).joinNext().hideLabel();
}

// The size is at least 1 whatever n says, and null defaults leave the value list empty: n = 3 with
// null gives three components and no defaults, n = 0 gives one component.
ParmHandle addIntParm(ParmsList& list, const char* name, const char* label, const int* defaults, int n) {
    TrackedVector<double> values;
    if (defaults && n > 0) {
        values.assign(defaults, defaults + n);
    }
    return list.add(Template(kTypeInt, std::max(n, 1), name, label, std::move(values)));
}

ParmHandle addFloatParm(ParmsList& list, const char* name, const char* label, const double* defaults, int n) {
    TrackedVector<double> values;
    if (defaults && n > 0) {
        values.assign(defaults, defaults + n);
    }
    return list.add(Template(kTypeFloat, std::max(n, 1), name, label, std::move(values)));
}

// Pointing at the by-value argument works because the array overload copies the values before it
// returns.
ParmHandle addIntParm(ParmsList& list, const char* name, const char* label, int defaultValue) {
    return addIntParm(list, name, label, &defaultValue, 1);
}

ParmHandle addFloatParm(ParmsList& list, const char* name, const char* label, double defaultValue) {
    return addFloatParm(list, name, label, &defaultValue, 1);
}

ParmHandle addFloatParm(ParmsList& list, const char* name, const char* label,
                        std::initializer_list<double> defaults) {
    return addFloatParm(list, name, label, defaults.begin(), static_cast<int>(defaults.size()));
}

ParmHandle addStringParm(ParmsList& list, const char* name, const char* label, const char* defaultText) {
    return list.add(Template(kTypeString, 1, name, label, TrackedString(defaultText ? defaultText : "")));
}

// For the toggle "usegroup" the text is "{ usegroup == 0 }", which holds while the toggle is off.
TrackedString toggleOffCondition(const char* toggle) {
    TrackedString text("{ ");
    text += toggle ? toggle : "";
    text += " == 0 }";
    return text;
}

// The toggle is added first, directly ahead of the string it governs. The returned handle belongs
// to the string, so chained settings don't reach the toggle.
ParmHandle addToggledString(ParmsList& list, const char* toggle, const char* toggleLabel, int toggleDefault,
                            const char* name, const char* label, const char* defaultText) {
    addRowToggle(list, toggle, toggleLabel, toggleDefault);
    return addStringParm(list, name, label, defaultText).disableWhen(toggleOffCondition(toggle).c_str());
}

// With no items nothing is added and the handle comes back empty, so a caller that goes through
// its tmpl must pass at least one item.
ParmHandle addMenuParm(ParmsList& list, const char* name, const char* label, const MenuItem* items, int n,
                       int defaultValue) {
    if (!items || n <= 0) {
        return {};
    }
    const MenuItems menu(items, items + n);
    // A negative default picks the first item's value: with items valued 3 and 7, -1 gives 3.
    // Other defaults are stored as given, without a check that an item has that value.
    const double value = defaultValue < 0 ? menu.front().value : defaultValue;
    return list.add(Template(kTypeMenu, 1, name, label, TrackedVector<double>{value}, nullptr, &menu));
}

ParmHandle addButtonParm(ParmsList& list, const char* name, const char* label) {
    return list.add(Template(kTypeButton, 1, name, label, TrackedVector<double>{0.0}));
}

// Fills in the fields of a default Template, as a separator has no values to pass; a null name
// becomes an empty one.
ParmHandle addSeparatorParm(ParmsList& list, const char* name) {
    Template t;
    t.type = kTypeSeparator;
    t.name = name ? name : "";
    return list.add(std::move(t));
}

ParmHandle addLabelParm(ParmsList& list, const char* name, const char* text) {
    Template t;
    t.type = kTypeLabel;
    t.name = name ? name : "";
    t.label = text ? text : "";
    return list.add(std::move(t));
}

ParmHandle addFolderParm(ParmsList& list, const char* name, const char* label, int kind,
                         const char* setName) {
    return list.openFolder(name, label, kind, setName);
}

ParmHandle beginMultiparm(ParmsList& list, const char* name, const char* label, int defaultCount,
                          int firstInstance) {
    Template t(kTypeMultiparm, 1, name, label, TrackedVector<double>{static_cast<double>(defaultCount)});
    // Must be set before the template is moved into the list on the next step.
    t.firstInstance = firstInstance;
    return list.beginMultiparm(std::move(t));
}

// Both parameters get the same condition, so the group and its type are disabled together.
void addGroupParms(ParmsList& list, const char* disableCondition) {
    list.add(Template(kTypeString, 1, "group", "Group", TrackedString())).disableWhen(disableCondition);
    addMenu(list, "grouptype", "Group Type", params::kVertexGroupType, 0).disableWhen(disableCondition);
}

void addPickingParms(ParmsList& list) {
    addToggleParm(list, "picking", "Viewport Selecting Enabled", 1);
    // A nonzero file kind marks the string as something other than plain text.
    list.add(Template(kTypeString, 1, "pickscript", "Select Script", TrackedString())).tmpl->fileKind = 1;
}

}  // namespace zv::params
