// The application's view of one engine session. Failures become neutral results
// (-1, empty texts and lists, false) or the engine's result code; nothing throws.
#pragma once

#include <string>
#include <vector>

class IEngine {
public:
    virtual ~IEngine() = default;

    virtual void initEngine() = 0;
    virtual void freeEngine() = 0;
    virtual unsigned getSession() = 0;

    // A new node of the type in the current network, queued for cooking; -1 when refused.
    virtual int createNode(const char* typeName) = 0;
    virtual int deleteNode(int nodeId) = 0;
    // Feeds input inputIndex of inputNode from output outputIndex of outputNode, then cooks inputNode.
    virtual int connect(int outputNode, unsigned outputIndex, int inputNode, unsigned inputIndex) = 0;
    virtual bool disconnect(int inputNode, unsigned inputIndex) = 0;
    // Cooks the node and returns once the session is idle.
    virtual int cookNode(int nodeId) = 0;
    // From holdCooks to releaseCooks, cookNode (also inside connect and disconnect) only
    // notes the node; releaseCooks queues the noted nodes together and returns once the
    // session is idle.
    virtual void holdCooks() = 0;
    virtual int releaseCooks() = 0;

    virtual std::string getNodePath(int nodeId) = 0;
    // True for every node that holds a child network (geometry objects and subnetworks).
    virtual bool isNodeSubnet(int nodeId) = 0;
    virtual void setCurrentNetwork(int networkId) = 0;
    virtual int currentNetwork() = 0;
    virtual bool atRootNetwork() = 0;

    virtual int setNodeDisplay(int nodeId) = 0;
    virtual bool isNodeDisplay(int nodeId) = 0;
    virtual bool hasDisplayFlag(int nodeId) = 0;
    // The nodes whose geometry the viewport draws for the current network.
    virtual std::vector<int> getDisplayNodes() = 0;
    // Every node below the root, breadth-first, without subnetwork input nodes.
    virtual std::vector<int> allNodes() = 0;
    virtual std::vector<int> subnetInputs(int subnetId) = 0;

    virtual bool saveGraph(std::string& out) = 0;
    virtual bool loadGraph(const std::string& text) = 0;
    // The asset document of a geometry subnetwork; false (out untouched) when the engine refuses.
    virtual bool saveAsset(int nodeId, std::string& out) = 0;
    // Creates the asset's subnetwork in the current network and queues its cook; its id, or -1.
    virtual int loadAsset(const std::string& text) = 0;
    // The engine's message about the last call, for the caller's own dialog.
    virtual std::string callResultMessage() = 0;
};
