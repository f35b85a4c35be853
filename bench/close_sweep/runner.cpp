/*
 * Turns a case into a graph document, loads it in a fresh session and times one thing there: the
 * operator's cook or the close that cuts it short. cookThrough, closeAt and sourceCounts share
 * prepare, which cooks the nodes ahead of the operator first, so that their time stays out of the
 * measurement. The two timed paths then start the clock, start the operator's cook and wait in
 * waitUntil for its end or a deadline. The Session each one holds closes the engine session on
 * every way out.
 */
#include "runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sources.h"
#include "zorvan.h"

namespace zv::sweep {

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Null for a name not in the table, which prepare reports as the reason the case did not load.
const char* sourceNodes(const std::string& name) {
    for (const Source& s : sources()) {
        if (name == s.name) {
            return s.nodes;
        }
    }
    return nullptr;
}

// The parameters are pasted in as they stand, so they must already be a JSON object. Each input is
// wired to output 0 of /obj/g/src: two inputs give entries 0 and 1 with the same "from".
std::string operatorNode(const Case& c) {
    std::string node = R"({"path": "/obj/g/op", "type": ")" + c.op + R"(", "parms": )" + c.parms;
    if (c.inputs > 0) {
        node += R"(, "inputs": [)";
        for (int i = 0; i < c.inputs; ++i) {
            node += (i ? ", " : "") + std::string(R"({"input": )") + std::to_string(i) +
                    R"(, "from": "/obj/g/src", "output": 0})";
        }
        node += "]";
    }
    return node + "}";
}

std::string statusText(uint32_t session, ZV_StatusType type) {
    int32_t length = 0;
    if (zvGetStatusStringBufLength(session, type, ZV_STATUSVERBOSITY_ERRORS, &length) != ZV_RESULT_SUCCESS ||
        length < 1) {
        return {};
    }
    // The length counts the terminating null, so the buffer is filled whole and then cut by one.
    std::string out(static_cast<size_t>(length), '\0');
    zvGetStatusString(session, type, out.data(), length);
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

// The first error of the node's last cook, without its "Error: ".
std::string cookError(uint32_t session, ZV_NodeId node) {
    // Composing comes first: the call that fetches the text names no node and returns what was
    // composed last in the session.
    int32_t length = 0;
    if (zvComposeNodeCookResult(session, node, ZV_STATUSVERBOSITY_ERRORS, &length) != ZV_RESULT_SUCCESS ||
        length < 1) {
        return {};
    }
    std::string out(static_cast<size_t>(length), '\0');
    zvGetComposedNodeCookResult(session, out.data(), length);
    // Without a newline, find gives npos and the minimum falls to length - 1, which drops only the
    // terminating null.
    out.resize(std::min(out.find('\n'), static_cast<size_t>(length - 1)));
    const std::string head = "Error: ";
    return out.starts_with(head) ? out.substr(head.size()) : out;
}

int32_t cookState(uint32_t session, ZV_NodeId node) {
    // Starts at -1, which matches neither state the callers test for: 3, taken as a finished cook,
    // and 4, taken as one that ended otherwise.
    int32_t state = -1;
    zvGetCookState(session, node, &state);
    return state;
}

// A session that closes when it goes out of scope, unless closed before.
class Session {
public:
    Session() {
        int32_t id = -1;
        open_ = zvCreateSession(&id) == ZV_RESULT_SUCCESS;
        id_ = static_cast<uint32_t>(id);
    }
    ~Session() { close(); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    uint32_t id() const { return id_; }
    bool open() const { return open_; }
    // The close's time.
    double close() {
        if (!open_) {
            return 0;
        }
        // Cleared before the call, so a timed close is not repeated by the destructor; a second
        // call returns 0.
        open_ = false;
        const auto start = Clock::now();
        zvCloseSession(id_);
        return seconds(Clock::now() - start);
    }

private:
    uint32_t id_ = 0;
    bool open_ = false;
};

// The case loaded and every node but the operator cooked: the operator's
// id, or -1 with the reason.
ZV_NodeId prepare(const Case& c, Session& session, std::string& why) {
    std::string nodes;
    if (!c.source.empty()) {
        const char* source = sourceNodes(c.source);
        if (!source) {
            why = "no source " + c.source;
            return -1;
        }
        nodes = std::string(source) + ", ";
    }
    // The operator is written last because the last id of the composed list is returned as the
    // operator's.
    nodes += operatorNode(c);
    const std::string doc =
        R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )" + nodes +
        "]}";
    if (!session.open()) {
        why = "no session";
        return -1;
    }
    const uint32_t s = session.id();
    if (zvLoadGraphString(s, doc.c_str(), 0) != ZV_RESULT_SUCCESS) {
        why = statusText(s, ZV_STATUSTYPE_CALL_RESULT);
        return -1;
    }
    // A load can return success and still have something to report, so any text but this exact one
    // is handed back as the reason.
    const std::string loaded = statusText(s, ZV_STATUSTYPE_CALL_RESULT);
    if (loaded != "Graph loaded") {
        why = loaded;
        return -1;
    }
    int32_t count = 0;
    if (zvComposeChildNodeList(s, 0, -1, -1, 1, &count) != ZV_RESULT_SUCCESS || count < 1) {
        why = "no nodes";
        return -1;
    }
    std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
    zvGetComposedChildNodeList(s, 0, ids.data(), count);
    // Stops short of the last id, the operator, which must stay uncooked for the callers to time.
    // Nodes that have children, such as the enclosing geo, are passed over.
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
        ZV_NodeInfo info{};
        if (zvGetNodeInfo(s, ids[i], &info) == ZV_RESULT_SUCCESS && info.childCount == 0) {
            zvCookNode(s, ids[i], nullptr);
            zvWaitCook(s, ids[i], -1);
            if (cookState(s, ids[i]) != 3) {
                why = "the source did not cook: " + cookError(s, ids[i]);
                return -1;
            }
        }
    }
    return ids.back();
}

// Waits until the node's cook ends or `until` comes; whether it ended.
bool waitUntil(uint32_t session, ZV_NodeId node, Clock::time_point until) {
    for (;;) {
        // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as none and stopping
        // before `until`. A wait that returns without success goes round again with the time that
        // remains.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            // The deadline has come, but the cook may have ended just then; the state decides.
            const int32_t state = cookState(session, node);
            return state == 3 || state == 4;
        }
        if (zvWaitCook(session, node, left) == ZV_RESULT_SUCCESS) {
            return true;
        }
    }
}

Clock::time_point after(Clock::time_point start, double s) {
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

Cook cookThrough(const Case& c, double cap) {
    Cook cook;
    Session session;
    // A case that does not load returns with `end` still at its initial kNotLoaded and only the
    // message filled in.
    const ZV_NodeId op = prepare(c, session, cook.message);
    if (op < 0) {
        return cook;
    }
    const auto start = Clock::now();
    zvCookNode(session.id(), op, nullptr);
    if (!waitUntil(session.id(), op, after(start, cap))) {
        cook.end = Cook::End::kCapped;
        // The cap itself, not the measured time: the caller takes tenths of it, so a cap of 30
        // puts the closes at 3 to 27 s.
        cook.seconds = cap;
        cook.capClose = session.close();
        return cook;
    }
    // Read before the state and the error text are asked for, so those calls are not counted.
    cook.seconds = seconds(Clock::now() - start);
    if (cookState(session.id(), op) == 3) {
        cook.end = Cook::End::kDone;
    } else {
        cook.end = Cook::End::kFailed;
        cook.message = cookError(session.id(), op);
    }
    return cook;
}

Close closeAt(const Case& c, double at) {
    Close close;
    Session session;
    std::string why;
    const ZV_NodeId op = prepare(c, session, why);
    if (op < 0) {
        // The reason is dropped here; the caller sees only kNotLoaded.
        return close;
    }
    const auto start = Clock::now();
    zvCookNode(session.id(), op, nullptr);
    if (waitUntil(session.id(), op, after(start, at))) {
        close.end = Close::End::kEnded;
        // The caller can use this as a new cook time. A cook first timed at 2 s that ends at 1.7
        // s, before the moment at 1.8, has its closes start over from 0.17 to 1.53 s.
        close.seconds = seconds(Clock::now() - start);
        if (cookState(session.id(), op) != 3) {
            close.message = cookError(session.id(), op);
        }
        return close;
    }
    close.end = Close::End::kClosed;
    close.seconds = session.close();
    return close;
}

std::string sourceCounts(const char* source) {
    // A null operator on one input: prepare cooks the source, and the counts are read from the
    // null node's own cook.
    Case c{source, "null", source, "{}", 1};
    Session session;
    std::string why;
    const ZV_NodeId op = prepare(c, session, why);
    if (op < 0) {
        return why;
    }
    const uint32_t s = session.id();
    // Whole faces, not fans.
    ZV_CookOptions options = zvCookOptions_Create();
    options.maxFaceSize = 0;
    zvCookNode(s, op, &options);
    zvWaitCook(s, op, -1);
    ZV_GeoInfo geo{};
    if (zvGetGeoInfo(s, op, &geo) != ZV_RESULT_SUCCESS) {
        return statusText(s, ZV_STATUSTYPE_CALL_RESULT);
    }
    std::string out;
    for (int32_t p = 0; p < geo.partCount; ++p) {
        ZV_PartInfo part{};
        if (zvGetPartInfo(s, op, p, &part) != ZV_RESULT_SUCCESS) {
            return statusText(s, ZV_STATUSTYPE_CALL_RESULT);
        }
        // Points are given for the first part alone, faces or curves for each. One mesh part of 8
        // points, 6 faces and 24 vertices reads "8 points, 6 closed polygons of 24 vertices".
        if (p == 0) {
            out = std::to_string(part.pointCount) + " points";
        }
        out += ", " + std::to_string(part.faceCount);
        if (part.type == ZV_PARTTYPE_MESH) {
            out += " closed polygons";
        } else {
            ZV_CurveInfo curves{};
            zvGetCurveInfo(s, op, p, &curves);
            out += std::string(curves.isClosed ? " closed" : " open") +
                   (curves.curveType == ZV_CURVETYPE_LINEAR ? " polylines" : " curves");
        }
        out += " of " + std::to_string(part.vertexCount) + " vertices";
    }
    return out.empty() ? "no parts" : out;
}

}  // namespace zv::sweep
