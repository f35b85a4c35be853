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
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/io/geometry_json.h"
#include "nodes/ch/manager.h"
#include "nodes/node_base.h"
#include "nodes/node_lookup.h"
#include "session/console_log.h"
#include "session/cook_queue.h"
#include "session/issued_strings.h"
#include "session/node_flags.h"
#include "session/operator_catalog.h"
#include "session/result.h"
#include "session/spare_parm_template.h"
#include "session/status_cook_result.h"
#include "session/status_kinds.h"
#include "session/status_texts.h"
#include "session/timeline_options.h"
#include "sops/network/sop_subnet.h"

namespace zv {

class SopNode;
namespace geo {
class InputGeo;
}  // namespace geo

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
    // Closes (beginClose), waits until the threads in waitCook have left and
    // the worker has ended (after its running job), then deletes the nodes in
    // ascending id order, the channels and the string table.
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The start of closing: threads in waitCook return InvalidSession, the
    // cook queue refuses new jobs, and the running cook stops at its next
    // interruption check (it fails). Safe from any thread, more than once.
    void beginClose();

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
    // Failure for a null record; setting, InvalidArgument for a timeline
    // that isValidTimeline refuses.
    Result getTimelineOptions(TimelineOptions* out) const;
    Result setTimelineOptions(const TimelineOptions* options);
    double time();
    // InvalidArgument for a time that is not finite.
    Result setTime(double seconds);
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
    // Absolute for a negative relativeTo, else relative to that node;
    // InvalidNode with empty text when either node does not exist.
    Result nodePath(int32_t id, int32_t relativeTo, TrackedString& out);

    // Names.
    TrackedString uniqueChildNameLocked(int32_t parentId, std::string_view wanted) const;
    // Failure for the root, a subnet input or a name taken, InvalidArgument
    // for a bad name, InvalidNode. The caller holds apiMutex.
    Result renameNode(int32_t id, const char* newName);
    TrackedString renamedRefPathLocked(const NodeBase* referring, std::string_view ref,
                                       const NodeBase* target, std::string_view newName) const;
    TrackedString renamedNodePathsLocked(const NodeBase* referring, std::string_view paths,
                                         const NodeBase* target, std::string_view newName) const;

    // Lookup for operators and channel references.
    void findSops(const NodeBase* asking, std::string_view pattern, FoundList& out) override;
    NodeBase* objectOf(const NodeBase* node) override;
    NodeBase* findObject(const NodeBase* asking, std::string_view path) override;
    bool cookInterrupted() const override { return interrupted_.load(std::memory_order_relaxed); }
    NodeBase* objectOfLocked(const NodeBase* node) const;
    bool resolveParmRef(NodeBase* referring, std::string_view ref, ch::ParmRef& out);

    // Creation; the caller holds apiMutex. With `loading` set the channel
    // references are left for the document load to resolve once at its end.
    Result createNode(int32_t parentId, const char* typeName, const char* nodeName, bool cook,
                      int32_t* outId);
    Result createNodeImpl(int32_t parentId, const char* typeName, const char* nodeName, bool cook,
                          int32_t* outId, bool loading);
    // The creation transaction for a type already looked up at the level of
    // the parent; a null type is one of the other level (InvalidNode).
    Result createNodeOfType(int32_t parentId, const OperatorType* levelType, const char* nodeName, bool cook,
                            int32_t* outId, bool loading);
    // A "null" operator with the input-node flag, named "input_" + name; a
    // negative parent makes a geometry object for it first.
    Result createInputNode(int32_t parentId, const char* name, int32_t* outId);
    void ensureSopFlagsLocked(int32_t networkId, const NodeBase* node);
    void refreshSubnetOutputLinksLocked(int32_t networkId);
    void dirtyReferenceReadersLocked();

    // Connections and flags; the caller holds apiMutex.
    // Failure, changing nothing, when the connection is refused.
    Result connectInput(int32_t id, int32_t input, int32_t sourceId, int32_t sourceOutput);
    // InvalidNode when there is no such node or connected input.
    Result disconnectInput(int32_t id, int32_t input);
    // InvalidArgument for a flag other than display or render, InvalidNode
    // for the root, a subnet input or a missing node.
    Result setNodeFlag(int32_t id, int32_t flag, bool on);
    void setNodeFlagLocked(NodeBase* node, int32_t flag, bool on);
    int32_t displayChildLocked(int32_t networkId) const;
    // The node itself when it is a displayed geometry operator, else the
    // display child of a network; Failure when there is none.
    Result displayNode(int32_t id, int32_t* out);
    int32_t outputCount(int32_t id);
    // The caller holds the channel manager's lock, then nodeTableMutex
    // ("outputidx" of a subnet's outputs may be an expression).
    int32_t outputCountLocked(int32_t id);
    SopSubnet::OutputSources subnetOutputSources(int32_t subnetId, const SopSubnet& subnet);

    // Cooking. cook, cookState, waitCook and isNodeDirty need no apiMutex.
    // InvalidNode when the id names no node; null options are the defaults.
    Result cook(int32_t id, const CookOptions* options);
    // Cooks the node after what it depends on; the caller holds apiMutex.
    // Throws, cooking no further node, once the session is closing.
    void cookChain(int32_t id, const CookOptions& options);
    // Cooks the chains of the node's inputs now, ignoring their failures.
    void cookNodeInputs(int32_t id);
    // The node's CookState value; -1 for no node.
    int32_t cookState(int32_t id);
    // InvalidNode when the id names no node; then Success once the node is
    // gone or neither queued nor cooking, WaitTimeout after the timeout,
    // InvalidSession when the session closes during the wait. A negative
    // timeout waits without limit, 0 tests once.
    Result waitCook(int32_t id, int64_t timeoutMs);
    bool isNodeDirty(int32_t id);
    // Moves the node's print output and messages to the console.
    void flushCookToConsole(int32_t id, NodeBase& node);

    // Status; none of these takes apiMutex.
    int32_t getStatus(int32_t type) const;
    int32_t sessionCookState() const;
    int32_t lastCookResult() const;
    TrackedString composeStatusString(int32_t type, int32_t verbosity) const;
    // InvalidArgument for a type or verbosity outside 0 to 2 or a null length.
    Result cacheStatusString(int32_t type, int32_t verbosity, int32_t* length);
    // InvalidArgument when the cached text with its NUL does not fit.
    Result copyCachedStatusString(int32_t type, char* out, int32_t size) const;
    // InvalidNode when the id names no node, InvalidArgument for a null length.
    Result composeNodeCookResult(int32_t id, int32_t verbosity, int32_t* length);
    // Cut to fit; InvalidArgument for a null buffer or a size below 1.
    Result copyComposedCookResult(char* out, int32_t size) const;
    void setLastApiMessage(std::string_view text);
    int32_t queuedCount() const { return activity_.queuedCount.load(); }
    int32_t activeCount() const { return activity_.activeCount.load(); }

    // Deletion of a node with everything inside it.
    // InvalidNode for the root, a subnet input or a missing node.
    Result deleteNode(int32_t id);
    bool deleteNodeTreeLocked(int32_t id);
    // networkStays: the node's network outlives this deletion, so a display or render flag
    // passes to a sibling and a subnetwork's outputs are linked again.
    void eraseNodeLocked(int32_t id, bool networkStays);

    // String handles issued per node id and key.
    int32_t issueString(int32_t nodeId, uint64_t key, std::string_view text);
    void releaseIssuedStrings(int32_t nodeId);

    // The geometry operator whose geometry may be set from outside; null with
    // code InvalidNode for no node, or InvalidArgument (and the call-result
    // message) for another kind.
    SopNode* geometrySetterNode(int32_t id, Result& code);
    // Geometry a host sets on a node; the caller holds apiMutex. The node's
    // input geometry, made on its string table when it has none.
    static geo::InputGeo& inputGeometryOf(SopNode& node);
    // Builds the input geometry into the node's set geometry and marks the
    // node dirty; a failed build (InvalidArgument, its message as the
    // call-result message) changes nothing.
    Result commitGeo(int32_t id);
    // Drops the set geometry and the input geometry; marks the node dirty
    // only when it had set geometry.
    Result revertGeo(int32_t id);

    // True only while a graph or asset document is being applied.
    bool graphLoading() const { return graphLoading_; }
    void setGraphLoading(bool on) { graphLoading_ = on; }

    // Multiparm instances and linked counts; the caller holds apiMutex. A
    // count above params::kMaxInstanceCount is refused (InvalidArgument).
    Result setMultiparmCount(int32_t id, int32_t index, int32_t count);
    Result insertMultiparmInstance(int32_t id, int32_t index, int32_t instanceNumber);
    Result removeMultiparmInstance(int32_t id, int32_t index, int32_t instanceNumber);
    void linkMultiparmInstances(NodeBase* node, int32_t index, int32_t firstPosition);
    void syncLinkedMultiparms();

    // Expressions and keys of one parameter component; the caller holds
    // apiMutex.
    Result setParmExpression(int32_t id, int32_t index, int32_t component, const char* expression,
                             TrackedString* error, bool linkInstances);
    Result parmExpression(int32_t id, const char* name, int32_t component, bool* hasExpression,
                          TrackedString* out);
    Result removeParmExpression(int32_t id, int32_t index, int32_t component);
    Result setParmKeys(int32_t id, int32_t index, int32_t component, ch::KeyList keys, bool merge);
    Result setParmKey(int32_t id, int32_t index, int32_t component, const ch::Key& key);
    Result addParmKey(int32_t id, int32_t index, int32_t component, double time);
    Result removeParmKey(int32_t id, int32_t index, int32_t component, double time);
    Result parmKeys(int32_t id, int32_t index, int32_t component, ch::KeyList* out);
    Result parmValuesAt(int32_t id, int32_t index, int32_t component, const double* times, double* values,
                        int32_t count);
    void pressButton(int32_t id, const char* name);

    // Adds a validated spare parameter under folder parentFolder (-1: the
    // root), the outcome left as the call-result message.
    Result addSpareParm(int32_t id, const SpareParmTemplate& spare, int32_t parentFolder, int32_t* outIndex);
    // Remove one spare parameter with what lies beneath it, or all of the
    // node's; rename one (a null name counts as empty), rewriting the channel
    // references that read it. Each outcome but InvalidNode is left as the
    // call-result message.
    Result removeSpareParm(int32_t id, int32_t index);
    Result removeSpareParms(int32_t id);
    Result renameSpareParm(int32_t id, int32_t index, const char* newName);

    // The graph document last composed for the two-step copy; the caller holds apiMutex.
    TrackedString& graphText() { return graphText_; }

    // Asset documents of geometry subnets; the caller holds apiMutex.
    // Replaces out with the asset document of subnet `id` (paths relative to
    // its network, ch() references into it relative to their node); out is
    // untouched on failure: InvalidNode for no node, InvalidArgument with the
    // call-result message for a node that is not a SOP subnet, Failure with
    // "Asset document too large." when the text would pass `limit` bytes
    // (checked as it is composed).
    Result saveAsset(int32_t id, TrackedString& out, std::size_t limit = geo::kLongestDocumentText);
    // Creates the asset's subnet, under a free name, with everything inside it
    // in network `parentId`; with cook set, queues a cook of the subnet alone.
    // Success writes the subnet's id to outId (when given), with "Asset
    // loaded" or "Asset loaded with warnings: " and the warnings as the
    // call-result message. A refused document is Failure with its reason as
    // the message and nothing created; a subnet that cannot be made gives the
    // code of the first failed creation (or Failure).
    Result loadAsset(std::string_view text, int32_t parentId, bool cook, int32_t* outId);
    // The asset document last composed for the two-step copy; the caller holds apiMutex.
    TrackedString& assetText() { return assetText_; }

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

    // Child ids by parent and name, smallest id first within a name.
    struct ChildName {
        int32_t parent;
        TrackedString name;
        int32_t id;
    };
    struct ChildNameProbe {
        int32_t parent;
        std::string_view name;
        int32_t id;
    };
    struct ChildNameLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return std::tuple(a.parent, std::string_view(a.name), a.id) <
                   std::tuple(b.parent, std::string_view(b.name), b.id);
        }
    };
    using ChildNames = std::set<ChildName, ChildNameLess, TrackingAllocator<ChildName>>;
    using ChildIds = std::set<int32_t, std::less<int32_t>, TrackingAllocator<int32_t>>;
    using ChildrenIndex = std::unordered_map<int32_t, ChildIds, std::hash<int32_t>, std::equal_to<int32_t>,
                                             TrackingAllocator<std::pair<const int32_t, ChildIds>>>;

    // Puts the node into the table under the next id and returns the id.
    int32_t insertNodeLocked(TrackedPtr<NodeBase> node);
    // Keep childNames_ and children_ in step with nodes_: a node leaves them
    // before it is erased or renamed and enters them again after a rename.
    void indexChildLocked(int32_t id, const NodeBase& node);
    void unindexChildLocked(int32_t id, const NodeBase& node);
    // The children of `parentId` in id order; empty for none.
    const ChildIds& childIdsLocked(int32_t parentId) const;
    bool validIdLocked(int32_t id) const { return id >= 0 && id < nextNodeId_ && nodes_.count(id); }
    // Creates the four inner input nodes of a new subnet.
    void createSubnetInputsLocked(int32_t subnetId, SopSubnet& subnet);
    struct ChainFrame;
    void onCookJob(const CookJob& job);
    // Starts the chain frame of a node: gathers what it depends on and puts
    // it on the cook stack. False when the id names no node.
    bool enterChain(int32_t id, TrackedVector<ChainFrame>& frames);
    // The node's own part of its chain, after its upstream nodes.
    void cookNodeOfChain(int32_t id, NodeBase& node, const CookOptions& options);
    // Clears the node's messages, cooks, flushes and cleans up; a failure
    // passes on after the clean-up.
    void cookOneNode(int32_t id, NodeBase& node);
    void afterCook(NodeBase& node);
    void recordOutputChange(SopNode& sop, const CookOptions& options);
    // Sets the state of the node the id names, if any, under nodeTableMutex.
    void storeCookState(int32_t id, CookState state);
    // Wakes the waiters of waitCook after a change of cook states.
    void notifyCookStateChanged();

    StringsTable strings_;
    TimelineOptions timeline_{60.0, 0.0, 4.0};
    ch::Manager channels_;
    NodeTable nodes_;
    NodeIds nodeIds_;
    ChildNames childNames_;
    ChildrenIndex children_;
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
    // Both under cookStateMutex_: set when closing begins, and the threads inside waitCook.
    bool closing_ = false;
    // Set when closing begins; read by the cook chain and by long cooks.
    std::atomic<bool> interrupted_{false};
    int32_t cookWaiters_ = 0;
    CookActivity activity_;
    StatusTexts status_;
    TrackedString graphText_;
    TrackedString assetText_;
    bool graphLoading_ = false;
    std::recursive_mutex apiMutex_;
    CookQueue cookQueue_;
};

}  // namespace zv
