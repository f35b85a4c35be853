#pragma once

// Hit attribute writes held back to run side by side:
// each targets its own attribute, and the set is run before the geometry
// changes an attribute that one of them targets.

#include <functional>
#include <utility>

#include "core/attribute.h"
#include "core/memory_tracker.h"

namespace zv::geo::ray {

class PendingWrites {
public:
    // Holds write, which changes target alone; the writes held so far run
    // first when one of them targets it too.
    void add(const Attribute* target, std::function<void()> write);
    // Runs the held writes when one targets attribute (null for none).
    void runIfTargeted(const Attribute* attribute);
    // Runs every held write, side by side.
    void run();

private:
    TrackedVector<std::pair<const Attribute*, std::function<void()>>> writes_;
};

}  // namespace zv::geo::ray
