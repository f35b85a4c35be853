// Every output bit of the tube, pinned by digest: each connectivity and axis,
// caps on shared or separate points, vertex normals, placement, sizes past one
// stretch of elements, and the fit around an input.

#include <gtest/gtest.h>

#include <vector>

#include "sops/generators/generator_digests.h"
#include "sops/generators/tube.h"
#include "sops/sop_digest_table.h"
#include "sops/sop_factories.h"

namespace zv::tube_digest {
namespace {

using sop_test::expectDigests;
using sop_test::expectGeneratorDigests;
using sop_test::ParmWrite;
using sop_test::setPolylines;

using Writes = std::vector<ParmWrite>;

// Puts the two counts in front of the other writes. The list is taken by value, so a shared
// constant passed in is left unchanged. The casts are there because braces reject an int variable
// where a double is wanted.
Writes lattice(int rows, int cols, Writes more = {}) {
    more.insert(more.begin(), {{"rows", 0, double(rows)}, {"cols", 0, double(cols)}});
    return more;
}

// A small tube of 4 rows and 5 columns in the given mode. The writes end up as rows, cols,
// surftype, then the extras.
Writes surface(int surftype, Writes more = {}) {
    more.insert(more.begin(), {"surftype", 0, double(surftype)});
    return lattice(4, 5, more);
}

// Caps on, with points of their own instead of the side rings' points.
const Writes kSeparateCaps = {{"cap", 0, 1}, {"consolidatepts", 0, 0}};

// Changes every placement value at once, with unequal radii for a cone and normals on, so an error
// in how they combine alters the digest.
const Writes kPlaced = {{"t", 0, 1},      {"t", 1, -0.5},         {"t", 2, 2},
                        {"r", 0, 15},     {"r", 1, -40},          {"r", 2, 75},
                        {"rad", 0, 1.5},  {"rad", 1, 0.25},       {"radscale", 0, 2},
                        {"height", 0, 3}, {"vertexnormals", 0, 1}};

// A digest shows that some output bit changed but not which one, so the case names carry the
// meaning. Two cases share a digest on purpose: asking for vertex normals in the rows and columns
// mode must change nothing. The smallest tube asks for 1 row and 2 columns, below the least
// allowed. The large cases stretch different counts: 150 * 200 gives 30000 points, while 40000
// rows by 3 columns gives just three primitives of 40000 points each.
TEST(TubeDigests, EveryConnectivityCapsNormalsAndPlacement) {
    expectGeneratorDigests(
        {
            {"defaults", {}, 0x221678cafa55ddad},
            {"rows", surface(0), 0xb31e37ef044bb645},
            {"columns", surface(1), 0x6cf7c55c68318530},
            {"rows and columns", surface(2), 0xce5f75c39cd5d6bc},
            {"triangles", surface(3), 0x92ff6fb314842cfd},
            {"quadrilaterals", surface(4), 0x8fe27fc757853507},
            {"alternating triangles", surface(5), 0x5ff35333e0986621},
            {"reverse triangles", surface(6), 0xed9d5ecc6e9b387d},
            {"rows with shared caps", surface(0, {{"cap", 0, 1}}), 0x578041b1a572134b},
            {"columns with separate caps", surface(1, kSeparateCaps), 0x19c991daac4908d4},
            {"quadrilaterals with shared caps", surface(4, {{"cap", 0, 1}}), 0x270be01697698637},
            {"alternating triangles with separate caps", surface(5, kSeparateCaps), 0x213ccb51b446ba1b},
            {"x axis, normals", surface(3, {{"orient", 0, 0}, {"vertexnormals", 0, 1}}), 0x871731bb0d83303a},
            {"z axis, caps, normals", surface(4, {{"orient", 0, 2}, {"cap", 0, 1}, {"vertexnormals", 0, 1}}),
             0xa98ac30005b4693c},
            {"normals in a line mode", surface(2, {{"vertexnormals", 0, 1}}), 0xce5f75c39cd5d6bc},
            {"placed cone, normals", lattice(6, 7, kPlaced), 0xb931136b1cce0efd},
            {"smallest tube", lattice(1, 2), 0x60d928026684af15},
            {"quadrilaterals past a stretch, caps, normals",
             lattice(150, 200, {{"cap", 0, 1}, {"vertexnormals", 0, 1}}), 0x93429edd3992e003},
            {"reverse triangles past a stretch, separate caps",
             lattice(210, 190, {{"surftype", 0, 6}, {"cap", 0, 1}, {"consolidatepts", 0, 0}}),
             0x5f3882b12ad4e469},
            {"rows and columns past a stretch", lattice(300, 170, {{"surftype", 0, 2}}), 0x10324e9d0815a629},
            {"columns of a long thin tube", lattice(40000, 3, {{"surftype", 0, 1}}), 0x3c7bda7d17db738f},
            {"rows of a wide short tube with caps", lattice(2, 40000, {{"surftype", 0, 0}, {"cap", 0, 1}}),
             0xd839833a5c9b6731},
        },
        makeTube);
}

// Five points spread unevenly.
void scatteredPoints(geo::Detail& d) {
    // The empty second list leaves the points without primitives. Their box is centred on (1,
    // 0.875, -0.75), so a tube fitted to it cannot pass by sitting at the origin.
    setPolylines(d, {{-1, 2, 0.5}, {3, -0.25, 1}, {0.5, 0.5, -4}, {2, 1, 1}, {-0.75, 0, 2.5}}, {});
}

// Covers all three axes, since orient is left at y in the first case. No placement is written,
// because an input overrides it.
TEST(TubeDigests, FitsAnInput) {
    expectDigests<Tube>(
        {
            {"y axis, caps", lattice(3, 6, {{"cap", 0, 1}}), 0x28fe64f50ba28588},
            {"x axis, normals", lattice(4, 5, {{"orient", 0, 0}, {"vertexnormals", 0, 1}}),
             0xd389da981e92d428},
            {"z axis, separate caps",
             lattice(2, 8, {{"orient", 0, 2}, {"cap", 0, 1}, {"consolidatepts", 0, 0}}), 0x75c03065f7d5da57},
        },
        scatteredPoints, 1, "tube1");
}

}  // namespace
}  // namespace zv::tube_digest
