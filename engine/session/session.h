// One engine instance behind the C API: a node network under the root "/obj",
// its channel manager and timeline, string table, console, status and the
// background cook worker, with the locks that let callers and the worker
// share them.
//
// Lock order, outermost first: apiMutex, the channel manager's lock,
// cookStateMutex, the cook queue's lock, nodeTableMutex. Status, composed
// result, issued strings, console, per-node and string-table locks are
// leaves. Methods named ...Locked expect the caller to hold nodeTableMutex.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/ch/manager.h"
#include "nodes/node_base.h"
#include "nodes/node_lookup.h"
#include "session/console_log.h"
#include "session/cook_queue.h"
#include "session/issued_strings.h"
#include "session/operator_catalog.h"
#include "session/status_cook_result.h"
#include "session/status_texts.h"
#include "sops/network/sop_subnet.h"
#include "zorvan.h"

struct ZV_SpareParmTemplate;

namespace zv {

class SopNode;

// Not empty, not "." or "..", only ASCII letters, digits, '-', '.' and '_'.
bool isValidNodeName(std::string_view name);

// Replaces the nodes `reader` keeps as read by path, and their dirty edges,
// with the distinct non-null entries of `nodes` other than the reader.
void replaceReferenceLinks(NodeBase& reader, const TrackedVector<NodeBase*>& nodes);

class Session final : public NodeLookup {
public:
    using IdList = TrackedVector<int32_t>;

    // Starts the cook worker and makes the root network "/obj" as node 0.
    explicit Session(uint32_t sessionId);
    // Stops the worker first (waiting for a running job), then deletes the
    // nodes in ascending id order, the channels and the string table.
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    uint32_t sessionId() const { return sessionId_; }
    std::recursive_mutex& apiMutex() { return apiMutex_; }
    std::mutex& nodeTableMutex() { return nodeTableMutex_; }
    StringsTable& strings() { return strings_; }
    ch::Manager& channels() { return channels_; }
    ConsoleLog& console() { return console_; }

    // Node table. An id of 0 or less names the root.
    NodeBase* getNode(int32_t id);
    NodeBase* getNodeLocked(int32_t id) const;
    // The id under which the table holds the node; -1 for none.
    int32_t nodeIdLocked(const NodeBase* node) const;

    // Timeline.
    bool getTimelineOptions(ZV_TimelineOptions* out) const;
    bool setTimelineOptions(const ZV_TimelineOptions* options);
    double time();
    void setTime(double seconds);
    bool getFrame(int* out);
    bool setFrame(int frame);

    // Paths and child lists.
    int32_t childByNameLocked(int32_t parentId, std::string_view name) const;
    NodeBase* resolveNodePathLocked(const NodeBase* from, std::string_view path) const;
    int32_t parentId(int32_t id);
    int32_t childCountLocked(int32_t id) const;
    int32_t childCount(int32_t id);
    bool nodeMatchesFiltersLocked(const NodeBase* node, int32_t typeMask, int32_t flagMask) const;
    void collectChildNodesLocked(int32_t parentId, int32_t typeMask, int32_t flagMask, bool recursive,
                                 IdList& out) const;
    IdList composeChildNodeList(int32_t parentId, int32_t typeMask, int32_t flagMask, bool recursive);
    IdList composedChildNodeList(int32_t count);
    IdList parentChainLocked(int32_t id) const;
    IdList parentChain(int32_t id);
    TrackedString absolutePathLocked(int32_t id) const;
    // Absolute for a negative relativeTo, else relative to that node; empty
    // text and *ok false when either node does not exist.
    TrackedString nodePath(int32_t id, int32_t relativeTo, bool* ok);

    // Names.
    TrackedString uniqueChildNameLocked(int32_t parentId, std::string_view wanted) const;
    // A ZV_Result: 0, 1 (root, subnet input, name taken), 6 (bad name), 210.
    // The caller holds apiMutex.
    int renameNode(int32_t id, const char* newName);
    TrackedString renamedRefPathLocked(const NodeBase* referring, std::string_view ref,
                                       const NodeBase* target, std::string_view newName) const;
    TrackedString renamedNodePathsLocked(const NodeBase* referring, std::string_view paths,
                                         const NodeBase* target, std::string_view newName) const;

    // Lookup for operators and channel references.
    void findSops(const NodeBase* asking, std::string_view pattern, FoundList& out) override;
    NodeBase* objectOf(const NodeBase* node) override;
    NodeBase* findObject(const NodeBase* asking, std::string_view path) override;
    NodeBase* objectOfLocked(const NodeBase* node) const;
    bool resolveParmRef(NodeBase* referring, std::string_view ref, ch::ParmRef& out);

    // Creation; results are ZV_Result values. The caller holds apiMutex.
    int createNode(int32_t parentId, const char* typeName, const char* nodeName, bool cook, int32_t* outId);
    int createNodeImpl(int32_t parentId, const char* typeName, const char* nodeName, bool cook,
                       int32_t* outId, bool loading);
    // The creation transaction for a type already looked up at the level of
    // the parent; a null type is one of the other level (210).
    int createNodeOfType(int32_t parentId, const OperatorType* levelType, const char* nodeName, bool cook,
                         int32_t* outId, bool loading);
    // A "null" operator with the input-node flag, named "input_" + name; a
    // negative parent makes a geometry object for it first.
    int createInputNode(int32_t parentId, const char* name, int32_t* outId);
    void ensureSopFlagsLocked(int32_t networkId, const NodeBase* node);
    void refreshSubnetOutputLinksLocked(int32_t networkId);
    void dirtyReferenceReadersLocked();

    // Connections and flags; the caller holds apiMutex.
    bool connectInput(int32_t id, int32_t input, int32_t sourceId, int32_t sourceOutput);
    bool disconnectInput(int32_t id, int32_t input);
    // 0, 6 for a flag other than display or render, 210 for the root, a
    // subnet input or a missing node.
    int setNodeFlag(int32_t id, int32_t flag, bool on);
    void setNodeFlagLocked(NodeBase* node, int32_t flag, bool on);
    int32_t displayChildLocked(int32_t networkId) const;
    bool displayNode(int32_t id, int32_t* out);
    int32_t outputCount(int32_t id);
    SopSubnet::OutputSources subnetOutputSources(int32_t subnetId, const SopSubnet& subnet);

    // Cooking. cook, cookState, waitCook and isNodeDirty need no apiMutex.
    bool cook(int32_t id, const ZV_CookOptions* options);
    // Cooks the node after what it depends on; the caller holds apiMutex.
    void cookChain(int32_t id, const ZV_CookOptions& options);
    // Cooks the chains of the node's inputs now, ignoring their failures.
    void cookNodeInputs(int32_t id);
    // The node's CookState value; -1 for no node.
    int32_t cookState(int32_t id);
    // True when the node is gone or neither queued nor cooking; a negative
    // timeout waits without limit, 0 tests once.
    bool waitCook(int32_t id, int64_t timeoutMs);
    bool isNodeDirty(int32_t id);
    // Moves the node's print output and messages to the console.
    void flushCookToConsole(int32_t id, NodeBase& node);

    // Status; none of these takes apiMutex.
    int32_t getStatus(int32_t type) const;
    int32_t sessionCookState() const;
    int32_t lastCookResult() const;
    TrackedString composeStatusString(int32_t type, int32_t verbosity) const;
    bool cacheStatusString(int32_t type, int32_t verbosity, int32_t* length);
    bool copyCachedStatusString(int32_t type, char* out, int32_t size) const;
    bool composeNodeCookResult(int32_t id, int32_t verbosity, int32_t* length);
    bool copyComposedCookResult(char* out, int32_t size) const;
    void setLastApiMessage(std::string_view text);
    int32_t queuedCount() const { return activity_.queuedCount.load(); }
    int32_t activeCount() const { return activity_.activeCount.load(); }

    // Deletion of a node with everything inside it.
    bool deleteNode(int32_t id);
    bool deleteNodeTreeLocked(int32_t id);
    void eraseNodeLocked(int32_t id);

    // String handles issued per node id and key.
    int32_t issueString(int32_t nodeId, uint64_t key, std::string_view text);
    void releaseIssuedStrings(int32_t nodeId);

    // The geometry operator whose geometry may be set from outside; null with
    // *code 210 for no node, or 6 (and the call-result message) for another kind.
    SopNode* geometrySetterNode(int32_t id, int* code);

    // True only while a graph or asset document is being applied.
    bool graphLoading() const { return graphLoading_; }
    void setGraphLoading(bool on) { graphLoading_ = on; }

    // Multiparm instances and linked counts; results are ZV_Result values.
    // The caller holds apiMutex.
    int setMultiparmCount(int32_t id, int32_t index, int32_t count);
    int insertMultiparmInstance(int32_t id, int32_t index, int32_t instanceNumber);
    int removeMultiparmInstance(int32_t id, int32_t index, int32_t instanceNumber);
    void linkMultiparmInstances(NodeBase* node, int32_t index, int32_t firstPosition);
    void syncLinkedMultiparms();

    // Expressions and keys of one parameter component; results are ZV_Result
    // values. The caller holds apiMutex.
    int setParmExpression(int32_t id, int32_t index, int32_t component, const char* expression,
                          TrackedString* error, bool linkInstances);
    int parmExpression(int32_t id, const char* name, int32_t component, bool* hasExpression,
                       TrackedString* out);
    int removeParmExpression(int32_t id, int32_t index, int32_t component);
    int setParmKeys(int32_t id, int32_t index, int32_t component, ch::KeyList keys, bool merge);
    int setParmKey(int32_t id, int32_t index, int32_t component, const ch::Key& key);
    int addParmKey(int32_t id, int32_t index, int32_t component, double time);
    int removeParmKey(int32_t id, int32_t index, int32_t component, double time);
    int parmKeys(int32_t id, int32_t index, int32_t component, ch::KeyList* out);
    int parmValuesAt(int32_t id, int32_t index, int32_t component, const double* times, double* values,
                     int32_t count);
    void pressButton(int32_t id, const char* name);

    // Adds a validated spare parameter under folder parentFolder (-1: the
    // root); a ZV_Result, the outcome left as the call-result message.
    int addSpareParm(int32_t id, const ZV_SpareParmTemplate& spare, int32_t parentFolder, int32_t* outIndex);

    // The graph document last composed for the two-step copy; the caller holds apiMutex.
    TrackedString& graphText() { return graphText_; }

private:
    using NodeMap = std::map<int32_t, TrackedPtr<NodeBase>, std::less<int32_t>,
                             TrackingAllocator<std::pair<const int32_t, TrackedPtr<NodeBase>>>>;
    // Deletes its nodes one at a time in ascending id order, each taken out
    // of the map before it is destroyed.
    struct NodeTable : NodeMap {
        NodeTable() = default;
        NodeTable(const NodeTable&) = delete;
        NodeTable& operator=(const NodeTable&) = delete;
        ~NodeTable();
    };
    using NodeIds = std::unordered_map<const NodeBase*, int32_t, std::hash<const NodeBase*>,
                                       std::equal_to<const NodeBase*>,
                                       TrackingAllocator<std::pair<const NodeBase* const, int32_t>>>;
    using NodeSet = std::unordered_set<NodeBase*, std::hash<NodeBase*>, std::equal_to<NodeBase*>,
                                       TrackingAllocator<NodeBase*>>;

    // Puts the node into the table under the next id and returns the id.
    int32_t insertNodeLocked(TrackedPtr<NodeBase> node);
    bool validIdLocked(int32_t id) const { return id >= 0 && id < nextNodeId_ && nodes_.count(id); }
    // Creates the four inner input nodes of a new subnet.
    void createSubnetInputsLocked(int32_t subnetId, SopSubnet& subnet);
    struct ChainFrame;
    void onCookJob(const CookJob& job);
    // Starts the chain frame of a node: gathers what it depends on and puts
    // it on the cook stack. False when the id names no node.
    bool enterChain(int32_t id, TrackedVector<ChainFrame>& frames);
    // The node's own part of its chain, after its upstream nodes.
    void cookNodeOfChain(int32_t id, NodeBase& node, const ZV_CookOptions& options);
    // Clears the node's messages, cooks, flushes and cleans up; a failure
    // passes on after the clean-up.
    void cookOneNode(int32_t id, NodeBase& node);
    void afterCook(NodeBase& node);
    void recordOutputChange(SopNode& sop, const ZV_CookOptions& options);
    // Sets the state of the node the id names, if any, under nodeTableMutex.
    void storeCookState(int32_t id, CookState state);
    // Wakes the waiters of waitCook after a change of cook states.
    void notifyCookStateChanged();

    StringsTable strings_;
    ZV_TimelineOptions timeline_{60.0, 0.0, 4.0};
    ch::Manager channels_;
    NodeTable nodes_;
    NodeIds nodeIds_;
    int32_t nextNodeId_ = 0;
    IdList composedChildList_;
    IssuedStrings issuedStrings_;
    ComposedCookResult composedCookResult_;
    ConsoleLog console_;
    NodeSet referenceReaders_;
    IdList cookStack_;
    uint32_t sessionId_;
    std::mutex nodeTableMutex_;
    std::mutex cookStateMutex_;
    std::condition_variable cookStateChanged_;
    // Counts notifyCookStateChanged calls, so waiters can poll before sleeping.
    std::atomic<uint64_t> cookStateNotices_{0};
    CookActivity activity_;
    StatusTexts status_;
    TrackedString graphText_;
    bool graphLoading_ = false;
    std::recursive_mutex apiMutex_;
    CookQueue cookQueue_;
};

}  // namespace zv
