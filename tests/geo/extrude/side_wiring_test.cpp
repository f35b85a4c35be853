/*
 * Checks that the side quads of an extrusion refer to the right points when their vertices fill
 * several pages. expectedPoint works out the point of a single vertex from the numbering rules
 * alone, and the test compares it with each side vertex that wireSideFaces wrote. The stages run
 * one by one instead of through extrudeFaces, and each relies on the scratch or counts the ones
 * before it filled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geo/extrude/clusters.h"
#include "geo/extrude/directions.h"
#include "geo/extrude/extrude_rig.h"
#include "geo/extrude/frames.h"
#include "geo/extrude/side_wiring.h"
#include "geo/extrude/topology.h"

namespace zv::geo::extrude::test {
namespace {

// An nx by ny grid of unit squares, each cut into two triangles.
void setTriangleGrid(Detail& d, int nx, int ny) {
    Points points;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            points.push_back({double(i), double(j), 0});
        }
    }
    Polygons triangles;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int64_t a = j * (nx + 1) + i;
            // Both triangles run the same way round and share the diagonal from a. With nx = 7 the
            // cell at a = 0 gives (0, 1, 9) and (0, 9, 8).
            triangles.push_back({a, a + 1, a + nx + 2});
            triangles.push_back({a, a + nx + 2, a + nx + 1});
        }
    }
    setPolygons(d, points, triangles);
}

// The point of side vertex v by the numbering alone: its quad's loop found
// by a scan, its ring and loop position from the quad's row and edge.
int64_t expectedPoint(const CookScratch& s, const FaceExtrudeCounts& counts, int64_t v) {
    // Side vertices follow the kept and front ones, four to a quad, so the quotient is the quad
    // and the remainder its corner.
    const int64_t local = v - counts.keptAndFrontVertices();
    const int64_t q = local / 4;
    const int64_t c = local % 4;
    size_t j = 0;
    // loopQuadStart has one entry more than there are loops, so the last loop has an end too.
    while (q >= s.loopQuadStart[j + 1]) {
        ++j;
    }
    const BoundaryLoop loop = s.boundaryLoops[j];
    const int64_t t = q - s.loopQuadStart[j];
    // Corners 0 and 1 lie on the quad's lower ring, corners 2 and 3 on the next one.
    const int64_t ring = t / loop.count + (c >= 2 ? 1 : 0);
    // Corners 1 and 2 are one step further along the loop, wrapping at its end. In a loop of 4,
    // quad 7 is in row 1 at edge 3: corner 1 gives ring 1, position 0, and corner 2 gives ring 2,
    // position 0.
    const int64_t pos = (t % loop.count + (c == 1 || c == 2 ? 1 : 0)) % loop.count;
    const auto k = static_cast<size_t>(s.boundaryCorners[static_cast<size_t>(loop.first + pos)]);
    // The lowest ring reuses the source points under their new numbers.
    if (ring == 0) {
        return s.pointNewIndex[static_cast<size_t>(s.cornerPoint[k])];
    }
    // The last ring is the front itself. With one division this and ring 0 are the only rings, so
    // the ring block below is not reached.
    if (ring == s.clusters[static_cast<size_t>(s.loopCluster[j])].divisions) {
        return counts.keptPoints + s.cornerFrontPoint[k];
    }
    return counts.keptPoints + counts.frontPoints + s.loopRingStart[j] + loop.count * (ring - 1) + pos;
}

// Side quads over several vertex pages, with the first side vertex on a
// quad boundary of its page and off it, as pieces and faces alone.
TEST(ExtrudeSideWiring, VertexPointsFollowTheNumbering) {
    struct Case {
        std::string name;
        bool triangles;
        bool components;
        bool back;
        int32_t divisions;
        int nx, ny;
    };
    const Case cases[] = {
        {"quads alone", false, false, false, 7, 7, 5},
        {"quads as one piece", false, true, false, 40, 7, 5},
        {"triangles alone", true, false, false, 7, 7, 5},
        {"triangles alone with back", true, false, true, 5, 7, 5},
        {"triangles as one piece", true, true, false, 40, 7, 5},
        {"triangles alone, one division", true, false, false, 1, 16, 10},
    };
    for (const Case& c : cases) {
        Rig rig;
        if (c.triangles) {
            setTriangleGrid(rig.input, c.nx, c.ny);
        } else {
            setGrid(rig.input, c.nx, c.ny);
        }
        rig.select();
        rig.fs.splitComponents = c.components;
        rig.fs.outputBack = c.back;
        rig.fs.divisions = c.divisions;
        rig.fs.distance = 1;
        buildClusters(rig.input, rig.fs.splitComponents, rig.s);
        ASSERT_TRUE(computeDirections(rig.input, rig.fs, rig.s, rig.message)) << c.name;
        placeFronts(rig.input, rig.fs, rig.s);
        FaceExtrudeCounts counts;
        ASSERT_TRUE(planFaceOutput(rig.input, rig.fs, rig.s, counts)) << c.name;
        // Has to come before wireSideFaces, whose vertices are numbered after the ones written
        // here.
        writeKeptAndFront(rig.output, rig.input, rig.fs, rig.s, counts);
        wireSideFaces(rig.output, rig.s, counts);
        // Guards the test itself: with fewer vertices the sides might not cross enough page
        // boundaries.
        ASSERT_GT(counts.sideQuads * 4, 3 * kPageSize) << c.name;
        int64_t mismatches = 0;
        for (int64_t v = counts.keptAndFrontVertices(); v < counts.vertices(); ++v) {
            // Counts the differences instead of expecting each vertex, so that an error gives one
            // message and not thousands.
            mismatches += rig.output.vertexPoint.get(v, 0) != expectedPoint(rig.s, counts, v);
        }
        EXPECT_EQ(mismatches, 0) << c.name << ", first side vertex " << counts.keptAndFrontVertices();
        const int64_t kp = counts.keptAndFrontPrims();
        // Looks at a spread of the side quads only, since their records follow a fixed pattern of
        // four vertices each.
        for (int64_t p = kp; p < counts.primitives(); p += 997) {
            const PrimitiveInfo info = rig.output.primitiveInfo(p);
            EXPECT_EQ(info.start, counts.keptAndFrontVertices() + 4 * (p - kp)) << c.name;
            EXPECT_EQ(info.vertexCount, 4) << c.name;
            EXPECT_TRUE(info.closed) << c.name;
        }
    }
}

}  // namespace
}  // namespace zv::geo::extrude::test
