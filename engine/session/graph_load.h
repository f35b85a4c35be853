// Loading a graph document into a session, from a text or a file.
#pragma once

#include <string_view>

namespace zv {

class Session;

// Replaces the network below "/obj" with the document's nodes and restores
// the timeline and time; with cook set, queues a cook of every node made.
// 0 when loaded (the call-result message "Graph loaded", or "Graph loaded
// with warnings: " and the warnings), 1 with the reason as the call-result
// message when the document is refused; the session is then unchanged.
// Holds the session's API mutex throughout.
int loadGraph(Session& session, std::string_view text, bool cook);

// Reads the whole file and loads it; 6 for a null or empty path, 1 when the
// file cannot be opened or read (nothing loaded, no message set), 1 with the
// reason as the call-result message for a path that names no regular file
// or a file larger than the parser takes (refused before it is read).
int loadGraphFile(Session& session, const char* path, bool cook);

}  // namespace zv
