#include "session/document_file.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <simdjson.h>

#include "session/session.h"

namespace zv {

namespace {

// Writes all bytes to fd; false on any failure.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The process's file-creation mask; read from the process status where the
// system offers it, since setting and restoring the mask races with other
// threads creating files.
mode_t currentUmask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status)) {
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        }
        std::fclose(status);
        if (found) {
            return static_cast<mode_t>(mask);
        }
    }
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The file a save replaces: path itself, or where its chain of symbolic
// links ends (a relative link is read from the folder of the link).
TrackedString saveTarget(const char* path) {
    TrackedString target(path);
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            break;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), link, sizeof link);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof link)) {
            break;
        }
        const std::string_view next(link, static_cast<size_t>(n));
        if (next.front() == '/') {
            target.assign(next.data(), next.size());
            continue;
        }
        const size_t slash = target.rfind('/');
        target.resize(slash == TrackedString::npos ? 0 : slash + 1);
        target.append(next.data(), next.size());
    }
    return target;
}

// A new file beside target with a unique name (mkstemp), given the
// permission bits of the file it will replace, or the creation mask's
// default for a new file.
int openTemporaryBeside(const TrackedString& target, TrackedString& name) {
    name = target;
    name += ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    const mode_t mode = ::stat(target.c_str(), &info) == 0 ? info.st_mode & 07777 : 0666 & ~currentUmask();
    if (::fchmod(fd, mode) != 0) {
        ::close(fd);
        ::unlink(name.c_str());
        return -1;
    }
    return fd;
}

constexpr uint64_t kLargestDocument = kLargestDocumentFile;
static_assert(kLargestDocument == simdjson::SIMDJSON_MAXSIZE_BYTES);

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

}  // namespace

Result replaceDocumentFile(const char* path, std::string_view text) {
    const TrackedString target = saveTarget(path);
    TrackedString temporary;
    const int fd = openTemporaryBeside(target, temporary);
    if (fd < 0) {
        return Result::Failure;
    }
    const bool written = writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return Result::Failure;
    }
    return Result::Success;
}

Result readDocumentFile(Session& session, const char* path, TrackedString& text) {
    // Non-blocking, so that opening a fifo does not wait for a writer.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return Result::Failure;
    }
    const FileCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        session.setLastApiMessage(TrackedString("Cannot load ") + path + ": not a regular file.");
        return Result::Failure;
    }
    if (static_cast<uint64_t>(info.st_size) > kLargestDocument) {
        session.setLastApiMessage(TrackedString("Cannot load ") + path + ": the file is too large.");
        return Result::Failure;
    }
    text.clear();
    text.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Result::Failure;
        }
        if (n == 0) {
            break;
        }
        // A file that grows while it is read is still held to the limit.
        if (text.size() + static_cast<size_t>(n) > kLargestDocument) {
            session.setLastApiMessage(TrackedString("Cannot load ") + path + ": the file is too large.");
            return Result::Failure;
        }
        text.append(chunk, static_cast<size_t>(n));
    }
    return Result::Success;
}

}  // namespace zv
