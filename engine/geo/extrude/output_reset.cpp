/*
 * Moves data out of the output's live lists into its retired lists wherever the source has no
 * counterpart, without destroying it here. Matching goes by name, because each container may
 * number its strings in its own table. Only names are compared, so an attribute of another type or
 * size stays live.
 */
#include "geo/extrude/output_reset.h"

#include <string>

namespace zv::geo::extrude {

namespace {

std::string nameOf(const StringsTable* strings, int32_t id) {
    std::string name;
    if (strings) {
        strings->get(id, name);
    }
    return name;
}

// Keeps the items for which keep(name) holds, in order, and appends the
// others to retired in the order met.
template <class T, class Keep>
void retireUnless(OwnedList<T>& live, OwnedList<T>& retired, const StringsTable* strings, Keep&& keep) {
    // Room for the worst case is taken first, so no push_back has to grow the list while live is
    // half moved.
    retired.reserve(retired.size() + live.size());
    size_t kept = 0;
    for (size_t i = 0; i < live.size(); ++i) {
        const std::string name = nameOf(strings, live[i]->nameId);
        if (keep(name)) {
            // Closes gaps in order: if B of A, B, C is retired, C moves to slot 1 and the resize
            // drops the emptied slot 2.
            if (kept != i) {
                live[kept] = std::move(live[i]);
            }
            ++kept;
        } else {
            retired.push_back(std::move(live[i]));
        }
    }
    live.resize(kept);
}

}  // namespace

void retireStaleOutputData(Detail& output, const Detail& source) {
    for (int32_t o = 0; o < 4; ++o) {
        const auto owner = static_cast<AttributeOwner>(o);
        AttributeSet& set = output.attributes(owner);
        const AttributeSet& from = source.attributes(owner);
        retireUnless(set.live, set.retired, set.strings, [&](const std::string& name) {
            // Point P must stay, as the placement steps write through output.P().
            if (owner == AttributeOwner::Point && name == "P") {
                return true;
            }
            // The source's table may know a name that no attribute of this owner uses, so the id
            // alone is not enough.
            const int32_t id = from.strings ? from.strings->find(name) : StringsTable::INVALID_HANDLE;
            return id != StringsTable::INVALID_HANDLE && from.findById(id) != nullptr;
        });
    }
    for (size_t o = 0; o < 3; ++o) {
        GroupTable& table = output.groupTables[o];
        const GroupTable& from = source.groupTables[o];
        retireUnless(table.live, table.retired, table.strings, [&](const std::string& name) {
            const int32_t id = from.strings ? from.strings->find(name) : StringsTable::INVALID_HANDLE;
            if (id == StringsTable::INVALID_HANDLE) {
                return false;
            }
            for (const TrackedPtr<ElementGroup>& g : from.live) {
                if (g->nameId == id) {
                    return true;
                }
            }
            return false;
        });
    }
    // No edge group is kept by name: copyFaceEdgeGroups skips names already present, so a survivor
    // would keep its old edges.
    EdgeGroupTable& edges = output.edgeGroups;
    edges.retired.reserve(edges.retired.size() + edges.live.size());
    for (TrackedPtr<EdgeGroup>& g : edges.live) {
        edges.retired.push_back(std::move(g));
    }
    edges.live.clear();
}

}  // namespace zv::geo::extrude
