/*
 * Wires nodes together, moves the display and render flags, and works out which nodes supply a
 * subnet's outputs. The Session entry points lock nodeTableMutex_ themselves, while the helpers
 * ending in Locked and replaceReferenceLinks rely on the caller holding it. Among geometry
 * operators of one network a flag moves from sibling to sibling, and the displayed child then
 * serves as the default source of the subnet's outputs. Output nodes override that default through
 * their "outputidx" parameter, which both the output count and the source table read.
 */
#include "session/session.h"

#include <algorithm>

#include "nodes/params/type_codes.h"
#include "session/session_node_kinds.h"

namespace zv {

namespace {

// Component 0 of "outputidx" at the current time, truncated; `fallback` when
// the parameter is missing, not integer-valued or has no component.
int64_t outputIndexOf(const NodeBase& node, int64_t fallback) {
    const params::Parm* parm = node.findParm("outputidx");
    if (!parm || !params::isIntegerValued(parm->type) || parm->size < 1) {
        return fallback;
    }
    const double v = parm->evalNumeric(0);
    // Written as a negated range so that NaN is caught too: it fails both comparisons and yields
    // -1. Testing before the cast matters because converting an out-of-range double is undefined;
    // 3e9 gives INT64_MAX and -3e9 gives -1.
    if (!(v >= -2147483648.0 && v < 2147483648.0)) {
        return v > 0 ? INT64_MAX : -1;
    }
    return static_cast<int64_t>(v);
}

}  // namespace

// Drops the dirty links of the old references in both directions, then links the new list. The
// list must not be reader's own referencedNodes(), which is cleared before nodes is read;
// afterCook passes a copy.
void replaceReferenceLinks(NodeBase& reader, const TrackedVector<NodeBase*>& nodes) {
    TrackedVector<NodeBase*>& current = reader.referencedNodes();
    DirtyLink& link = reader.dirtyLink();
    for (NodeBase* node : current) {
        // Only the first matching entry is removed on each side, so a further link to the same
        // node stays in place.
        auto up = std::find(link.upstream.begin(), link.upstream.end(), &node->dirtyLink());
        if (up == link.upstream.end()) {
            continue;
        }
        link.upstream.erase(up);
        auto& down = node->dirtyLink().downstream;
        auto it = std::find(down.begin(), down.end(), &link);
        if (it != down.end()) {
            down.erase(it);
        }
    }
    current.clear();
    for (NodeBase* node : nodes) {
        // Null entries, the reader itself and repeats are skipped, so each listed node stands for
        // exactly one link made here.
        if (!node || node == &reader || std::find(current.begin(), current.end(), node) != current.end()) {
            continue;
        }
        linkDirtyLinks(node->dirtyLink(), link);
        current.push_back(node);
    }
}

Result Session::connectInput(int32_t id, int32_t input, int32_t sourceId, int32_t sourceOutput) {
    if (id == sourceId || id < 0 || input < 0 || sourceId < 0 || sourceOutput < 0) {
        return Result::Failure;
    }
    std::lock_guard lock(nodeTableMutex_);
    NodeBase* node = getNodeLocked(id);
    if (sourceId >= nextNodeId_) {
        return Result::Failure;
    }
    NodeBase* source = getNodeLocked(sourceId);
    // Both ends must sit in the same network, and the wire must not close a loop: with a already
    // feeding b, wiring b into a is refused.
    if (!node || !source || node->parentId() != source->parentId() || source->isUpstreamNode(node)) {
        return Result::Failure;
    }
    return node->connect(input, source, sourceOutput) ? Result::Success : Result::Failure;
}

Result Session::disconnectInput(int32_t id, int32_t input) {
    std::lock_guard lock(nodeTableMutex_);
    NodeBase* node = getNodeLocked(id);
    // InvalidNode covers both a missing node and an input that could not be disconnected.
    return node && node->disconnect(input) ? Result::Success : Result::InvalidNode;
}

Result Session::setNodeFlag(int32_t id, int32_t flag, bool on) {
    if (flag != kFlagDisplay && flag != kFlagRender) {
        return Result::InvalidArgument;
    }
    std::lock_guard lock(nodeTableMutex_);
    NodeBase* node = id > 0 ? getNodeLocked(id) : nullptr;
    if (!node || node->isSubnetInput()) {
        return Result::InvalidNode;
    }
    setNodeFlagLocked(node, flag, on);
    return Result::Success;
}

void Session::setNodeFlagLocked(NodeBase* node, int32_t flag, bool on) {
    const bool display = flag == kFlagDisplay;
    // Other node kinds carry an independent display flag that can be switched either way; a render
    // request on them does nothing.
    if (node->nodeType() != kGeometryOperator || node->isSubnetInput()) {
        if (display) {
            node->setDisplayFlag(on);
        }
        return;
    }
    // A geometry operator's flag cannot be switched off directly. It goes away only when a sibling
    // takes it, so the network is not left without one by this call.
    if (!on) {
        return;
    }
    if (display ? node->displayFlag() : node->renderFlag()) {
        return;
    }
    // The flag is cleared on the siblings before it is set on the node, so no two geometry
    // operators of the network end up holding it.
    for (const int32_t siblingId : childIdsLocked(node->parentId())) {
        NodeBase* sibling = nodes_.at(siblingId).get();
        if (sibling == node || sibling->nodeType() != kGeometryOperator || sibling->isSubnetInput()) {
            continue;
        }
        if (display) {
            sibling->setDisplayFlag(false);
        } else {
            sibling->setRenderFlag(false);
        }
    }
    // Only the display flag decides what a subnet hands out, so only its move relinks the subnet's
    // outputs and dirties the reference readers.
    if (display) {
        node->setDisplayFlag(true);
        refreshSubnetOutputLinksLocked(node->parentId());
        dirtyReferenceReadersLocked();
    } else {
        node->setRenderFlag(true);
    }
}

int32_t Session::displayChildLocked(int32_t networkId) const {
    for (const int32_t id : childIdsLocked(networkId)) {
        const NodeBase& node = *nodes_.at(id);
        if (node.nodeType() == kGeometryOperator && !node.isSubnetInput() && node.displayFlag()) {
            return id;
        }
    }
    return -1;
}

Result Session::displayNode(int32_t id, int32_t* out) {
    std::lock_guard lock(nodeTableMutex_);
    if (id < 0 || !validIdLocked(id)) {
        return Result::Failure;
    }
    const NodeBase* node = nodes_.at(id).get();
    int32_t found = -1;
    // A displayed geometry operator answers for itself, even when it is a network; otherwise a
    // network answers with its displayed child.
    if (node->nodeType() == kGeometryOperator && !node->isSubnetInput() && node->displayFlag()) {
        found = id;
    } else if (node->isNetwork()) {
        found = displayChildLocked(id);
    }
    if (found < 0) {
        return Result::Failure;
    }
    if (out) {
        *out = found;
    }
    return Result::Success;
}

int32_t Session::outputCount(int32_t id) {
    // The channel lock is taken before the node table lock. Code that takes both in the opposite
    // order could deadlock with this call.
    std::lock_guard channelsLock(channels_.mutex());
    std::lock_guard lock(nodeTableMutex_);
    return outputCountLocked(id);
}

int32_t Session::outputCountLocked(int32_t id) {
    const NodeBase* node = getNodeLocked(id);
    if (!node) {
        return 0;
    }
    if (!dynamic_cast<const SopSubnet*>(node)) {
        return node->outputCount();
    }
    // A subnet has at least one output. Output nodes with indices 0 and 3 give 4, an index of 25
    // is clamped to 10 and gives 11, and negative indices are ignored.
    int64_t count = 1;
    for (const int32_t childId : childIdsLocked(nodeIdLocked(node))) {
        const NodeBase* child = nodes_.at(childId).get();
        if (!isOutputNode(child)) {
            continue;
        }
        const int64_t v = outputIndexOf(*child, 0);
        if (v >= 0) {
            count = std::max(count, std::min<int64_t>(v, 10) + 1);
        }
    }
    return static_cast<int32_t>(count);
}

SopSubnet::OutputSources Session::subnetOutputSources(int32_t subnetId, const SopSubnet& subnet) {
    SopSubnet::OutputSources sources{};
    TrackedVector<SopNode*> outputs;
    SopNode* displayed = nullptr;
    bool anyChild = false;
    {
        // The lock covers the collecting of children only; the "outputidx" parameters are
        // evaluated after it is released.
        std::lock_guard lock(nodeTableMutex_);
        for (const int32_t childId : childIdsLocked(subnetId)) {
            NodeBase* child = nodes_.at(childId).get();
            if (child->nodeType() != kGeometryOperator || child->isSubnetInput()) {
                continue;
            }
            auto* sop = dynamic_cast<SopNode*>(child);
            if (!sop) {
                continue;
            }
            anyChild = true;
            if (isOutputNode(sop)) {
                outputs.push_back(sop);
            }
            if (sop->displayFlag()) {
                displayed = sop;
            }
        }
        // A subnet without geometry children passes its inputs straight through: output k takes
        // the source of input k for the first four, and a missing input gives a null source with
        // output -1.
        if (!anyChild) {
            for (int k = 0; k < 4; ++k) {
                if (k < subnet.inputCount()) {
                    const InputSlot& slot = subnet.inputs()[k];
                    auto* source = dynamic_cast<SopNode*>(slot.source);
                    sources[k] = SubnetOutputSource{source, slot.output};
                } else {
                    sources[k] = SubnetOutputSource{nullptr, -1};
                }
            }
            return sources;
        }
    }
    // Every output starts as the displayed child. With one output node at index 2, entry 2 becomes
    // that node and the others keep the displayed one.
    sources.fill(SubnetOutputSource{displayed, 0});
    // Walking backwards lets the earliest child win when two output nodes share an index, since
    // its entry is written last.
    for (auto it = outputs.rbegin(); it != outputs.rend(); ++it) {
        const int64_t v = outputIndexOf(**it, 0);
        if (v < 0 || v > 10) {
            continue;
        }
        sources[static_cast<size_t>(v)] = SubnetOutputSource{*it, 0};
    }
    return sources;
}

}  // namespace zv
