/*
 * Lays a chain plan out as template points along Z and post-processes the geometry copied from
 * such points. The point attribute "__curve_num_chain" links the steps: the template builder
 * stores each placement's curve in it, and the capture ranges and the regrouping read it back to
 * assign a primitive to a curve. Where the points of one primitive disagree, both settle on the
 * largest number. The regrouping also stores that number on the primitives, then rebuilds the
 * geometry in curve order.
 */
#include "geo/deform/chain_copies.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

#include "core/build_subset.h"
#include "core/page_values.h"
#include "core/subset_plan.h"
#include "core/type_info.h"
#include "geo/deform/chain_classes.h"
#include "geo/deform/chain_page_writes.h"
#include "geo/deform/chain_pieces.h"

namespace zv::geo::deform {

namespace {

int64_t pointOf(const Detail& d, int64_t vertex) {
    return d.vertexPoint.get(vertex, 0);
}

// The largest value of the point attribute over the primitive's points, each
// truncated to an int; `none` without vertices.
int32_t largestOverPoints(const Detail& d, const Attribute& attribute, int64_t prim, int32_t none) {
    const PrimitiveInfo info = d.primitiveInfo(prim);
    int32_t best = none;
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        const int32_t value = fromDouble<int>(attributeValueAsDouble(attribute, pointOf(d, v)));
        best = v == info.start ? value : std::max(best, value);
    }
    return best;
}

// 0..count-1 sorted stably by component 0 of attribute, when there is one.
TrackedVector<int32_t> orderBy(const Attribute* attribute, int64_t count) {
    TrackedVector<int32_t> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    if (attribute) {
        std::stable_sort(order.begin(), order.end(), [attribute](int32_t a, int32_t b) {
            return attributeValueAsDouble(*attribute, a) < attributeValueAsDouble(*attribute, b);
        });
    }
    return order;
}

}  // namespace

// The plan's kept list decides the points: entry k becomes point k, and its two indices pick the
// placement (centre, class, width, index) and the curve (scale, number). Both indices must lie
// inside the plan's arrays, since they are used unchecked.
void buildTemplatePoints(const ChainPlan& plan, Detail& points) {
    const auto count = static_cast<int64_t>(plan.kept.size());
    points.setPointCount(count);
    auto& cls = intValues(findOrCreateIntAttribute(points, AttributeOwner::Point, "__class"));
    auto& chunk = floatValues(
        findOrCreateFloatAttribute(points, AttributeOwner::Point, "__chunklen", 1, kTypeInfoNone));
    auto& index = intValues(findOrCreateIntAttribute(points, AttributeOwner::Point, "__index"));
    auto& orient = floatValues(
        findOrCreateFloatAttribute(points, AttributeOwner::Point, "orient", 4, kTypeInfoQuaternion));
    auto& pscale =
        floatValues(findOrCreateFloatAttribute(points, AttributeOwner::Point, "pscale", 1, kTypeInfoNone));
    auto& curveNum = intValues(findOrCreateIntAttribute(points, AttributeOwner::Point, "__curve_num_chain"));
    PageAttribute<float>& P = points.positions();
    const auto placement = [&](int64_t k) -> const ChainPlacement& {
        return plan.placements[static_cast<size_t>(plan.kept[static_cast<size_t>(k)].placement)];
    };
    const auto curve = [&](int64_t k) -> const ChainCurve& {
        return plan.curves[static_cast<size_t>(plan.kept[static_cast<size_t>(k)].curve)];
    };
    // Page ranges run in parallel; each writes only its own points and just reads the plan, so the
    // ranges need no locking.
    parallelForPages(count, [&](int64_t first, int64_t last) {
        writeEach(P, first, last, [&](int64_t k, float* v) {
            v[0] = 0.0f;
            v[1] = 0.0f;
            v[2] = placement(k).centre;
        });
        writeEach(cls, first, last, [&](int64_t k, int* v) { v[0] = placement(k).cls; });
        writeEach(chunk, first, last, [&](int64_t k, float* v) { v[0] = placement(k).width; });
        writeEach(index, first, last, [&](int64_t k, int* v) { v[0] = placement(k).index; });
        writeEach(orient, first, last, [&](int64_t k, float* v) {
            // A quaternion stores the sine and cosine of half the turn, hence the 0.5. Index 2
            // with a rotation of 0.5 radians turns by 1 radian and gives (0, 0, sin 0.5, cos 0.5).
            const float half = static_cast<float>(placement(k).index) * plan.rotation * 0.5f;
            v[0] = 0.0f;
            v[1] = 0.0f;
            v[2] = std::sin(half);
            v[3] = std::cos(half);
        });
        writeEach(pscale, first, last, [&](int64_t k, float* v) { v[0] = curve(k).scale; });
        writeEach(curveNum, first, last, [&](int64_t k, int* v) { v[0] = curve(k).curve; });
    });
}

void makeRigidNamesUnique(Detail& copies) {
    Attribute* names = copies.findAttribute(AttributeOwner::Point, "__rigid_piece");
    if (!names || names->storage != Storage::String) {
        return;
    }
    const Attribute* index = copies.findAttribute(AttributeOwner::Point, "__index");
    if (index && index->storage == Storage::String) {
        index = nullptr;
    }
    auto& ids = std::get<PageAttribute<int>>(names->values);
    for (int64_t p = 0; p < copies.pointCount(); ++p) {
        const int64_t n =
            index ? static_cast<int64_t>(fromDouble<long long>(attributeValueAsDouble(*index, p))) : 0;
        // The old text has to be read before the id is replaced below. "arm" on a point with index
        // 2 becomes "arm__idx2".
        std::string text = attributeValueText(*copies.strings(), *names, p).c_str();
        text += "__idx";
        text += std::to_string(n);
        ids.set(p, 0, names->addString(text));
    }
    // Waits until the loop is over, because points still to be visited need their old texts.
    names->releaseUnusedStrings();
}

// Folds the Z range of each primitive of the copies into its curve's running range, then turns
// each range into a start and an end measured from the low end of the copies. Copies spanning Z -1
// to 9 with caps of 1 and 2 give 1 and 8 when the ends are excluded, 0 and 10 otherwise.
void writeCaptureRanges(const Detail& copies, Detail& curves, const ChainPlan& plan, bool excludeEnds) {
    const int64_t n = curves.primitiveCount();
    TrackedVector<float> low(static_cast<size_t>(n), 0.0f);
    TrackedVector<float> high(static_cast<size_t>(n), 0.0f);
    TrackedVector<uint8_t> seen(static_cast<size_t>(n), 0);
    const Attribute* curveNum = copies.findAttribute(AttributeOwner::Point, "__curve_num_chain");
    const Attribute* P = copies.P();
    for (int64_t prim = 0; prim < copies.primitiveCount(); ++prim) {
        const PrimitiveInfo info = copies.primitiveInfo(prim);
        if (info.vertexCount < 1) {
            continue;
        }
        // Without the attribute the number is negative, so the range check below drops every
        // primitive and no curve gets a range.
        const int32_t c =
            curveNum ? largestOverPoints(copies, *curveNum, prim, 0) : std::numeric_limits<int32_t>::min();
        float zlo = static_cast<float>(P->getAsDouble(pointOf(copies, info.start), 2));
        float zhi = zlo;
        for (int64_t v = info.start + 1; v < info.start + info.vertexCount; ++v) {
            const auto z = static_cast<float>(P->getAsDouble(pointOf(copies, v), 2));
            zlo = std::min(zlo, z);
            zhi = std::max(zhi, z);
        }
        if (c < 0 || c >= n) {
            continue;
        }
        const auto slot = static_cast<size_t>(c);
        // The running range counts only after a first primitive has filled it. Merging with the
        // initial zeros would stretch a range of 2 to 5 into 0 to 5.
        if (seen[slot]) {
            zlo = std::min(zlo, low[slot]);
            zhi = std::max(zhi, high[slot]);
        }
        low[slot] = zlo;
        high[slot] = zhi;
        seen[slot] = 1;
    }
    Attribute* start =
        findOrCreateFloatAttribute(curves, AttributeOwner::Primitive, "__capture_start", 1, kTypeInfoNone);
    Attribute* end =
        findOrCreateFloatAttribute(curves, AttributeOwner::Primitive, "__capture_end", 1, kTypeInfoNone);
    for (int64_t c = 0; c < n; ++c) {
        const auto slot = static_cast<size_t>(c);
        if (!seen[slot]) {
            continue;
        }
        const float extent = high[slot] - low[slot];
        start->setFromDouble(c, 0, excludeEnds ? plan.startCapWidth : 0.0f);
        end->setFromDouble(c, 0, excludeEnds ? extent - plan.endCapWidth : extent);
    }
}

// Sorts points and primitives separately by curve number, then rebuilds the geometry from both
// orders. Without the point attribute both orders are the identity, yet the geometry is still
// rebuilt.
void regroupByCurve(Detail& copies) {
    const Attribute* pointNum = copies.findAttribute(AttributeOwner::Point, "__curve_num_chain");
    const Attribute* primNum = nullptr;
    if (pointNum) {
        // The primitive numbers must be stored before the sort, which reads them from this
        // attribute.
        Attribute* written = findOrCreateIntAttribute(copies, AttributeOwner::Primitive, "__curve_num_chain");
        for (int64_t prim = 0; prim < copies.primitiveCount(); ++prim) {
            written->setFromDouble(prim, 0, largestOverPoints(copies, *pointNum, prim, 0));
        }
        primNum = written;
    }
    const TrackedVector<int32_t> points = orderBy(pointNum, copies.pointCount());
    const TrackedVector<int32_t> prims = orderBy(primNum, copies.primitiveCount());
    // The plan needs both directions: pointSources lists the old point for each new one, pointMap
    // the new point for each old one. Curve numbers 2, 0, 1 give the sources 1, 2, 0 and the map
    // 2, 0, 1.
    SubsetPlan plan;
    plan.pointMap.assign(static_cast<size_t>(copies.pointCount()), -1);
    for (size_t i = 0; i < points.size(); ++i) {
        plan.pointSources.push_back(points[i]);
        plan.pointMap[static_cast<size_t>(points[i])] = static_cast<int32_t>(i);
    }
    // Runs after pointMap is complete, since a primitive may use points from anywhere in the new
    // order.
    for (const int32_t prim : prims) {
        appendWholePrimitive(plan, copies, prim, plan.pointMap.data());
    }
    // Built in a separate detail because the subset reads from copies, which is replaced only at
    // the end.
    Detail regrouped(copies.strings());
    buildSubset(regrouped, copies, plan);
    copies = regrouped;
}

}  // namespace zv::geo::deform
