// Every output bit of the box, pinned by digest: each connectivity with and
// without shared corner points, normals, placement, sizes past one stretch of
// elements, the fit to an input, and rebuilds of single stages.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sops/generators/box.h"
#include "sops/generators/generator_digests.h"
#include "sops/sop_digest_table.h"
#include "sops/sop_factories.h"

namespace zv::box_digest {
namespace {

using sop_test::expectDigests;
using sop_test::expectGeneratorDigests;
using sop_test::expectRebuildDigests;
using sop_test::joined;
using sop_test::ParmWrite;
using sop_test::setPolylines;

using Writes = std::vector<ParmWrite>;

// The three division counts go in front of the extra writes, so callers add whatever else a case
// needs after them.
Writes divisions(int x, int y, int z, Writes more = {}) {
    more.insert(more.begin(),
                {{"divrate", 0, double(x)}, {"divrate", 1, double(y)}, {"divrate", 2, double(z)}});
    return more;
}

// Three different counts, so that a mix-up between axes changes the output and with it the digest.
Writes surface(int surftype, bool consolidate) {
    return divisions(3, 5, 4,
                     {{"surftype", 0, double(surftype)}, {"consolidatepts", 0, consolidate ? 1.0 : 0.0}});
}

// Uneven sizes, an offset and a turn on each axis: a transform applied in another order, or to the
// wrong axis, changes the result. Vertex normals are on so that the turn reaches them as well.
const Writes kPlaced = {{"size", 0, 2}, {"size", 1, 0.75},  {"size", 2, 1.5},       {"t", 0, 1},
                        {"t", 1, -2},   {"t", 2, 0.25},     {"r", 0, 30},           {"r", 1, 45},
                        {"r", 2, -70},  {"scale", 0, 1.25}, {"vertexnormals", 0, 1}};

// A digest tells just that some bit differs, so the label is the guide to the cause: rows differ
// from a neighbour in connectivity, in shared points, in placement or in size. The "flat box" has
// no height, so its side faces have no area to take a normal from, and "smallest box" includes a
// negative division count.
TEST(BoxDigests, EveryConnectivityNormalsAndPlacement) {
    expectGeneratorDigests(
        {
            {"defaults", {}, 0xdc46a4d22491c827},
            {"rows", surface(0, true), 0x89c7caf627299b03},
            {"columns", surface(1, true), 0x5bce2a37aa0e5af5},
            {"rows and columns", surface(2, true), 0xe2485054d9fc9e33},
            {"triangles", surface(3, true), 0x6c276bfd659c65d4},
            {"quadrilaterals", surface(4, true), 0x5a147001873b545f},
            {"alternating triangles", surface(5, true), 0xb1ba0f475ba51898},
            {"reverse triangles", surface(6, true), 0x93e3120c76f576cc},
            {"rows, separate points", surface(0, false), 0x6666d6e2164cd117},
            {"rows and columns, separate points", surface(2, false), 0x90f9178453256bbb},
            {"triangles, separate points", surface(3, false), 0x8a37700b08acb100},
            {"quadrilaterals, separate points", surface(4, false), 0x4e24aee5224296a7},
            {"alternating triangles, separate points", surface(5, false), 0x3e3c31f34229add0},
            {"smallest box", divisions(1, 2, -4), 0x1508b8c925b83947},
            {"quadrilaterals placed, with normals", divisions(4, 3, 6, kPlaced), 0x169baba64f2e53c4},
            {"reverse triangles placed, with normals, separate points",
             divisions(2, 6, 3, joined(kPlaced, {{"surftype", 0, 6}, {"consolidatepts", 0, 0}})),
             0xc0c39808b8083f84},
            {"flat box with normals", divisions(4, 4, 4, {{"size", 1, 0}, {"vertexnormals", 0, 1}}),
             0xa72f97bda641268c},
            {"quadrilaterals past a stretch", divisions(70, 60, 50), 0xb75b93d140dde95f},
            {"alternating triangles past a stretch, separate points, normals",
             divisions(90, 80, 85, {{"surftype", 0, 5}, {"consolidatepts", 0, 0}, {"vertexnormals", 0, 1}}),
             0xf1866be1fb35b262},
            {"rows and columns past a stretch", divisions(100, 40, 70, {{"surftype", 0, 2}}),
             0xeaa2c70ea61f5ea9},
        },
        makeBox);
}

// Five points spread unevenly.
void scatteredPoints(geo::Detail& d) {
    // The bounds run from (-1, -0.25, -4) to (3, 2, 2.5). That gives a size of 4 by 2.25 by 6.5
    // around (1, 0.875, -0.75), so no axis is centred on the origin or matches another. There are
    // no polygons, so the fit rests on points alone.
    setPolylines(d, {{-1, 2, 0.5}, {3, -0.25, 1}, {0.5, 0.5, -4}, {2, 1, 1}, {-0.75, 0, 2.5}}, {});
}

// The first case combines the fit with kPlaced, so size, offset, turn and scale are applied on top
// of the input's bounds.
TEST(BoxDigests, FitsAnInput) {
    expectDigests<Box>(
        {
            {"quadrilaterals", divisions(3, 4, 5, kPlaced), 0xb04720d5a58a7871},
            {"triangles, separate points", divisions(2, 3, 2, {{"surftype", 0, 3}, {"consolidatepts", 0, 0}}),
             0x540a154b474b46c1},
        },
        scatteredPoints, 1, "box1");
}

// Each row gives a starting set of writes and a second set that changes part of it. The digest
// pins the result after the change, so data left stale from the first build shows up as a
// mismatch. The last row starts without normals and turns them on together with a move.
TEST(BoxDigests, RebuildsOfOneStage) {
    // Normals are on from the start, so a change of divisions, rotation or connectivity has
    // existing normals to bring up to date.
    const Writes start = divisions(6, 5, 7, {{"vertexnormals", 0, 1}});
    expectRebuildDigests(
        {
            {"connectivity", start, {{"surftype", 0, 3}}, 0x3b802c75934870eb},
            {"centre", start, {{"t", 0, 0.5}, {"t", 2, -1}}, 0xf97d893c3c1fc12b},
            {"normals off", start, {{"vertexnormals", 0, 0}}, 0x8f99c013b7ba220d},
            {"rotation", start, {{"r", 1, 20}}, 0xd0f4229657f095be},
            {"divisions", start, {{"divrate", 1, 9}}, 0xe5133a4b4b8286c1},
            {"consolidation", start, {{"consolidatepts", 0, 0}}, 0xbba4075c4ddd88fe},
            {"normals on after a move",
             divisions(4, 4, 4),
             {{"t", 1, 3}, {"vertexnormals", 0, 1}},
             0xa6944e493c158d9c},
        },
        makeBox);
}

}  // namespace
}  // namespace zv::box_digest
