// Saving a session as a graph document, to a text or a file.
#pragma once

#include <cstddef>

#include "core/memory_tracker.h"
#include "geo/io/geometry_json.h"
#include "session/result.h"

namespace zv {

class Session;

// Replaces out with the graph document of the session. Holds the session's
// API mutex throughout and the node-table mutex while it lists the nodes.
// Success; Failure, with out empty and "Graph document too large." as the
// call-result message, when the text would pass `limit` bytes (checked as
// it is composed).
Result saveGraph(Session& session, TrackedString& out, std::size_t limit = geo::kLongestDocumentText);

// Writes the graph document to a uniquely named temporary file beside the
// file it replaces and renames it over that file, so that a failed save
// leaves any previous file as it was. A symbolic link is followed: its
// target is replaced, in the target's folder. The new file keeps the
// permission bits of the one it replaces (a new file gets the creation
// mask's default). Success, Failure when the file cannot be written or the
// document would be longer than the reader takes (with the message of
// saveGraph), InvalidArgument for a null or empty path.
Result saveGraphFile(Session& session, const char* path);

}  // namespace zv
