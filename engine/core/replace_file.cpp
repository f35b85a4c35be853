#include "core/replace_file.h"

#include <climits>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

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

// The file a replacement writes: path itself, or where its chain of symbolic
// links ends (a relative link is read from the folder of the link).
TrackedString replacedTarget(const char* path) {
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

// A new file beside target with a unique name, given the permission bits of
// the file it will replace, or the creation mask's default for a new file.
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

}  // namespace

ReplacingFile::ReplacingFile(const char* path) {
    if (!path || !*path) {
        return;
    }
    target_ = replacedTarget(path);
    const int fd = openTemporaryBeside(target_, temporary_);
    if (fd < 0) {
        return;
    }
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(temporary_.c_str());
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
    file_ = nullptr;
    if (!written || !closed || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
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

}  // namespace zv
