// IEngine over the C API on one session that the adapter opens and closes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine_interface.h"

class MainEngine : public IEngine {
public:
    MainEngine() = default;
    ~MainEngine() override;
    MainEngine(const MainEngine&) = delete;
    MainEngine& operator=(const MainEngine&) = delete;

    void initEngine() override;
    void freeEngine() override;
    unsigned getSession() override { return session_; }

    int createNode(const char* typeName) override;
    int deleteNode(int nodeId) override;
    int connect(int outputNode, unsigned outputIndex, int inputNode, unsigned inputIndex) override;
    bool disconnect(int inputNode, unsigned inputIndex) override;
    int cookNode(int nodeId) override;
    void holdCooks() override { holdingCooks_ = true; }
    int releaseCooks() override;

    std::string getNodePath(int nodeId) override;
    bool isNodeSubnet(int nodeId) override;
    void setCurrentNetwork(int networkId) override { currentNetwork_ = networkId; }
    int currentNetwork() override { return currentNetwork_; }
    bool atRootNetwork() override { return currentNetwork_ <= 0; }

    int setNodeDisplay(int nodeId) override;
    bool isNodeDisplay(int nodeId) override;
    bool hasDisplayFlag(int nodeId) override;
    std::vector<int> getDisplayNodes() override;
    std::vector<int> allNodes() override;
    std::vector<int> subnetInputs(int subnetId) override;

    bool saveGraph(std::string& out) override;
    bool loadGraph(const std::string& text) override;
    bool saveAsset(int nodeId, std::string& out) override;
    int loadAsset(const std::string& text) override;
    std::string callResultMessage() override;

    std::string getStr(int handle);
    // Direct children of parent that pass the flag filter (ZV_NodeFlags), in ascending id.
    std::vector<int> childNodes(int parent, int flagFilter);
    static int rootNetwork() { return 0; }

private:
    bool contains(int parent, int flagFilter, int nodeId);
    // The first displayed geometry operator inside the network, cooked or not; -1 for none.
    int displayedOperator(int network);
    bool isGeometryOperator(int nodeId);
    int queueCook(int nodeId);
    // Waits for the nodes' own cooks, then for the session to be idle.
    int waitForCooks(const std::vector<int>& nodeIds);

    uint32_t session_ = 0;
    int32_t currentNetwork_ = -1;
    bool open_ = false;
    bool holdingCooks_ = false;
    std::vector<int> heldCooks_;
};
