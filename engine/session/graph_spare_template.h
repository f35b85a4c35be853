// Reading one element of a node's "spare" array into the record that
// Session::addSpareParm takes.
#pragma once

#include <cstdint>
#include <string_view>

#include <simdjson.h>

#include "core/memory_tracker.h"
#include "nodes/node_base.h"
#include "session/spare_parm_template.h"

namespace zv {

// The record of one spare element and the folder it goes into. The record
// points into the texts held here, so the object neither copies nor moves.
struct GraphSpareTemplate {
    GraphSpareTemplate() = default;
    GraphSpareTemplate(const GraphSpareTemplate&) = delete;
    GraphSpareTemplate& operator=(const GraphSpareTemplate&) = delete;

    SpareParmTemplate record{};
    int32_t parentIndex = -1;  // the parent folder's parameter index, -1 for the root
    TrackedString name;        // also for the warning when the record is refused

    // The texts and arrays the record points to.
    TrackedString label;
    TrackedString stringDefaults[4];
    TrackedString disableWhen;
    TrackedString hideWhen;
    TrackedVector<TrackedString> tokens;
    TrackedVector<TrackedString> itemLabels;
    TrackedVector<const char*> tokenTexts;
    TrackedVector<const char*> labelTexts;
};

// Checks the texts of one spare element (an object) before anything is
// built, since the record takes them as C strings: false with the message
// when one holds U+0000, "Invalid parameter name." for the name or the
// parent, "Invalid spare parameter." for the label, a string default, a
// menu item or a condition.
bool checkSpareTexts(simdjson::dom::element spare, TrackedString& error);

// Fills `out` afresh from `spare` (an object). A "parent" that names no
// folder of `node` appends a warning naming `path` and leaves the root.
void buildSpareTemplate(const NodeBase& node, std::string_view path, simdjson::dom::element spare,
                        TrackedString& warnings, GraphSpareTemplate& out);

}  // namespace zv
