/*
 * Saves a document through a whole-file replacement and loads one into memory under a fixed size
 * limit. Loading opens the path first and then examines the open descriptor, so the checks apply
 * to the very file that is read. The size is tested before reading and again with every chunk. A
 * wrong file kind or size also leaves a message in the session, while open and read errors only
 * return Failure.
 */
#include "session/document_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <simdjson.h>

#include "core/replace_file.h"
#include "session/session.h"

namespace zv {

namespace {

// The largest document the JSON parser takes in one piece.
constexpr uint64_t kLargestDocument = kLargestDocumentFile;
static_assert(kLargestDocument == simdjson::SIMDJSON_MAXSIZE_BYTES);

// Closes the descriptor on every way out of the reader, early returns included.
struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

}  // namespace

Result replaceDocumentFile(const char* path, std::string_view text) {
    return replaceFile(path, text.data(), text.size()) ? Result::Success : Result::Failure;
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
    // The reported size only saves reallocations; the loop reads until end of file, whatever the
    // length turns out to be.
    text.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any data arrived, so the same read is tried again.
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
