#include "geo/skin/skin_base.h"

#include "core/attribute_match.h"
#include "core/build_subset.h"

namespace zv::geo::skin {

void planKeptPrimitives(SubsetPlan& plan, const Detail& input, const TrackedVector<char>& skinned) {
    plan.clear();
    const int64_t points = input.pointCount();
    // Bit 0: used by a primitive; bit 1: used by a kept one.
    TrackedVector<char> use(static_cast<size_t>(points), 0);
    const int64_t prims = input.primitiveCount();
    for (int64_t p = 0; p < prims; ++p) {
        const PrimitiveInfo info = input.primitiveInfo(p);
        const char mark = skinned[static_cast<size_t>(p)] ? 1 : 3;
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            use[static_cast<size_t>(input.vertexPoint.get(v, 0))] |= mark;
        }
    }
    plan.pointMap.assign(static_cast<size_t>(points), -1);
    for (int64_t p = 0; p < points; ++p) {
        const char u = use[static_cast<size_t>(p)];
        if (u == 0 || (u & 2) != 0) {
            plan.pointMap[static_cast<size_t>(p)] = static_cast<int32_t>(plan.pointSources.size());
            plan.pointSources.push_back(static_cast<int32_t>(p));
        }
    }
    for (int64_t p = 0; p < prims; ++p) {
        if (!skinned[static_cast<size_t>(p)]) {
            appendWholePrimitive(plan, input, p, plan.pointMap.data());
        }
    }
}

void planCrossSections(SubsetPlan& plan, const Detail& input, const TrackedVector<int32_t>& prims) {
    plan.clear();
    const int64_t points = input.pointCount();
    plan.pointMap.assign(static_cast<size_t>(points), -1);
    for (const int32_t p : prims) {
        const PrimitiveInfo info = input.primitiveInfo(p);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            plan.pointMap[static_cast<size_t>(input.vertexPoint.get(v, 0))] = 1;
        }
    }
    for (int64_t p = 0; p < points; ++p) {
        if (plan.pointMap[static_cast<size_t>(p)] >= 0) {
            plan.pointMap[static_cast<size_t>(p)] = static_cast<int32_t>(plan.pointSources.size());
            plan.pointSources.push_back(static_cast<int32_t>(p));
        }
    }
    for (const int32_t p : prims) {
        appendWholePrimitive(plan, input, p, plan.pointMap.data());
    }
}

void addMissingAttributes(Detail& output, const Detail& from, TrackedVector<double>& defaults) {
    TrackedString name;
    for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Vertex}) {
        for (const TrackedPtr<Attribute>& a : from.attributes(owner).live) {
            name.clear();
            if (!from.strings() || !from.strings()->get(a->nameId, name) ||
                output.findAttribute(owner, name)) {
                continue;
            }
            interp_detail::defaultsOf(*a, defaults);
            interp_detail::matchAttribute(output, owner, name, *a, defaults);
        }
    }
}

}  // namespace zv::geo::skin
