#pragma once

// Opening files that a document names: only regular files are opened, and
// opening never waits (a FIFO without a writer, a device).

#include <cstdio>

namespace zv::geo {

// path opened for binary reading when it names a regular file (links
// followed); null for anything else or when it does not open.
std::FILE* openRegularFile(const char* path);

}  // namespace zv::geo
