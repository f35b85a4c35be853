// Loading a graph document into a session, from a text or a file.
#pragma once

#include <string_view>

#include "session/result.h"

namespace zv {

class Session;

// Replaces the network below "/obj" with the document's nodes and restores
// the timeline and time; with cook set, queues a cook of every node made.
// Success when loaded (the call-result message "Graph loaded", or "Graph
// loaded with warnings: " and the warnings), Failure with the reason as the
// call-result message when the document is refused; the session is then
// unchanged.
// Holds the session's API mutex throughout.
Result loadGraph(Session& session, std::string_view text, bool cook);

// Reads the whole file and loads it; InvalidArgument for a null or empty
// path, Failure when the file cannot be opened or read (nothing loaded, no
// message set), Failure with the reason as the call-result message for a path
// that names no regular file or a file larger than the parser takes (refused
// before it is read).
Result loadGraphFile(Session& session, const char* path, bool cook);

}  // namespace zv
