// Points joined to a point by primitive edges, and group patterns expanded
// into element numbers.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection.h"
#include "wrangle/runtime/geo_edits.h"
#include "wrangle/runtime/input_cache.h"
#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle::rt {

namespace {

// Turns a point number or a group pattern into a list of element numbers, which is copied into a
// new array for each lane. Neighbours come from walking the point's vertices and looking one
// corner back and one forward in their primitives; patterns are parsed into a bit selection whose
// set bits become the list. The neighbour list is rebuilt for each lane, whereas an expanded
// pattern is kept while input and text stay the same. As a class code, the value 1 asks for the
// number of neighbours and not for the list.
constexpr int32_t kNeighbourCount = 1;

// The points before and after point p along the primitives of its vertices,
// in vertex order, without repeats and without p.
void neighbours(Executor& ex, GeoCache& cache, int32_t p, TrackedVector<int32_t>& list) {
    list.clear();
    // Fills the tables read below, so it must run before their sizes are tested.
    cache.ensureTopology(ex.stop());
    // The point's vertex range needs the entry after its own, so the table must reach p + 1; a bad
    // number leaves the list empty.
    if (p < 0 || static_cast<size_t>(p) + 1 >= cache.pointVertexStart.size()) {
        return;
    }
    const geo::Detail& detail = *cache.detail;
    const auto add = [&](int64_t v) {
        // Also drops the -1 that marks the open end of a primitive.
        if (v < 0 || v >= detail.vertexCount()) {
            return;
        }
        const auto q = static_cast<int32_t>(detail.vertexPoint.get(v, 0));
        // The repeat test below scans the list, so its present length is the cost.
        ex.work(list.size());
        // Excluding p matters when consecutive vertices of a primitive share one point.
        if (q != p && q >= 0 && q < detail.pointCount() &&
            std::find(list.begin(), list.end(), q) == list.end()) {
            list.push_back(q);
        }
    };
    const int32_t begin = cache.pointVertexStart[static_cast<size_t>(p)];
    const int32_t end = cache.pointVertexStart[static_cast<size_t>(p) + 1];
    for (int32_t i = begin; i < end; ++i) {
        const int64_t v = cache.pointVertices[static_cast<size_t>(i)];
        const int32_t prim = cache.vertexPrim[static_cast<size_t>(v)];
        if (prim < 0) {
            continue;
        }
        const geo::PrimitiveInfo info = detail.primitiveInfo(prim);
        const int64_t n = info.vertexCount;
        // A primitive with one vertex has no edge.
        if (n < 2) {
            continue;
        }
        const int64_t f = info.start;
        const int64_t k = v - f;
        // For vertices 10 to 13, vertex 10 has next 11 and previous 13 when closed, or no previous
        // when open; likewise vertex 13 wraps to 10 only when closed.
        const int64_t previous = k > 0 ? v - 1 : (info.closed ? f + n - 1 : -1);
        const int64_t next = k + 1 < n ? v + 1 : (info.closed ? f : -1);
        // At the last corner of a closed primitive the wrapped vertex goes first: vertex 13 above
        // adds 10, then 12. With two vertices both sides are the same vertex, so the order is of
        // no account. The list order is visible in the result array.
        if (info.closed && k + 1 == n && n > 2) {
            add(next);
            add(previous);
        } else {
            add(previous);
            add(next);
        }
    }
}

}  // namespace

void geoNeighbours(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t input = operandReg(call, 1);
    const int32_t point = operandReg(call, 2);
    TrackedVector<int32_t> list;
    forActiveLanes(ex, [&](int lane) {
        // neighbours is skipped for a lane without geometry, so the previous lane's list has to be
        // emptied here.
        list.clear();
        if (GeoCache* cache = inputGeoCache(ex, laneInt(ex, input, lane))) {
            neighbours(ex, *cache, laneInt(ex, point, lane), list);
        }
        // The count goes straight into the result register and no array is made.
        if (call.cls == kNeighbourCount) {
            setLaneWord(ex, result, lane, static_cast<uint32_t>(list.size()));
            return;
        }
        const int32_t handle = ex.newArray();
        setLaneWord(ex, result, lane, static_cast<uint32_t>(handle));
        ArraySlot& out = ex.arrays[static_cast<size_t>(handle)];
        ex.work(list.size());
        ex.reserveWords(out, list.size());
        out.assign(list.begin(), list.end());
    });
}

void geoExpandGroup(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t input = operandReg(call, 1);
    const int32_t pattern = operandReg(call, 2);
    const auto owner = static_cast<geo::AttributeOwner>(ownerOfClass(call.cls));
    // A scratch selection reused by every parse in this call; it belongs to no group table and
    // starts with no elements.
    geo::ElementGroup selection(nullptr, std::string_view{}, owner, 0, false, false);
    TrackedVector<int32_t> list;
    bool looked = false;
    int32_t lastInput = 0;
    TrackedString lastPattern;
    forActiveLanes(ex, [&](int lane) {
        const int32_t in = laneInt(ex, input, lane);
        const std::string_view text = laneString(ex, pattern, lane);
        ex.work(text.size());
        // Parsing can touch all elements, so it is done again only when the input or the pattern
        // changes. An empty result is kept in the same way.
        if (!looked || in != lastInput || text != lastPattern) {
            looked = true;
            lastInput = in;
            lastPattern.assign(text);
            // Has to come before the tests below, or a missing input or a failed parse would leave
            // the former pattern's elements in the list.
            list.clear();
            const GeoCache* cache = inputGeoCache(ex, in);
            if (cache) {
                // Counted before the parse and by the number of elements, as the selection can
                // span all of them.
                ex.work(kHostSteps + static_cast<uint64_t>(cache->detail->attributes(owner).elementCount));
            }
            // The tests run left to right: the input must exist before it is read, and the detail,
            // having no group elements, is never parsed.
            if (cache && owner != geo::AttributeOwner::Detail &&
                geo::parseElementPattern(*cache->detail, owner, text, selection, nullptr, nullptr)) {
                selection.bits.forEachSetBit(0, selection.bits.size(),
                                             [&](int64_t e) { list.push_back(static_cast<int32_t>(e)); });
            }
        }
        // Each lane gets its own array even when the list is shared, so a later change to one
        // lane's array leaves the others alone.
        const int32_t handle = ex.newArray();
        setLaneWord(ex, result, lane, static_cast<uint32_t>(handle));
        ArraySlot& out = ex.arrays[static_cast<size_t>(handle)];
        ex.work(list.size());
        ex.reserveWords(out, list.size());
        out.assign(list.begin(), list.end());
    });
}

}  // namespace zv::wrangle::rt
