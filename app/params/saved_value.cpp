/*
 * Saves a parameter's state and puts it back on a record that may have a different size or place
 * in the value arrays. readValues captures expressions, keys and plain values per component, and
 * restoreValues reapplies the first of these that a component has. Plain numbers can go to the
 * engine at once or be gathered in a PendingValues, which writePending later sends in contiguous
 * blocks.
 */
#include "params/saved_value.h"

#include <algorithm>
#include <optional>

namespace ParamsPanel {

namespace {

// Position index of values, or fallback outside it.
template <typename Value>
Value valueAt(const std::vector<Value>& values, int index, Value fallback) {
    return index >= 0 && index < static_cast<int>(values.size()) ? values[static_cast<size_t>(index)]
                                                                 : fallback;
}

bool isNumericKind(ParmKind kind) {
    return kind == ParmKind::Float || kind == ParmKind::Int || kind == ParmKind::Toggle ||
           kind == ParmKind::Menu;
}

// Joins neighbouring positions into one write, relying on the map's ascending order. Positions 4,
// 5, 6 and 9 give a write of three values at 4 and one of a single value at 9; an empty map writes
// nothing. The buffer is reused, so write must finish with the pointer before it returns.
template <typename Value, typename Write>
void writeRuns(const std::map<int, Value>& values, const Write& write) {
    std::vector<Value> run;
    int start = 0;
    for (const auto& [position, value] : values) {
        if (!run.empty() && position != start + static_cast<int>(run.size())) {
            write(run.data(), start, static_cast<int>(run.size()));
            run.clear();
        }
        if (run.empty()) {
            start = position;
        }
        run.push_back(value);
    }
    // The last run has no following gap to trigger its write.
    if (!run.empty()) {
        write(run.data(), start, static_cast<int>(run.size()));
    }
}

}  // namespace

// Choices outrank the type, so an int record with three choices is a Menu, not an Int.
ParmKind pointKind(const ZV_ParmInfo& record) {
    if (record.choiceCount > 0) {
        return ParmKind::Menu;
    }
    switch (record.type) {
        case ZV_PARMTYPE_INT:
            return ParmKind::Int;
        case ZV_PARMTYPE_TOGGLE:
            return ParmKind::Toggle;
        case ZV_PARMTYPE_FLOAT:
            return ParmKind::Float;
        case ZV_PARMTYPE_STRING:
            return ParmKind::String;
        case ZV_PARMTYPE_PATH_FILE:
            return ParmKind::File;
        case ZV_PARMTYPE_PATH_FILE_GEO:
            return ParmKind::FileGeometry;
        case ZV_PARMTYPE_PATH_FILE_IMAGE:
            return ParmKind::FileImage;
        case ZV_PARMTYPE_PATH_FILE_DIR:
            return ParmKind::FileDirectory;
        default:
            return ParmKind::Other;
    }
}

bool isSavedKind(ParmKind kind) {
    // Depends on the order of ParmKind's enumerators: one added before Menu becomes a saved kind
    // too.
    return kind <= ParmKind::Menu || isRampKind(kind);
}

SavedValue readValues(const SpareNode& node, const ZV_ParmInfo& record, ParmKind kind,
                      const ValueArrays& arrays) {
    SavedValue saved;
    saved.kind = kind;
    saved.size = record.size;
    // A ramp keeps just one int here, with no expressions or keys.
    if (isRampKind(kind)) {
        saved.ints.append(valueAt(arrays.ints, record.intValueStart, 0));
        return saved;
    }
    const QByteArray name = node.text(record.nameHandle).toUtf8();
    for (int component = 0; component < record.size; ++component) {
        const std::optional<QString> expression = node.expression(name, component);
        // One entry is appended to both lists for every component, even when empty, so that
        // restoreValues can look them up by component number.
        saved.expressions.append(expression.value_or(QString()));
        // Keys are asked for only on numeric kinds without an expression, matching the order in
        // which restoreValues prefers them.
        saved.keys.append(!expression && isNumericKind(kind) ? node.keys(record.id, component)
                                                             : std::vector<ZV_KeyframeEx>());
        if (kind == ParmKind::Int || kind == ParmKind::Toggle || kind == ParmKind::Menu) {
            saved.ints.append(valueAt(arrays.ints, record.intValueStart + component, 0));
        } else if (kind == ParmKind::Float) {
            saved.floats.append(valueAt(arrays.floats, record.floatValueStart + component, 0.0f));
        } else if (isTextKind(kind)) {
            const int32_t text = valueAt(arrays.strings, record.stringValueStart + component, -1);
            saved.strings.append(node.text(text));
        }
    }
    return saved;
}

// Applies each component's expression, else its keys, else its plain value. The branch follows the
// saved kind, so the record must hold its values in the matching array. Only plain numbers are
// deferred to pending; expressions, keys and strings are written at once.
void restoreValues(const SpareNode& node, const SavedValue& saved, const ZV_ParmInfo& record,
                   PendingValues* pending) {
    // Only components present on both sides are restored: four saved into a record of three writes
    // three, and three into four leaves the last untouched.
    for (int component = 0; component < std::min(saved.size, static_cast<int>(record.size)); ++component) {
        const QString expression = saved.expressions.value(component);
        if (!expression.isEmpty()) {
            node.setExpression(record.id, component, expression);
            continue;
        }
        const std::vector<ZV_KeyframeEx> keys = saved.keys.value(component);
        if (!keys.empty()) {
            node.setKeys(record.id, component, keys);
            continue;
        }
        if (saved.kind == ParmKind::Float) {
            const float value = saved.floats.value(component);
            if (pending != nullptr) {
                // Keyed by position in the node's array, so adjacent parameters can later share
                // one write. The positions hold only while the node's layout matches the record.
                pending->floats[record.floatValueStart + component] = value;
            } else {
                node.setFloats(&value, record.floatValueStart + component, 1);
            }
        } else if (saved.kind == ParmKind::Int || saved.kind == ParmKind::Toggle ||
                   (saved.kind == ParmKind::Menu && saved.ints.value(component) < record.choiceCount)) {
            const int32_t value = saved.ints.value(component);
            if (pending != nullptr) {
                pending->ints[record.intValueStart + component] = value;
            } else {
                node.setInts(&value, record.intValueStart + component, 1);
            }
        } else if (isTextKind(saved.kind)) {
            node.setString(record.id, component, saved.strings.value(component));
        }
    }
}

// Sends ints before floats and leaves pending filled, so a second call would write the same values
// again.
void writePending(const SpareNode& node, const PendingValues& pending) {
    writeRuns(pending.ints,
              [&node](const int32_t* values, int start, int count) { node.setInts(values, start, count); });
    writeRuns(pending.floats,
              [&node](const float* values, int start, int count) { node.setFloats(values, start, count); });
}

}  // namespace ParamsPanel
