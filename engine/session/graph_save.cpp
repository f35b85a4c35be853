#include "session/graph_save.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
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

// Creates a new file beside path that no other file has the name of.
int openTemporaryBeside(const char* path, TrackedString& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", static_cast<long>(::getpid()), counter++);
        name = path;
        name += suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

}  // namespace

int saveGraph(Session& session, TrackedString& out) {
    std::lock_guard apiLock(session.apiMutex());
    const GraphSaveRecords records = snapshot(session);
    ZV_TimelineOptions timeline{};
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
    return 0;
}

int saveGraphFile(Session& session, const char* path) {
    if (!path || !*path) {
        return 6;
    }
    TrackedString text;
    saveGraph(session, text);
    TrackedString temporary;
    const int fd = openTemporaryBeside(path, temporary);
    if (fd < 0) {
        return 1;
    }
    const bool written = writeAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path) != 0) {
        ::unlink(temporary.c_str());
        return 1;
    }
    return 0;
}

}  // namespace zv
