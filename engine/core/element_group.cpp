/*
 * Keeps member bits and, for an ordered group, a list of members in joining order plus a position
 * per element that leads back into the list. Leaving the order only writes -1 at the stored
 * position, and the list is squeezed once more than half of it is holes, so the cost of closing
 * gaps is spread over many removals. removeRangeFromOrder and appendToOrder read the member bits
 * to choose what leaves or joins, so they must run before those bits change.
 */
#include "core/element_group.h"

#include <algorithm>
#include <utility>

#include "core/detail_compact.h"

namespace zv::geo {

namespace {

// Default value of the positions, so that elements gained by a resize read as absent from the
// order.
constexpr double kNoPosition = -1.0;

}  // namespace

ElementGroup::ElementGroup(StringsTable* strings, std::string_view name, AttributeOwner owner,
                           int64_t elementCount, bool ordered, bool internal)
    : strings(strings),
      nameId(StringsTable::INVALID_HANDLE),
      owner(owner),
      internal(internal),
      ordered(false),
      positions(0, nullptr),
      holes(0),
      orderDataId(0) {
    if (strings && !name.empty()) {
        nameId = strings->add(name);
    }
    // The destructor does not run for an object whose constructor throws, so the name reference
    // taken above has to be given back here.
    try {
        bits.resize(elementCount);
        if (ordered) {
            setOrdered(true);
        }
    } catch (...) {
        if (nameId != StringsTable::INVALID_HANDLE) {
            strings->remove(nameId);
        }
        throw;
    }
}

ElementGroup::ElementGroup(const ElementGroup& other)
    : strings(other.strings),
      nameId(other.nameId),
      owner(other.owner),
      internal(other.internal),
      bits(other.bits),
      ordered(other.ordered),
      order(other.order),
      positions(other.positions),
      holes(other.holes),
      orderDataId(other.orderDataId.load(std::memory_order_relaxed)) {
    // Taken after all members are copied: if one of those copies throws, there is no reference to
    // return.
    if (strings && nameId != StringsTable::INVALID_HANDLE) {
        strings->addRef(nameId);
    }
}

ElementGroup::~ElementGroup() {
    if (strings && nameId != StringsTable::INVALID_HANDLE) {
        strings->remove(nameId);
    }
}

void ElementGroup::appendOrder(int64_t e) {
    // The list length before the push is the index the push fills.
    positions.set(e, 0, static_cast<long long>(order.size()));
    order.push_back(e);
    orderDataId.store(drawDataId(), std::memory_order_relaxed);
}

void ElementGroup::add(int64_t i) {
    if (bits.test(i)) {
        return;
    }
    bits.set(i, true);
    if (ordered) {
        appendOrder(i);
    }
}

void ElementGroup::remove(int64_t i) {
    bits.set(i, false);
    if (ordered) {
        // A non-member has position -1, so removing it leaves the order alone.
        removeFromOrder(i);
    }
}

void ElementGroup::setRange(int64_t begin, int64_t end, bool value) {
    if (ordered) {
        if (value) {
            // Only non-members are appended. With 3 already in the group, the range from 2 up to
            // but not including 6 appends 2, 4 and 5, and 3 keeps its place. The bits are written
            // after this loop because it tests them.
            const int64_t last = std::min(bits.size(), end);
            for (int64_t i = std::max<int64_t>(begin, 0); i < last; ++i) {
                if (!bits.test(i)) {
                    appendOrder(i);
                }
            }
        } else {
            removeRangeFromOrder(begin, end);
        }
    }
    bits.setRange(begin, end, value);
}

void ElementGroup::setOrdered(bool value) {
    if (value == ordered) {
        return;
    }
    if (value) {
        // List and positions are filled apart from the group, so a throw while filling leaves the
        // group as it was. Members 2 and 5 give the list 2, 5 and the positions 0 and 1.
        PageAttribute<long long> fresh(1, &kNoPosition);
        fresh.resize(bits.size());
        TrackedVector<int64_t> fresher;
        fresher.reserve(static_cast<std::size_t>(bits.count()));
        bits.forEachSetBit(0, bits.size(), [&](int64_t e) {
            fresh.set(e, 0, static_cast<long long>(fresher.size()));
            fresher.push_back(e);
        });
        positions = fresh;
        order.swap(fresher);
        orderDataId.store(drawDataId(), std::memory_order_relaxed);
    } else {
        positions = PageAttribute<long long>(0, nullptr);
        // Swapping with an empty list releases the memory, which clear would keep.
        TrackedVector<int64_t>().swap(order);
        orderDataId.store(0, std::memory_order_relaxed);
    }
    ordered = value;
    holes = 0;
}

void ElementGroup::compactCapacity() {
    bits.compactCapacity();
    if (!ordered) {
        return;
    }
    positions.compactCapacity();
    compactListCapacity(order);
}

void ElementGroup::resize(int64_t n) {
    n = std::max<int64_t>(n, 0);
    const int64_t old = bits.size();
    if (n == old) {
        return;
    }
    if (ordered) {
        // Elements past the new end must leave the order while bits and positions still cover
        // them, since both are needed to find their entries.
        if (n < old) {
            removeRangeFromOrder(n, old);
        }
        positions.resize(n);
    }
    bits.resize(n);
}

void ElementGroup::clearPositions() {
    positions.fillRange(0, positions.size(), -1);
    positions.renewDataId();
}

void ElementGroup::clear() {
    if (ordered) {
        order.clear();
        clearPositions();
        holes = 0;
        orderDataId.store(drawDataId(), std::memory_order_relaxed);
    }
    bits.reset(bits.size());
}

void ElementGroup::invert() {
    if (!ordered) {
        if (bits.size() != 0) {
            bits.combine(bits, BitArray::Op::Not);
        }
        return;
    }
    // The copy is needed because clear empties bits. All old members leave and all others join in
    // ascending order: with four elements and the order 3, 1 the result is 0, 2.
    BitArray inverted(bits);
    inverted.combine(inverted, BitArray::Op::Not);
    clear();
    bits = inverted;
    appendBitsToOrder(inverted, 0, inverted.size(), *this);
}

void ElementGroup::removeFromOrder(int64_t i) {
    if (!ordered) {
        return;
    }
    const long long p = positions.get(i, 0);
    if (p < 0) {
        return;
    }
    // Leaving a hole keeps the later entries in place, so no other position has to change.
    order[static_cast<std::size_t>(p)] = -1;
    positions.set(i, 0, -1);
    ++holes;
    orderDataId.store(drawDataId(), std::memory_order_relaxed);
    // With five entries the second hole is tolerated, as 4 is not above 5, and the third triggers
    // the squeeze.
    if (2 * holes > static_cast<int64_t>(order.size())) {
        compactOrder();
    }
}

void ElementGroup::compactOrder() {
    std::size_t kept = 0;
    for (std::size_t j = 0; j < order.size(); ++j) {
        const int64_t e = order[j];
        if (e < 0) {
            continue;
        }
        // kept never passes j, so an entry is overwritten only after it was read. Entries ahead of
        // the first hole stay put and need no write. The list -1, 4, -1 becomes 4, at position 0.
        if (kept != j) {
            positions.set(e, 0, static_cast<long long>(kept));
            order[kept] = e;
        }
        ++kept;
    }
    order.resize(kept);
    holes = 0;
}

void ElementGroup::removeRangeFromOrder(int64_t first, int64_t last) {
    if (!ordered) {
        return;
    }
    // removeFromOrder may squeeze the list during this walk, which does no harm because the walk
    // runs over the bits.
    bits.forEachSetBit(first, last, [this](int64_t i) { removeFromOrder(i); });
}

void ElementGroup::removeBitsFromOrder(const BitArray& b, int64_t first, int64_t last, ElementGroup& group) {
    if (!group.ordered) {
        return;
    }
    const int64_t size = group.bits.size();
    // b may be longer than the group, so the walk ends at the group's size.
    b.forEachSetBit(first, std::min(last, size), [&](int64_t i) {
        if (group.contains(i)) {
            group.removeFromOrder(i);
        }
    });
}

void ElementGroup::appendToOrder(const ElementGroup& source, ElementGroup& target) {
    if (!target.ordered) {
        return;
    }
    auto append = [&](int64_t e) {
        // The target's bits do not change during the append, so this test cannot catch a repeat
        // within source; it relies on source's order listing each member once.
        if (!target.bits.test(e)) {
            target.appendOrder(e);
        }
    };
    if (source.ordered) {
        for (std::size_t k = 0; k < source.order.size(); ++k) {
            if (source.order[k] >= 0) {
                append(source.order[k]);
            }
        }
    } else {
        source.bits.forEachSetBit(0, source.bits.size(), append);
    }
}

void ElementGroup::appendBitsToOrder(const BitArray& b, int64_t first, int64_t last, ElementGroup& group) {
    if (!group.ordered) {
        return;
    }
    // An index already in the order would be listed twice, so callers must pass only absent ones,
    // as invert does after clear.
    b.forEachSetBit(first, last, [&](int64_t i) { group.appendOrder(i); });
}

}  // namespace zv::geo
