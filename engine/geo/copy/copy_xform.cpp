/*
 * Extends a detail that already holds the input with the added copies of a growing transform.
 * copyXform resolves the source selection, decides whether the copies repeat the whole input or
 * follow element lists, derives base, per-copy and total counts, sizes the output and then writes
 * topology, attributes and groups. The layout and the scratch lists carry those decisions to the
 * writers, so both must be complete before the output is resized. Topology tables are taken from
 * an earlier cook when the keys match.
 */
#include "geo/copy/copy_xform.h"

#include <cmath>

#include "geo/copy/copy_layout.h"
#include "geo/copy/copy_values.h"

namespace zv::geo::copy {

namespace {

constexpr double kTinyScale = 0.000001;

void clearLists(CopyXformScratch& s) {
    s.vertices.clear();
    s.points.clear();
    s.prims.clear();
    s.vertexPoint.clear();
    s.primStart.clear();
}

// Base, per-copy and total counts; false when a total leaves 32 bits or
// the copies cannot be numbered in 32 bits.
bool layoutCounts(const Detail& source, const CopyXformScratch& s, CopyXformLayout& l) {
    if (l.copyCount > kMaxElements) {
        return false;
    }
    const int64_t counts[3] = {source.vertexCount(), source.pointCount(), source.primitiveCount()};
    const size_t lists[3] = {s.vertices.size(), s.points.size(), s.prims.size()};
    const int64_t added = std::max<int64_t>(l.copyCount - 1, 0);
    for (int k = 0; k < 3; ++k) {
        // Zero copies drop the input too, so the totals become 0; with one copy, added is 0 and
        // the totals stay at the input's counts.
        l.base[k] = l.copyCount == 0 ? 0 : counts[k];
        l.perCopy[k] = l.identityLayout ? counts[k] : static_cast<int64_t>(lists[k]);
        // Dividing the remaining room tests the limit before the product is formed, so the
        // multiplication below cannot overflow. With 10 points, 4 per copy and copyCount 3, added
        // is 2 and the total is 10 + 4 * 2 = 18.
        if (l.perCopy[k] > 0 && added > (kMaxElements - l.base[k]) / l.perCopy[k]) {
            return false;
        }
        l.total[k] = l.base[k] + l.perCopy[k] * added;
    }
    return true;
}

TopologyKey keyOf(const Detail& source, int64_t copyCount) {
    TopologyKey key;
    const TopologySignature sig = source.topologySignature();
    key.assign(sig.begin(), sig.end());
    key.push_back(source.primitiveCount());
    key.push_back(copyCount);
    return key;
}

void writeTopology(Detail& out, const Detail& source, const CopyXformLayout& l, const CopyXformScratch& s,
                   const SavedTopology* saved, const TopologyKey& oldKey, const TopologyKey& newKey) {
    // An empty key never matches, which forces a rebuild; the size checks also reject saved tables
    // that do not fit this output.
    if (saved && !newKey.empty() && newKey == oldKey && saved->vertexPoint.size() == l.total[0] &&
        saved->primStart.size() == l.total[2]) {
        out.vertexPoint = saved->vertexPoint;
        out.primStart = saved->primStart;
        out.primVertexCount = saved->primVertexCount;
        out.primClosed = saved->primClosed;
        return;
    }
    copyVertexPoints(out, source, l, s);
    copyPrimitiveTopology(out, source, l, s);
    if (source.knots.size() >= 1) {
        for (int64_t i = l.base[2]; i < l.total[2]; ++i) {
            out.copyCurveInfo(i, source, sourceOf(l, s, 2, l.localOf(2, i)));
        }
    }
}

}  // namespace

void copyTransform(const math::XformParms& copyOne, int64_t k, bool forNormals, double* out) {
    const double n = static_cast<double>(k);
    math::XformParms x = copyOne;
    x.translate = {n * copyOne.translate.x, n * copyOne.translate.y, n * copyOne.translate.z};
    x.rotate = {n * copyOne.rotate.x, n * copyOne.rotate.y, n * copyOne.rotate.z};
    x.shear = {n * copyOne.shear.x, n * copyOne.shear.y, n * copyOne.shear.z};
    const auto scale = [&](double v) {
        // Scales compound: 0.5 gives 0.125 for copy 3. With forNormals a zero is replaced before
        // the power, so copy 2 gets 1e-12 instead of 0.
        return std::pow(forNormals && v == 0 ? kTinyScale : v, n);
    };
    x.scale = {scale(copyOne.scale.x), scale(copyOne.scale.y), scale(copyOne.scale.z)};
    x.uniformScale = scale(copyOne.uniformScale);
    const math::Mat4 m = math::buildXform(x);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            out[3 * r + c] = m(r, c);
        }
    }
}

const char* copyXform(Detail& out, const Detail& source, const CopyXformParms& p, CopyXformScratch& s,
                      const SavedTopology* saved, const TopologyKey& oldKey, TopologyKey& newKey,
                      TrackedString& error, PatternScratch* patterns) {
    // Cleared first so that an early failure leaves no key that could match later.
    newKey.clear();
    if (source.pointCount() > kMaxElements || source.vertexCount() > kMaxElements ||
        source.primitiveCount() > kMaxElements) {
        return kTooMany;
    }
    CopyXformLayout l;
    l.copyCount = std::max<int64_t>(p.copyCount, 0);
    if (!selectCopySource(source, p.sourceGroup, p.sourceGroupType, s.sourcePoints, s.sourcePrims,
                          l.groupUsed, error, patterns)) {
        return error.c_str();
    }
    // The lists keep their contents between cooks, and layoutCounts reads their sizes, so stale
    // entries would be counted as copied elements.
    clearLists(s);
    if (l.copyCount >= 2 && !l.groupUsed) {
        l.identityLayout =
            checkIdentityLayout(source) && (source.primitiveCount() > 0 || source.vertexCount() == 0);
    }
    if (l.copyCount >= 2 && !l.identityLayout) {
        buildCopyLists(source, l.groupUsed, s, p.stop);
    }
    if (!layoutCounts(source, s, l)) {
        return kTooMany;
    }
    l.copyOne = &p.xform;
    out.setPointCount(l.total[1]);
    out.setVertexAndPrimitiveCounts(l.total[0], l.total[2]);
    TopologyKey key;
    if (l.identityLayout && source.knots.size() == 0) {
        key = keyOf(source, l.copyCount);
    }
    if (l.copyCount >= 2) {
        writeTopology(out, source, l, s, saved, oldKey, key);
    }
    // Published before the attribute name is checked, so a cook that fails on the name still
    // reports the key of its finished topology.
    newKey = std::move(key);
    if (l.copyCount >= 2) {
        copyAttributes(out, source, l, s);
        copyGroups(out, source, l, s);
    }
    if (p.newGroups) {
        writeOutputGroups(out, p.groupPrefix, l, s);
    }
    if (p.copyNumbers && !writeCopyNumbers(out, p.copyAttrib, l, s)) {
        return "Invalid attribute name.";
    }
    return nullptr;
}

}  // namespace zv::geo::copy
