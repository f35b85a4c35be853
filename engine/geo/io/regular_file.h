#pragma once

// Opening files that a document names: only regular files are read, and
// opening never waits (a FIFO without a writer, a device).

#include <cstdio>

namespace zv::geo::io {

// path opened for binary reading when it names a regular file (links
// followed), else null. opened tells whether the path opened at all: a
// FIFO, a device or a directory opens but is not returned.
std::FILE* openRegularFile(const char* path, bool& opened);

}  // namespace zv::geo::io
