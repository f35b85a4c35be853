/*
 * Removes a node with everything below it and repairs what pointed at it. The API lock is taken
 * first, then the channel lock, and the node table lock last. Nodes go children first, each cut
 * from its subnet, reference readers and connections before its table entry destroys it. Only
 * afterwards are queued cooks for the vanished ids cancelled and the channels and cook state
 * listeners told.
 */
#include "session/session.h"

#include <algorithm>

#include "sops/network/subnet_input.h"

namespace zv {

Result Session::deleteNode(int32_t id) {
    std::lock_guard apiLock(apiMutex_);
    std::lock_guard channelsLock(channels_.mutex());
    if (!deleteNodeTreeLocked(id)) {
        return Result::InvalidNode;
    }
    const int32_t cancelled = cookQueue_.cancelIf([this](int32_t jobId) {
        std::lock_guard lock(nodeTableMutex_);
        return getNodeLocked(jobId) == nullptr;
    });
    activity_.queuedCount.fetch_sub(cancelled);
    channels_.onGraphChanged();
    // Locks channels_.mutex() again on this thread, so that mutex must allow nested locking.
    syncLinkedMultiparms();
    { std::lock_guard stateLock(cookStateMutex_); }
    // Taking and releasing cookStateMutex_ beforehand keeps this notification from falling between
    // a waiter's test of the state and its wait.
    notifyCookStateChanged();
    MemoryTracker::trim();
    return Result::Success;
}

bool Session::deleteNodeTreeLocked(int32_t id) {
    std::lock_guard lock(nodeTableMutex_);
    if (id <= 0 || !validIdLocked(id) || nodes_.at(id)->isSubnetInput()) {
        return false;
    }
    // The node and everything below it, through the child index.
    IdList doomed{id};
    // The list grows while it is walked, hence the index and the size read anew each time. With 4
    // and 5 under 3, and 6 under 5, it ends as 3, 4, 5, 6.
    for (size_t next = 0; next < doomed.size(); ++next) {
        const ChildIds& children = childIdsLocked(doomed[next]);
        doomed.insert(doomed.end(), children.begin(), children.end());
    }
    // Children have higher ids than their parents: they go first. Only the root's network
    // stays, so only the root's erasure hands flags over and relinks outputs there.
    std::sort(doomed.rbegin(), doomed.rend());
    for (const int32_t doomedId : doomed) {
        channels_.onNodeErased(nodes_.at(doomedId).get());
        eraseNodeLocked(doomedId, doomedId == id);
    }
    return true;
}

void Session::eraseNodeLocked(int32_t id, bool networkStays) {
    NodeBase* node = getNodeLocked(id);
    if (!node) {
        return;
    }
    const int32_t key = nodeIdLocked(node);
    const bool handsOverFlag = networkStays && node->nodeType() == kGeometryOperator &&
                               !node->isSubnetInput() && (node->displayFlag() || node->renderFlag());
    // Must be read before the disconnect below; later only its address is compared.
    const NodeBase* input0 = node->inputCount() > 0 ? node->inputs()[0].source : nullptr;
    const int32_t parent = node->parentId();

    if (auto* input = dynamic_cast<SubnetInput*>(node); input && input->subnet()) {
        input->subnet()->forgetIndirectInput(node);
    }
    if (parent > 0 && parent < nextNodeId_) {
        if (auto* subnet = dynamic_cast<SopSubnet*>(getNodeLocked(parent))) {
            subnet->unlinkOutput(node);
        }
    }
    replaceReferenceLinks(*node, {});
    referenceReaders_.erase(node);
    dirtyReferenceReadersLocked();
    for (NodeBase* reader : referenceReaders_) {
        auto& read = reader->referencedNodes();
        auto it = std::find(read.begin(), read.end(), node);
        if (it == read.end()) {
            continue;
        }
        unlinkDirtyLinks(reader->dirtyLink(), &node->dirtyLink());
        read.erase(it);
    }
    // The readers of its outputs first, then its inputs from the last down to 0: each reader's
    // marking covers what lies below it, so the node's own marking no longer walks there again.
    while (!node->readers().empty()) {
        // The loop ends only because disconnect takes this reader off the list.
        node->readers().back()->disconnect(node);
    }
    node->disconnectAll();
    nodeIds_.erase(node);
    // Still reads the node, which the erase from nodes_ then destroys.
    unindexChildLocked(key, *node);
    nodes_.erase(key);
    releaseIssuedStrings(id);

    // The node at input 0 inherits the flag if it is a sibling SOP, otherwise the last sibling
    // does: deleting the displayed end of a two-node chain shows the first node. A flag that a
    // sibling still holds stays where it is.
    if (handsOverFlag) {
        NodeBase* last = nullptr;
        NodeBase* source = nullptr;
        bool anyDisplay = false;
        bool anyRender = false;
        for (const int32_t siblingId : childIdsLocked(parent)) {
            NodeBase* sibling = nodes_.at(siblingId).get();
            if (sibling->nodeType() != kGeometryOperator || sibling->parentId() != parent ||
                sibling->isSubnetInput()) {
                continue;
            }
            anyDisplay = anyDisplay || sibling->displayFlag();
            anyRender = anyRender || sibling->renderFlag();
            last = sibling;
            if (sibling == input0) {
                source = sibling;
            }
        }
        if (NodeBase* target = source ? source : last) {
            if (!anyDisplay) {
                target->setDisplayFlag(true);
            }
            if (!anyRender) {
                target->setRenderFlag(true);
            }
        }
    }
    if (networkStays) {
        // Comes last because a node that has just gained the display flag joins the links.
        refreshSubnetOutputLinksLocked(parent);
    }
}

}  // namespace zv
