/*
 * Writes the outcome of snapping into the point attributes and groups of out. In clustered mode
 * the values of all members of a cluster are merged; otherwise a point takes the value at its
 * single final target. forEachCluster and forEachSingle decide which points are written, so the
 * numeric, string and group passes agree on them. The cluster tables or final targets must be
 * built beforehand. Numeric values are merged in parallel, strings and groups serially.
 */
#include "geo/cleanup/fuse_propagate.h"

#include <algorithm>
#include <variant>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/attribute_match.h"
#include "core/index_at.h"
#include "core/name_pattern.h"
#include "core/page_slot.h"
#include "core/type_info.h"
#include "geo/cleanup/merge_values.h"

namespace zv::geo::cleanup {

namespace {

// The offsets hold one entry more than there are clusters; an empty table gives 0 rather than -1.
int32_t clusterCount(const FuseScratch& s) {
    return std::max(static_cast<int32_t>(s.clusterOffsets.size()) - 1, 0);
}

// Calls body(members, count, begin, end) per cluster of [first, last), the
// written members being clusterMembers[begin, end).
template <typename Body>
void forEachCluster(const FuseScratch& s, const FuseModes& modes, int32_t first, int32_t last, Body&& body) {
    for (int32_t c = first; c < last; ++c) {
        const int32_t begin = s.clusterOffsets[at(c)];
        const int32_t end = s.clusterOffsets[at(c + 1)];
        // All members are handed over for reading, but with consolidate only the first is written:
        // members ascend, so it is the lowest, the one the others fuse into. Offsets 0, 3, 5 give
        // cluster 1 the members [3, 5) and the written range [3, 4).
        body(s.clusterMembers.data() + begin, end - begin, begin, modes.consolidate ? begin + 1 : end);
    }
}

template <typename Body>
void forEachCluster(const FuseScratch& s, const FuseModes& modes, Body&& body) {
    forEachCluster(s, modes, 0, clusterCount(s), body);
}

// Whether single-target mode writes point p.
bool isSingleWritten(const FuseScratch& s, const FuseModes& modes, int32_t p) {
    // With consolidate, a point that fuses into another is skipped, while the lowest point of a
    // cycle of targets, being its own destination, is still written.
    return s.finalTarget[at(p)] >= 0 && (!modes.consolidate || s.destination[at(p)] == p);
}

// Calls body(p) for every written point of single-target mode in [first, last).
template <typename Body>
void forEachSingle(const FuseScratch& s, const FuseModes& modes, int32_t first, int32_t last, Body&& body) {
    for (int32_t p = first; p < last; ++p) {
        if (isSingleWritten(s, modes, p)) {
            body(p);
        }
    }
}

template <typename Body>
void forEachSingle(const FuseScratch& s, const FuseModes& modes, Body&& body) {
    forEachSingle(s, modes, 0, modes.pointCount, body);
}

// Makes every page of destination flagged in pages a private data page.
void preparePages(Attribute& destination, const TrackedVector<uint8_t>& pages) {
    std::visit(
        [&](auto& store) {
            // Rounded up so that a partly filled last page counts; flags beyond the store's pages
            // are ignored.
            const auto count = static_cast<int64_t>(std::min<size_t>(
                pages.size(), static_cast<size_t>((store.size() + kPageMask) >> kPageShift)));
            tbb::parallel_for(tbb::blocked_range<int64_t>(0, count, 16),
                              [&](const tbb::blocked_range<int64_t>& r) {
                                  for (int64_t k = r.begin(); k < r.end(); ++k) {
                                      if (pages[static_cast<size_t>(k)] != 0) {
                                          store.prepareRangeWrite(store.slot(k), false);
                                      }
                                  }
                              });
        },
        destination.values);
}

// One task's merge buffers.
struct MergeTask {
    // Held per task so that threads don't share them, and reused from one merge to the next.
    TrackedVector<double> work;
    MergedTuple merged;
};

}  // namespace

// Writes every point, not just the snapped ones. An attribute of that name that isn't a single
// integer is removed and made anew, except P, which is kept and takes the value in its component
// 0.
void writeSnappedAttribute(Detail& out, std::string_view name, const FuseScratch& s, const FuseModes& modes) {
    AttributeSet& set = out.attributes(AttributeOwner::Point);
    Attribute* a = set.find(name);
    if (name == "P") {
        a = out.P();
    } else if (a && a->storage == Storage::Int && a->tupleSize == 1) {
        a->typeInfo = kTypeInfoNone;
    } else {
        if (a) {
            set.remove(name);
        }
        a = set.create(name, Storage::Int, 1, 0, nullptr);
    }
    for (int32_t p = 0; p < modes.pointCount; ++p) {
        // A point whose best target is itself joins nothing, so in clustered mode it gets -1 and
        // not its own number.
        const bool none = modes.clustered && s.clusterIndex[at(p)] < 0;
        a->setFromDouble(p, 0, none ? -1.0 : s.bestTarget[at(p)]);
    }
}

void makeSnappedGroup(Detail& out, std::string_view name, const FuseScratch& s, const FuseModes& modes) {
    out.groupTables[0].remove(name);
    ElementGroup* g = out.addGroup(AttributeOwner::Point, name, false, false);
    if (!g) {
        return;
    }
    if (modes.grid) {
        for (const int32_t p : s.gridPoints) {
            g->add(p);
        }
        return;
    }
    for (int32_t p = 0; p < modes.pointCount; ++p) {
        if (modes.clustered) {
            if (s.clusterIndex[at(p)] >= 0) {
                g->add(p);
            }
            continue;
        }
        const int32_t f = s.finalTarget[at(p)];
        if (f >= 0) {
            g->add(p);
            // In one geometry the target is itself a point of out; with two geometries its index
            // would name an unrelated point here.
            if (modes.sameGeometry) {
                g->add(f);
            }
        }
    }
}

// Works in two phases: the pages to be written are flagged and prepared, then the values are
// merged in parallel. Points of different tasks can lie on one page, so preparing pages inside the
// merge tasks could have two of them change the same page slot at once.
void propagateNumeric(FuseScratch& s, const FuseModes& modes, const Attribute& source, Attribute& destination,
                      int64_t components, int32_t method, const Attribute* weight) {
    TrackedVector<uint8_t> pages(at((modes.pointCount + kPageMask) >> kPageShift), 0);
    if (modes.clustered) {
        forEachCluster(s, modes, [&](const int32_t*, int32_t, int32_t begin, int32_t end) {
            for (int32_t i = begin; i < end; ++i) {
                pages[at(s.clusterMembers[at(i)] >> kPageShift)] = 1;
            }
        });
    } else {
        forEachSingle(s, modes, [&](int32_t p) { pages[at(p >> kPageShift)] = 1; });
    }
    preparePages(destination, pages);

    // Every written point belongs to one task, so tasks write disjoint
    // elements of private pages.
    if (modes.clustered) {
        tbb::parallel_for(
            tbb::blocked_range<int32_t>(0, clusterCount(s), 256), [&](const tbb::blocked_range<int32_t>& r) {
                // A stop leaves the clusters merged so far written in destination.
                modes.stop.check();
                MergeTask task;
                forEachCluster(s, modes, r.begin(), r.end(),
                               [&](const int32_t* members, int32_t count, int32_t begin, int32_t end) {
                                   mergeNumericValues(source, members, count, method, weight, task.work,
                                                      task.merged);
                                   for (int32_t i = begin; i < end; ++i) {
                                       writeMerged(destination, s.clusterMembers[at(i)], source, task.merged,
                                                   components);
                                   }
                               });
            });
        return;
    }
    tbb::parallel_for(
        tbb::blocked_range<int32_t>(0, modes.pointCount, 1024), [&](const tbb::blocked_range<int32_t>& r) {
            modes.stop.check();
            MergeTask task;
            forEachSingle(s, modes, r.begin(), r.end(), [&](int32_t p) {
                // The point's entry in finalTarget serves as a member list of length one, so a
                // single target goes through the same merge code as a cluster.
                mergeNumericValues(source, &s.finalTarget[at(p)], 1, method, weight, task.work, task.merged);
                writeMerged(destination, p, source, task.merged, components);
            });
        });
}

// Runs serially, since all merges share the buffers in work. One of them is s.representatives, so
// the entries that relateTargets keeps there per target must no longer be needed.
void propagateString(FuseScratch& s, const FuseModes& modes, const Attribute& source, Attribute& destination,
                     int32_t method, const Attribute* weight) {
    TrackedString text;
    const StringMergeWork work{s.mergeStrings, s.representatives, text};
    if (modes.clustered) {
        forEachCluster(s, modes, [&](const int32_t* members, int32_t count, int32_t begin, int32_t end) {
            for (int32_t i = begin; i < end; ++i) {
                mergeStringValues(source, destination, method, weight, work, s.clusterMembers[at(i)], members,
                                  count);
            }
        });
    } else {
        forEachSingle(s, modes, [&](int32_t p) {
            mergeStringValues(source, destination, method, weight, work, p, &s.finalTarget[at(p)], 1);
        });
    }
}

void propagateGroup(const FuseScratch& s, const FuseModes& modes, const ElementGroup& source,
                    ElementGroup& destination, int32_t method) {
    auto apply = [&](int32_t p, bool member) {
        if (member && !destination.contains(p)) {
            destination.add(p);
        } else if (!member && destination.contains(p)) {
            destination.remove(p);
        }
    };
    if (!modes.clustered) {
        forEachSingle(s, modes, [&](int32_t p) { apply(p, source.contains(s.finalTarget[at(p)])); });
        return;
    }
    forEachCluster(s, modes, [&](const int32_t* members, int32_t count, int32_t begin, int32_t end) {
        int32_t inside = 0;
        // Counted over all members, including those that consolidate leaves unwritten.
        for (int32_t i = 0; i < count; ++i) {
            inside += source.contains(members[i]) ? 1 : 0;
        }
        bool member = false;
        switch (method) {
            case kGroupLeast:
                // Members ascend, so the first is the lowest point and the last the greatest.
                member = source.contains(members[0]);
                break;
            case kGroupGreatest:
                member = source.contains(members[count - 1]);
                break;
            case kGroupUnion:
                member = inside > 0;
                break;
            case kGroupIntersect:
                member = inside == count;
                break;
            default:
                // A strict majority, also for a method without a case above: 2 of 3 gives
                // membership, 2 of 4 does not.
                member = 2 * inside > count;
                break;
        }
        for (int32_t i = begin; i < end; ++i) {
            apply(s.clusterMembers[at(i)], member);
        }
    });
}

// Attributes are paired by the text of their names: ids are read through the string table of
// values, and out is searched by name.
bool propagateAttributes(Detail& out, const Detail& values, FuseScratch& s, const FuseModes& modes,
                         const AttribPropagation& instance, const Attribute* weight) {
    const StringsTable* strings = values.strings();
    TrackedString name;
    for (const auto& a : values.attributes(AttributeOwner::Point).live) {
        if (!strings || !strings->get(a->nameId, name) || name == instance.positionName ||
            !matchAttribPattern(instance.pattern, name, true)) {
            continue;
        }
        // The method is the same for the whole instance, so this returns before the instance has
        // written anything. When no attribute matches, the result is true even for these methods.
        if (instance.method == kMergeConcat || instance.method == kMergeConcatOrdered) {
            return false;
        }
        const bool isString = a->storage == Storage::String;
        Attribute* dest = out.findAttribute(AttributeOwner::Point, name);
        // An existing numeric attribute is kept even if its storage differs; only a missing one,
        // or a string facing a number, has to be matched.
        if (!dest || (dest->storage == Storage::String) != isString) {
            TrackedVector<double> defaults;
            interp_detail::defaultsOf(*a, defaults);
            dest = interp_detail::matchAttribute(out, AttributeOwner::Point, name, *a, defaults);
        }
        if (isString) {
            propagateString(s, modes, *a, *dest, instance.method, weight);
        } else {
            // Only the shared components are merged: a source of 3 into a destination of 4 leaves
            // component 3 as it was.
            propagateNumeric(s, modes, *a, *dest, std::min(dest->tupleSize, a->tupleSize), instance.method,
                             weight);
        }
    }
    return true;
}

// Points that aren't written keep their membership in a group that out already has.
void propagateGroups(Detail& out, const Detail& values, const FuseScratch& s, const FuseModes& modes,
                     std::string_view pattern, int32_t method) {
    const StringsTable* strings = values.strings();
    TrackedString name;
    for (const auto& g : values.groupTables[0].live) {
        if (g->internal || !strings || !strings->get(g->nameId, name) ||
            !matchAttribPattern(pattern, name, true)) {
            continue;
        }
        ElementGroup* dest = out.groupTables[0].find(name);
        if (!dest) {
            dest = out.addGroup(AttributeOwner::Point, name, false, false);
        }
        if (dest) {
            propagateGroup(s, modes, *g, *dest, method);
        }
    }
}

}  // namespace zv::geo::cleanup
