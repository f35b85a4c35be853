// Asset documents through the C API: load into a geometry network, cook every
// node and read everything back, compose the subnet's asset, load that text
// into a fresh network and compose it again. An asset that loads must compose
// to a text that loads, and that text must compose to itself.

#include <cstddef>
#include <cstdint>
#include <string>

#include "session_reads.h"

using namespace fuzz;

namespace {

// The network every input is loaded into: one new geometry object.
constexpr const char* kEmptyGraph =
    "{\"format\": \"zorvan.graph\", \"version\": 1, \"time\": 0, "
    "\"timeline\": {\"fps\": 60, \"start\": 0, \"end\": 4}, \"nodes\": []}";

ZV_NodeId geometryNetwork(uint32_t s) {
    ZV_NodeId id = -1;
    if (zvLoadGraphString(s, kEmptyGraph, 0) != ZV_RESULT_SUCCESS ||
        zvCreateNode(s, 0, "geo", "geo1", 0, &id) != ZV_RESULT_SUCCESS) {
        fail("no geometry network");
    }
    return id;
}

std::string composed(uint32_t s, ZV_NodeId subnet) {
    int32_t length = 0;
    if (zvGetAssetStringBufLength(s, subnet, &length) != ZV_RESULT_SUCCESS || length <= 0) {
        fail("a loaded asset does not compose");
    }
    std::string out(static_cast<size_t>(length), '\0');
    if (zvGetAssetString(s, out.data(), length) != ZV_RESULT_SUCCESS) {
        fail("the asset text is not copied");
    }
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t s = session();
    const std::string document(reinterpret_cast<const char*>(data), size);
    ZV_NodeId subnet = -1;
    if (zvLoadAssetString(s, geometryNetwork(s), document.c_str(), 0, &subnet) != ZV_RESULT_SUCCESS) {
        return 0;
    }
    cookAll(s);
    for (const ZV_NodeId node : allNodes(s)) {
        readNode(s, node);
    }
    const std::string first = composed(s, subnet);
    if (zvLoadAssetString(s, geometryNetwork(s), first.c_str(), 0, &subnet) != ZV_RESULT_SUCCESS) {
        fail("a composed asset does not load", first);
    }
    const std::string second = composed(s, subnet);
    if (second != first) {
        fail("a composed asset does not compose to itself", first, second);
    }
    return 0;
}
