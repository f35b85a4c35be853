// Node indices by path: one table of small slots over the entries in the order they came, so that
// nothing is allocated per path and a lookup reads few cache lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace codegen {

class PathIndex {
public:
    using Entry = std::pair<std::string_view, std::size_t>;

    // Room for `count` paths without growing.
    void reserve(std::size_t count);
    // Removes every entry, keeping the room.
    void clear();

    std::size_t size() const { return entries_.size(); }

    // The entry of `path`, or end(). Adding a path may move the entries.
    const Entry* find(std::string_view path) const;
    const Entry* end() const { return nullptr; }

    // Starts loading the slot where `path` is looked up, so that a lookup or an insertion a little
    // later does not wait for memory.
    void prefetch(std::string_view path) const;

    // The index of `path`; std::out_of_range when it has none.
    std::size_t at(std::string_view path) const;

    // The index of `path`, added as 0 when it has none. The view is kept: the text must outlive
    // the entry.
    std::size_t& operator[](std::string_view path);

private:
    // A part of the path's hash, and its entry's position + 1; 0 for a free slot.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t entry = 0;
    };

    std::size_t slotOf(std::string_view path, std::size_t hash) const;
    void rehash(std::size_t slots);

    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
};

}  // namespace codegen
