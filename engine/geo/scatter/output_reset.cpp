/*
 * Strips a detail down to n bare points: it retires attributes, element groups and edge groups by
 * name, sparing only the point attribute "P", then drops the vertices and primitives and sets the
 * point count.
 */
#include "geo/scatter/output_reset.h"

#include "core/memory_tracker.h"

namespace zv::geo::scatter {

namespace {

template <class List, class Id>
TrackedVector<TrackedString> namesOf(const StringsTable& strings, const List& live, Id&& id) {
    // The names are copied out before anything is removed, so that resetOutput does not walk a
    // live list while removing from it. An item whose id yields no string is left out.
    TrackedVector<TrackedString> names;
    TrackedString name;
    for (const auto& item : live) {
        name.clear();
        if (strings.get(id(*item), name)) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace

void resetOutput(Detail& out, int64_t n) {
    const StringsTable& strings = *out.strings();
    for (AttributeOwner owner :
         {AttributeOwner::Point, AttributeOwner::Vertex, AttributeOwner::Primitive, AttributeOwner::Detail}) {
        AttributeSet& set = out.attributes(owner);
        for (const TrackedString& name :
             namesOf(strings, set.live, [](const Attribute& a) { return a.nameId; })) {
            // A "P" on any other owner goes too.
            if (owner != AttributeOwner::Point || name != "P") {
                set.remove(name);
            }
        }
    }
    for (GroupTable& table : out.groupTables) {
        for (const TrackedString& name :
             namesOf(strings, table.live, [](const ElementGroup& g) { return g.nameId; })) {
            table.remove(name);
        }
    }
    for (const TrackedString& name :
         namesOf(strings, out.edgeGroups.live, [](const EdgeGroup& g) { return g.nameId(); })) {
        out.edgeGroups.remove(name);
    }
    out.setVertexAndPrimitiveCounts(0, 0);
    out.setPointCount(n);
}

}  // namespace zv::geo::scatter
