// Builders that node constructors call to declare their parameters.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "nodes/params/parm_handle.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/ramp.h"
#include "nodes/params/template.h"

namespace zv::params {

ParmHandle addToggleParm(ParmsList& list, const char* name, const char* label, int defaultValue);
// A toggle without a label that shares its row with the next parameter, as
// before the field it enables.
ParmHandle addRowToggle(ParmsList& list, const char* name, const char* label, int defaultValue);
ParmHandle addIntParm(ParmsList& list, const char* name, const char* label, const int* defaults, int n);
ParmHandle addIntParm(ParmsList& list, const char* name, const char* label, int defaultValue);
ParmHandle addFloatParm(ParmsList& list, const char* name, const char* label, const double* defaults, int n);
ParmHandle addFloatParm(ParmsList& list, const char* name, const char* label, double defaultValue);
// One component per default.
ParmHandle addFloatParm(ParmsList& list, const char* name, const char* label,
                        std::initializer_list<double> defaults);
// A one-component string parameter.
ParmHandle addStringParm(ParmsList& list, const char* name, const char* label, const char* defaultText = "");
// The condition "{ toggle == 0 }", under which what a toggle enables is disabled.
TrackedString toggleOffCondition(const char* toggle);
// A row toggle (addRowToggle) and the string after it, disabled while the
// toggle is off. Returns the string's handle.
ParmHandle addToggledString(ParmsList& list, const char* toggle, const char* toggleLabel, int toggleDefault,
                            const char* name, const char* label, const char* defaultText);
// Adds nothing and returns the empty handle when there are no items; a negative
// default selects the first item's value.
ParmHandle addMenuParm(ParmsList& list, const char* name, const char* label, const MenuItem* items, int n,
                       int defaultValue);
ParmHandle addButtonParm(ParmsList& list, const char* name, const char* label);
ParmHandle addSeparatorParm(ParmsList& list, const char* name);
ParmHandle addLabelParm(ParmsList& list, const char* name, const char* text);
// Opens a folder (see ParmsList::openFolder); close it with ParmsList::endFolder.
ParmHandle addFolderParm(ParmsList& list, const char* name, const char* label, int kind,
                         const char* setName = nullptr);

// Opens a multiparm of `defaultCount` instances numbered from `firstInstance`:
// templates added until ParmsList::endMultiparm become its child templates,
// with every '#' in their names standing for the instance number.
ParmHandle beginMultiparm(ParmsList& list, const char* name, const char* label, int defaultCount,
                          int firstInstance);

// A default key of a colour ramp.
struct ColorRampDefaultKey {
    double pos = 0.0;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    int32_t interp = kRampLinear;
};

// Float and colour ramps: multiparms with one instance per default key, whose
// instances hold N#pos (clamped to 0..1), N#value (slider range min..max) or
// the colour N#c, and the menu N#interp. Returns the multiparm's handle.
ParmHandle addRampParm(ParmsList& list, const char* name, const char* label, const Ramp::Key* keys, int count,
                       double min, double max);
ParmHandle addColorRampParm(ParmsList& list, const char* name, const char* label,
                            const ColorRampDefaultKey* keys, int count);

// "group" and "grouptype", both disabled by `disableCondition`.
void addGroupParms(ParmsList& list, const char* disableCondition);
// "picking" and "pickscript".
void addPickingParms(ParmsList& list);

}  // namespace zv::params
