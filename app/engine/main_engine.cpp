#include "engine/main_engine.h"

#include <zorvan.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <thread>
#include <unordered_map>

#include "engine/capi.h"

namespace {

// Polling the session's cook state after the node settled: short sleeps first,
// growing to the longest sleep, so a job that ends at once costs little and a
// long one costs the calling thread almost nothing.
constexpr std::chrono::microseconds kFirstPollSleep{20};
constexpr std::chrono::microseconds kLongestPollSleep{1000};
constexpr int32_t kSessionBusy = 4;

// A document the engine wrote; an empty one is a failed read and leaves out as it was.
bool takeDocument(const QByteArray& document, std::string& out) {
    if (document.isEmpty()) {
        return false;
    }
    out = document.toStdString();
    return true;
}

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
    return CApi(session_).nodePath(nodeId).toStdString();
}

bool MainEngine::contains(int parent, int flagFilter, int nodeId) {
    const std::vector<int> children = childNodes(parent, flagFilter);
    return std::find(children.begin(), children.end(), nodeId) != children.end();
}

bool MainEngine::isNodeSubnet(int nodeId) {
    const std::optional<ZV_NodeInfo> info = CApi(session_).nodeInfo(nodeId);
    return info && contains(info->parentId, ZV_NODEFLAGS_NETWORK, nodeId);
}

int MainEngine::setNodeDisplay(int nodeId) {
    return zvSetNodeDisplay(session_, nodeId, 1);
}

bool MainEngine::isNodeDisplay(int nodeId) {
    const std::optional<ZV_NodeInfo> info = CApi(session_).nodeInfo(nodeId);
    return info && contains(info->parentId, ZV_NODEFLAGS_DISPLAY, nodeId);
}

bool MainEngine::hasDisplayFlag(int nodeId) {
    const std::optional<ZV_NodeInfo> info = CApi(session_).nodeInfo(nodeId);
    return info && info->parentId > 0;
}

std::vector<int> MainEngine::getDisplayNodes() {
    const int parent = currentNetwork_ < 1 ? rootNetwork() : currentNetwork_;
    const std::vector<int> networks = childNodes(parent, ZV_NODEFLAGS_NETWORK);
    std::vector<int> result;
    for (const int child : childNodes(parent, ZV_NODEFLAGS_DISPLAY)) {
        if (std::find(networks.begin(), networks.end(), child) != networks.end()) {
            if (const int shown = displayedOperator(child); shown >= 0) {
                result.push_back(shown);
            }
            continue;
        }
        if (isGeometryOperator(child)) {
            result.push_back(child);
        }
    }
    return result;
}

int MainEngine::displayedOperator(int network) {
    // Found by the display flags, not by the engine's display geometry, which a display node
    // whose cook is still queued may not have yet: it is named all the same, then cooked and drawn.
    for (const int child : childNodes(network, ZV_NODEFLAGS_DISPLAY)) {
        if (isGeometryOperator(child)) {
            return child;
        }
    }
    return -1;
}

bool MainEngine::isGeometryOperator(int nodeId) {
    const std::optional<ZV_NodeInfo> info = CApi(session_).nodeInfo(nodeId);
    return info && info->type == 2;
}

std::vector<int> MainEngine::allNodes() {
    // One listing of every node below the root, put in breadth-first order through the
    // nodes' parents: a child list per node would pass over the whole node table each time.
    const CApi api(session_);
    std::unordered_map<int, std::vector<int>> children;
    for (const int id : api.children(rootNetwork(), -1, true)) {
        if (const std::optional<ZV_NodeInfo> info = api.nodeInfo(id)) {
            children[info->parentId].push_back(id);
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
    return takeDocument(CApi(session_).graphDocument(), out);
}

bool MainEngine::loadGraph(const std::string& text) {
    if (zvLoadGraphString(session_, text.c_str(), 1) != ZV_RESULT_SUCCESS) {
        return false;
    }
    currentNetwork_ = -1;
    return true;
}

bool MainEngine::saveAsset(int nodeId, std::string& out) {
    return takeDocument(CApi(session_).assetDocument(nodeId), out);
}

int MainEngine::loadAsset(const std::string& text) {
    int32_t id = -1;
    if (zvLoadAssetString(session_, currentNetwork_, text.c_str(), 1, &id) != ZV_RESULT_SUCCESS) {
        return -1;
    }
    return id;
}

std::string MainEngine::callResultMessage() {
    return CApi(session_).callResultMessage().toStdString();
}

std::string MainEngine::getStr(int handle) {
    return CApi(session_).bytes(handle).toStdString();
}

std::vector<int> MainEngine::childNodes(int parent, int flagFilter) {
    return CApi(session_).children(parent, flagFilter);
}
