/*
 * Queues cook requests, runs them and lets callers wait for the outcome. A request marks its node
 * Queued and enters the queue; onCookJob then runs the chain under apiMutex_ and stores the final
 * state. The chain goes depth first over an explicit stack, bringing upstream nodes up to date
 * before the node itself and a network's displayed child after it. Where locks nest, the order is
 * apiMutex_, cookStateMutex_, nodeTableMutex_. Final states are stored under cookStateMutex_
 * before the notice goes out, which waitCook depends on.
 */
#include "session/session.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <unordered_set>

#include "core/memory_tracker.h"
#include "core/spin_wait.h"
#include "nodes/node_cook.h"
#include "nodes/sop_node.h"
#include "sops/network/subnet_input.h"

namespace zv {

namespace {

// A node that has never cooked needs a cook even if its dirty mark is clear.
bool needsCook(const NodeBase& node) {
    return node.dirtyLink().dirty.load() || !node.hasCooked();
}

// Waits longer than this (over 31 years) are waits without a limit, so that
// the deadline cannot overflow the clock.
constexpr int64_t kLongestTimedWaitMs = int64_t{1} << 40;

// How long waitCook polls for a state change before it sleeps.
constexpr std::chrono::microseconds kSpinBeforeSleep{200};

// Ends a chain of a closing session before its next node.
struct ChainInterrupted {};

}  // namespace

// One node of a running chain: the upstream nodes still to visit, then the
// node's own cook, then its displayed child when it is a network.
struct Session::ChainFrame {
    int32_t id;
    NodeBase* node;
    IdList upstream;
    // Index of the next upstream entry to visit; when it reaches the end of the list, the node's
    // own cook is due.
    size_t next = 0;
    // Set just before the node cooks, so the next return to this frame finishes it instead of
    // cooking again.
    bool cooked = false;
};

Result Session::cook(int32_t id, const CookOptions* options) {
    const CookJob job{id, options ? *options : defaultCookOptions()};
    // Held from the marking to the submit. Otherwise onCookJob, ending an earlier job of this
    // node, could find nothing pending and write Done over the new Queued, and a waiter would
    // leave too early.
    std::unique_lock stateLock(cookStateMutex_);
    {
        std::lock_guard lock(nodeTableMutex_);
        NodeBase* node = getNodeLocked(id);
        if (!node) {
            return Result::InvalidNode;
        }
        node->setCookState(CookState::Queued);
    }
    // Raised before the submit, because the job may start at once and onCookJob lowers the count.
    activity_.queuedCount.fetch_add(1);
    const CookQueue::SubmitResult submitted = cookQueue_.submit(job);
    if (submitted.accepted) {
        stateLock.unlock();
        // Jobs replaced by this one had raised the count as well, and onCookJob lowers it only for
        // the job it runs.
        if (submitted.replaced > 0) {
            activity_.queuedCount.fetch_sub(submitted.replaced);
        }
        return Result::Success;
    }
    activity_.queuedCount.fetch_sub(1);
    // A refused job must not leave the node Queued, or waitCook would wait for a cook that is not
    // coming.
    storeCookState(id, CookState::Failed);
    activity_.lastCookResult.store(1);
    stateLock.unlock();
    notifyCookStateChanged();
    return Result::InvalidNode;
}

void Session::storeCookState(int32_t id, CookState state) {
    std::lock_guard lock(nodeTableMutex_);
    if (NodeBase* node = getNodeLocked(id)) {
        node->setCookState(state);
    }
}

void Session::onCookJob(const CookJob& job) {
    // Raised before the queued count drops, so the two together do not pass through zero while a
    // job changes hands.
    activity_.activeCount.fetch_add(1);
    activity_.queuedCount.fetch_sub(1);
    {
        std::lock_guard apiLock(apiMutex_);
        // The node may have gone while the job was queued. The counters and the notice below are
        // still handled in that case.
        if (getNode(job.nodeId)) {
            storeCookState(job.nodeId, CookState::Cooking);
            bool failed = false;
            try {
                cookChain(job.nodeId, job.options);
            } catch (...) {
                failed = true;
            }
            {
                std::lock_guard stateLock(cookStateMutex_);
                CookState state = CookState::Failed;
                if (!failed) {
                    // A newer request may have arrived during the cook. The node then goes back to
                    // Queued, so waiters stay for that one too.
                    state = cookQueue_.hasPending(job.nodeId) ? CookState::Queued : CookState::Done;
                }
                storeCookState(job.nodeId, state);
            }
            activity_.lastCookResult.store(failed ? 1 : 0);
        }
    }
    activity_.activeCount.fetch_sub(1);
    notifyCookStateChanged();
}

void Session::notifyCookStateChanged() {
    // The count is raised for waiters that are still spinning, the notification for those already
    // asleep.
    cookStateNotices_.fetch_add(1);
    cookStateChanged_.notify_all();
}

// Builds the frame of a node and pushes it together with its cookStack_ entry; the two are popped
// together in cookChain. Returns false with nothing pushed when the node does not exist.
bool Session::enterChain(int32_t id, TrackedVector<ChainFrame>& frames) {
    NodeBase* node = getNode(id);
    if (!node) {
        return false;
    }
    auto* sop = dynamic_cast<SopNode*>(node);
    auto* subnet = dynamic_cast<SopSubnet*>(node);
    // -2 means all inputs are followed, a valid index means just that input, and other values mean
    // none.
    const int cookedInput = sop ? sop->cookedInput() : -2;

    ChainFrame frame{-1, node, {}};
    {
        std::lock_guard lock(nodeTableMutex_);
        frame.id = nodeIdLocked(node);
        auto add = [this, &frame](const NodeBase* upstream) {
            const int32_t upstreamId = nodeIdLocked(upstream);
            if (upstreamId >= 0) {
                frame.upstream.push_back(upstreamId);
            }
        };
        const auto& inputs = node->inputs();
        // Geometry set through the C API replaces the cook: no input is needed.
        const bool usesSetGeometry = sop && sop->useSetGeometry();
        const auto* input = dynamic_cast<const SubnetInput*>(node);
        if (!usesSetGeometry) {
            if (subnet) {
                // A subnet depends on the nodes behind its outputs, not directly on its wired
                // inputs; those are reached through its SubnetInput nodes.
                for (const NodeBase* link : subnet->outputLinks()) {
                    add(link);
                }
            } else if (input) {
                // Steps out of the subnet: the upstream of input node k is whatever is wired into
                // slot k of the owning subnet.
                const SopSubnet* owner = input->subnet();
                const int32_t k = input->inputIndex();
                if (owner && k >= 0 && k < owner->inputCount() && owner->inputs()[k].source) {
                    add(owner->inputs()[k].source);
                }
            } else if (cookedInput == -2) {
                for (const InputSlot& slot : inputs) {
                    add(slot.source);
                }
            } else if (cookedInput >= 0 && cookedInput < node->inputCount()) {
                add(inputs[cookedInput].source);
            }
        }
    }
    // Pushed before the references are filtered, so the search below sees this node and all nodes
    // still in progress.
    cookStack_.push_back(frame.id);
    if (node->hasReferences()) {
        TrackedVector<NodeBase*> referenced;
        node->referencedSops(referenced);
        std::lock_guard lock(nodeTableMutex_);
        for (const NodeBase* other : referenced) {
            const int32_t otherId = nodeIdLocked(other);
            if (otherId < 0 || other == node) {
                continue;
            }
            // A reference to a node already in progress is left out. If a refers to b and b back
            // to a, b cooks without waiting for a, and the walk ends.
            if (std::find(cookStack_.begin(), cookStack_.end(), otherId) != cookStack_.end()) {
                continue;
            }
            frame.upstream.push_back(otherId);
        }
    }
    frames.push_back(std::move(frame));
    return true;
}

void Session::cookChain(int32_t id, const CookOptions& options) {
    // An explicit stack of frames: a chain may be thousands of nodes long.
    const size_t stackBase = cookStack_.size();
    TrackedVector<ChainFrame> frames;
    // Nodes whose chain has run to its end in this call: a network's clean
    // display child that is among them is brought up to date already, so
    // nested networks are walked once and not once per level above them.
    std::unordered_set<int32_t, std::hash<int32_t>, std::equal_to<int32_t>, TrackingAllocator<int32_t>> done;
    try {
        enterChain(id, frames);
        while (!frames.empty()) {
            // Tested before every step, so a closing session stops between nodes and not inside
            // one. The exception ends up in onCookJob as a failed cook.
            if (cookInterrupted()) {
                throw ChainInterrupted{};
            }
            // enterChain may grow the vector and invalidate this reference, so each path stops
            // using the frame once it has called it.
            ChainFrame& frame = frames.back();
            if (frame.next < frame.upstream.size()) {
                const int32_t upstreamId = frame.upstream[frame.next++];
                const NodeBase* upstream = getNode(upstreamId);
                // Tested on arrival, not when the list was built. If a feeds both b and c, it
                // cooks on the way to b and is already clean when c asks for it.
                if (upstream && needsCook(*upstream)) {
                    enterChain(upstreamId, frames);
                }
                continue;
            }
            if (!frame.cooked) {
                frame.cooked = true;
                const int32_t nodeId = frame.id;
                NodeBase* node = frame.node;
                cookNodeOfChain(nodeId, *node, options);
                if (node->isNetwork()) {
                    int32_t child = -1;
                    {
                        std::lock_guard lock(nodeTableMutex_);
                        child = displayChildLocked(nodeId);
                    }
                    // A clean child not yet walked is entered as well, since something upstream of
                    // it may need a cook and the options still have to be stored on it.
                    if (child >= 0 && (!done.count(child) || needsCook(*getNode(child)))) {
                        enterChain(child, frames);
                    }
                }
                continue;
            }
            done.insert(frame.id);
            cookStack_.pop_back();
            frames.pop_back();
        }
    } catch (...) {
        cookStack_.resize(stackBase);
        throw;
    }
}

void Session::cookNodeOfChain(int32_t id, NodeBase& node, const CookOptions& options) {
    auto* sop = dynamic_cast<SopNode*>(&node);
    if (sop) {
        std::lock_guard lock(sop->nodeMutex());
        // Stored even when the node is clean, as the options also enter the signature in
        // recordOutputChange.
        sop->cookOptions() = options;
    }
    if (needsCook(node)) {
        if (auto* subnet = dynamic_cast<SopSubnet*>(&node)) {
            // The output sources are read right before the cook, when the chain has already
            // visited the nodes they come from.
            subnet->setSources(subnetOutputSources(id, *subnet));
        }
        // Messages go only when a new cook follows; a clean node keeps those of its last cook.
        node.clearMessages();
        cookOneNode(id, node);
    }
    if (sop) {
        recordOutputChange(*sop, options);
    }
}

// Dirty marks are cleared only after a successful cook. A failed node keeps them, so needsCook
// picks it up again in the next chain.
void Session::cookOneNode(int32_t id, NodeBase& node) {
    try {
        runCook(node);
    } catch (...) {
        flushCookToConsole(id, node);
        afterCook(node);
        // What the failed cook held goes back at once, not after the idle wait.
        MemoryTracker::trim();
        throw;
    }
    flushCookToConsole(id, node);
    afterCook(node);
    node.dirtyLink().dirty.store(false);
    params::ParmsList& parms = node.parms();
    // The parameters have dirty marks of their own, which the node's mark does not cover.
    for (int32_t i = 0; i < parms.count(); ++i) {
        parms.parmAt(i)->dirtyLink.dirty.store(false);
    }
    node.setHasCooked(true);
}

// Runs after failed cooks too, so the reference links match what the cook had read up to that
// point and its buffers are released.
void Session::afterCook(NodeBase& node) {
    if (node.hasReferences()) {
        std::lock_guard lock(nodeTableMutex_);
        const TrackedVector<NodeBase*>* read = node.cookReferences();
        // With no recorded reads the empty list drops all old links. The copy is needed because
        // replaceReferenceLinks clears the node's list before reading the new one.
        replaceReferenceLinks(node, read ? TrackedVector<NodeBase*>(*read) : TrackedVector<NodeBase*>());
        referenceReaders_.insert(&node);
    }
    if (auto* sop = dynamic_cast<SopNode*>(&node)) {
        sop->releaseCookBuffers();
        if (const std::shared_ptr<geo::Detail>& output = sop->output()) {
            output->purgeRetired();
            // Giving capacity back is optional: a failed allocation keeps the larger tables.
            try {
                output->compact();
            } catch (const std::bad_alloc&) {
            }
        }
    }
}

// Compares the output's signature, extended by two option words, with the one from the previous
// visit. A change of options alone thus marks the node as changed, even if no cook took place.
void Session::recordOutputChange(SopNode& sop, const CookOptions& options) {
    std::lock_guard lock(sop.nodeMutex());
    geo::Signature words;
    if (sop.output()) {
        sop.output()->signature(words);
    }
    words.push_back(static_cast<uint32_t>(options.maxFaceSize));
    uint64_t refine = 0;
    if (options.refineCurves == 1) {
        uint32_t bits = 0;
        std::memcpy(&bits, &options.refineDensity, sizeof bits);
        // Adding 1 keeps 0 free for refinement being off, so a density whose bits are all zero
        // still gives 1. The 64-bit sum cannot wrap.
        refine = uint64_t{bits} + 1;
    }
    words.push_back(refine);
    // The comparison must come before the move below, which overwrites the old signature.
    sop.setChanged(words != sop.signature());
    sop.signature() = std::move(words);
}

void Session::cookNodeInputs(int32_t id) {
    // The ids are copied first so that the table lock is released before cookChain, which takes it
    // again.
    IdList sources;
    {
        std::lock_guard lock(nodeTableMutex_);
        const NodeBase* node = getNodeLocked(id);
        if (!node) {
            return;
        }
        for (const InputSlot& slot : node->inputs()) {
            const int32_t sourceId = nodeIdLocked(slot.source);
            if (sourceId >= 0) {
                sources.push_back(sourceId);
            }
        }
    }
    for (const int32_t source : sources) {
        // Each input has its own try block, so one failing source does not keep the others from
        // cooking.
        try {
            cookChain(source, defaultCookOptions());
        } catch (...) {
            // A failure is already on the node and in the console.
        }
    }
}

int32_t Session::cookState(int32_t id) {
    std::lock_guard lock(nodeTableMutex_);
    const NodeBase* node = getNodeLocked(id);
    return node ? static_cast<int32_t>(node->cookState()) : -1;
}

// A negative timeout waits without a limit, zero only looks at the current state, and a positive
// one is in milliseconds.
Result Session::waitCook(int32_t id, int64_t timeoutMs) {
    if (!getNode(id)) {
        return Result::InvalidNode;
    }
    std::unique_lock stateLock(cookStateMutex_);
    // Counts this thread in until it leaves; the last one out lets a close go on.
    struct Waiter {
        Session& session;
        // The waiter is declared after stateLock and so destroyed before it, which means the count
        // changes under cookStateMutex_ in both places.
        explicit Waiter(Session& s) : session(s) { ++session.cookWaiters_; }
        ~Waiter() {
            if (--session.cookWaiters_ == 0 && session.closing_) {
                session.cookStateChanged_.notify_all();
            }
        }
        Waiter(const Waiter&) = delete;
        Waiter& operator=(const Waiter&) = delete;
    } waiter(*this);
    auto settled = [this, id] {
        if (closing_) {
            return true;
        }
        std::lock_guard lock(nodeTableMutex_);
        const NodeBase* node = getNodeLocked(id);
        // A deleted node counts as settled, so waiting for it ends in Success and does not hang.
        return !node || (node->cookState() != CookState::Queued && node->cookState() != CookState::Cooking);
    };
    const auto finish = [this] {
        return closing_ ? Result::InvalidSession : Result::Success;
    };
    if (settled()) {
        return finish();
    }
    if (timeoutMs != 0) {
        // Short cooks finish within the spin; states only change before a notice.
        const uint64_t seen = cookStateNotices_.load();
        // Released while spinning, because onCookJob needs this mutex to store the final state.
        stateLock.unlock();
        spinUntil([this, seen] { return cookStateNotices_.load() != seen; }, kSpinBeforeSleep);
        stateLock.lock();
    }
    if (timeoutMs < 0 || timeoutMs > kLongestTimedWaitMs) {
        // A notice may concern another node, so the state is checked again after each wake-up.
        while (!settled()) {
            cookStateChanged_.wait(stateLock);
        }
        return finish();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        // The state is looked at before the clock, so a cook that ends right at the deadline still
        // returns Success.
        if (settled()) {
            return finish();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Result::WaitTimeout;
        }
        cookStateChanged_.wait_until(stateLock, deadline);
    }
}

bool Session::isNodeDirty(int32_t id) {
    std::lock_guard lock(nodeTableMutex_);
    const NodeBase* node = getNodeLocked(id);
    // Reports the dirty mark alone: a missing node gives false, and so does a clean node that has
    // never cooked, unlike needsCook.
    return node && node->dirtyLink().dirty.load();
}

}  // namespace zv
