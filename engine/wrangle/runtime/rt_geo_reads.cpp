// Element counts, attribute and group tests, topology queries and bounding
// boxes of the inputs. Every read is neutral without geometry: 0, -1, zeros
// or an empty array.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/detail.h"
#include "wrangle/runtime/geo_edits.h"
#include "wrangle/runtime/input_cache.h"
#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle::rt {

namespace {

// Answers builtins that ask about an input's geometry, one active lane at a time: the lane's input
// number is turned into a GeoCache, the query runs on its detail, and the answer goes back as a
// raw 32-bit word. CallDesc::cls picks the variant: an element class for counts, attributes and
// groups, a query code for topology and boxes. Code that reads the reverse vertex tables or the
// box first calls ensureTopology or ensureBBox on the cache, and that order must be kept. Counts
// are capped at the int32 maximum, since a plain cast could turn a large one negative.
int32_t toLaneCount(int64_t n) {
    return static_cast<int32_t>(std::min<int64_t>(n, std::numeric_limits<int32_t>::max()));
}

// The cast holds as long as ownerOfClass numbers the owners as geo::AttributeOwner does; findGroup
// uses the same number as a table index.
geo::AttributeOwner ownerOf(int32_t cls) {
    return static_cast<geo::AttributeOwner>(ownerOfClass(cls));
}

// The named group of the class's owner; the detail has none.
geo::ElementGroup* findGroup(const geo::Detail& detail, int32_t cls, std::string_view name) {
    const auto owner = static_cast<size_t>(ownerOfClass(cls));
    // The bound check comes before the indexing, so an owner without a group table gives null and
    // callers treat it like an unknown name.
    return owner < detail.groupTables.size() ? detail.groupTables[owner].find(name) : nullptr;
}

// Takes 64 bits so that lane numbers and linear numbers can both be tested without narrowing.
bool isPrimitive(const geo::Detail& detail, int64_t p) {
    return p >= 0 && p < detail.primitiveCount();
}

// The linear number of vertex k of primitive p, -1 when there is none.
int64_t primVertex(const geo::Detail& detail, int64_t p, int64_t k) {
    if (!isPrimitive(detail, p)) {
        return -1;
    }
    const geo::PrimitiveInfo info = detail.primitiveInfo(p);
    const int64_t v = info.start + k;
    // With start 4 and vertexCount 3, k = 2 gives vertex 6, while k = 3 gives -1 instead of
    // running into the next primitive's vertices. The last two tests also keep the result inside
    // the detail's vertex list.
    return k >= 0 && k < info.vertexCount && v >= 0 && v < detail.vertexCount() ? v : -1;
}

// Passes a -1 from primVertex straight through, so the two calls can be nested without a check in
// between.
int32_t vertexPointOf(const geo::Detail& detail, int64_t v) {
    return v >= 0 && v < detail.vertexCount() ? static_cast<int32_t>(detail.vertexPoint.get(v, 0)) : -1;
}

// Answers a single-number query. Codes 0 and 1 take primitive a and corner b and give the point or
// the linear vertex; 2 gives the corner count of primitive a; 3 to 5 take linear vertex a and give
// its point, its primitive or its corner number; 6 gives the first listed vertex of point a. Codes
// other than 0 and 1 ignore b.
int32_t topology(GeoCache& cache, int32_t code, int32_t a, int32_t b, const CookStop& stop) {
    const geo::Detail& detail = *cache.detail;
    switch (code) {
        case 0:
            return vertexPointOf(detail, primVertex(detail, a, b));
        case 1:
            return static_cast<int32_t>(primVertex(detail, a, b));
        case 2:
            // A bad primitive number gives 0 here, not -1, because the answer is a count.
            return isPrimitive(detail, a) ? detail.primitiveInfo(a).vertexCount : 0;
        case 3:
            return vertexPointOf(detail, a);
        case 4:
        case 5: {
            // The vertexPrim table is filled on demand, so its size may be tested only after this
            // call.
            cache.ensureTopology(stop);
            if (a < 0 || static_cast<size_t>(a) >= cache.vertexPrim.size()) {
                return -1;
            }
            const int32_t prim = cache.vertexPrim[static_cast<size_t>(a)];
            // A negative entry marks a vertex without a primitive and must return here, before it
            // could be used as a primitive number below.
            if (code == 4 || prim < 0) {
                return prim;
            }
            // Vertex 6 of a primitive that starts at 4 is its corner 2.
            return static_cast<int32_t>(a - detail.primitiveInfo(prim).start);
        }
        case 6: {
            cache.ensureTopology(stop);
            // Point a owns the range from pointVertexStart[a] up to pointVertexStart[a + 1], so
            // the table needs one entry more than the number asked for. Adding 1 after the cast to
            // size_t avoids int32 overflow and also rejects an empty table.
            if (a < 0 || static_cast<size_t>(a) + 1 >= cache.pointVertexStart.size()) {
                return -1;
            }
            const int32_t begin = cache.pointVertexStart[static_cast<size_t>(a)];
            // Equal offsets mean that no vertex uses the point; reading pointVertices there would
            // return another point's vertex or run past the end.
            return begin < cache.pointVertexStart[static_cast<size_t>(a) + 1]
                       ? cache.pointVertices[static_cast<size_t>(begin)]
                       : -1;
        }
        default:
            return -1;
    }
}

// Appends the topology list of a number to an array.
void topologyList(Executor& ex, GeoCache& cache, int32_t code, int32_t number, ArraySlot& out) {
    const geo::Detail& detail = *cache.detail;
    // Codes 0 and 1 list the points or linear vertices of a primitive in corner order, repeats
    // included; they need no reverse tables. The remaining codes list what uses a point: 2 its
    // primitives, 3 its vertices.
    if (code == 0 || code == 1) {
        if (!isPrimitive(detail, number)) {
            return;
        }
        const int32_t count = detail.primitiveInfo(number).vertexCount;
        // A negative count is raised to 0 before the cast, which would otherwise make a huge
        // unsigned number.
        ex.work(static_cast<uint64_t>(std::max(count, 0)));
        ex.reserveWords(out, static_cast<uint64_t>(std::max(count, 0)));
        for (int32_t k = 0; k < count; ++k) {
            const int64_t v = primVertex(detail, number, k);
            out.push_back(
                static_cast<uint32_t>(code == 0 ? vertexPointOf(detail, v) : static_cast<int32_t>(v)));
        }
        return;
    }
    cache.ensureTopology(ex.stop());
    if (number < 0 || static_cast<size_t>(number) + 1 >= cache.pointVertexStart.size()) {
        return;
    }
    const int32_t begin = cache.pointVertexStart[static_cast<size_t>(number)];
    const int32_t end = cache.pointVertexStart[static_cast<size_t>(number) + 1];
    const auto count = static_cast<uint64_t>(end - begin);
    // Code 2 also pays for the sort, about count times log2(count) comparisons: 5 vertices cost 5
    // * 16 * 3 = 240 steps, while code 3 costs 5.
    ex.work(code == 2 ? count * kRecordSteps * static_cast<uint64_t>(std::bit_width(count)) : count);
    ex.reserveWords(out, count);
    for (int32_t i = begin; i < end; ++i) {
        const int32_t v = cache.pointVertices[static_cast<size_t>(i)];
        if (code == 3) {
            out.push_back(static_cast<uint32_t>(v));
            continue;
        }
        const int32_t prim = cache.vertexPrim[static_cast<size_t>(v)];
        if (prim >= 0) {
            out.push_back(static_cast<uint32_t>(prim));
        }
    }
    // Primitive numbers are not negative, so their words sort as the numbers.
    if (code == 2) {
        // A point can be met several times by one primitive, and unique removes only adjacent
        // repeats, so the sort must come first: 7, 2, 7 becomes 2, 7. Both work on the whole
        // array, so out has to be empty on entry.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
}

}  // namespace

void geoCount(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t input = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        const GeoCache* cache = inputGeoCache(ex, laneInt(ex, input, lane));
        const int32_t n = cache ? toLaneCount(cache->detail->attributes(ownerOf(call.cls)).elementCount) : 0;
        setLaneWord(ex, result, lane, static_cast<uint32_t>(n));
    });
}

void geoHasAttrib(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t input = operandReg(call, 1);
    const int32_t name = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const GeoCache* cache = inputGeoCache(ex, laneInt(ex, input, lane));
        // Charged in every active lane, even without geometry, because the name is looked up
        // afresh for each lane.
        ex.work(kHostSteps + laneString(ex, name, lane).size());
        const bool has = cache && cache->detail->findAttribute(ownerOf(call.cls), laneString(ex, name, lane));
        setLaneWord(ex, result, lane, has ? 1u : 0u);
    });
}

void geoInGroup(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t input = operandReg(call, 1);
    const int32_t name = operandReg(call, 2);
    const int32_t element = operandReg(call, 3);
    forActiveLanes(ex, [&](int lane) {
        const GeoCache* cache = inputGeoCache(ex, laneInt(ex, input, lane));
        ex.work(kHostSteps + laneString(ex, name, lane).size());
        const geo::ElementGroup* group =
            cache ? findGroup(*cache->detail, call.cls, laneString(ex, name, lane)) : nullptr;
        const int32_t e = laneInt(ex, element, lane);
        // The element is tested against the group's own bit count before contains, so numbers out
        // of range are simply not members.
        const bool member = group && e >= 0 && e < group->bits.size() && group->contains(e);
        setLaneWord(ex, result, lane, member ? 1u : 0u);
    });
}

void geoGroupCount(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t input = operandReg(call, 1);
    const int32_t name = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        const GeoCache* cache = inputGeoCache(ex, laneInt(ex, input, lane));
        ex.work(kHostSteps + laneString(ex, name, lane).size());
        // Not const, because memberCount may store the count it computes.
        geo::ElementGroup* group =
            cache ? findGroup(*cache->detail, call.cls, laneString(ex, name, lane)) : nullptr;
        // Every thread computes the same count, so filling the cache races harmlessly.
        const int32_t n = group ? toLaneCount(group->memberCount()) : 0;
        setLaneWord(ex, result, lane, static_cast<uint32_t>(n));
    });
}

void geoTopology(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t input = operandReg(call, 1);
    const int32_t first = operandReg(call, 2);
    const int32_t second = operandReg(call, 3);
    forActiveLanes(ex, [&](int lane) {
        GeoCache* cache = inputGeoCache(ex, laneInt(ex, input, lane));
        const int32_t value =
            cache ? topology(*cache, call.cls, laneInt(ex, first, lane), laneInt(ex, second, lane), ex.stop())
                  : -1;
        // A -1 is stored as the word 0xFFFFFFFF, which laneInt turns back into -1.
        setLaneWord(ex, result, lane, static_cast<uint32_t>(value));
    });
}

void geoTopoArray(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t input = operandReg(call, 1);
    const int32_t number = operandReg(call, 2);
    forActiveLanes(ex, [&](int lane) {
        // The array is made and its handle stored before the input is looked at, so a lane without
        // geometry or with a bad number still gets an array of its own, left empty.
        const int32_t handle = ex.newArray();
        setLaneWord(ex, result, lane, static_cast<uint32_t>(handle));
        if (GeoCache* cache = inputGeoCache(ex, laneInt(ex, input, lane))) {
            topologyList(ex, *cache, call.cls, laneInt(ex, number, lane),
                         ex.arrays[static_cast<size_t>(handle)]);
        }
    });
}

void geoBBox(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t input = operandReg(call, 1);
    forActiveLanes(ex, [&](int lane) {
        // These zeros are the answer for no geometry, no points and an unknown code alike.
        float value[3] = {0, 0, 0};
        GeoCache* cache = inputGeoCache(ex, laneInt(ex, input, lane));
        if (cache && cache->detail->pointCount() > 0) {
            // bbox holds the three minima followed by the three maxima, and is valid only after
            // this call.
            cache->ensureBBox();
            const float* lo = cache->bbox;
            const float* hi = cache->bbox + 3;
            for (int k = 0; k < 3; ++k) {
                // Codes 0 to 3 select minimum, maximum, centre and size: an axis running from 1 to
                // 5 gives 1, 5, 3 and 4.
                switch (call.cls) {
                    case 0:
                        value[k] = lo[k];
                        break;
                    case 1:
                        value[k] = hi[k];
                        break;
                    case 2:
                        value[k] = (lo[k] + hi[k]) * 0.5f;
                        break;
                    case 3:
                        value[k] = hi[k] - lo[k];
                        break;
                    default:
                        break;
                }
            }
        }
        for (int k = 0; k < 3; ++k) {
            // An absent result has to stay -1 for each component; -1 + k would name register 0 at
            // k = 1 and overwrite it.
            setLaneWord(ex, result >= 0 ? result + k : -1, lane, std::bit_cast<uint32_t>(value[k]));
        }
    });
}

}  // namespace zv::wrangle::rt
