#pragma once

// A named set of points, vertices or primitives: member bits and, for an
// ordered group, the order in which members joined.
//
// Ordered invariants: every member e has positions[e] = k with order[k] = e;
// non-members have -1 and are absent from order; holes counts the -1 entries
// of order and stays at most half of it.

#include <atomic>
#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/bit_array.h"
#include "core/memory_tracker.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"

namespace zv::geo {

class ElementGroup {
public:
    // Sized to elementCount with no members; the name is referenced unless
    // it is empty or there is no table.
    ElementGroup(StringsTable* strings, std::string_view name, AttributeOwner owner, int64_t elementCount,
                 bool ordered, bool internal);
    // Shares the member and position pages; takes its own name reference.
    ElementGroup(const ElementGroup& other);
    ElementGroup& operator=(const ElementGroup&) = delete;
    ~ElementGroup();

    bool contains(int64_t i) const { return bits.test(i); }
    void add(int64_t i);
    void remove(int64_t i);
    // Adds or removes [begin, end), clamped to the size.
    void setRange(int64_t begin, int64_t end, bool value);
    // Ordered: order rebuilt in ascending index order. Unordered: order and
    // positions dropped.
    void setOrdered(bool value);
    // Follows a change of the owner's element count.
    void resize(int64_t n);
    void clear();
    void invert();
    int64_t memberCount() { return bits.count(); }
    // Gives back spare capacity of the member bits and, when ordered, of the
    // positions and the order list; members, order and data ids stay.
    void compactCapacity();

    // Order maintenance; the member bits of the group whose order changes
    // are left to the caller.
    void removeFromOrder(int64_t i);
    // Every member in [first, last) leaves the order, ascending.
    void removeRangeFromOrder(int64_t first, int64_t last);
    // Every index set in b within [first, last) that is a member of group
    // leaves group's order.
    static void removeBitsFromOrder(const BitArray& b, int64_t first, int64_t last, ElementGroup& group);
    // Appends the members of source that are not members of target to the
    // order of target (an ordered group), in source's order when it has one.
    static void appendToOrder(const ElementGroup& source, ElementGroup& target);
    // Appends every index set in b within [first, last), ascending, without a
    // membership test.
    static void appendBitsToOrder(const BitArray& b, int64_t first, int64_t last, ElementGroup& group);

    StringsTable* strings;
    int32_t nameId;
    AttributeOwner owner;
    bool internal;
    BitArray bits;
    bool ordered;
    TrackedVector<int64_t> order;
    PageAttribute<long long> positions;
    int64_t holes;
    // 0 while unordered; a new id at every change of order.
    std::atomic<int64_t> orderDataId;

private:
    void appendOrder(int64_t e);
    void compactOrder();
    // Every position -1, a new positions data id.
    void clearPositions();
};

}  // namespace zv::geo
