// Loading an asset document as a new geometry subnet inside a network.
#include <mutex>
#include <string_view>

#include <simdjson.h>

#include "session/graph_reader.h"
#include "session/session.h"

namespace zv {

namespace {

// The asset holds one subnet at its top and everything else inside it.
bool checkAssetShape(const GraphNodeRecords& records, TrackedString& error) {
    // Testing empty() first keeps front() from being read on an empty list. An empty parentPath
    // marks a record as lying at the top of the document.
    if (records.empty() || !records.front().parentPath.empty() || records.front().type != "subnet") {
        error = "The asset must start with a SOP subnet.";
        return false;
    }
    for (size_t i = 1; i < records.size(); ++i) {
        if (records[i].parentPath.empty()) {
            error = "The asset must contain a single SOP subnet.";
            return false;
        }
    }
    return true;
}

}  // namespace

Result Session::loadAsset(std::string_view text, int32_t parentId, bool cook, int32_t* outId) {
    std::lock_guard apiLock(apiMutex_);
    const simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::element nodes;
    TrackedString error;
    GraphNodeRecords records;
    // The checks run left to right and stop at the first failure, all before createGraphNodes, so
    // a rejected document creates no nodes and leaves outId unwritten.
    if (!readGraphHeader(parser, padded, "zorvan.asset", "asset", root, nodes, error) ||
        !validateGraphNodes(*this, nodes, true, records, error) || !checkAssetShape(records, error)) {
        setLastApiMessage(error);
        return Result::Failure;
    }
    GraphPathMap paths;
    // The top record has an empty parentPath, so this entry is what places it in the network
    // parentId.
    paths[TrackedString()] = parentId;
    Result firstCreationCode = Result::Success;
    const TrackedString warnings = createGraphNodes(*this, records, paths, &firstCreationCode);
    // Success hangs on the subnet having an entry in paths; problems with inner nodes end up only
    // as warnings.
    const auto subnet = paths.find(records.front().path);
    if (subnet == paths.end()) {
        setLastApiMessage("Cannot create the asset subnet in this network.");
        return firstCreationCode == Result::Success ? Result::Failure : firstCreationCode;
    }
    if (outId) {
        *outId = subnet->second;
    }
    // The result of cook is dropped, so a refused cook job still leaves the load a Success.
    if (cook) {
        this->cook(subnet->second, nullptr);
    }
    if (warnings.empty()) {
        setLastApiMessage("Asset loaded");
    } else {
        setLastApiMessage(TrackedString("Asset loaded with warnings: ") + warnings);
    }
    return Result::Success;
}

}  // namespace zv
