// Node indices by path in one open-addressed table: nothing is allocated per path.
#pragma once

#include <cstddef>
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

    std::size_t size() const { return size_; }

    // The entry of `path`, or end().
    const Entry* find(std::string_view path) const;
    const Entry* end() const { return nullptr; }

    // The index of `path`; std::out_of_range when it has none.
    std::size_t at(std::string_view path) const;

    // The index of `path`, added as 0 when it has none. The view is kept: the text must outlive
    // the entry.
    std::size_t& operator[](std::string_view path);

private:
    std::size_t slotOf(std::string_view path, std::size_t hash) const;
    void grow(std::size_t slots);

    std::vector<Entry> entries_;
    // The hash of each slot's path; 0 for a free slot.
    std::vector<std::size_t> hashes_;
    std::size_t size_ = 0;
};

}  // namespace codegen
