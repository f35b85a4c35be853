#include "codegen/path_index.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <stdexcept>

namespace codegen {

namespace {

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
    std::fill(used_.begin(), used_.end(), 0);
    size_ = 0;
}

std::size_t PathIndex::slotOf(std::string_view path) const {
    const std::size_t mask = entries_.size() - 1;
    std::size_t slot = std::hash<std::string_view>{}(path)&mask;
    while (used_[slot] && entries_[slot].first != path) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

const PathIndex::Entry* PathIndex::find(std::string_view path) const {
    if (entries_.empty()) {
        return end();
    }
    const std::size_t slot = slotOf(path);
    return used_[slot] ? &entries_[slot] : end();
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
    const std::size_t slot = slotOf(path);
    if (!used_[slot]) {
        used_[slot] = 1;
        entries_[slot] = {path, 0};
        ++size_;
    }
    return entries_[slot].second;
}

void PathIndex::grow(std::size_t slots) {
    std::vector<Entry> entries = std::move(entries_);
    std::vector<char> used = std::move(used_);
    entries_.assign(slots, Entry());
    used_.assign(slots, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (used[i]) {
            const std::size_t slot = slotOf(entries[i].first);
            used_[slot] = 1;
            entries_[slot] = entries[i];
        }
    }
}

}  // namespace codegen
