/*
 * Builds and closes a session, keeps its node table and moves its time. A node is owned by nodes_
 * under its id, while nodeIds_, childNames_ and children_ index it by pointer, name and parent;
 * insertion fills all four or none under nodeTableMutex_. Changes of time go to the channel
 * manager first and then to the linked multiparm counts. Destruction signals closing, lets waiting
 * threads leave and ends the worker before texts and nodes go.
 */
#include "session/session.h"

#include <cmath>

#include "nodes/network_node.h"

namespace zv {

Session::NodeTable::~NodeTable() {
    while (!empty()) {
        TrackedPtr<NodeBase> node = std::move(begin()->second);
        erase(begin());
    }
}

// cookQueue_ is the last member declared, so the other members are built before its worker can run
// a job that uses them.
Session::Session(uint32_t sessionId)
    : channels_([this](NodeBase* node, const TrackedString& path, ch::ParmRef& ref) {
          return resolveParmRef(node, path, ref);
      }),
      issuedStrings_(strings_),
      sessionId_(sessionId),
      cookQueue_([this](const CookJob& job) { onCookJob(job); }) {
    channels_.setTimeline(timeline_.fps, timeline_.startTime, timeline_.endTime);
    std::lock_guard lock(nodeTableMutex_);
    // The first insertion takes id 0, which getNodeLocked relies on to find the root.
    insertNodeLocked(makeTracked<NetworkNode>(sessionId_, TrackedString("/obj"), -1));
}

Session::~Session() {
    beginClose();
    {
        // Threads inside waitCook still use this mutex and condition variable, so neither may be
        // destroyed until the count is 0.
        std::unique_lock stateLock(cookStateMutex_);
        cookStateChanged_.wait(stateLock, [this] { return cookWaiters_ == 0; });
    }
    // With the worker gone, the texts go at once: the nodes, destroyed next,
    // would otherwise give back their references one by one, a table lookup
    // each (seconds for millions of texts).
    cookQueue_.finish();
    strings_.clear();
}

void Session::beginClose() {
    interrupted_.store(true);
    cookQueue_.stop();
    {
        std::lock_guard stateLock(cookStateMutex_);
        // Set under the mutex so that a waiter cannot test the old value and then miss the
        // notification before it sleeps.
        closing_ = true;
        cookStateNotices_.fetch_add(1);
    }
    cookStateChanged_.notify_all();
}

// Each catch undoes the steps before it, and nextNodeId_ moves on only at the end, so a failed
// insertion leaves no index entry and its id is used next time.
int32_t Session::insertNodeLocked(TrackedPtr<NodeBase> node) {
    const int32_t id = nextNodeId_;
    const NodeBase* raw = node.get();
    nodeIds_.emplace(raw, id);
    try {
        indexChildLocked(id, *raw);
        try {
            nodes_.emplace(id, std::move(node));
        } catch (...) {
            unindexChildLocked(id, *raw);
            throw;
        }
    } catch (...) {
        nodeIds_.erase(raw);
        throw;
    }
    ++nextNodeId_;
    return id;
}

void Session::indexChildLocked(int32_t id, const NodeBase& node) {
    childNames_.insert(ChildName{node.parentId(), node.name(), id});
    try {
        children_[node.parentId()].insert(id);
    } catch (...) {
        childNames_.erase(childNames_.find(ChildNameProbe{node.parentId(), node.name(), id}));
        throw;
    }
}

void Session::unindexChildLocked(int32_t id, const NodeBase& node) {
    // The search uses the node's present parent and name, so it must run before either changes.
    if (const auto named = childNames_.find(ChildNameProbe{node.parentId(), node.name(), id});
        named != childNames_.end()) {
        childNames_.erase(named);
    }
    const auto siblings = children_.find(node.parentId());
    if (siblings == children_.end()) {
        return;
    }
    siblings->second.erase(id);
    if (siblings->second.empty()) {
        children_.erase(siblings);
    }
}

// The shared empty set allows a reference to be returned without adding an entry. A reference into
// children_ ends when the parent's last child is unindexed.
const Session::ChildIds& Session::childIdsLocked(int32_t parentId) const {
    static const ChildIds none;
    const auto found = children_.find(parentId);
    return found == children_.end() ? none : found->second;
}

// The lock ends with the call, so the caller must itself keep the node from being deleted while
// using the pointer.
NodeBase* Session::getNode(int32_t id) {
    std::lock_guard lock(nodeTableMutex_);
    return getNodeLocked(id);
}

NodeBase* Session::getNodeLocked(int32_t id) const {
    if (id >= nextNodeId_) {
        return nullptr;
    }
    // An id of -5 becomes 0, the root; a deleted node's id is simply not found.
    auto it = nodes_.find(id <= 0 ? 0 : id);
    return it == nodes_.end() ? nullptr : it->second.get();
}

int32_t Session::nodeIdLocked(const NodeBase* node) const {
    if (!node) {
        return -1;
    }
    auto it = nodeIds_.find(node);
    return it == nodeIds_.end() ? -1 : it->second;
}

Result Session::getTimelineOptions(TimelineOptions* out) const {
    if (!out) {
        return Result::Failure;
    }
    *out = timeline_;
    return Result::Success;
}

Result Session::setTimelineOptions(const TimelineOptions* options) {
    if (!options) {
        return Result::Failure;
    }
    if (!isValidTimeline(*options)) {
        return Result::InvalidArgument;
    }
    timeline_ = *options;
    channels_.setTimeline(timeline_.fps, timeline_.startTime, timeline_.endTime);
    // Runs after the channels have the new timeline, since linked counts come from expressions
    // evaluated at the current time.
    syncLinkedMultiparms();
    return Result::Success;
}

double Session::time() {
    return channels_.time();
}

Result Session::setTime(double seconds) {
    if (!std::isfinite(seconds)) {
        return Result::InvalidArgument;
    }
    channels_.setTime(seconds);
    syncLinkedMultiparms();
    return Result::Success;
}

bool Session::getFrame(int* out) {
    if (!out) {
        return false;
    }
    *out = channels_.frame();
    return true;
}

bool Session::setFrame(int frame) {
    // Computed in 32 bits as the C API defines it; frame 1 is time 0.
    const auto zeroBased = static_cast<int32_t>(static_cast<uint32_t>(frame) - 1u);
    // At 60 frames per second, frame 61 gives 60 / 60 = 1 second. The unsigned subtraction above
    // lets the lowest frame wrap instead of overflowing.
    channels_.setTime(static_cast<double>(zeroBased) / channels_.fps());
    syncLinkedMultiparms();
    return true;
}

}  // namespace zv
