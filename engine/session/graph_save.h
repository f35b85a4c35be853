// Saving a session as a graph document, to a text or a file.
#pragma once

#include "core/memory_tracker.h"
#include "session/result.h"

namespace zv {

class Session;

// Replaces out with the graph document of the session. Holds the session's
// API mutex throughout and the node-table mutex while it lists the nodes.
// Returns Success.
Result saveGraph(Session& session, TrackedString& out);

// Writes the graph document to a temporary file beside path and renames it
// over path, so that a failed save leaves any previous file as it was.
// Success, Failure when the file cannot be written, InvalidArgument for a
// null or empty path.
Result saveGraphFile(Session& session, const char* path);

}  // namespace zv
