/*
 * Composes the text of a whole session and, for the file variant, passes it on to be written to
 * disk. Node paths, types, flags and wires are first copied into records under the node-table
 * mutex. The text is then built from those records, the session's time and timeline, and the nodes
 * looked up again by id. The API mutex spans both phases.
 */
#include "session/graph_save.h"

#include <mutex>

#include "geo/io/geometry_json_text.h"
#include "nodes/node_base.h"
#include "session/document_file.h"
#include "session/graph_writer.h"
#include "session/session.h"

namespace zv {

namespace {

// Path lookups and node pointers are used only while the table lock is held; the returned records
// hold ids and values, not node pointers.
GraphSaveRecords snapshot(Session& session) {
    std::lock_guard lock(session.nodeTableMutex());
    Session::IdList ids;
    // Every node below the root in ascending id, subnet inputs left out.
    session.collectChildNodesLocked(0, 0, 0, true, ids);
    GraphSaveRecords records;
    records.reserve(ids.size());
    for (int32_t id : ids) {
        const NodeBase* node = session.getNodeLocked(id);
        GraphSaveRecord& record = records.emplace_back();
        record.nodeId = id;
        record.path = session.absolutePathLocked(id);
        record.typeName = node->typeName();
        record.geometryOperator = node->nodeType() == kGeometryOperator;
        record.display = node->displayFlag();
        record.render = node->renderFlag();
        record.writeFlags = true;
        const TrackedVector<InputSlot>& slots = node->inputs();
        // The slot number is stored with each wire, so gaps survive: with slots 0 and 2 wired, the
        // entries carry 0 and 2.
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i].source) {
                continue;
            }
            const int32_t sourceId = session.nodeIdLocked(slots[i].source);
            record.inputs.push_back(
                {static_cast<int32_t>(i), session.absolutePathLocked(sourceId), slots[i].output});
        }
    }
    return records;
}

}  // namespace

Result saveGraph(Session& session, TrackedString& out, std::size_t limit) {
    std::lock_guard apiLock(session.apiMutex());
    const GraphSaveRecords records = snapshot(session);
    TimelineOptions timeline{};
    session.getTimelineOptions(&timeline);
    out.clear();
    out += "{\n  \"format\": \"zorvan.graph\",\n  \"version\": 1,\n  \"time\": ";
    geo::io::appendJsonNumber(out, session.time());
    out += ",\n  \"timeline\": {\"fps\": ";
    geo::io::appendJsonNumber(out, timeline.fps);
    out += ", \"start\": ";
    geo::io::appendJsonNumber(out, timeline.startTime);
    out += ", \"end\": ";
    geo::io::appendJsonNumber(out, timeline.endTime);
    out += "},\n  \"nodes\": [";
    const bool written = writeGraphNodes(session, out, records, GraphPathFunction(), limit);
    out += records.empty() ? "]\n}\n" : "\n  ]\n}\n";
    // The writer tests the limit only while adding geometry, so the finished length, closing
    // brackets included, is tested here too.
    if (!written || out.size() > limit) {
        // Swapping with a fresh string also gives up the large buffer, which clear() may keep.
        TrackedString().swap(out);
        session.setLastApiMessage("Graph document too large.");
        return Result::Failure;
    }
    return Result::Success;
}

Result saveGraphFile(Session& session, const char* path) {
    if (!path || !*path) {
        return Result::InvalidArgument;
    }
    TrackedString text;
    const Result composed = saveGraph(session, text, kLargestDocumentFile);
    return composed == Result::Success ? replaceDocumentFile(path, text) : composed;
}

}  // namespace zv
