#pragma once

// What lets a lattice generator rebuild only what changed: the container it
// wrote last and the state of every table it wrote there. A cook may reuse
// earlier results only while its output is still that container, untouched.

#include <array>
#include <cstdint>
#include <memory>

#include "core/detail.h"

namespace zv::geo {

class LatticeOutputStamp {
public:
    // Remembers the container and the current data ids and counts of its
    // point positions and polygon tables.
    void record(const std::shared_ptr<Detail>& output);
    // Forgets the container, so that the next cook builds everything.
    void clear();
    // True when output is the recorded container and none of the recorded
    // tables changed since.
    bool matches(const std::shared_ptr<Detail>& output) const;

private:
    using State = std::array<uint64_t, 13>;
    static State stateOf(const Detail& output);

    std::weak_ptr<Detail> container_;
    State state_{};
};

}  // namespace zv::geo
