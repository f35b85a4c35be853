// Graph documents through the C API: load, cook every node, read every node
// and its cooked geometry back, save, load the saved text again and save once
// more. A document that loads must save to a text that loads, and that text
// must save to itself.

#include <cstddef>
#include <cstdint>
#include <string>

#include "session_reads.h"

using namespace fuzz;

namespace {

// The state every input starts from: no nodes, the session's default timeline.
constexpr const char* kEmptyGraph =
    "{\"format\": \"zorvan.graph\", \"version\": 1, \"time\": 0, "
    "\"timeline\": {\"fps\": 60, \"start\": 0, \"end\": 4}, \"nodes\": []}";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t s = session();
    if (zvLoadGraphString(s, kEmptyGraph, 0) != ZV_RESULT_SUCCESS) {
        fail("the empty graph does not load");
    }
    const std::string document(reinterpret_cast<const char*>(data), size);
    if (zvLoadGraphString(s, document.c_str(), 0) != ZV_RESULT_SUCCESS) {
        return 0;
    }
    cookAll(s);
    for (const ZV_NodeId node : allNodes(s)) {
        readNode(s, node);
    }
    const std::string first = saved(s);
    if (zvLoadGraphString(s, first.c_str(), 0) != ZV_RESULT_SUCCESS) {
        fail("a saved graph does not load", first);
    }
    const std::string second = saved(s);
    if (second != first) {
        fail("a saved graph does not save to itself", first, second);
    }
    return 0;
}
