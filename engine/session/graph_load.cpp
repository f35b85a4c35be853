/*
 * Replaces a session's network by that of a document in two stages. First the text is parsed and
 * its nodes are checked into records; after that the old nodes are deleted, the timeline is
 * restored, and the new nodes are created and optionally cooked. The records point into the
 * parser's document, so the parser has to live until the nodes are made. loadGraphFile holds the
 * API mutex while loadGraph takes it again, which needs a recursive mutex.
 */
#include "session/graph_load.h"

#include <mutex>

#include <simdjson.h>

#include "core/memory_tracker.h"
#include "nodes/node_base.h"
#include "session/document_file.h"
#include "session/graph_json_members.h"
#include "session/graph_reader.h"
#include "session/session.h"

namespace zv {

namespace {

void deleteRootChildren(Session& session) {
    Session::IdList children;
    {
        // The lock covers just the collecting. It is released before deleteNode runs, and the
        // deletions work on the copied ids.
        std::lock_guard lock(session.nodeTableMutex());
        session.collectChildNodesLocked(0, 0, 0, false, children);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        session.deleteNode(*it);
    }
}

// A timeline that the session refuses keeps the session's, with a warning.
void restoreTimeline(Session& session, simdjson::dom::element root, TrackedString& warnings) {
    simdjson::dom::element timeline;
    if (geo::io::findMember(root, "timeline", timeline) && timeline.is_object()) {
        TimelineOptions options{};
        // Starting from the session's options lets absent members keep their values: a timeline
        // with just "fps" leaves start and end as they were.
        session.getTimelineOptions(&options);
        readNumberMember(timeline, "fps", options.fps);
        readNumberMember(timeline, "start", options.startTime);
        readNumberMember(timeline, "end", options.endTime);
        if (session.setTimelineOptions(&options) != Result::Success) {
            warnings += "Invalid timeline. ";
        }
    }
    double time = 0.0;
    // The time is set after the timeline, and also when the timeline was refused.
    if (readNumberMember(root, "time", time)) {
        session.setTime(time);
    }
}

}  // namespace

Result loadGraph(Session& session, std::string_view text, bool cook) {
    std::lock_guard apiLock(session.apiMutex());
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom) {
        text.remove_prefix(kBom.size());
    }
    // simdjson reads some bytes past the end of its input, hence the padded copy.
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::element nodes;
    TrackedString error;
    GraphNodeRecords records;
    if (!readGraphHeader(parser, padded, "zorvan.graph", "graph", root, nodes, error) ||
        !validateGraphNodes(session, nodes, false, records, error)) {
        session.setLastApiMessage(error);
        return Result::Failure;
    }
    // Nothing in the session's network has changed up to here. From here on problems become
    // warnings and the result is Success.
    deleteRootChildren(session);
    TrackedString warnings;
    restoreTimeline(session, root, warnings);
    GraphPathMap paths;
    // Seeds the root, so that the parent path of a node such as "/obj/a" is found in the map.
    paths[TrackedString("/obj")] = 0;
    warnings += createGraphNodes(session, records, paths, nullptr);
    if (cook) {
        for (const auto& [path, id] : paths) {
            // Id 0 is the seeded root, not a node made from the document. The map is unordered, so
            // the cooks follow no fixed order.
            if (id != 0) {
                session.cook(id, nullptr);
            }
        }
    }
    if (warnings.empty()) {
        session.setLastApiMessage("Graph loaded");
    } else {
        session.setLastApiMessage(TrackedString("Graph loaded with warnings: ") + warnings);
    }
    return Result::Success;
}

Result loadGraphFile(Session& session, const char* path, bool cook) {
    if (!path || !*path) {
        return Result::InvalidArgument;
    }
    std::lock_guard apiLock(session.apiMutex());
    TrackedString text;
    const Result read = readDocumentFile(session, path, text);
    if (read != Result::Success) {
        return read;
    }
    return loadGraph(session, text, cook);
}

}  // namespace zv
