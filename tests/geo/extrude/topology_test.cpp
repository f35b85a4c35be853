/*
 * Checks the plan of an extrusion's output, meaning which points and primitives are kept, how many
 * new ones there are and where each record goes. The fixture's plan() runs the stages up to
 * planFaceOutput, after which the tests read the counts and the scratch or let writeKeptAndFront
 * fill the output. Those last tests walk the written primitives in order and keep a running start
 * vertex, so one record out of place shows in those after it. Input and selection must be set
 * before plan() is called.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geo/extrude/clusters.h"
#include "geo/extrude/directions.h"
#include "geo/extrude/extrude_rig.h"
#include "geo/extrude/frames.h"
#include "geo/extrude/topology.h"

namespace zv::geo::extrude::test {
namespace {

class ExtrudeTopology : public testing::Test {
public:
    // Runs the stages in the order in which they depend on each other and returns whether the
    // output fits. EXPECT_TRUE is used because the ASSERT macros need a function that returns
    // void.
    bool plan() {
        buildClusters(rig.input, rig.fs.splitComponents, rig.s);
        EXPECT_TRUE(computeDirections(rig.input, rig.fs, rig.s, rig.message));
        placeFronts(rig.input, rig.fs, rig.s);
        return planFaceOutput(rig.input, rig.fs, rig.s, counts);
    }
    Rig rig;
    FaceExtrudeCounts counts;
};

TEST_F(ExtrudeTopology, ArcFractionsOfTheSourceAndTheFront) {
    setGrid(rig.input, 1, 1);
    rig.select();
    // The two attributes differ in name and type info only, and just one of them is expected among
    // the uvAttribs.
    rig.input.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 3, 13, nullptr);
    rig.input.addAttribute(AttributeOwner::Vertex, "rest", Storage::Float, 3, 3, nullptr);
    rig.fs.distance = 1;
    rig.fs.inset = 0.25;
    rig.fs.generateUVs = true;
    ASSERT_TRUE(plan());
    ASSERT_EQ(rig.s.uvAttribs.size(), 1u);
    // All edges of a loop are equally long, so its corners start at quarters, and the inset front
    // has the same fractions as the source.
    const std::vector<float> fractions = {0, 0.25f, 0.5f, 0.75f};
    EXPECT_EQ(std::vector<float>(rig.s.baseArcFractions.begin(), rig.s.baseArcFractions.end()), fractions);
    EXPECT_EQ(std::vector<float>(rig.s.frontArcFractions.begin(), rig.s.frontArcFractions.end()), fractions);
    ASSERT_EQ(rig.s.loopLengths.size(), 2u);
    // The source comes first with a perimeter of 4. The inset of 0.25 on each side leaves a front
    // square of side 0.5, with a perimeter of 2.
    EXPECT_DOUBLE_EQ(rig.s.loopLengths[0], 4);
    EXPECT_NEAR(rig.s.loopLengths[1], 2, 1e-12);

    // Without sides there is nothing to give these attributes to, so the list of the earlier plan
    // must be emptied.
    rig.fs.outputSide = false;
    ASSERT_TRUE(plan());
    EXPECT_TRUE(rig.s.uvAttribs.empty());
}

TEST_F(ExtrudeTopology, CountsAndTheirLimit) {
    struct Case {
        int32_t divisions;
        bool fits;
        int64_t rings, quads;
    };
    // The loop has 4 edges, so 3 divisions give 2 inner rings of 4 points and 3 * 4 = 12 quads.
    // With 134217728 divisions the quads would have 2^27 * 16 = 2^31 vertices, one more than a
    // signed 32-bit number holds.
    const Case cases[] = {
        {1, true, 0, 4}, {3, true, 8, 12}, {134217728, false, 0, 0}, {2147483647, false, 0, 0}};
    for (const Case& c : cases) {
        setGrid(rig.input, 1, 1);
        rig.select();
        rig.fs.divisions = c.divisions;
        EXPECT_EQ(plan(), c.fits) << c.divisions;
        // The counts are compared only for a plan that fits.
        if (c.fits) {
            EXPECT_EQ(counts.ringPoints, c.rings);
            EXPECT_EQ(counts.sideQuads, c.quads);
        }
    }
}

TEST_F(ExtrudeTopology, PointsTouchingUnselectedPrimitivesStay) {
    setGrid(rig.input, 2, 1);
    rig.select({0});
    // Side quads start on the source points and would hold on to all four of them; with sides off,
    // only the unselected quad keeps points.
    rig.fs.outputSide = false;
    ASSERT_TRUE(plan());
    // Quad 0 is (0, 1, 4, 3); 1 and 4 belong to the unselected quad too.
    EXPECT_EQ(std::vector<int32_t>(rig.s.keptPoints.begin(), rig.s.keptPoints.end()),
              (std::vector<int32_t>{1, 2, 4, 5}));
}

// Front primitives over several pages, the first front vertex on a page
// boundary and off it: each takes its face's corners in cluster order.
TEST_F(ExtrudeTopology, FrontRecordsFollowTheFaces) {
    struct Case {
        const char* name;
        bool back;
        int32_t every;  // every n-th face selected
    };
    const Case cases[] = {
        {"every face", false, 1}, {"every face with back", true, 1}, {"every third face", false, 3}};
    for (const Case& c : cases) {
        setGrid(rig.input, 64, 50);
        std::vector<int32_t> selected;
        for (int32_t p = 0; p < rig.input.primitiveCount(); p += c.every) {
            selected.push_back(p);
        }
        rig.select(selected);
        rig.fs.outputBack = c.back;
        ASSERT_TRUE(plan()) << c.name;
        writeKeptAndFront(rig.output, rig.input, rig.fs, rig.s, counts);
        // Makes sure that the front records really cross a page boundary.
        ASSERT_GT(counts.frontPrims, kPageSize) << c.name;
        // Front vertices begin after the kept ones: at 0 when no primitive is kept, and at 3200 *
        // 4 = 12800 when all faces stay as backs.
        int64_t start = counts.keptVertices;
        int64_t mismatches = 0;
        for (int64_t k = 0; k < counts.frontPrims; ++k) {
            // Front primitive k belongs to the k-th entry of clusterFaces, which need not be face
            // k of the input.
            const auto face = static_cast<size_t>(rig.s.clusterFaces[static_cast<size_t>(k)]);
            const int32_t first = rig.s.faceCornerStart[face];
            const int32_t corners = rig.s.faceCornerStart[face + 1] - first;
            const PrimitiveInfo info = rig.output.primitiveInfo(counts.keptPrims + k);
            mismatches += info.start != start || info.vertexCount != corners || !info.closed;
            for (int32_t i = 0; i < corners; ++i) {
                // Front points are numbered from 0 in the scratch and follow the kept points in
                // the output.
                const int64_t point =
                    counts.keptPoints + rig.s.cornerFrontPoint[static_cast<size_t>(first + i)];
                mismatches += rig.output.vertexPoint.get(start + i, 0) != point;
            }
            start += corners;
        }
        // Catches a front that is too short or too long even if each record agrees with the one
        // before.
        EXPECT_EQ(start, counts.keptAndFrontVertices()) << c.name;
        EXPECT_EQ(mismatches, 0) << c.name << ", first front vertex " << counts.keptVertices;
    }
}

// Kept primitives over several pages: input order, the selected ones (the
// back faces) with their vertices reversed after the first.
TEST_F(ExtrudeTopology, KeptRecordsFollowTheInput) {
    struct Case {
        const char* name;
        bool back;
        int32_t every;  // every n-th face selected
    };
    const Case cases[] = {{"every face with back", true, 1},
                          {"every third face", false, 3},
                          {"every third face with back", true, 3}};
    for (const Case& c : cases) {
        setGrid(rig.input, 64, 50);
        std::vector<int32_t> selected;
        for (int32_t p = 0; p < rig.input.primitiveCount(); p += c.every) {
            selected.push_back(p);
        }
        rig.select(selected);
        rig.fs.outputBack = c.back;
        ASSERT_TRUE(plan()) << c.name;
        writeKeptAndFront(rig.output, rig.input, rig.fs, rig.s, counts);
        ASSERT_GT(counts.keptPrims, kPageSize) << c.name;
        int64_t k = 0;
        int64_t start = 0;
        int64_t mismatches = 0;
        for (int64_t p = 0; p < rig.input.primitiveCount(); ++p) {
            const bool isSelected = rig.s.selectedMask[static_cast<size_t>(p)] != 0;
            // Without back faces a selected primitive has no kept record, so neither k nor start
            // may advance.
            if (isSelected && !c.back) {
                continue;
            }
            const PrimitiveInfo from = rig.input.primitiveInfo(p);
            const PrimitiveInfo info = rig.output.primitiveInfo(k++);
            mismatches +=
                info.start != start || info.vertexCount != from.vertexCount || info.closed != from.closed;
            for (int32_t i = 0; i < from.vertexCount; ++i) {
                // The first vertex stays and the others run backwards: a quad's vertices 0, 1, 2,
                // 3 are read as 0, 3, 2, 1, which turns the back face over.
                const int64_t v = from.start + (isSelected && i > 0 ? from.vertexCount - i : i);
                // The input's point number has to be translated, since dropped points close up the
                // numbering.
                const int64_t point =
                    rig.s.pointNewIndex[static_cast<size_t>(rig.input.vertexPoint.get(v, 0))];
                mismatches += rig.output.vertexPoint.get(start + i, 0) != point;
            }
            start += from.vertexCount;
        }
        EXPECT_EQ(k, counts.keptPrims) << c.name;
        EXPECT_EQ(start, counts.keptVertices) << c.name;
        EXPECT_EQ(mismatches, 0) << c.name;
    }
}

}  // namespace
}  // namespace zv::geo::extrude::test
