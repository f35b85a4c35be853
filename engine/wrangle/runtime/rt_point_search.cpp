// Nearest-point and radius searches over the point trees of the inputs.
// Within one call a lane reuses the previous lane's tree while its input
// and tree key stay the same.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/detail.h"
#include "wrangle/runtime/input_cache.h"
#include "wrangle/runtime/point_tree.h"
#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle::rt {

namespace {

// At or beyond this a search distance is unlimited.
constexpr float kUnlimited = 1e29f;

// Turns a limit of 1e29 or more into infinity, so 1e30 means no limit. Smaller and negative limits
// pass unchanged, and so does NaN, for which the comparison is false.
float searchRadius(float limit) {
    return limit >= kUnlimited ? std::numeric_limits<float>::infinity() : limit;
}

// The tree of an input for a key: a tree built here counts its memory
// (kept until the executor dies) and the work of selecting and ordering the
// input's points.
const PointTree* lookUpTree(Executor& ex, int32_t input, std::string_view attribute, std::string_view pattern,
                            std::string_view radiusAttribute) {
    // Null means that the input has no geometry. Callers keep the null like any other result, so
    // following lanes with the same key do not ask again.
    GeoCache* cache = inputGeoCache(ex, input);
    if (!cache) {
        return nullptr;
    }
    ex.work(kHostSteps + attribute.size() + pattern.size() + radiusAttribute.size());
    // Set by findPointTree when this call had to build the tree. Memory and sorting work are
    // counted only then, while the lookup itself is paid for each time.
    bool built = false;
    const PointTree& tree = findPointTree(*cache, attribute, pattern, radiusAttribute, &built, ex.stop());
    if (built) {
        const uint64_t points = static_cast<uint64_t>(cache->detail->pointCount());
        ex.charge(tree.bytes());
        // Grows like n log n: 1000 points cost 1001 * 16 * 10 = 160160 steps.
        ex.work((points + 1) * kRecordSteps * static_cast<uint64_t>(std::bit_width(points)));
    }
    return &tree;
}

void lanePosition(const Executor& ex, int32_t reg, int lane, float* out) {
    for (int k = 0; k < 3; ++k) {
        // The position lies in three consecutive registers. An absent one must stay -1 for all
        // three, since -1 + 1 would read register 0; it then gives the origin.
        out[k] = laneFloat(ex, reg >= 0 ? reg + k : -1, lane);
    }
}

// The nearest points to a lane's position within its maximum distance, on
// the tree of "P" over every point of the lane's input.
class NearestPoints {
public:
    // Operands 1 to 3 have the same meaning in both calls that use this class; operand 0 and any
    // after 3 are left to the caller.
    explicit NearestPoints(const CallDesc& call)
        : input_(operandReg(call, 1)), position_(operandReg(call, 2)), maxDist_(operandReg(call, 3)) {}

    // Sorted hits, null without geometry.
    const PointHits* find(Executor& ex, int lane, int32_t maxPoints) {
        const int32_t input = laneInt(ex, input_, lane);
        // The key is just the input, because attribute and pattern are fixed for this search. The
        // flag covers the first lane, when lastInput_ holds no real input yet.
        if (!looked_ || input != lastInput_) {
            looked_ = true;
            lastInput_ = input;
            tree_ = lookUpTree(ex, input, "P", {}, {});
        }
        if (!tree_) {
            return nullptr;
        }
        float p[3];
        lanePosition(ex, position_, lane, p);
        // Slack and weight are 0, so no radius of the points plays a part in this search.
        const uint64_t visited =
            tree_->search(p, maxPoints, searchRadius(laneFloat(ex, maxDist_, lane)), 0, 0, hits_, ex.stop());
        ex.work((visited + hits_.size()) * kVisitSteps);
        // The hits live in this object and are reused by the next find, so a caller must finish
        // with them before moving to the next lane.
        return &hits_;
    }

private:
    const int32_t input_;
    const int32_t position_;
    const int32_t maxDist_;
    bool looked_ = false;
    int32_t lastInput_ = 0;
    const PointTree* tree_ = nullptr;
    PointHits hits_;
};

// Keeps the order of the hits, which geoPcFind needs to pair points with distances.
void appendPoints(Executor& ex, int32_t handle, const PointHits& hits) {
    ArraySlot& out = ex.arrays[static_cast<size_t>(handle)];
    ex.reserveWords(out, hits.size());
    for (const PointHit& hit : hits) {
        out.push_back(static_cast<uint32_t>(hit.point));
    }
}

}  // namespace

void geoNearPoint(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    NearestPoints search(call);
    forActiveLanes(ex, [&](int lane) {
        const PointHits* hits = search.find(ex, lane, 1);
        // The hits are sorted, so the front one is the nearest; with nothing in range the answer
        // is -1.
        const int32_t nearest = hits && !hits->empty() ? hits->front().point : -1;
        setLaneWord(ex, result, lane, static_cast<uint32_t>(nearest));
    });
}

void geoNearPoints(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t maxPoints = operandReg(call, 4);
    NearestPoints search(call);
    forActiveLanes(ex, [&](int lane) {
        // Made before the search, so a lane without geometry still owns an empty array.
        const int32_t handle = ex.newArray();
        setLaneWord(ex, result, lane, static_cast<uint32_t>(handle));
        if (const PointHits* hits = search.find(ex, lane, laneInt(ex, maxPoints, lane))) {
            appendPoints(ex, handle, *hits);
        }
    });
}

// Finds points around a position with the group, the position channel and a radius channel chosen
// by name in each lane. Operand 9 is optional and receives a second array with the distances. The
// tree depends on the input and all three texts, so a change in any one of them leads to a new
// lookup.
void geoPcFind(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0);
    const int32_t input = operandReg(call, 1);
    const int32_t group = operandReg(call, 2);
    const int32_t channel = operandReg(call, 3);
    const int32_t radiusChannel = operandReg(call, 4);
    const int32_t scale = operandReg(call, 5);
    const int32_t position = operandReg(call, 6);
    const int32_t radius = operandReg(call, 7);
    const int32_t maxPoints = operandReg(call, 8);
    const int32_t distances = operandReg(call, 9);

    bool looked = false;
    int32_t lastInput = 0;
    TrackedString last[3];  // group, channel, radius channel of the last lookup
    const PointTree* tree = nullptr;
    PointHits hits;
    forActiveLanes(ex, [&](int lane) {
        const int32_t handle = ex.newArray();
        setLaneWord(ex, result, lane, static_cast<uint32_t>(handle));
        // Zero marks that no distances are wanted and is tested again after the search; this
        // relies on newArray returning handles above 0.
        const int32_t distanceHandle = distances >= 0 ? ex.newArray() : 0;
        setLaneWord(ex, distances, lane, static_cast<uint32_t>(distanceHandle));

        const int32_t in = laneInt(ex, input, lane);
        const std::string_view texts[3] = {laneString(ex, group, lane), laneString(ex, channel, lane),
                                           laneString(ex, radiusChannel, lane)};
        ex.work(texts[0].size() + texts[1].size() + texts[2].size());
        if (!looked || in != lastInput || texts[0] != last[0] || texts[1] != last[1] || texts[2] != last[2]) {
            looked = true;
            lastInput = in;
            for (int k = 0; k < 3; ++k) {
                // The texts are views into the executor's strings, so copies are kept for
                // comparing with later lanes.
                last[k].assign(texts[k]);
            }
            // The order changes here: texts holds group, channel, radius channel, while lookUpTree
            // expects attribute, pattern, radius attribute.
            tree = lookUpTree(ex, in, texts[1], texts[0], texts[2]);
        }
        // Both arrays already exist at this point, so leaving early gives empty results.
        if (!tree) {
            return;
        }
        const float weight = laneFloat(ex, scale, lane);
        // The most that scaled point radii can add to the search: scale 2 with a largest radius of
        // 0.5 gives 1. A negative or NaN scale gives a slack of 0, though the weight itself is
        // passed on as it is.
        const float slack = std::fmax(weight, 0.0f) * tree->maxRadius;
        float p[3];
        lanePosition(ex, position, lane, p);
        const uint64_t visited =
            tree->search(p, laneInt(ex, maxPoints, lane), searchRadius(laneFloat(ex, radius, lane)), slack,
                         weight, hits, ex.stop());
        ex.work((visited + hits.size()) * kVisitSteps);
        appendPoints(ex, handle, hits);
        if (distanceHandle > 0) {
            ArraySlot& out = ex.arrays[static_cast<size_t>(distanceHandle)];
            ex.reserveWords(out, hits.size());
            // Same order as appendPoints, so entry i of one array belongs to entry i of the other.
            for (const PointHit& hit : hits) {
                out.push_back(std::bit_cast<uint32_t>(hit.distance));
            }
        }
    });
}

}  // namespace zv::wrangle::rt
