/*
 * Prepares the scope that geometry getters read from, step by step, stopping at the first step
 * that fails with that step's result code. The caller owns the scope, and the lock and session
 * reference in it last until it is destroyed, so pointers taken from it must not outlive it. The
 * helpers serve code that already holds such a scope: one refuses oversized counts with a message
 * on the session, the other translates owner numbers.
 */
#include "capi/capi_geo_read.h"

namespace zv::capi {

ZV_Result openGeoRead(uint32_t sessionId, int32_t nodeId, GeoReadScope& scope, bool withView) {
    scope.session = findSession(sessionId);
    if (!scope.session) {
        return ZV_RESULT_INVALID_SESSION;
    }
    // The lock must be taken before the node lookup, since the node, its output and the view are
    // plain reads that rely on it from here on.
    scope.lock = std::unique_lock<std::recursive_mutex>(scope.session->apiMutex());
    NodeBase* node = scope.session->getNode(nodeId);
    if (!node) {
        return ZV_RESULT_INVALID_NODE;
    }
    // The cast gives null for a node that is not a geometry operator, which then gets the same
    // result as one without output.
    scope.sop = dynamic_cast<SopNode*>(node);
    // A geometry operator holds its output from construction on, so one
    // that has not cooked yet reads as empty geometry.
    if (!scope.sop || !scope.sop->output()) {
        return ZV_RESULT_NO_COOKED_GEOMETRY;
    }
    scope.detail = scope.sop->output().get();
    if (!withView) {
        return ZV_RESULT_SUCCESS;
    }
    // The view's parts index into the refined geometry when there is one, so detail has to switch
    // with it; otherwise part indices would be looked up in the wrong detail.
    scope.view = partsView(*scope.sop);
    if (scope.view->refinedDetail) {
        scope.detail = scope.view->refinedDetail.get();
    }
    return ZV_RESULT_SUCCESS;
}

ZV_Result refuseTooManyElements(const GeoReadScope& scope) {
    scope.session->setLastApiMessage("Too many elements.");
    return ZV_RESULT_FAILURE;
}

bool engineOwner(int32_t apiOwner, geo::AttributeOwner& out) {
    switch (apiOwner) {
        case ZV_ATTROWNER_VERTEX:
            out = geo::AttributeOwner::Vertex;
            return true;
        case ZV_ATTROWNER_POINT:
            out = geo::AttributeOwner::Point;
            return true;
        case ZV_ATTROWNER_PRIM:
            out = geo::AttributeOwner::Primitive;
            return true;
        case ZV_ATTROWNER_DETAIL:
            out = geo::AttributeOwner::Detail;
            return true;
        default:
            return false;
    }
}

}  // namespace zv::capi
