/*
 * Writes a file through a temporary sibling that is renamed over the target only once its data is
 * flushed and synced, so the path shows either the old contents or the complete new ones. The
 * constructor creates the temporary, callers write through file(), and commit() publishes it; an
 * object destroyed without a commit removes its temporary.
 */
#include "geo/io/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zv::geo {

ReplacingFile::ReplacingFile(const char* path) : path_(path) {
    if (!path || !*path) {
        return;
    }
    static std::atomic<unsigned> counter{0};
    // O_EXCL refuses a name that is already taken, so a leftover temporary costs one attempt and
    // the next counter value is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", static_cast<long>(::getpid()), counter++);
        temporary_ = path;
        temporary_ += suffix;
        const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file_ = ::fdopen(fd, "wb");
            if (!file_) {
                ::close(fd);
                ::unlink(temporary_.c_str());
            }
            return;
        }
        if (errno != EEXIST) {
            return;
        }
    }
}

ReplacingFile::~ReplacingFile() {
    if (file_) {
        std::fclose(file_);
        ::unlink(temporary_.c_str());
    }
}

bool ReplacingFile::commit() {
    if (!file_) {
        return false;
    }
    const bool written = std::fflush(file_) == 0 && !std::ferror(file_) && ::fsync(::fileno(file_)) == 0;
    const bool closed = std::fclose(file_) == 0;
    // The stream is gone even when fclose fails; null keeps the destructor from closing it again.
    file_ = nullptr;
    if (!written || !closed || std::rename(temporary_.c_str(), path_) != 0) {
        ::unlink(temporary_.c_str());
        return false;
    }
    return true;
}

bool replaceFile(const char* path, const void* data, size_t size) {
    ReplacingFile out(path);
    if (!out.file()) {
        return false;
    }
    if (size > 0 && std::fwrite(data, 1, size, out.file()) != size) {
        return false;
    }
    return out.commit();
}

}  // namespace zv::geo
