#include "engine/main_engine.h"

#include <zorvan.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>
#include <unordered_map>

namespace {

// Polling the session's cook state after the node settled: short sleeps first,
// growing to the longest sleep, so a job that ends at once costs little and a
// long one costs the calling thread almost nothing.
constexpr std::chrono::microseconds kFirstPollSleep{20};
constexpr std::chrono::microseconds kLongestPollSleep{1000};
constexpr int32_t kSessionBusy = 4;

}  // namespace

MainEngine::~MainEngine() {
    if (open_) {
        zvCloseSession(session_);
    }
}

void MainEngine::initEngine() {
    int32_t id = 0;
    if (zvCreateSession(&id) == ZV_RESULT_SUCCESS) {
        session_ = static_cast<uint32_t>(id);
        open_ = true;
    }
    currentNetwork_ = -1;
}

void MainEngine::freeEngine() {
    zvCloseSession(session_);
    open_ = false;
}

int MainEngine::createNode(const char* typeName) {
    ZV_NodeId id = -1;
    if (zvCreateNode(session_, currentNetwork_, typeName, nullptr, 1, &id) != ZV_RESULT_SUCCESS) {
        id = -1;
    }
    std::cout << "CREATE NODE: ID = " << id << std::endl;
    return id;
}

int MainEngine::deleteNode(int nodeId) {
    return zvDeleteNode(session_, nodeId);
}

int MainEngine::connect(int outputNode, unsigned outputIndex, int inputNode, unsigned inputIndex) {
    const ZV_Result result = zvConnectNodeInput(session_, inputNode, static_cast<int32_t>(inputIndex),
                                                outputNode, static_cast<int32_t>(outputIndex));
    if (result != ZV_RESULT_SUCCESS) {
        return result;
    }
    return cookNode(inputNode);
}

bool MainEngine::disconnect(int inputNode, unsigned inputIndex) {
    if (zvDisconnectNodeInput(session_, inputNode, static_cast<int32_t>(inputIndex)) != ZV_RESULT_SUCCESS) {
        return false;
    }
    cookNode(inputNode);
    return true;
}

int MainEngine::cookNode(int nodeId) {
    if (holdingCooks_) {
        if (std::find(heldCooks_.begin(), heldCooks_.end(), nodeId) == heldCooks_.end()) {
            heldCooks_.push_back(nodeId);
        }
        return ZV_RESULT_SUCCESS;
    }
    const int queued = queueCook(nodeId);
    if (queued != ZV_RESULT_SUCCESS) {
        return queued;
    }
    return waitForCooks({nodeId});
}

int MainEngine::releaseCooks() {
    holdingCooks_ = false;
    std::vector<int> queued;
    for (const int nodeId : heldCooks_) {
        if (queueCook(nodeId) == ZV_RESULT_SUCCESS) {
            queued.push_back(nodeId);
        }
    }
    heldCooks_.clear();
    return waitForCooks(queued);
}

int MainEngine::queueCook(int nodeId) {
    ZV_CookOptions options = zvCookOptions_Create();
    options.refineCurves = 0;
    options.refineDensity = 1.0f;
    options.maxFaceSize = -1;
    return zvCookNode(session_, nodeId, &options);
}

int MainEngine::waitForCooks(const std::vector<int>& nodeIds) {
    // The nodes' own cooks are waited for on the engine's condition variable; other
    // jobs still queued or running are waited for by sleeping between polls.
    for (const int nodeId : nodeIds) {
        zvWaitCook(session_, nodeId, -1);
    }
    std::chrono::microseconds sleep = kFirstPollSleep;
    while (true) {
        int32_t state = 0;
        const ZV_Result polled = zvGetStatus(session_, ZV_STATUSTYPE_COOK_STATE, &state);
        if (polled != ZV_RESULT_SUCCESS || state != kSessionBusy) {
            return polled;
        }
        std::this_thread::sleep_for(sleep);
        sleep = std::min(sleep * 2, kLongestPollSleep);
    }
}

std::string MainEngine::getNodePath(int nodeId) {
    int32_t handle = -1;
    if (zvGetNodePath(session_, nodeId, -1, &handle) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return getStr(handle);
}

bool MainEngine::contains(int parent, int flagFilter, int nodeId) {
    const std::vector<int> children = childNodes(parent, flagFilter);
    return std::find(children.begin(), children.end(), nodeId) != children.end();
}

bool MainEngine::isNodeSubnet(int nodeId) {
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(session_, nodeId, &info) != ZV_RESULT_SUCCESS) {
        return false;
    }
    return contains(info.parentId, ZV_NODEFLAGS_NETWORK, nodeId);
}

int MainEngine::setNodeDisplay(int nodeId) {
    return zvSetNodeDisplay(session_, nodeId, 1);
}

bool MainEngine::isNodeDisplay(int nodeId) {
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(session_, nodeId, &info) != ZV_RESULT_SUCCESS) {
        return false;
    }
    return contains(info.parentId, ZV_NODEFLAGS_DISPLAY, nodeId);
}

bool MainEngine::hasDisplayFlag(int nodeId) {
    ZV_NodeInfo info{};
    return zvGetNodeInfo(session_, nodeId, &info) == ZV_RESULT_SUCCESS && info.parentId > 0;
}

std::vector<int> MainEngine::getDisplayNodes() {
    const int parent = currentNetwork_ < 1 ? rootNetwork() : currentNetwork_;
    const std::vector<int> networks = childNodes(parent, ZV_NODEFLAGS_NETWORK);
    std::vector<int> result;
    for (const int child : childNodes(parent, ZV_NODEFLAGS_DISPLAY)) {
        if (std::find(networks.begin(), networks.end(), child) != networks.end()) {
            ZV_GeoInfo geo{};
            if (zvGetDisplayGeoInfo(session_, child, &geo) == ZV_RESULT_SUCCESS) {
                result.push_back(geo.nodeId);
            }
            continue;
        }
        ZV_NodeInfo info{};
        if (zvGetNodeInfo(session_, child, &info) == ZV_RESULT_SUCCESS && info.type == 2) {
            result.push_back(child);
        }
    }
    return result;
}

std::vector<int> MainEngine::allNodes() {
    // One listing of every node below the root, put in breadth-first order through the
    // nodes' parents: a child list per node would pass over the whole node table each time.
    int32_t count = 0;
    if (zvComposeChildNodeList(session_, rootNetwork(), -1, -1, 1, &count) != ZV_RESULT_SUCCESS ||
        count < 1) {
        return {};
    }
    std::vector<int> all(static_cast<size_t>(count), 0);
    zvGetComposedChildNodeList(session_, rootNetwork(), all.data(), count);
    std::unordered_map<int, std::vector<int>> children;
    for (const int id : all) {
        ZV_NodeInfo info{};
        if (zvGetNodeInfo(session_, id, &info) == ZV_RESULT_SUCCESS) {
            children[info.parentId].push_back(id);
        }
    }
    std::vector<int> result = std::move(children[rootNetwork()]);
    for (size_t i = 0; i < result.size(); ++i) {
        if (const auto inner = children.find(result[i]); inner != children.end()) {
            result.insert(result.end(), inner->second.begin(), inner->second.end());
        }
    }
    return result;
}

std::vector<int> MainEngine::subnetInputs(int subnetId) {
    return childNodes(subnetId, ZV_NODEFLAGS_SUBNET_INPUT);
}

bool MainEngine::saveGraph(std::string& out) {
    int32_t length = 0;
    if (zvGetGraphStringBufLength(session_, &length) != ZV_RESULT_SUCCESS || length < 1) {
        return false;
    }
    std::string buffer(static_cast<size_t>(length), '\0');
    if (zvGetGraphString(session_, buffer.data(), length) != ZV_RESULT_SUCCESS) {
        return false;
    }
    buffer.resize(buffer.find('\0'));
    out = std::move(buffer);
    return true;
}

bool MainEngine::loadGraph(const std::string& text) {
    if (zvLoadGraphString(session_, text.c_str(), 1) != ZV_RESULT_SUCCESS) {
        return false;
    }
    currentNetwork_ = -1;
    return true;
}

bool MainEngine::saveAsset(int nodeId, std::string& out) {
    int32_t length = 0;
    if (zvGetAssetStringBufLength(session_, nodeId, &length) != ZV_RESULT_SUCCESS || length < 1) {
        return false;
    }
    std::string buffer(static_cast<size_t>(length), '\0');
    if (zvGetAssetString(session_, buffer.data(), length) != ZV_RESULT_SUCCESS) {
        return false;
    }
    buffer.resize(buffer.find('\0'));
    out = std::move(buffer);
    return true;
}

int MainEngine::loadAsset(const std::string& text) {
    int32_t id = -1;
    if (zvLoadAssetString(session_, currentNetwork_, text.c_str(), 1, &id) != ZV_RESULT_SUCCESS) {
        return -1;
    }
    return id;
}

std::string MainEngine::callResultMessage() {
    int32_t length = 0;
    if (zvGetStatusStringBufLength(session_, ZV_STATUSTYPE_CALL_RESULT, ZV_STATUSVERBOSITY_ERRORS, &length) !=
            ZV_RESULT_SUCCESS ||
        length <= 0) {
        return {};
    }
    std::string buffer(static_cast<size_t>(length), '\0');
    if (zvGetStatusString(session_, ZV_STATUSTYPE_CALL_RESULT, buffer.data(), length) != ZV_RESULT_SUCCESS) {
        return {};
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string MainEngine::getStr(int handle) {
    if (handle < 0) {
        return {};
    }
    int32_t length = 0;
    if (zvGetStringBufLength(session_, handle, &length) != ZV_RESULT_SUCCESS || length < 1) {
        return {};
    }
    std::string buffer(static_cast<size_t>(length), '\0');
    zvGetString(session_, handle, buffer.data(), length);
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::vector<int> MainEngine::childNodes(int parent, int flagFilter) {
    int32_t count = 0;
    if (zvComposeChildNodeList(session_, parent, -1, flagFilter, 0, &count) != ZV_RESULT_SUCCESS ||
        count < 1) {
        return {};
    }
    std::vector<int> ids(static_cast<size_t>(count), 0);
    zvGetComposedChildNodeList(session_, parent, ids.data(), count);
    return ids;
}
