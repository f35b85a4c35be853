/*
 * Takes the description of a curve part in steps: the curve info first, then orders per curve
 * where needed, then knots. Each setter refuses with a message before it stores its input. The
 * knot layout is derived from the counts and orders already held, so these must be complete when
 * setCurveKnots runs.
 */
#include <algorithm>
#include <limits>

#include "geo/input/input_geo.h"
#include "geo/input/input_geo_message.h"

namespace zv::geo {

using input::InputCurveInfo;
using input::detail::refuse;

namespace {

constexpr int32_t kMinOrder = 2;
constexpr int32_t kMaxOrder = 11;

bool validOrder(int32_t order) {
    return order >= kMinOrder && order <= kMaxOrder;
}

}  // namespace

bool InputGeo::setCurveInfo(const InputCurveInfo& info, TrackedString& error) {
    if (!isCurvePart()) {
        return refuse(error, "Curve info needs a curve part (zvSetPartInfo with ZV_PARTTYPE_CURVE).");
    }
    // The cast turns a negative type into a huge value, so one comparison refuses both -1 and 3.
    if (static_cast<uint32_t>(info.curveType) > 2) {
        return refuse(error, "Invalid curve type.");
    }
    if (info.curveCount != partInfo_.faceCount) {
        return refuse(error, "curveCount (", info.curveCount, ") must equal the faceCount of the part (",
                      partInfo_.faceCount, ").");
    }
    if (info.curveType != 0 && info.order != 0 && !validOrder(info.order)) {
        return refuse(error, "The curve order must be 2..11 (0 \u2014 set per curve with zvSetCurveOrders).");
    }
    curveInfo_ = info;
    hasCurveInfo_ = true;
    return true;
}

bool InputGeo::setCurveOrders(const int32_t* orders, int32_t start, int32_t length, TrackedString& error) {
    if (!isCurvePart()) {
        return refuse(error, "Curve orders need a curve part (zvSetPartInfo with ZV_PARTTYPE_CURVE).");
    }
    if (!checkDataRange(start, length, static_cast<int64_t>(curveOrders_.size()), orders, "the curve orders",
                        error)) {
        return false;
    }
    for (int32_t i = 0; i < length; ++i) {
        // All orders are checked before the copy, so one bad value leaves the stored orders
        // unchanged.
        if (!validOrder(orders[i])) {
            return refuse(error, "The order of curve ", int64_t{start} + i, " must be 2..11.");
        }
    }
    std::copy(orders, orders + length, curveOrders_.begin() + start);
    return true;
}

// Linear curves have order 2 whatever was set; otherwise a positive order of the curve itself wins
// over the shared one. The result can be 0 when neither was given, which setCurveKnots refuses.
int32_t InputGeo::curveOrder(int64_t curve) const {
    if (curveInfo_.curveType == 0) {
        return 2;
    }
    if (curve >= 0 && curve < static_cast<int64_t>(curveOrders_.size()) &&
        curveOrders_[static_cast<std::size_t>(curve)] > 0) {
        return curveOrders_[static_cast<std::size_t>(curve)];
    }
    return curveInfo_.order;
}

bool InputGeo::setCurveKnots(const float* knots, int32_t start, int32_t length, TrackedString& error) {
    if (!isCurvePart() || !hasCurveInfo_) {
        return refuse(error, "Curve knots need a curve part with curve info (zvSetCurveInfo).");
    }
    int64_t total = 0;
    for (std::size_t i = 0; i < primitiveCounts_.size(); ++i) {
        const int32_t order = curveOrder(static_cast<int64_t>(i));
        if (primitiveCounts_[i] < 1 || (curveInfo_.curveType != 0 && order < kMinOrder)) {
            return refuse(error, "Set the counts and orders of all curves before their knots.");
        }
        // A curve takes count + order knots: curves of 4 and 6 points at order 4 need 8 + 10 = 18,
        // and the second starts at knot 8.
        total += int64_t{primitiveCounts_[i]} + order;
    }
    // A changed total moves the curves' knot ranges, so the array restarts as NaN and earlier
    // knots are dropped.
    if (static_cast<int64_t>(knots_.size()) != total) {
        TrackedVector<float> fresh(static_cast<std::size_t>(total), std::numeric_limits<float>::quiet_NaN());
        knots_.swap(fresh);
    }
    if (!checkDataRange(start, length, total, knots, "the curve knots", error)) {
        return false;
    }
    std::copy(knots, knots + length, knots_.begin() + start);
    return true;
}

}  // namespace zv::geo
