// Every output bit of the sphere, pinned by digest: the geodesic sphere at
// several frequencies and the mesh in each connectivity, with and without
// unique or triangular poles, each axis, placement, sizes past one stretch
// of elements, the fit around an input, and rebuilds of single stages.

#include <gtest/gtest.h>

#include <vector>

#include "sops/generators/generator_digests.h"
#include "sops/generators/sphere.h"
#include "sops/sop_digest_table.h"
#include "sops/sop_factories.h"

namespace zv::sphere_digest {
namespace {

using sop_test::expectDigests;
using sop_test::expectGeneratorDigests;
using sop_test::expectRebuildDigests;
using sop_test::joined;
using sop_test::ParmWrite;
using sop_test::setPolylines;

using Writes = std::vector<ParmWrite>;

// Selects type 0 and its frequency ahead of any further writes. Rows and cols are not written,
// since the geodesic sphere takes its density from freq alone: freq f gives 10f² + 2 points and
// 20f² triangles, so geodesic(60) has 36002 points and 72000 triangles.
Writes geodesic(int frequency, Writes more = {}) {
    more.insert(more.begin(), {{"type", 0, 0}, {"freq", 0, double(frequency)}});
    return more;
}

// Selects type 1 explicitly with both counts, so these cases don't depend on the default type.
// With shared poles the point count is (rows - 2) * cols + 2, which makes mesh(200, 150) 29702
// points.
Writes mesh(int rows, int cols, Writes more = {}) {
    more.insert(more.begin(), {{"type", 0, 1}, {"rows", 0, double(rows)}, {"cols", 0, double(cols)}});
    return more;
}

// Keeps a small 5 by 6 mesh while the connectivity varies. The final order is type, rows, cols,
// surftype, then the caller's writes, because mesh inserts in front of what is added here.
Writes surface(int surftype, Writes more = {}) {
    more.insert(more.begin(), {"surftype", 0, double(surftype)});
    return mesh(5, 6, more);
}

// Three unequal radii with a rotation, an offset and a scale make the result depend on the order
// of those steps. No orient is written, so a case can add its own, as the z axis mesh does through
// joined.
const Writes kPlaced = {{"rad", 0, 1.5}, {"rad", 1, 0.5}, {"rad", 2, 2}, {"t", 0, -1},  {"t", 1, 2},
                        {"t", 2, 0.5},   {"r", 0, 20},    {"r", 1, 35},  {"r", 2, -60}, {"scale", 0, 1.5}};

TEST(SphereDigests, GeodesicAndMeshInEachConnectivity) {
    // The two "rows" entries share one digest on purpose: row polylines never touch the poles, so
    // triangularpoles must not alter them. For quadrilaterals the same switch does change the
    // digest, because the cells at the poles are built differently.
    expectGeneratorDigests(
        {
            {"defaults", {}, 0xa6bad29df735000b},
            {"geodesic, frequency 1", geodesic(1), 0xea77521d72d24700},
            {"geodesic, frequency 2", geodesic(2), 0xb3b35c4c00f9d5cc},
            {"geodesic, frequency 3, x axis", geodesic(3, {{"orient", 0, 0}}), 0xb7e21d0403e1ef08},
            {"geodesic, frequency 7, placed", geodesic(7, kPlaced), 0x1f26976669664d71},
            {"geodesic past a stretch", geodesic(60, {{"orient", 0, 2}}), 0x1a2a2544f3ba9264},
            {"rows", surface(0), 0xc7b29edc7c3636c5},
            {"columns", surface(1), 0xe946657a3a2ca9c0},
            {"rows and columns", surface(2), 0xe4e8ae7d7ef43bd1},
            {"triangles", surface(3), 0x276acbd80b862050},
            {"quadrilaterals", surface(4), 0xe7d0a32ac314cebc},
            {"alternating triangles", surface(5), 0xaf4e5ebd840d0610},
            {"reverse triangles", surface(6), 0x58a3c77024ac8fd0},
            {"quadrilaterals, quadrilateral poles", surface(4, {{"triangularpoles", 0, 0}}),
             0x148c82fefba76cfc},
            {"rows, quadrilateral poles", surface(0, {{"triangularpoles", 0, 0}}), 0xc7b29edc7c3636c5},
            {"quadrilaterals, unique poles", surface(4, {{"upole", 0, 1}}), 0x7e39398480922bc6},
            {"columns, unique poles", surface(1, {{"upole", 0, 1}}), 0xb21458f6f4677faa},
            {"alternating triangles, unique poles", surface(5, {{"upole", 0, 1}}), 0x6e20092bf9423c7e},
            {"three rows", mesh(3, 4), 0x55ebe6c5f9a0a25f},
            {"mesh on the z axis, placed", mesh(7, 9, joined(kPlaced, {{"orient", 0, 2}})),
             0x745aa78dc0596ab0},
            {"mesh past a stretch", mesh(200, 150), 0xf14f9762b11711de},
            {"triangles past a stretch, unique poles", mesh(170, 130, {{"surftype", 0, 3}, {"upole", 0, 1}}),
             0xfe9f0fb0d1af77d6},
            {"rows and columns past a stretch", mesh(300, 250, {{"surftype", 0, 2}}), 0x07c1383e554bf7cc},
            {"a long thin mesh", mesh(40000, 3), 0xa1411f3bc6eb3be5},
        },
        makeSphere);
}

// Five points spread unevenly and one triangle over three of them.
void scatteredPoints(geo::Detail& d) {
    // The triangle uses points 0, 2 and 4, leaving 1 and 3 outside any primitive. A fit that
    // wrongly counted those two would be measuring a different set of points.
    setPolylines(d, {{-1, 2, 0.5}, {3, -0.25, 1}, {0.5, 0.5, -4}, {2, 1, 1}, {-0.75, 0, 2.5}}, {{0, 2, 4}},
                 true);
}

void loosePoints(geo::Detail& d) {
    // The same coordinates as in scatteredPoints but with no primitives, so here all five points
    // count towards the fit.
    setPolylines(d, {{-1, 2, 0.5}, {3, -0.25, 1}, {0.5, 0.5, -4}, {2, 1, 1}, {-0.75, 0, 2.5}}, {});
}

TEST(SphereDigests, FitsAnInput) {
    // Both fitting methods are pinned, the accurate one on a mesh and the quick one on a geodesic
    // sphere, so one pair of cases covers both sphere types too.
    expectDigests<Sphere>(
        {
            {"accurate mesh", mesh(6, 8), 0x6664c0887cd61a47},
            {"quick geodesic", geodesic(3, {{"accurate", 0, 0}}), 0xafe517c7373d8019},
        },
        scatteredPoints, 1, "sphere1");
    // The writes match the table above, so the differing digests come from the input alone.
    expectDigests<Sphere>(
        {
            {"accurate mesh around points alone", mesh(6, 8), 0x89741886680d16b8},
            {"quick geodesic around points alone", geodesic(3, {{"accurate", 0, 0}}), 0xb72e2092b5273e56},
        },
        loosePoints, 1, "sphere1");
}

TEST(SphereDigests, RebuildsOfOneStage) {
    // Most entries start from this mesh; the last two start from a geodesic sphere to reach its
    // own stages. "To geodesic" crosses between the types, so nothing of the mesh connectivity may
    // survive in the result.
    const Writes start = mesh(8, 10);
    expectRebuildDigests(
        {
            {"connectivity", start, {{"surftype", 0, 3}}, 0xb193a99fbb26707c},
            {"centre", start, {{"t", 0, 0.5}, {"t", 2, -1}}, 0xae5db66d9652caf9},
            {"radius", start, {{"rad", 1, 3}}, 0x4b72147f3dd1d655},
            {"unique poles", start, {{"upole", 0, 1}}, 0x250d48d66d2f0ba0},
            {"to geodesic", start, {{"type", 0, 0}, {"freq", 0, 4}}, 0xcdc7c36b2ff7f1bb},
            {"geodesic centre", geodesic(5), {{"t", 1, 2}}, 0x2f51607d035eff2c},
            {"geodesic frequency", geodesic(5), {{"freq", 0, 6}}, 0x23d66fb218a97d4a},
        },
        makeSphere);
}

}  // namespace
}  // namespace zv::sphere_digest
