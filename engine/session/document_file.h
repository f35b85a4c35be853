// The files of graph and asset documents: replaced whole on save, read whole
// and bounded on load.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/memory_tracker.h"
#include "session/result.h"

namespace zv {

class Session;

// The largest document the JSON parser takes in one piece: longer files are
// neither read nor written.
inline constexpr std::size_t kLargestDocumentFile = 4294967295;

// Replaces the file at path whole with text (replaceFile: a failed save
// leaves any previous file as it was). Success, or Failure when the file
// cannot be written.
Result replaceDocumentFile(const char* path, std::string_view text);

// Reads the whole file into text. Failure when it cannot be opened or read
// (no message set), Failure with the reason as the call-result message for a
// path that names no regular file or a file larger than the JSON parser takes
// (refused before it is read).
Result readDocumentFile(Session& session, const char* path, TrackedString& text);

}  // namespace zv
