#include "codegen/path_index.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <stdexcept>

namespace codegen {

namespace {

// Never 0, which marks a free slot.
std::size_t hashOf(std::string_view path) {
    return std::hash<std::string_view>{}(path) | 1;
}

// Slots for `count` entries at most half full.
std::size_t slotsFor(std::size_t count) {
    return std::bit_ceil(count * 2 + 16);
}

}  // namespace

void PathIndex::reserve(std::size_t count) {
    if (slotsFor(count) > entries_.size()) {
        grow(slotsFor(count));
    }
}

void PathIndex::clear() {
    std::fill(hashes_.begin(), hashes_.end(), 0);
    size_ = 0;
}

std::size_t PathIndex::slotOf(std::string_view path, std::size_t hash) const {
    const std::size_t mask = entries_.size() - 1;
    std::size_t slot = hash & mask;
    // The texts of other paths are compared only when their hashes agree.
    while (hashes_[slot] && (hashes_[slot] != hash || entries_[slot].first != path)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

const PathIndex::Entry* PathIndex::find(std::string_view path) const {
    if (entries_.empty()) {
        return end();
    }
    const std::size_t slot = slotOf(path, hashOf(path));
    return hashes_[slot] ? &entries_[slot] : end();
}

std::size_t PathIndex::at(std::string_view path) const {
    const Entry* entry = find(path);
    if (!entry) {
        throw std::out_of_range("no node at the path");
    }
    return entry->second;
}

std::size_t& PathIndex::operator[](std::string_view path) {
    if (slotsFor(size_ + 1) > entries_.size()) {
        grow(slotsFor(size_ + 1) * 2);
    }
    const std::size_t hash = hashOf(path);
    const std::size_t slot = slotOf(path, hash);
    if (!hashes_[slot]) {
        hashes_[slot] = hash;
        entries_[slot] = {path, 0};
        ++size_;
    }
    return entries_[slot].second;
}

void PathIndex::grow(std::size_t slots) {
    std::vector<Entry> entries = std::move(entries_);
    std::vector<std::size_t> hashes = std::move(hashes_);
    entries_.assign(slots, Entry());
    hashes_.assign(slots, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (hashes[i]) {
            const std::size_t slot = slotOf(entries[i].first, hashes[i]);
            hashes_[slot] = hashes[i];
            entries_[slot] = entries[i];
        }
    }
}

}  // namespace codegen
