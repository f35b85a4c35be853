#pragma once

// Replacing a file whole: the bytes go to a uniquely named new file beside the
// target, which is renamed over the target only after it is written, synced
// and closed, so a failure leaves an earlier file as it was. A symbolic link
// is followed: its target is replaced, in the target's folder. The new file
// keeps the permission bits of the one it replaces (a new file gets the
// creation mask's default).

#include <cstddef>
#include <cstdio>

#include "core/memory_tracker.h"

namespace zv {

class ReplacingFile {
public:
    // Creates the temporary file beside path's target; file() is null when it cannot.
    explicit ReplacingFile(const char* path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    std::FILE* file() const { return file_; }
    // Flushes, syncs and closes the file and renames it over the target;
    // false (and the temporary file removed) when any step fails.
    bool commit();

private:
    TrackedString target_;
    TrackedString temporary_;
    std::FILE* file_ = nullptr;
};

// Writes size bytes as the whole new content of path.
bool replaceFile(const char* path, const void* data, size_t size);

}  // namespace zv
