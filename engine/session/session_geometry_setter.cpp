/*
 * Attaches caller-supplied geometry to a SOP and takes it off again. Pieces collect in the node's
 * InputGeo, a commit builds them into the Detail the node is told to use, and a revert drops both.
 * The swaps happen under nodeTableMutex_, and dependents are marked dirty after it is released.
 */
#include "geo/input/input_geo.h"
#include "nodes/dirty_link.h"
#include "nodes/sop_node.h"
#include "session/session.h"

namespace zv {

SopNode* Session::geometrySetterNode(int32_t id, Result& code) {
    NodeBase* node = nullptr;
    {
        std::lock_guard lock(nodeTableMutex_);
        node = getNodeLocked(id);
    }
    if (!node) {
        code = Result::InvalidNode;
        return nullptr;
    }
    auto* sop = dynamic_cast<SopNode*>(node);
    if (!sop || sop->isSubnetInput() || dynamic_cast<SopSubnet*>(sop)) {
        setLastApiMessage("Geometry can be set only on a SOP (not a SOP subnet).");
        code = Result::InvalidArgument;
        return nullptr;
    }
    code = Result::Success;
    return sop;
}

// Creates the collector on first use; the reference is good until a revert drops it.
geo::InputGeo& Session::inputGeometryOf(SopNode& node) {
    if (!node.inputGeometry()) {
        node.inputGeometry() = makeTracked<geo::InputGeo>(node.strings());
    }
    return *node.inputGeometry();
}

Result Session::commitGeo(int32_t id) {
    Result code = Result::Success;
    SopNode* sop = geometrySetterNode(id, code);
    if (!sop) {
        return code;
    }
    std::shared_ptr<geo::Detail> built;
    TrackedString error;
    // Built before anything on the node's set geometry changes, so a failed build leaves the
    // earlier commit in place.
    if (!inputGeometryOf(*sop).build(built, error)) {
        setLastApiMessage(error);
        return Result::InvalidArgument;
    }
    {
        // The child-list filters read the flag under the node table's lock.
        std::lock_guard lock(nodeTableMutex_);
        // The old Detail moves into built, so this reference to it is released after the lock.
        sop->setGeometry().swap(built);
        sop->setUseSetGeometry(true);
    }
    dirtyDownstream(sop->dirtyLink());
    return Result::Success;
}

Result Session::revertGeo(int32_t id) {
    Result code = Result::Success;
    SopNode* sop = geometrySetterNode(id, code);
    if (!sop) {
        return code;
    }
    std::shared_ptr<geo::Detail> dropped;
    TrackedPtr<geo::InputGeo> pieces;
    bool had = false;
    {
        std::lock_guard lock(nodeTableMutex_);
        had = sop->setGeometry() != nullptr;
        dropped.swap(sop->setGeometry());
        sop->setUseSetGeometry(false);
        pieces.swap(sop->inputGeometry());
    }
    // Without a committed Detail there is nothing to take back, so dependents are left alone.
    if (had) {
        dirtyDownstream(sop->dirtyLink());
    }
    return Result::Success;
}

}  // namespace zv
