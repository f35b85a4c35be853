#include "session/graph_save.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "geo/geometry_json_text.h"
#include "nodes/node_base.h"
#include "session/graph_writer.h"
#include "session/session.h"

namespace zv {

namespace {

GraphSaveRecords snapshot(Session& session) {
    std::lock_guard lock(session.nodeTableMutex());
    Session::IdList ids;
    // Every node below the root in ascending id, subnet inputs left out.
    session.collectChildNodesLocked(0, 0, 0, true, ids);
    GraphSaveRecords records;
    records.reserve(ids.size());
    for (int32_t id : ids) {
        const NodeBase* node = session.getNodeLocked(id);
        GraphSaveRecord& record = records.emplace_back();
        record.nodeId = id;
        record.path = session.absolutePathLocked(id);
        record.typeName = node->typeName();
        record.geometryOperator = node->nodeType() == kGeometryOperator;
        record.display = node->displayFlag();
        record.render = node->renderFlag();
        record.writeFlags = true;
        const TrackedVector<InputSlot>& slots = node->inputs();
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i].source) {
                continue;
            }
            const int32_t sourceId = session.nodeIdLocked(slots[i].source);
            record.inputs.push_back(
                {static_cast<int32_t>(i), session.absolutePathLocked(sourceId), slots[i].output});
        }
    }
    return records;
}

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

}  // namespace

Result saveGraph(Session& session, TrackedString& out) {
    std::lock_guard apiLock(session.apiMutex());
    const GraphSaveRecords records = snapshot(session);
    TimelineOptions timeline{};
    session.getTimelineOptions(&timeline);
    out.clear();
    out += "{\n  \"format\": \"zorvan.graph\",\n  \"version\": 1,\n  \"time\": ";
    appendJsonNumber(out, session.time());
    out += ",\n  \"timeline\": {\"fps\": ";
    appendJsonNumber(out, timeline.fps);
    out += ", \"start\": ";
    appendJsonNumber(out, timeline.startTime);
    out += ", \"end\": ";
    appendJsonNumber(out, timeline.endTime);
    out += "},\n  \"nodes\": [";
    writeGraphNodes(session, out, records, GraphPathFunction());
    out += records.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return Result::Success;
}

Result saveGraphFile(Session& session, const char* path) {
    if (!path || !*path) {
        return Result::InvalidArgument;
    }
    TrackedString text;
    saveGraph(session, text);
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

}  // namespace zv
