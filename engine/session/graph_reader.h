// The steps of reading a graph or asset document: the header, the check of
// every node into records, and the building of the network from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include <simdjson.h>

#include "core/detail.h"
#include "core/math/mat4.h"
#include "core/memory_tracker.h"

namespace zv {

class Session;

struct GraphInputLink {
    int32_t input = 0;
    TrackedString sourcePath;
    int32_t output = 0;
};

struct GraphParmEntry {
    TrackedString name;
    simdjson::dom::element value;
};

// One validated node of a document; its elements point into the parsed
// document, which outlives the records.
struct GraphNodeRecord {
    TrackedString path;
    TrackedString parentPath;
    TrackedString name;
    TrackedString type;
    TrackedVector<GraphParmEntry> parms;
    TrackedVector<simdjson::dom::element> spares;
    TrackedVector<GraphInputLink> inputs;
    int32_t display = -1;  // -1 not given, 0 off, 1 on
    int32_t render = -1;
    bool hasPreTransform = false;
    math::Mat4 preTransform;
    bool editableInput = false;
    std::shared_ptr<geo::Detail> geometry;
};

using GraphNodeRecords = TrackedVector<GraphNodeRecord>;

struct PathHash {
    size_t operator()(const TrackedString& s) const { return std::hash<std::string_view>()(s); }
};
// Document paths of the nodes made so far, seeded by the caller.
using GraphPathMap = std::unordered_map<TrackedString, int32_t, PathHash, std::equal_to<TrackedString>,
                                        TrackingAllocator<std::pair<const TrackedString, int32_t>>>;

// Parses the padded text and checks "format" (formatId), "version" and
// "nodes"; kindWord ("graph", "asset") goes into the messages.
bool readGraphHeader(simdjson::dom::parser& parser, const simdjson::padded_string& text,
                     std::string_view formatId, std::string_view kindWord, simdjson::dom::element& root,
                     simdjson::dom::element& nodes, TrackedString& error);

// Checks every node before anything changes; the first problem stops the
// walk with its message.
bool validateGraphNodes(Session& session, simdjson::dom::element nodes, bool asset, GraphNodeRecords& out,
                        TrackedString& error);

// Creates, sets up and connects the nodes of the records, then applies keys
// and expressions; returns the warnings, each ending in a space. The first
// failed creation code goes to firstCreationCode when it holds 0.
TrackedString createGraphNodes(Session& session, const GraphNodeRecords& records, GraphPathMap& paths,
                               int32_t* firstCreationCode);

}  // namespace zv
