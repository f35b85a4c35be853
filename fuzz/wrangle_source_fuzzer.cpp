// Wrangle snippets through the C API: each input is the snippet of an
// attribute wrangle over a 64-point grid in a session of its own. The cook
// must end in bounded time (a wait that runs out closes the session, which
// stops the cook), and whatever it made must read back.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/valid_utf8.h"
#include "session_reads.h"

using namespace fuzz;

namespace {

constexpr const char* kGraph =
    "{\"format\": \"zorvan.graph\", \"version\": 1, \"time\": 0, "
    "\"timeline\": {\"fps\": 24, \"start\": 0, \"end\": 10}, \"nodes\": ["
    "{\"path\": \"/obj/geo1\", \"type\": \"geo\", \"parms\": {}},"
    "{\"path\": \"/obj/geo1/grid1\", \"type\": \"grid\", \"parms\": {\"rows\": 8, \"cols\": 8}},"
    "{\"path\": \"/obj/geo1/wrangle1\", \"type\": \"attribwrangle\", \"parms\": {}, "
    "\"inputs\": [{\"input\": 0, \"from\": \"/obj/geo1/grid1\", \"output\": 0}], "
    "\"flags\": {\"display\": true}}]}";

// How long one cook may take before the session is closed under it.
constexpr int64_t kCookWaitMs = 2000;

ZV_NodeId wrangleNode(uint32_t s) {
    for (const ZV_NodeId node : allNodes(s)) {
        ZV_NodeInfo info{};
        if (zvGetNodeInfo(s, node, &info) == ZV_RESULT_SUCCESS && text(s, info.nameHandle) == "wrangle1") {
            return node;
        }
    }
    fail("the wrangle node is missing");
}

int32_t snippetParm(uint32_t s, ZV_NodeId node) {
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(s, node, &info) != ZV_RESULT_SUCCESS || info.parmCount <= 0) {
        fail("the wrangle node has no parameters");
    }
    std::vector<ZV_ParmInfo> parms(static_cast<size_t>(info.parmCount));
    if (zvGetParameters(s, node, parms.data(), 0, info.parmCount) != ZV_RESULT_SUCCESS) {
        fail("the wrangle parameters do not read");
    }
    for (const ZV_ParmInfo& parm : parms) {
        if (text(s, parm.nameHandle) == "snippet") {
            return parm.id;
        }
    }
    fail("the wrangle node has no snippet");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string snippet(reinterpret_cast<const char*>(data),
                              strnlen(reinterpret_cast<const char*>(data), size));
    int32_t id = -1;
    if (zvCreateSession(&id) != ZV_RESULT_SUCCESS) {
        fail("no session");
    }
    const uint32_t s = static_cast<uint32_t>(id);
    if (zvLoadGraphString(s, kGraph, 0) != ZV_RESULT_SUCCESS) {
        fail("the wrangle graph does not load");
    }
    const ZV_NodeId node = wrangleNode(s);
    // A snippet that is not UTF-8 is refused, and the node cooks its default.
    const ZV_Result stored = zvSetParmStringValue(s, node, snippet.c_str(), snippetParm(s, node), 0);
    if (stored != (zv::isValidUtf8(snippet) ? ZV_RESULT_SUCCESS : ZV_RESULT_INVALID_ARGUMENT)) {
        fail("the snippet is not stored, or stored although it is not UTF-8", snippet);
    }
    if (zvCookNode(s, node, nullptr) != ZV_RESULT_SUCCESS) {
        fail("the cook does not start", snippet);
    }
    const ZV_Result waited = zvWaitCook(s, node, kCookWaitMs);
    if (waited == ZV_RESULT_SUCCESS) {
        readNode(s, node);
    } else if (waited != ZV_RESULT_WAIT_TIMEOUT) {
        fail("the wait for the cook fails", snippet);
    }
    if (zvCloseSession(s) != ZV_RESULT_SUCCESS) {
        fail("the session does not close", snippet);
    }
    return 0;
}
