// The fixed table of node types the session creates by type name, and the
// normalisation of a requested type name.
#pragma once

#include <span>
#include <string_view>

#include "core/memory_tracker.h"
#include "nodes/node_factories.h"

namespace zv {

enum class OperatorLevel { Object, Sop };

struct OperatorType {
    const char* name;
    OperatorLevel level;
    // Null while the class is not available: the row is then unknown.
    NodeFactory factory;
};

// Every row of the table, available or not, in table order.
std::span<const OperatorType> operatorTypes();

// The available type of that name at that level; null when there is none.
const OperatorType* findOperatorType(std::string_view name, OperatorLevel level);

// A requested type name after lower-casing, prefix removal and alias mapping.
struct NormalisedType {
    TrackedString text;
    // The available type at each level; null where the text names none there
    // or where a prefix excludes that level.
    const OperatorType* object = nullptr;
    const OperatorType* sop = nullptr;

    bool known() const { return object || sop; }
    const OperatorType* forLevel(OperatorLevel level) const {
        return level == OperatorLevel::Object ? object : sop;
    }
};

NormalisedType normaliseTypeName(std::string_view typeName);

}  // namespace zv
