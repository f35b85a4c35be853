/*
 * Maps node paths to indices with open addressing: slots_ holds small pairs of tag and position,
 * entries_ the paths and indices themselves. Lookups and insertions both go through slotOf, which
 * ends at the slot of the path or at the free slot where it belongs. That search ends because the
 * table keeps free slots, so operator[] grows it before it probes.
 */
#include "codegen/path_index.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <stdexcept>

namespace codegen {

namespace {

// Slots for `count` entries at most half full.
std::size_t slotsFor(std::size_t count) {
    // A power of two, which slotOf needs for its mask: 8 entries give 32 slots, 9 give
    // bit_ceil(34) = 64.
    return std::bit_ceil(count * 2 + 16);
}

std::size_t hashOf(std::string_view path) {
    return std::hash<std::string_view>{}(path);
}

// The bits of the hash that the slot keeps: the high ones, as the low ones choose the slot.
std::uint32_t tagOf(std::size_t hash) {
    return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

void PathIndex::reserve(std::size_t count) {
    entries_.reserve(count);
    if (slotsFor(count) > slots_.size()) {
        rehash(slotsFor(count));
    }
}

void PathIndex::clear() {
    entries_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot());
}

std::size_t PathIndex::slotOf(std::string_view path, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tagOf(hash);
    std::size_t slot = hash & mask;
    // The texts of other paths are compared only when their tags agree.
    while (slots_[slot].entry &&
           (slots_[slot].tag != tag || entries_[slots_[slot].entry - 1].first != path)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

const PathIndex::Entry* PathIndex::find(std::string_view path) const {
    if (slots_.empty()) {
        return end();
    }
    const Slot& slot = slots_[slotOf(path, hashOf(path))];
    return slot.entry ? &entries_[slot.entry - 1] : end();
}

void PathIndex::prefetch(std::string_view path) const {
    if (!slots_.empty()) {
        __builtin_prefetch(&slots_[hashOf(path) & (slots_.size() - 1)]);
    }
}

std::size_t PathIndex::at(std::string_view path) const {
    const Entry* entry = find(path);
    if (!entry) {
        throw std::out_of_range("no node at the path");
    }
    return entry->second;
}

std::size_t& PathIndex::operator[](std::string_view path) {
    if (slotsFor(entries_.size() + 1) > slots_.size()) {
        // Twice the need, so that growth stays rare: the first entry gets 64 slots, which last
        // until the 25th entry asks for 256.
        rehash(slotsFor(entries_.size() + 1) * 2);
    }
    const std::size_t hash = hashOf(path);
    Slot& slot = slots_[slotOf(path, hash)];
    if (!slot.entry) {
        entries_.emplace_back(path, 0);
        // Positions are stored plus one, so the size after the insertion is already the right
        // value.
        slot = {tagOf(hash), static_cast<std::uint32_t>(entries_.size())};
    }
    return entries_[slot.entry - 1].second;
}

void PathIndex::rehash(std::size_t slots) {
    slots_.assign(slots, Slot());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::size_t hash = hashOf(entries_[i].first);
        // The paths in entries_ differ, so slotOf ends at a free slot here.
        slots_[slotOf(entries_[i].first, hash)] = {tagOf(hash), static_cast<std::uint32_t>(i + 1)};
    }
}

}  // namespace codegen
