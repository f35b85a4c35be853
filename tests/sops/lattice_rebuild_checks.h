#pragma once

// What the rebuild tests of the lattice generators share: the data ids that
// tell which tables a cook wrote, the comparison with a freshly cooked node,
// and a seeded run of random picks.

#include <gtest/gtest.h>

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "sops/grid_geometry_reader.h"

namespace zv::lattice_test {

// The data ids that tell which tables a cook wrote.
struct WrittenIds {
    geo::TopologySignature topology;
    int64_t points;

    static WrittenIds of(const geo::Detail& d) { return {d.topologySignature(), d.P()->dataId()}; }
};

// Expects node's output to match that of a new node of its type given the
// same parameter values and cooked once.
template <class Node>
void expectLikeFreshCook(Node& node, StringsTable& strings, double tolerance) {
    Node other(8, TrackedString("fresh"), &strings, 0);
    for (int32_t i = 0; i < node.parms().count(); ++i) {
        const params::Parm* from = node.parms().parmAt(i);
        for (int32_t c = 0; c < from->size; ++c) {
            other.parms().parmAt(i)->setNumeric(c, from->values[c]);
        }
    }
    other.cook();
    expectSameGeometry(*node.outputGeo(0), *other.outputGeo(0), tolerance);
}

// A linear congruential run: each call picks a value in [0, n).
class Picks {
public:
    explicit Picks(uint32_t seed) : seed_(seed) {}

    uint32_t operator()(uint32_t n) {
        seed_ = seed_ * 1664525u + 1013904223u;
        return (seed_ >> 8) % n;
    }

private:
    uint32_t seed_;
};

// Runs `steps` random edits; after about two in three, check(step) cooks and
// compares. Stops at the first fatal failure.
template <class Edit, class Check>
void runRandomEdits(Picks& next, int steps, Edit&& edit, Check&& check) {
    for (int step = 0; step < steps; ++step) {
        edit();
        if (next(3) != 0) {
            check(step);
            if (testing::Test::HasFatalFailure()) {
                return;
            }
        }
    }
}

}  // namespace zv::lattice_test
