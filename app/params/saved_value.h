// What applying an interface keeps of a spare parameter while it is removed and added again:
// per component a value, an expression or the keys of its curve; for a ramp its point count
// and its point parameters.
#pragma once

#include <zorvan.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "params/parm_kind.h"
#include "params/spare_node.h"

namespace ParamsPanel {

struct SavedValue {
    ParmKind kind = ParmKind::Float;
    int size = 1;
    QList<int> ints;  // a ramp: its point count
    QList<float> floats;
    QStringList strings;
    QStringList expressions;  // empty where a component has none
    QList<std::vector<ZV_KeyframeEx>> keys;
    QHash<QString, SavedValue> children;  // a ramp's points, by name after the ramp's name
};

// Plain values waiting to be written, by position in the int and float arrays.
struct PendingValues {
    std::map<int, int32_t> ints;
    std::map<int, float> floats;
};

// The kind a saved ramp point parameter has; Other when it is not saved.
ParmKind pointKind(const ZV_ParmInfo& record);

// Whether a spare parameter of that kind has values to keep.
bool isSavedKind(ParmKind kind);

// The record's state read as kind, its plain values from arrays.
SavedValue readValues(const SpareNode& node, const ZV_ParmInfo& record, ParmKind kind,
                      const ValueArrays& arrays);

// Writes saved onto the record's parameter, an expression or keys in place of a component's
// value; with pending, plain int and float values are collected there instead of written.
void restoreValues(const SpareNode& node, const SavedValue& saved, const ZV_ParmInfo& record,
                   PendingValues* pending);

// Writes the pending values, adjacent positions in one call.
void writePending(const SpareNode& node, const PendingValues& pending);

}  // namespace ParamsPanel
