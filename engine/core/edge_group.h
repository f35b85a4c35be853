#pragma once

// A named set of undirected edges (pairs of point indices). Edges are kept in
// insertion order in a list and found through an open-addressed hash index
// over that list; removed edges leave dead entries that are compacted away in
// bulk.

#include <cstdint>
#include <string_view>

#include "core/memory_tracker.h"

namespace zv {
class StringsTable;
}

namespace zv::geo {

class EdgeGroup {
public:
    // An edge as given to add; a dead entry has a = b = -1.
    struct Edge {
        int64_t a;
        int64_t b;
    };

    EdgeGroup(StringsTable* strings, std::string_view name, bool internal);
    // Copies every field and takes its own reference on the name.
    EdgeGroup(const EdgeGroup& other);
    EdgeGroup& operator=(const EdgeGroup&) = delete;
    ~EdgeGroup();

    // False for a negative or degenerate edge or one already present.
    bool add(int64_t a, int64_t b);
    // False when the edge is absent.
    bool remove(int64_t a, int64_t b);
    bool contains(int64_t a, int64_t b) const;
    // The same group as add called on each edge in order, the index built in
    // parallel when the group is empty (one edge at a time otherwise).
    void addAll(const Edge* edges, int64_t n);
    // Room for n edges without rehashing.
    void reserve(int64_t n);
    // Drops dead entries; rebuild rehashes the index instead of renumbering it.
    void compact(bool rebuild);
    void clear();
    // Removes every edge that touches a point index >= n.
    void dropPointsFrom(int64_t n);
    // Gives back spare capacity of the edge list; edges, index and data id
    // stay.
    void compactCapacity();

    // fn(a, b) for every live edge in list order.
    template <class Fn>
    void forEachEdge(Fn&& fn) const {
        for (const Edge& e : edges_) {
            if (e.a >= 0) {
                fn(e.a, e.b);
            }
        }
    }

    StringsTable* strings() const { return strings_; }
    int32_t nameId() const { return nameId_; }
    bool internal() const { return internal_; }
    void setInternal(bool internal) { internal_ = internal; }
    // Live edges.
    int64_t count() const { return count_; }
    // Dead entries still in the list.
    int64_t removed() const { return removed_; }
    int64_t dataId() const { return dataId_; }
    void newDataId();
    // Every entry, dead ones included, in list order.
    const TrackedVector<Edge>& edges() const { return edges_; }
    // Hash slots: -1 empty, else a position in edges().
    const TrackedVector<int64_t>& index() const { return index_; }

    // Index size for n expected edges: the smallest power of two above
    // max(7, floor(10 n / 7)).
    static int64_t slotsFor(int64_t n);
    // Symmetric in a and b.
    static uint64_t hash(int64_t a, int64_t b);

private:
    std::size_t homeSlot(int64_t a, int64_t b) const;
    // The slot holding {a, b}, or -1.
    int64_t findSlot(int64_t a, int64_t b) const;
    // Places position pos of edges at the first empty slot from its home slot.
    void insertIntoIndex(int64_t pos);
    // Empties every slot and inserts every entry again.
    void reinsertAll();
    // Drops dead entries and rehashes them into a fresh index of `slots` slots.
    void rebuildIndex(std::size_t slots);
    void dropDeadEntries(bool renumberIndex);

    StringsTable* strings_;
    int32_t nameId_ = -1;
    bool internal_;
    TrackedVector<Edge> edges_;
    TrackedVector<int64_t> index_;
    int64_t count_ = 0;
    int64_t removed_ = 0;
    int64_t dataId_ = 0;
};

}  // namespace zv::geo
