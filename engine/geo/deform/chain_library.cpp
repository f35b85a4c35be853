/*
 * Gathers the primitives of each planned class, with the points they use, into one library and
 * centres each class on Z 0. The source primitives are sorted by class once, so a class record
 * finds its run by binary search. Points enter the subset plan class by class, which makes each
 * class one contiguous point range, and classStart keeps where the ranges begin. Once buildSubset
 * has filled the library, the second half walks these ranges, measures Z and moves each range
 * through a temporary point group.
 */
#include "geo/deform/chain_library.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "core/build_subset.h"
#include "core/cook_stop_work.h"
#include "core/math/mat4.h"
#include "core/page_values.h"
#include "core/stop_sort.h"
#include "core/subset_plan.h"
#include "geo/transform/geo_transform.h"

namespace zv::geo::deform {

namespace {

constexpr int kPointsGroupType = 3;

int32_t classOf(const Attribute* cls, int64_t prim) {
    return cls ? fromDouble<int>(cls->getAsDouble(prim, 0)) : 0;
}

}  // namespace

bool buildPieceLibrary(const Detail& pieces, const ChainPlan& plan, Detail& library, TrackedString& error,
                       PatternScratch& patterns, const CookStop& stop) {
    const Attribute* cls = pieces.findAttribute(AttributeOwner::Primitive, "__class");
    const int64_t points = pieces.pointCount();
    // The primitives by class, each class's in ascending order.
    TrackedVector<int32_t> primClass(static_cast<size_t>(pieces.primitiveCount()));
    TrackedVector<int64_t> byClass(primClass.size());
    for (int64_t p = 0; p < pieces.primitiveCount(); ++p) {
        checkStretch(stop, p);
        primClass[p] = classOf(cls, p);
        byClass[p] = p;
    }
    // Stability keeps primitives ascending within a class: classes 1, 0, 1 on primitives 0, 1, 2
    // give the order 1, 0, 2.
    std::stable_sort(byClass.begin(), byClass.end(),
                     [&](int64_t a, int64_t b) { return primClass[a] < primClass[b]; });
    const auto classBelow = [&](int64_t p, int32_t c) {
        return primClass[p] < c;
    };
    SubsetPlan subset;
    subset.pointMap.assign(static_cast<size_t>(points), -1);
    // Each class overwrites localPoint with its own copies, while pointMap keeps a point's first
    // copy.
    TrackedVector<int32_t> localPoint(static_cast<size_t>(points), -1);
    TrackedVector<int64_t> classStart;
    TrackedVector<int64_t> classPoints;
    for (const ChainClass& record : plan.classes) {
        classStart.push_back(static_cast<int64_t>(subset.pointSources.size()));
        const auto first = std::lower_bound(byClass.begin(), byClass.end(), record.cls, classBelow);
        auto last = first;
        classPoints.clear();
        for (; last != byClass.end() && primClass[*last] == record.cls; ++last) {
            checkStretch(stop, last - byClass.begin());
            const PrimitiveInfo info = pieces.primitiveInfo(*last);
            for (int32_t v = 0; v < info.vertexCount; ++v) {
                classPoints.push_back(pieces.vertexPoint.get(info.start + v, 0));
            }
        }
        // Sorting and dropping repeats gives a point shared by several vertices one copy per
        // class.
        sortWithStop(classPoints.begin(), classPoints.end(), std::less<int64_t>(), stop);
        classPoints.erase(std::unique(classPoints.begin(), classPoints.end()), classPoints.end());
        for (const int64_t q : classPoints) {
            checkStretch(stop, static_cast<int64_t>(subset.pointSources.size()));
            localPoint[q] = static_cast<int32_t>(subset.pointSources.size());
            if (subset.pointMap[q] < 0) {
                subset.pointMap[q] = localPoint[q];
            }
            subset.pointSources.push_back(static_cast<int32_t>(q));
        }
        // Has to run before the next class, which may point localPoint at other copies of shared
        // points.
        for (auto p = first; p != last; ++p) {
            checkStretch(stop, p - byClass.begin());
            appendWholePrimitive(subset, pieces, *p, localPoint.data());
        }
    }
    // The closing entry lets k and k + 1 bound the last class too.
    classStart.push_back(static_cast<int64_t>(subset.pointSources.size()));
    buildSubset(library, pieces, subset);

    XformTarget target;
    target.group = "__chain_piece";
    target.groupType = kPointsGroupType;
    target.attribs = "*";
    target.updateAffectedNormals = true;
    target.preserveNormalLength = true;
    XformScratch scratch;
    for (size_t k = 0; k + 1 < classStart.size(); ++k) {
        // A class without points would leave low and high infinite, and their sum would not be a
        // number.
        if (classStart[k] == classStart[k + 1]) {
            continue;
        }
        stop.check();
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (int64_t q = classStart[k]; q < classStart[k + 1]; ++q) {
            checkStretch(stop, q);
            const double z = library.P()->getAsDouble(q, 2);
            low = std::min(low, z);
            high = std::max(high, z);
        }
        // A group already under this name is dropped first, so the transform moves this class's
        // points alone.
        library.groupTables[0].remove("__chain_piece");
        ElementGroup* group = library.addGroup(AttributeOwner::Point, "__chain_piece", false, false);
        for (int64_t q = classStart[k]; q < classStart[k + 1]; ++q) {
            checkStretch(stop, q);
            group->add(q);
        }
        // Z from 2 to 6 gives a move of -4, which leaves the class from -2 to 2.
        const bool moved = transformDetail(library, math::translate({0, 0, -(low + high) * 0.5}), target,
                                           scratch, error, patterns);
        // Removed before the result is tested, so a failed transform leaves no temporary group
        // either.
        library.groupTables[0].remove("__chain_piece");
        if (!moved) {
            return false;
        }
    }
    return true;
}

}  // namespace zv::geo::deform
