/*
 * Selects elements or edges by a base pattern and filters, then merges the result into a named
 * group. createGroup binds the scratch topology, builds the tables that the enabled filters read,
 * and branches to selectEdges for edges or selectElements for the other classes. Both start from
 * the base group and apply region, normals, edges and random in that order. The region, normal and
 * random filters narrow an existing selection, while the edges filter adds to it. The merge comes
 * last, so that earlier failures return before it.
 */
#include "geo/groups/create_group.h"

#include "core/edge_selection.h"
#include "core/element_selection.h"
#include "geo/groups/edge_walk.h"
#include "geo/groups/group_filters.h"
#include "geo/groups/group_merge.h"

namespace zv::geo::groups {

namespace {

constexpr int64_t kGeoTypeAll = 0;
constexpr int64_t kGeoTypePolygon = 19;

bool anyFilter(const GroupCreateSettings& s) {
    return s.bounding || s.byNormal || s.byEdges || s.random;
}

// The filter tests index these tables without checking that they exist, so a test that reads a new
// table needs a matching build here.
void buildTables(GroupClass c, const GroupCreateSettings& s, Topology& t) {
    if (s.bounding || s.byNormal || s.byEdges) {
        t.buildPositions();
    }
    if (s.byNormal) {
        if (c == GroupClass::Point || c == GroupClass::Edge) {
            t.buildPointNormals();
        }
        if (c != GroupClass::Point) {
            t.buildPrimNormals();
        }
        if (c == GroupClass::Edge) {
            t.buildEdges();
        }
    }
    if (s.byEdges) {
        t.buildPrimNormals();
        t.buildEdges();
        // Point selection asks which edges meet at a point, and the depth search walks outward
        // through the same lists.
        if (s.useDepth || c == GroupClass::Point) {
            t.buildPointEdges();
        }
    }
}

// Combines the pass set with the selection: keep filters intersect, the
// edges filter unites.
void combinePass(Topology& t, bool keep, bool& hasSelection) {
    // hasSelection separates "nothing chosen yet" from "chosen and empty": an empty base stays
    // empty through a keep filter, whereas without a base the first filter supplies the selection.
    // With {1,2,3} selected and {2,3,5} passing, a keep filter leaves {2,3} and the edges filter
    // gives {1,2,3,5}.
    ElementGroup& sel = t.selection;
    const int64_t n = sel.bits.size();
    // Ordered selections do not take this shortcut, because replacing the bits would leave their
    // order list unadjusted.
    if (keep && hasSelection && !sel.ordered && n > 0 && sel.bits.count() == n) {
        // Everything selected: the result is the pass set, pages shared.
        sel.bits = t.pass.bits;
        sel.bits.markChanged();
    } else if (keep && hasSelection) {
        // The order list is pruned against the pass set before the bits are intersected, so that
        // the list and the bits describe the same elements afterwards.
        removeUnselectedFromOrder(t.pass.bits, 0, n, sel);
        sel.bits.combine(t.pass.bits, BitArray::Op::And);
    } else {
        if (!hasSelection) {
            sel.clear();
        }
        if (!keep) {
            ElementGroup::appendToOrder(t.pass, sel);
        }
        sel.bits.combine(t.pass.bits, BitArray::Op::Or);
    }
    hasSelection = true;
}

bool selectElements(Detail& d, const GroupCreateJob& job, Topology& t, PatternScratch* scratch,
                    TrackedString& error) {
    const GroupCreateSettings& s = job.settings;
    const GroupClass c = job.groupClass;
    const AttributeOwner owner = ownerOf(c);
    const int64_t n = d.attributes(owner).elementCount;
    ElementGroup& sel = t.selection;
    resetGroup(sel, owner, n, job.ordered);
    if (job.useBase) {
        if (!parseElementPattern(d, owner, job.baseGroup, sel, &error, scratch)) {
            return false;
        }
        // The base is emptied for other geometry types, but hasSelection stays true. Later keep
        // filters then leave nothing, and only the edges filter can still add elements.
        if (job.geoType != kGeoTypeAll && job.geoType != kGeoTypePolygon) {
            sel.clear();
        }
    }
    bool hasSelection = job.useBase;
    // The depth table has to be filled before the edges filter reads it, and only the point class
    // uses it. Its own group pattern can fail, which ends the cook before the merge.
    if (c == GroupClass::Point && s.byEdges && s.useDepth && !computeEdgeDepth(s, t, scratch, error)) {
        return false;
    }
    if (s.bounding) {
        fillPassSet(t.pass, owner, n, [&](int64_t e) { return regionPasses(c, s, t, e); });
        combinePass(t, true, hasSelection);
        t.stop.check();
    }
    if (s.byNormal) {
        fillPassSet(t.pass, owner, n, [&](int64_t e) { return normalPasses(c, s, t, e); });
        combinePass(t, true, hasSelection);
        t.stop.check();
    }
    if (s.byEdges) {
        // This pass unites, so it can bring back elements that the region or normal filter
        // dropped. The random filter after it thins out the combined set.
        fillPassSet(t.pass, owner, n, [&](int64_t e) { return elementQualifiesByEdges(c, s, t, e); });
        combinePass(t, false, hasSelection);
        t.stop.check();
    }
    if (s.random) {
        const Attribute* seed = seedAttribute(d, owner, s);
        if (seed) {
            fillPassSet(t.pass, owner, n, [&](int64_t e) { return randomPasses(s, randomKey(seed, e)); });
        } else {
            // Without a usable seed attribute, the element's index is its random key.
            fillPassSet(t.pass, owner, n,
                        [&](int64_t e) { return randomPasses(s, static_cast<uint64_t>(e)); });
        }
        combinePass(t, true, hasSelection);
    }
    if (!mergeIntoGroup(d, owner, job.name, sel, job.mode, job.ordered)) {
        error = "Invalid group name: \"" + job.name + "\".";
        return false;
    }
    return true;
}

// A keep filter over edges: with a selection the failing selected edges
// leave it, without one the passing edges of the geometry join it.
template <class Test>
void keepEdges(Topology& t, bool& hasSelection, Test&& test) {
    EdgeGroup& sel = t.selectionEdges;
    if (hasSelection) {
        // Failing edges are gathered first and removed afterwards, because forEachEdgeLooking
        // needs the list it walks to stay unchanged. The other branch may add at once, since it
        // walks allEdges and changes sel.
        t.removals.clear();
        forEachEdgeLooking(sel, t.stop, [&](int64_t a, int64_t b) {
            if (!test(a, b)) {
                t.removals.emplace_back(a, b);
            }
        });
        for (std::size_t i = 0; i < t.removals.size(); ++i) {
            checkStretch(t.stop, static_cast<int64_t>(i));
            sel.remove(t.removals[i].first, t.removals[i].second);
        }
    } else {
        forEachEdgeLooking(t.allEdges, t.stop, [&](int64_t a, int64_t b) {
            if (test(a, b)) {
                sel.add(a, b);
            }
        });
    }
    hasSelection = true;
}

bool selectEdges(Detail& d, const GroupCreateJob& job, Topology& t, PatternScratch* scratch,
                 TrackedString& error) {
    const GroupCreateSettings& s = job.settings;
    EdgeGroup& sel = t.selectionEdges;
    sel.clear();
    t.allEdges.clear();
    if (job.useBase) {
        if (!parseEdgePattern(d, job.baseGroup, sel, &error, scratch)) {
            return false;
        }
        if (job.geoType != kGeoTypeAll && job.geoType != kGeoTypePolygon) {
            sel.clear();
        }
    }
    bool hasSelection = job.useBase;
    // Only filters read allEdges, so without one the cost of collecting the geometry's edges is
    // avoided.
    if (anyFilter(s)) {
        addAllEdges(d, t.allEdges, t.stop);
    }
    if (s.bounding) {
        keepEdges(t, hasSelection, [&](int64_t a, int64_t b) { return edgeInRegion(s, t, a, b); });
    }
    if (s.byNormal) {
        keepEdges(t, hasSelection, [&](int64_t a, int64_t b) { return edgeNormalPasses(s, t, a, b); });
    }
    if (s.byEdges) {
        forEachEdgeLooking(t.allEdges, t.stop, [&](int64_t a, int64_t b) {
            // The group holds bare point pairs, while edgeQualifies needs the topology's record
            // with its primitive count and neighbours. Pairs without a record are skipped.
            const int64_t e = t.findEdge(a, b);
            if (e >= 0 && edgeQualifies(s, t, t.edges[static_cast<std::size_t>(e)], GroupClass::Edge)) {
                sel.add(a, b);
            }
        });
        hasSelection = true;
    }
    if (s.random) {
        keepEdges(t, hasSelection,
                  [&](int64_t a, int64_t b) { return randomPasses(s, edgeRandomKey(a, b)); });
    }
    // With no base and no filter the selection is empty, but the merge still runs with the job's
    // mode.
    mergeIntoEdgeGroup(d, job.name, sel, job.mode, t.stop);
    return true;
}

}  // namespace

bool createGroup(Detail& detail, const GroupCreateJob& job, Topology& t, PatternScratch* scratch,
                 TrackedString& error, const CookStop& stop) {
    // Binding comes first, since the builds take their geometry and their stop from t.
    t.bind(&detail, stop);
    buildTables(job.groupClass, job.settings, t);
    stop.check();
    if (job.groupClass == GroupClass::Edge) {
        return selectEdges(detail, job, t, scratch, error);
    }
    return selectElements(detail, job, t, scratch, error);
}

}  // namespace zv::geo::groups
