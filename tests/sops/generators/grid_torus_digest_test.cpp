// Every output bit of the grid and the torus, pinned by digest: each
// connectivity and plane or axis, placement, single rows and columns, sizes
// past one stretch of elements, and rebuilds of single stages.

#include <gtest/gtest.h>

#include <vector>

#include "sops/generators/generator_digests.h"
#include "sops/sop_factories.h"

namespace zv::grid_torus_digest {
namespace {

using sop_test::expectGeneratorDigests;
using sop_test::expectRebuildDigests;
using sop_test::ParmWrite;

using Writes = std::vector<ParmWrite>;

// Rows and cols go in front of the caller's writes, which keep their own order behind them. So
// lattice(170, 230, {{"surftype", 0, 5}}) yields rows 170, cols 230, surftype 5. The list is taken
// by value, so a shared constant such as placed is left unchanged.
Writes lattice(int rows, int cols, Writes more = {}) {
    more.insert(more.begin(), {{"rows", 0, double(rows)}, {"cols", 0, double(cols)}});
    return more;
}

// Puts surftype ahead of the caller's writes and lets lattice put the counts ahead of that, giving
// rows 4, cols 5, surftype, then the rest. The two counts differ, so an exchange of rows and
// columns can't pass unnoticed as it could on a square lattice.
Writes surface(int surftype, Writes more = {}) {
    more.insert(more.begin(), {"surftype", 0, double(surftype)});
    return lattice(4, 5, more);
}

TEST(GridDigests, EveryConnectivityAndPlane) {
    // Each component within size, t and r gets its own value, so a mix-up of two axes or a lost
    // sign changes the placed result instead of cancelling out.
    const Writes placed = {{"size", 0, 3}, {"size", 1, 0.5}, {"t", 0, 1},  {"t", 1, 2},     {"t", 2, -3},
                           {"r", 0, 10},   {"r", 1, -30},    {"r", 2, 45}, {"orient", 0, 0}};
    // Each entry is a label, the writes and the expected digest. A digest shows that some output
    // bit differs but not which, so the label has to say what is being varied. The surface entries
    // run through surftype 0 to 6, and lattice(0, -2) covers counts below one, expected to give a
    // single point.
    expectGeneratorDigests(
        {
            {"defaults", {}, 0x5bf74ccd240c00c9},
            {"rows", surface(0), 0x3ac6bc69ad0122dc},
            {"columns", surface(1), 0xc56907b582bc9a49},
            {"rows and columns", surface(2), 0x6777581b97fc5445},
            {"triangles", surface(3), 0xbc8731cc337af524},
            {"quadrilaterals", surface(4), 0x91ab8d041bd83780},
            {"alternating triangles", surface(5), 0x83c40eca0c7f9710},
            {"reverse triangles", surface(6), 0xc5e9990983125cac},
            {"yz plane", surface(4, {{"orient", 0, 1}}), 0x2c2b67abf060e130},
            {"xy plane, placed", lattice(6, 3, placed), 0x12c2da88ae41b3cf},
            {"one row of lines", lattice(1, 5, {{"surftype", 0, 2}}), 0xcb13c78087559541},
            {"one column of faces", lattice(5, 1), 0xbf8aca50c44cc044},
            {"one point", lattice(0, -2), 0x7f39def8310265f4},
            {"quadrilaterals past a stretch", lattice(300, 250), 0x862e46681557212c},
            {"alternating triangles past a stretch", lattice(170, 230, {{"surftype", 0, 5}}),
             0x915c903f8298377c},
            {"rows and columns past a stretch", lattice(260, 310, {{"surftype", 0, 2}}), 0x2ce77dd4c07ad29d},
        },
        makeGrid);
}

TEST(GridDigests, RebuildsOfOneStage) {
    // The shared 7 by 9 start keeps the four entries comparable: each adds one small group of
    // writes, so a changed digest points at the stage those writes affect. The centre entry writes
    // t components 0 and 2 and leaves component 1 alone.
    const Writes start = lattice(7, 9);
    expectRebuildDigests(
        {
            {"connectivity", start, {{"surftype", 0, 1}}, 0x2413eae059d60428},
            {"centre", start, {{"t", 0, 0.5}, {"t", 2, -1}}, 0xd46e513921d5fc4b},
            {"size", start, {{"size", 1, 4}}, 0x2a83db26e7c9be5a},
            {"rows", start, {{"rows", 0, 12}}, 0xbce07a3e1d4e3cce},
        },
        makeGrid);
}

TEST(TorusDigests, EveryConnectivityAndAxis) {
    // Two unequal radii, a scale other than one and a full rotation act together here, so the
    // digest also depends on the order in which they are applied.
    const Writes placed = {{"rad", 0, 2}, {"rad", 1, 0.75}, {"t", 0, 1},  {"t", 1, 2},     {"t", 2, -3},
                           {"r", 0, 10},  {"r", 1, -30},    {"r", 2, 45}, {"scale", 0, 2}, {"orient", 0, 2}};
    expectGeneratorDigests(
        {
            {"defaults", {}, 0x8c992399a071e21b},
            {"rows", surface(0), 0x4c1f2625f04ba8d8},
            {"columns", surface(1), 0x5d79b5e8c2e3cc74},
            {"rows and columns", surface(2), 0x0687b2840762ad18},
            {"triangles", surface(3), 0xd3118a2f801741e0},
            {"quadrilaterals", surface(4), 0x79fa3d50bf14df54},
            {"alternating triangles", surface(5), 0x6131163fef4a81e0},
            {"reverse triangles", surface(6), 0x397603d66f82cde0},
            {"x axis", surface(3, {{"orient", 0, 0}}), 0xb7d8f36e993f2054},
            {"z axis, placed", lattice(6, 7, placed), 0xe98d3aebd0eec4f6},
            {"smallest torus", lattice(1, 2), 0x2401d189d2eaac35},
            {"quadrilaterals past a stretch", lattice(200, 150), 0x94a538fe21f7ca5d},
            {"reverse triangles past a stretch", lattice(130, 170, {{"surftype", 0, 6}}), 0xea787d5f8140344c},
            {"rows and columns past a stretch", lattice(310, 260, {{"surftype", 0, 2}}), 0x340389c13a559375},
            {"a long thin torus", lattice(40000, 3), 0x31de8791291bc51e},
        },
        makeTorus);
}

TEST(TorusDigests, RebuildsOfOneStage) {
    // Here too the counts differ, 8 and 10, and the columns entry lowers one of them to 5, so that
    // rebuild has to shrink what the start needed.
    const Writes start = lattice(8, 10);
    expectRebuildDigests(
        {
            {"connectivity", start, {{"surftype", 0, 5}}, 0xea35460a9cc79dc7},
            {"centre", start, {{"t", 1, 0.5}}, 0x9c1b36d71049fa47},
            {"radius", start, {{"rad", 0, 3}}, 0xca628d7b10d4da41},
            {"columns", start, {{"cols", 0, 5}}, 0x3811bf3116e340b4},
        },
        makeTorus);
}

}  // namespace
}  // namespace zv::grid_torus_digest
