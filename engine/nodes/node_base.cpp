/*
 * Keeps the wiring between nodes: the input slots, the reader lists of their sources and the dirty
 * links that carry changes downstream. Connecting and disconnecting change the three together. A
 * source lists a reader once per slot it feeds, but shares a single dirty edge with it. Parameters
 * are linked as further dirty sources of their node, and messages are kept under a mutex of their
 * own.
 */
#include "nodes/node_base.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/container_to_string.h"
#include "core/valid_utf8.h"

namespace zv {

NodeBase::NodeBase(uint32_t id, const TrackedString& name, int32_t parentId, int32_t inputCount,
                   int32_t outputCount)
    : name_(name),
      id_(id),
      parentId_(parentId),
      inputs_(static_cast<size_t>(std::max(inputCount, 0))),
      outputCount_(std::max(outputCount, 0)) {
    // The hooks capture this, so they are valid only while the node stays at its address.
    parms_.setParmAddedHook([this](params::Parm& parm) { onParmAdded(parm); });
    parms_.setParmRemovedHook([this](params::Parm& parm) { onParmRemoved(parm); });
    parms_.setHasInputHook([this](int32_t n) { return hasInput(n); });
}

NodeBase::~NodeBase() = default;

TrackedString NodeBase::inputLabel(int n) const {
    return nodeLabel(inputLabels_, inputLabelCount_, n, "Input ");
}

TrackedString NodeBase::outputLabel(int n) const {
    return nodeLabel(outputLabels_, outputLabelCount_, n, "Output ");
}

// Stores the pointer and not the texts, so the table must outlive its use by the node.
void NodeBase::setInputLabels(const char* const* labels, int32_t count) {
    inputLabels_ = labels;
    inputLabelCount_ = count;
}

void NodeBase::setOutputLabels(const char* const* labels, int32_t count) {
    outputLabels_ = labels;
    outputLabelCount_ = count;
}

// Passing -1 as except tests all slots, since no slot has that index.
bool NodeBase::fedByOtherSlot(const NodeBase* source, int32_t except) const {
    for (int32_t i = 0; i < inputCount(); ++i) {
        if (i != except && inputs_[i].source == source) {
            return true;
        }
    }
    return false;
}

// The slot must be in range and connected, as its source is used untested. One reader entry is
// removed, because other slots may still read the same source; the dirty links are left to the
// caller.
void NodeBase::clearSlot(int32_t input) {
    NodeBase* source = inputs_[input].source;
    inputs_[input] = InputSlot{};
    auto& sourceReaders = source->readers_;
    auto it = std::find(sourceReaders.begin(), sourceReaders.end(), this);
    if (it != sourceReaders.end()) {
        sourceReaders.erase(it);
    }
}

bool NodeBase::connect(int input, NodeBase* source, int output) {
    if (input < 0 || !source || source == this || output < 0) {
        return false;
    }
    if (input >= inputCount() || output >= source->outputCount()) {
        return false;
    }
    if (inputs_[input].source) {
        // Repeating an existing connection succeeds without marking anything dirty or calling
        // inputConnectChanged.
        if (inputs_[input].source == source && inputs_[input].output == output) {
            return true;
        }
        // The old source leaves through disconnect, so inputConnectChanged reports its removal
        // before the new connection.
        disconnect(input);
    }
    // If slot 0 already reads A, connecting A to slot 1 adds a second reader entry but no second
    // dirty edge.
    const bool alreadyFeeds = fedByOtherSlot(source, input);
    source->readers_.push_back(this);
    inputs_[input] = InputSlot{source, output};
    if (!alreadyFeeds) {
        linkDirtyLinks(source->dirtyLink_, dirtyLink_);
    }
    dirtyDownstream(dirtyLink_);
    inputConnectChanged(input, source, true);
    return true;
}

bool NodeBase::disconnect(int input) {
    if (input < 0 || input >= inputCount() || !inputs_[input].source) {
        return false;
    }
    // Remembered before clearSlot empties the slot, for the unlinking and the notification below.
    NodeBase* source = inputs_[input].source;
    clearSlot(input);
    // The shared edge goes only with the last slot that reads the source; removing it earlier
    // would cut the others off from its changes.
    if (!fedByOtherSlot(source, -1)) {
        unlinkDirtyLinks(dirtyLink_, &source->dirtyLink_);
    }
    dirtyDownstream(dirtyLink_);
    inputConnectChanged(input, source, false);
    return true;
}

// Clears every slot that reads the source, with one notification for each but a single dirty
// marking at the end. The first unlink already removes the shared edge, and later ones find
// nothing.
bool NodeBase::disconnect(NodeBase* source) {
    if (!source || inputs_.empty()) {
        return false;
    }
    bool any = false;
    for (int32_t i = 0; i < inputCount(); ++i) {
        if (inputs_[i].source != source) {
            continue;
        }
        clearSlot(i);
        unlinkDirtyLinks(dirtyLink_, &source->dirtyLink_);
        inputConnectChanged(i, source, false);
        any = true;
    }
    if (any) {
        dirtyDownstream(dirtyLink_);
    }
    return any;
}

void NodeBase::disconnectAll() {
    for (int32_t i = inputCount() - 1; i >= 0; --i) {
        disconnect(i);
    }
    // Each call removes every entry of that reader.
    while (!readers_.empty()) {
        // Clearing the reader's slots erases its entries from readers_, so the loop ends, and
        // taking the back anew each time avoids iterators that those erasures would invalidate.
        readers_.back()->disconnect(this);
    }
}

// A null node matches an empty slot, so the result is then true while any input is free.
bool NodeBase::isLinkedFrom(const NodeBase* node) const {
    return std::any_of(inputs_.begin(), inputs_.end(),
                       [node](const InputSlot& slot) { return slot.source == node; });
}

// Walks the inputs' sources depth first. The node itself is not its own upstream unless a loop
// leads back to it.
bool NodeBase::isUpstreamNode(const NodeBase* node) const {
    // A node that no input reads is upstream of nothing.
    if (!node || inputs_.empty() || node->readers_.empty()) {
        return false;
    }
    std::unordered_set<const NodeBase*, std::hash<const NodeBase*>, std::equal_to<const NodeBase*>,
                       TrackingAllocator<const NodeBase*>>
        visited;
    TrackedVector<const NodeBase*> stack;
    auto pushSources = [&stack](const NodeBase* n) {
        for (const InputSlot& slot : n->inputs_) {
            if (slot.source) {
                stack.push_back(slot.source);
            }
        }
    };
    pushSources(this);
    while (!stack.empty()) {
        const NodeBase* n = stack.back();
        stack.pop_back();
        if (n == node) {
            return true;
        }
        // A source reached by several paths is expanded once, which also ends the walk in a loop.
        if (visited.insert(n).second) {
            pushSources(n);
        }
    }
    return false;
}

// Returns a copy, so the caller can read it after the lock is gone.
TrackedVector<NodeMessage> NodeBase::messages() const {
    std::lock_guard lock(messageMutex_);
    return messages_;
}

void NodeBase::clearMessages() {
    std::lock_guard lock(messageMutex_);
    messages_.clear();
}

void NodeBase::onParmAdded(params::Parm& parm) {
    linkDirtyLinks(parm.dirtyLink, dirtyLink_);
}

void NodeBase::onParmRemoved(params::Parm& parm) {
    // The hook runs first, while the parameter is still linked to the node.
    if (parmErasedHook_) {
        parmErasedHook_(parm);
    }
    unlinkDirtyLinks(dirtyLink_, &parm.dirtyLink);
}

bool NodeBase::hasInput(int32_t n) const {
    return n >= 0 && n < inputCount() && inputs_[n].source != nullptr;
}

void addNodeMessage(NodeBase& node, int kind, std::string_view text) {
    const auto kind8 = static_cast<uint8_t>(kind);
    // Converted before the lock is taken, and compared in this form because it is the one stored:
    // two raw texts that convert alike count as one message.
    TrackedString shown = toValidUtf8(text);
    std::lock_guard lock(node.messageMutex_);
    for (const NodeMessage& message : node.messages_) {
        if (message.kind == kind8 && message.text == shown) {
            return;
        }
    }
    node.messages_.push_back(NodeMessage{kind8, std::move(shown)});
}

// Falls back to the prefix and a number counted from 1 when the table, the index or the entry
// gives no text: index 0 with "Input " becomes "Input 1".
TrackedString nodeLabel(const char* const* table, int32_t count, int n, const char* prefix) {
    if (table && n >= 0 && n < count && table[n] && table[n][0] != '\0') {
        return TrackedString(table[n]);
    }
    // Widened so that the last int index does not overflow.
    return TrackedString(prefix) + toString(static_cast<int64_t>(n) + 1);
}

}  // namespace zv
