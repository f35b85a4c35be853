// The node objects of graph and asset documents, written from snapshot
// records and the live nodes they name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/memory_tracker.h"

namespace zv {

class Session;

struct GraphSaveInput {
    int32_t input = 0;
    TrackedString sourcePath;
    int32_t output = 0;
};

// One node as taken while the node table is locked.
struct GraphSaveRecord {
    int32_t nodeId = 0;
    TrackedString path;
    TrackedString typeName;
    TrackedVector<GraphSaveInput> inputs;
    bool geometryOperator = false;
    bool display = false;
    bool render = false;
    // Whether the "flags" member may be written.
    bool writeFlags = true;
};

using GraphSaveRecords = TrackedVector<GraphSaveRecord>;

// Rewrites the expression text of a component of the node with that id.
using GraphPathFunction = std::function<TrackedString(int32_t nodeId, std::string_view text)>;

// Appends one node object per record, "\n    {" before the first and
// ",\n    {" before each later one; nothing for no records. A node deleted
// since the snapshot is written from its record alone. The caller keeps
// other threads from changing the nodes meanwhile. False, with out cut
// anywhere, when a node's geometry would take out beyond `limit` bytes.
bool writeGraphNodes(Session& session, TrackedString& out, const GraphSaveRecords& records,
                     const GraphPathFunction& pathFunction, std::size_t limit);

// Appends the member `name` of a "flags" object when value differs from
// defaultValue, preceded by ", " unless first; then clears first.
void writeGraphFlag(TrackedString& out, bool& first, const char* name, bool value, bool defaultValue);

}  // namespace zv
