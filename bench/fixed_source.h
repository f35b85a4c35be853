#pragma once

#include <cstdint>
#include <memory>

#include "nodes/sop_node.h"

namespace zv::bench {

// An operator whose output a benchmark fills once and that never recooks it.
class FixedSource : public SopNode {
public:
    explicit FixedSource(StringsTable* strings) : SopNode(1, TrackedString("source"), strings, 0, 0, 1) {}
    void cook() override {}
};

// The fixture made from key, one at a time: the one made before is freed
// first, since the large ones do not fit beside each other.
template <class Fixture>
Fixture& fixtureFor(int32_t key) {
    static std::unique_ptr<Fixture> made;
    static int32_t madeKey = 0;
    if (!made || madeKey != key) {
        made.reset();
        made = std::make_unique<Fixture>(key);
        madeKey = key;
    }
    return *made;
}

}  // namespace zv::bench
