/*
 * Runs a fuse as a chain of passes that share one FuseScratch: select the query points, find where
 * each one goes, move positions, merge attributes and groups, then optionally fuse points and
 * recompute normals. The search leaves its result in the scratch arrays, and the later passes work
 * from those, so the order is fixed. FuseModes tells them whether points merge as clusters, with
 * values read from the input, or take values from their targets. A null return means success;
 * otherwise the text says what failed.
 */
#include "geo/cleanup/fuse.h"

#include <algorithm>
#include <string_view>

#include "core/element_selection.h"
#include "core/valid_name.h"
#include "geo/cleanup/fuse_normals.h"
#include "geo/cleanup/fuse_targets.h"
#include "geo/cleanup/snap_search.h"

namespace zv::geo::cleanup {

namespace {

// A numeric point attribute of that name, or null.
Attribute* numericPoint(const Detail& d, std::string_view name) {
    // An empty name or a string attribute counts as missing, so callers have a single null case to
    // handle.
    Attribute* a = name.empty() ? nullptr : d.findAttribute(AttributeOwner::Point, name);
    return a && a->storage != Storage::String ? a : nullptr;
}

// The returned pointer refers to the text inside error and holds only until error is changed or
// destroyed. The name foo gives the opening followed by "foo" and a full stop.
const char* quoteMessage(TrackedString& error, const char* opening, const TrackedString& name) {
    error = opening;
    error += '"';
    error += name;
    error += "\".";
    return error.c_str();
}

// Empty pattern: every point; otherwise the parsed pattern. False with the
// parser's message in error.
bool selectPoints(const Detail& d, const TrackedString& pattern, ElementGroup& out, PatternScratch* scratch,
                  TrackedString& error) {
    out.resize(d.pointCount());
    out.clear();
    if (pattern.empty()) {
        out.setRange(0, d.pointCount(), true);
        return true;
    }
    return parseElementPattern(d, AttributeOwner::Point, pattern, out, &error, scratch);
}

// The fuse's geometry and attributes.
struct Sources {
    const Detail* input = nullptr;
    const Detail* target = nullptr;
    const Attribute* queryPositions = nullptr;
    const Attribute* targetPositions = nullptr;
    Attribute* outputPositions = nullptr;
};

// Puts each point in the neutral state: no target, its own destination, no cluster, not snapped.
// The single 0 in clusterOffsets stands for zero clusters.
void resetPointArrays(FuseScratch& s, int32_t n) {
    const auto count = static_cast<size_t>(n);
    s.bestTarget.assign(count, -1);
    s.destination.resize(count);
    for (int32_t p = 0; p < n; ++p) {
        s.destination[static_cast<size_t>(p)] = p;
    }
    s.clusterIndex.assign(count, -1);
    s.clusterOffsets.assign(1, 0);
    s.clusterMembers.clear();
    s.finalTarget.assign(count, -1);
    s.snapped.assign(count, 0);
}

SnapSearch nearSearch(const FuseSettings& c, const Sources& src, FuseScratch& s, bool listMode) {
    SnapSearch search;
    search.closest = c.closest;
    search.listMode = listMode;
    search.snapDistance = c.snapDistance;
    if (c.useRadius) {
        search.queryRadius = numericPoint(*src.input, c.radiusName);
        search.targetRadius = numericPoint(*src.target, c.radiusName);
    }
    if (c.useMatch) {
        search.queryMatch = src.input->findAttribute(AttributeOwner::Point, c.matchName);
        search.targetMatch = src.target->findAttribute(AttributeOwner::Point, c.matchName);
        // A string attribute cannot be compared with a numeric one, so both are dropped and the
        // search runs as if no match attribute existed.
        if (search.queryMatch && search.targetMatch &&
            (search.queryMatch->storage == Storage::String) !=
                (search.targetMatch->storage == Storage::String)) {
            search.queryMatch = nullptr;
            search.targetMatch = nullptr;
        }
    }
    search.stop = c.stop;
    search.mismatch = c.mismatch;
    search.matchTolerance = c.matchTolerance;
    search.queryCount = static_cast<int32_t>(src.input->pointCount());
    search.targetCount = static_cast<int32_t>(src.target->pointCount());
    readAttributeVec3d(*src.queryPositions, search.queryCount, s.queryPositions);
    // The search keeps raw pointers into the scratch vectors, so these must not be resized while
    // it is in use.
    search.queryPositions = s.queryPositions.data();
    // Within one geometry the query and the targets share a single array, which saves a second
    // read.
    if (src.target == src.input) {
        search.targetPositions = s.queryPositions.data();
    } else {
        readAttributeVec3d(*src.targetPositions, search.targetCount, s.targetPositions);
        search.targetPositions = s.targetPositions.data();
    }
    return search;
}

// Finds the targets of the query points off the grid: near points or the
// points an attribute names. Null, or the failure text, before out changes.
const char* findTargets(const FuseSettings& c, const Sources& src, bool second, FuseModes& modes,
                        FuseScratch& s, PatternScratch& patterns, TrackedString& error) {
    const int32_t n = modes.pointCount;
    const bool useTargetGroup = !second && c.useTargetGroup;
    // Near points of one geometry form clusters by default. With a target group, or with targets
    // named by an attribute, they do so only if modifyBoth is set; with a second geometry they
    // never do.
    modes.clustered = !second && ((c.snapType == kSnapNear && !useTargetGroup) ||
                                  (c.modifyBoth && (c.snapType == kSnapSpecified || useTargetGroup)));
    if (second || useTargetGroup) {
        if (!selectPoints(*src.target, c.targetGroup, s.targetSelection, &patterns, error)) {
            return error.c_str();
        }
    } else if (c.snapType == kSnapNear) {
        // Without a target group, near points of one geometry snap among themselves, so the query
        // selection is also the target selection.
        s.targetSelection.bits = s.querySelection.bits;
    } else {
        s.targetSelection.resize(n);
        s.targetSelection.clear();
        s.targetSelection.setRange(0, n, true);
    }
    // When both sides may move, the target points search too; otherwise near targets are taken out
    // of the search so that they stay put. With query points 0, 1, 2 and targets 2, 3, the search
    // covers 0 to 3 in the first case and 0, 1 in the second.
    s.searchSelection.bits = s.querySelection.bits;
    if (useTargetGroup && modes.clustered) {
        s.searchSelection.bits.combine(s.targetSelection.bits, BitArray::Op::Or);
    } else if (useTargetGroup && c.snapType == kSnapNear) {
        s.searchSelection.bits.combine(s.targetSelection.bits, BitArray::Op::AndNot);
    }
    const auto targetCount = static_cast<int32_t>(src.target->pointCount());
    if (c.snapType == kSnapSpecified) {
        if (c.targetClass != 0) {
            return "Target Class other than Points is not supported.";
        }
        const Attribute* names = numericPoint(*src.input, c.targetPointsName);
        if (!names) {
            return quoteMessage(error, "Invalid attribute specification: ", c.targetPointsName);
        }
        specifiedTargets(s, *names, modes, targetCount);
    } else {
        // Lists of near points are used just for clusters without the closest option, and
        // pickListTargets then has to choose from them after the search.
        SnapSearch search = nearSearch(c, src, s, !c.closest && modes.clustered);
        search.sameGeometry = modes.sameGeometry;
        prepareCells(s, *src.target, search);
        c.stop.check();
        findSnapTargets(s, search);
        if (search.listMode) {
            pickListTargets(s, search);
        }
    }
    relateTargets(s, modes, targetCount, c.stop);
    return nullptr;
}

}  // namespace

const char* fusePoints(Detail& out, const Detail& input, const Detail* target, const FuseSettings& c,
                       FuseScratch& s, PatternScratch& patterns, TrackedString& error) {
    Sources src;
    src.input = &input;
    // The grid needs no target points, so a given target geometry is ignored there and its size is
    // not checked.
    const Detail* second = c.snapType == kSnapGrid ? nullptr : target;
    src.target = second ? second : src.input;
    // Points and vertices are numbered with int32_t in the scratch, so larger counts are refused
    // before any cast could cut them off.
    constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();
    if (src.input->pointCount() > kMaxElements || src.target->pointCount() > kMaxElements ||
        out.vertexCount() > kMaxElements || out.primitiveCount() > kMaxElements) {
        return "Too many elements.";
    }

    src.queryPositions = numericPoint(*src.input, c.positionName);
    src.targetPositions = numericPoint(*src.target, c.positionName);
    src.outputPositions = numericPoint(out, c.positionName);
    // The output attribute is not required here; the position pass tests it before writing.
    if (!src.queryPositions || !src.targetPositions) {
        return quoteMessage(error, "Invalid attribute specification: ", c.positionName);
    }
    if (!selectPoints(*src.input, c.queryGroup, s.querySelection, &patterns, error)) {
        return error.c_str();
    }
    const auto n = static_cast<int32_t>(src.input->pointCount());
    // The scratch is kept between runs, so results of an earlier fuse have to go before the
    // search.
    resetPointArrays(s, n);
    c.stop.check();

    FuseModes modes;
    modes.pointCount = n;
    modes.stop = c.stop;
    modes.consolidate = c.consolidate;
    modes.sameGeometry = !second;
    const Detail* values = src.input;
    if (c.snapType == kSnapGrid) {
        modes.grid = true;
        modes.clustered = true;
        gridSnapPoints(s, c.grid, *src.queryPositions, src.outputPositions, n, c.stop);
        if (c.createGroup) {
            makeSnappedGroup(out, c.groupName, s, modes);
        }
    } else {
        if (const char* failure = findTargets(c, src, second, modes, s, patterns, error)) {
            return failure;
        }
        c.stop.check();
        // Points that do not cluster take their values from the geometry they snapped to; clusters
        // average or pick among the input's own points.
        if (!modes.clustered) {
            values = src.target;
        }
        if (c.createAttrib) {
            // The name is checked before the first write to out on this path, so a bad name leaves
            // it unchanged.
            if (!isValidName(c.attribName)) {
                return quoteMessage(error, "Invalid attribute name: ", c.attribName);
            }
            writeSnappedAttribute(out, c.attribName, s, modes);
        }
        if (c.createGroup) {
            makeSnappedGroup(out, c.groupName, s, modes);
        }
        if (c.snapPositions && src.outputPositions) {
            const Attribute* source = modes.clustered ? src.queryPositions : src.targetPositions;
            // Copies as many components as both sides have: a source of 4 and an output of 3 give
            // 3.
            const int64_t components = std::min(source->tupleSize, src.outputPositions->tupleSize);
            propagateNumeric(s, modes, *source, *src.outputPositions, components, c.positionMethod,
                             numericPoint(*values, c.positionWeightName));
        }
    }
    c.stop.check();

    // Values are read from the untouched input or target rather than from out, so earlier merges
    // do not feed into later ones.
    for (const AttribMerge& in : c.attribs) {
        if (!in.pattern.empty() &&
            !propagateAttributes(out, *values, s, modes, {in.pattern, c.positionName, in.method},
                                 numericPoint(*values, in.weightName))) {
            return "Concatenate is not supported: array attributes are not available.";
        }
    }
    for (const GroupMerge& in : c.groups) {
        if (!in.pattern.empty()) {
            propagateGroups(out, *values, s, modes, in.pattern, in.method);
        }
    }
    c.stop.check();

    bool rebuilt = false;
    // Follows the merges because the scratch arrays use input point numbers, which no longer fit
    // out once points are fused.
    if (c.consolidate) {
        rebuilt = consolidatePoints(out, s, c.consolidateFlags, c.stop);
    }
    c.stop.check();
    if (c.recomputeNormals) {
        // Comes last so that the normals see the final positions and points. The point map is
        // passed only if points were renumbered in this run; otherwise the scratch may still hold
        // an older one.
        recomputeSnappedNormals(out, s, rebuilt ? &s.plan.pointMap : nullptr);
    }
    return nullptr;
}

}  // namespace zv::geo::cleanup
