// Reading of one parameter component and of key lists from a graph or asset
// document while its nodes are built.
#pragma once

#include <cstdint>

#include <simdjson.h>

#include "core/memory_tracker.h"
#include "nodes/ch/key.h"
#include "nodes/node_base.h"

namespace zv {

struct PendingKeys {
    int32_t nodeId = 0;
    int32_t parmIndex = 0;
    int32_t component = 0;
    ch::KeyList keys;
};

struct PendingExpression {
    int32_t nodeId = 0;
    int32_t parmIndex = 0;
    int32_t component = 0;
    TrackedString text;
};

// Keys and expressions are applied once every node of the document exists.
struct GraphPending {
    TrackedVector<PendingKeys> keys;
    TrackedVector<PendingExpression> expressions;
};

// One parameter entry of a node under construction.
struct GraphParmContext {
    int32_t nodeId = 0;
    NodeBase* node = nullptr;
    int32_t parmIndex = 0;
    params::Parm* parm = nullptr;
    std::string_view path;
    std::string_view parmName;
    TrackedString* warnings = nullptr;
    GraphPending* pending = nullptr;
};

// Reads a "keys" array; on failure returns false with the reason.
bool readGraphKeys(simdjson::dom::element keys, ch::KeyList& out, TrackedString& reason);

// Whether a "parms" value, one component's or an array of them, gives an
// expression that holds U+0000, which no expression takes.
bool holdsNulExpression(simdjson::dom::element value);

// Applies one component value: stores it, sets a multiparm count, queues an
// expression or key list, appends a warning, or ignores an unusable value.
void applyGraphParmValue(const GraphParmContext& context, int32_t component, simdjson::dom::element value);

}  // namespace zv
