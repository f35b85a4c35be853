/*
 * Plans which elements of an input go into the skin's output, and gives that output the attributes
 * it lacks. Both planners build a SubsetPlan in the same order: decide which points stay, number
 * them through pointMap and pointSources, then append primitives with pointMap already complete.
 * planKeptPrimitives does the point work in parallel over the whole input, while planCrossSections
 * walks a given list serially.
 */
#include "geo/skin/skin_base.h"

#include <algorithm>
#include <atomic>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/attribute_match.h"
#include "core/build_subset.h"
#include "geo/skin/page_reader.h"

namespace zv::geo::skin {

void planKeptPrimitives(SubsetPlan& plan, const Detail& input, const TrackedVector<char>& skinned) {
    plan.clear();
    const int64_t points = input.pointCount();
    const int64_t prims = input.primitiveCount();
    // Per point: 0 when no primitive uses it, 1 when only skinned ones do,
    // 2 when a kept one does; the kept ones are marked after the others.
    TrackedVector<char> uses(static_cast<size_t>(points), 0);
    const auto mark = [&](bool kept, char value) {
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, prims, 1),
            [&](const tbb::blocked_range<int64_t>& range) {
                PageReader<long long> vertexPoints(input.vertexPoint);
                for (int64_t p = range.begin(); p < range.end(); ++p) {
                    if ((skinned[static_cast<size_t>(p)] == 0) != kept) {
                        continue;
                    }
                    const PrimitiveInfo info = input.primitiveInfo(p);
                    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                        const size_t point = static_cast<size_t>(vertexPoints.get(v, 0));
                        // Tasks may reach the same point through different primitives, so the
                        // store is atomic. Within one pass they store the same value, which makes
                        // relaxed order enough.
                        std::atomic_ref<char>(uses[point]).store(value, std::memory_order_relaxed);
                    }
                }
            },
            tbb::auto_partitioner());
    };
    mark(false, 1);
    // Must come after the other pass: a point shared by a skinned and a kept primitive goes to 1,
    // then 2, and stays. In the other order it would end at 1 and be dropped although a kept
    // primitive uses it.
    mark(true, 2);
    // Kept points numbered in source order, block by block: counts, their
    // running sum, then the numbers.
    const auto keeps = [&](int64_t p) {
        return uses[static_cast<size_t>(p)] != 1;
    };
    constexpr int64_t kBlock = 16384;
    // Rounded up: 40000 points make 3 blocks, and 0 points make none, leaving firstKept as a
    // single 0.
    const int64_t blocks = (points + kBlock - 1) / kBlock;
    TrackedVector<int64_t> firstKept(static_cast<size_t>(blocks + 1), 0);
    tbb::parallel_for(int64_t{0}, blocks, [&](int64_t b) {
        int64_t n = 0;
        for (int64_t p = b * kBlock; p < std::min(points, (b + 1) * kBlock); ++p) {
            n += keeps(p) ? 1 : 0;
        }
        // Stored one entry ahead so that the running sum gives each block's first number: counts
        // 5, 0, 7 become 0, 5, 5, 12.
        firstKept[static_cast<size_t>(b + 1)] = n;
    });
    for (int64_t b = 0; b < blocks; ++b) {
        firstKept[static_cast<size_t>(b + 1)] += firstKept[static_cast<size_t>(b)];
    }
    plan.pointMap.resize(static_cast<size_t>(points));
    plan.pointSources.resize(static_cast<size_t>(firstKept.back()));
    // Each block writes its own stretch of pointSources, from firstKept[b] up to firstKept[b + 1],
    // so the blocks need no lock.
    tbb::parallel_for(int64_t{0}, blocks, [&](int64_t b) {
        int64_t next = firstKept[static_cast<size_t>(b)];
        for (int64_t p = b * kBlock; p < std::min(points, (b + 1) * kBlock); ++p) {
            const bool kept = keeps(p);
            plan.pointMap[static_cast<size_t>(p)] = kept ? static_cast<int32_t>(next) : -1;
            if (kept) {
                plan.pointSources[static_cast<size_t>(next++)] = static_cast<int32_t>(p);
            }
        }
    });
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
            // The 1 is just a mark; the next loop replaces it with the point's new number.
            plan.pointMap[static_cast<size_t>(input.vertexPoint.get(v, 0))] = 1;
        }
    }
    // Scanning upwards numbers points by source position, not by first use: if the primitives use
    // points 7, 2, 7, point 2 becomes 0 and point 7 becomes 1.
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
            // Matching is by owner and name alone, so an output attribute of the same name but
            // another type stays as it is. An attribute whose name can't be looked up is skipped.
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
