/*
 * Checks that the parallel point and vertex normal functions give exactly equal results whatever
 * the number of threads, and that a scratch object carries nothing over from one geometry to the
 * next. The suite builds one 140 x 140 lattice and one group of hard edges, which the tests only
 * read. The thread tests run the same computation in an arena of 1 and of 12 threads, with a new
 * scratch each time, and compare the outputs without a tolerance.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <tbb/task_arena.h>

#include "core/edge_group.h"
#include "core/strings_table.h"
#include "geo/normals/normals.h"
#include "geo/normals/normals_test_geometry.h"

namespace zv::geo::normals {
namespace {

// A bumpy lattice of n x n points, large enough for vertex normals to split
// into more tasks than threads, mixing quads, triangles and a few
// back-facing cells.
void buildBumpyLattice(geo::Detail& d, int n) {
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same heights in
    // every run.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the quotient lies in [0, 1) and the heights stay
        // below 2.
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    std::vector<math::Vec3<float>> points;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            points.push_back({static_cast<float>(c), next() * 2.0f, static_cast<float>(r)});
        }
    }
    std::vector<normals_test::Prim> prims = normals_test::latticeCells(n, 5);
    normals_test::build(d, points, prims);
}

class NormalsThreadsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        strings = new StringsTable;
        lattice = new geo::Detail(strings);
        buildBumpyLattice(*lattice, 140);
        hard = new geo::EdgeGroup(strings, "hard", false);
        // The step of 37 shares no factor with the 140 points of a row, so the marked pairs start
        // in every column somewhere on the lattice.
        for (int64_t p = 0; p + 141 < lattice->pointCount(); p += 37) {
            hard->add(p, p + 1);
        }
    }
    static void TearDownTestSuite() {
        // The group and the lattice were both given the pointer to the table, so the table goes
        // last.
        delete hard;
        delete lattice;
        delete strings;
    }

    template <class Fn>
    static auto inArena(int threads, Fn&& fn) {
        // Parallel loops started inside execute() can use no more threads than this arena has
        // slots.
        tbb::task_arena arena(threads);
        return arena.execute(fn);
    }

    static StringsTable* strings;
    static geo::Detail* lattice;
    static geo::EdgeGroup* hard;
};

StringsTable* NormalsThreadsTest::strings = nullptr;
geo::Detail* NormalsThreadsTest::lattice = nullptr;
geo::EdgeGroup* NormalsThreadsTest::hard = nullptr;

TEST_F(NormalsThreadsTest, PointNormalsDoNotDependOnTheThreadCount) {
    // Tasks of 256 points, more of them than the 12 threads.
    ASSERT_GT(lattice->pointCount(), 12 * 256);
    for (const int weighting : {0, 1, 2, 3}) {
        auto run = [weighting] {
            NormalScratch scratch;
            TrackedVector<double> out;
            computePointNormals(*lattice, weighting, out, scratch);
            return out;
        };
        const TrackedVector<double> one = inArena(1, run);
        const TrackedVector<double> many = inArena(12, run);
        EXPECT_EQ(one, many) << "weighting " << weighting;
    }
}

TEST_F(NormalsThreadsTest, VertexNormalsDoNotDependOnTheThreadCount) {
    for (const int weighting : {0, 1, 2, 3}) {
        // Both entries are cast because a braced list in a for loop needs a single element type.
        for (const geo::EdgeGroup* edges :
             {static_cast<const geo::EdgeGroup*>(nullptr), static_cast<const geo::EdgeGroup*>(hard)}) {
            auto run = [weighting, edges] {
                NormalScratch scratch;
                TrackedVector<float> out;
                computeVertexNormals(*lattice, weighting, 30.0, edges, out, scratch);
                return out;
            };
            const TrackedVector<float> one = inArena(1, run);
            const TrackedVector<float> many = inArena(12, run);
            EXPECT_EQ(one, many) << "weighting " << weighting << (edges ? " with hard edges" : "");
        }
    }
}

TEST_F(NormalsThreadsTest, ReusedScratchGivesTheResultsOfAFreshOne) {
    NormalScratch reused;
    TrackedVector<float> first, second, fresh;
    computeVertexNormals(*lattice, 1, 45.0, hard, first, reused);
    geo::Detail cube(strings);
    normals_test::buildCube(cube);
    // The cube needs only 72 floats, so sizes or values left from the much larger lattice would
    // show here.
    computeVertexNormals(cube, 1, 45.0, second, reused);
    NormalScratch other;
    computeVertexNormals(cube, 1, 45.0, fresh, other);
    EXPECT_EQ(second, fresh);
    computeVertexNormals(*lattice, 1, 45.0, hard, second, reused);
    EXPECT_EQ(second, first);
}

}  // namespace
}  // namespace zv::geo::normals
