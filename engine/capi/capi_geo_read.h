// The read procedure of the cooked-geometry getters: session, API lock,
// node, its output and its part view, held for the length of one call.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "capi/capi_call.h"
#include "capi/part_view.h"
#include "nodes/sop_node.h"

namespace zv::capi {

// Members end in reverse order: the lock before the session.
struct GeoReadScope {
    std::shared_ptr<Session> session;
    SopNode* sop = nullptr;
    // The view's refined geometry when it has one, else the node's output.
    const geo::Detail* detail = nullptr;
    std::shared_ptr<geo::PartsView> view;
    std::unique_lock<std::recursive_mutex> lock;

    // Part i of the view, or null for an index outside it.
    const geo::GeoPart* part(int32_t i) const {
        if (!view || i < 0 || static_cast<size_t>(i) >= view->parts.size()) {
            return nullptr;
        }
        return &view->parts[static_cast<size_t>(i)];
    }
};

// Session (400), API lock, node (210), output geometry of a geometry
// operator (7); then, with withView, the node's part view.
// 0 when the scope is ready.
ZV_Result openGeoRead(uint32_t sessionId, int32_t nodeId, GeoReadScope& scope, bool withView = true);

// guarded around openGeoRead; body(scope) runs once the scope is ready.
template <class Body>
ZV_Result withGeoRead(uint32_t sessionId, int32_t nodeId, Body&& body, bool withView = true) noexcept {
    return guarded(sessionId, [&]() -> ZV_Result {
        GeoReadScope scope;
        const ZV_Result r = openGeoRead(sessionId, nodeId, scope, withView);
        if (r != ZV_RESULT_SUCCESS) {
            return r;
        }
        return static_cast<ZV_Result>(body(scope));
    });
}

// Failure with "Too many elements." as the call-result message: counts of
// the geometry read do not fit the 32 bits of the calls.
ZV_Result refuseTooManyElements(const GeoReadScope& scope);

// withGeoRead, then part partIndex of the view (6 when outside it, a refusal
// when its counts do not fit 32 bits).
template <class Body>
ZV_Result withPart(uint32_t sessionId, int32_t nodeId, int32_t partIndex, Body&& body) noexcept {
    return withGeoRead(sessionId, nodeId, [&](const GeoReadScope& scope) -> ZV_Result {
        const geo::GeoPart* part = scope.part(partIndex);
        if (!part) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        if (!part->countsFit()) {
            return refuseTooManyElements(scope);
        }
        return static_cast<ZV_Result>(body(scope, *part));
    });
}

// The engine owner of a ZV_AttributeOwner; false outside 0..3.
bool engineOwner(int32_t apiOwner, geo::AttributeOwner& out);

// The live attribute of that owner and name in d, or null.
const geo::Attribute* findPartAttribute(const geo::Detail& d, geo::AttributeOwner owner, const char* name);

// The record of a found attribute read with `count` elements in the part;
// false, writing nothing, when its tuple size does not fit 32 bits.
bool describeAttribute(const geo::Attribute& attr, int32_t apiOwner, int64_t count, ZV_AttributeInfo& info);

}  // namespace zv::capi
