/*
 * Checks how crease and corner weights become the sharpness values of a subdivision level, and
 * which faces boundary marking turns into holes. Each test fills a Detail with quads, lets
 * buildLevelZero derive a level from it, runs one weight or hole function and compares the level's
 * arrays as plain vectors. The expected lists depend on the edge, point and face order that
 * buildLevelZero produces, so a change of that order breaks them even if the weights are right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/subdivide/level.h"
#include "geo/subdivide/level_zero.h"
#include "geo/subdivide/weights.h"

namespace zv::geo::subdivide {
namespace {

// Serves both as an input that must be stored as 0 and as the mark for "no attribute" in the
// crease cases.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<float> floats(const UnfilledVector<float>& v) {
    return std::vector<float>(v.begin(), v.end());
}

// An nx by ny grid of quads over (nx + 1) * (ny + 1) points, row by row.
void setGrid(Detail& d, int nx, int ny) {
    // Tests call this again on a Detail already in use, so the old contents have to go first.
    d.clear();
    d.setPointCount((nx + 1) * (ny + 1));
    d.setVertexAndPrimitiveCounts(4 * nx * ny, nx * ny);
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int f = j * nx + i;
            const int p = j * (nx + 1) + i;
            // The corners run around the quad: along the row, up one row of nx + 1 points, and
            // back. With nx = 2, face 1 has p = 1 and gets 1, 2, 5, 4.
            const int corners[] = {p, p + 1, p + nx + 2, p + nx + 1};
            for (int k = 0; k < 4; ++k) {
                d.setVertexPoint(4 * f + k, corners[k]);
            }
            d.setPrimitive(f, 4 * f, 4, true);
        }
    }
}

// Two quads, (0, 1, 4, 3) and (1, 2, 5, 4), sharing the edge (1, 4).
class SubdivisionWeightsTest : public testing::Test {
public:
    SubdivisionWeightsTest() {
        setGrid(d, 2, 1);
        buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level);
    }

    // Must stay declared before d, which is built with its address; members are initialised in
    // declaration order and destroyed in reverse.
    StringsTable strings;
    Detail d{&strings};
    Level level;
};

TEST_F(SubdivisionWeightsTest, UniformWeightIsClamped) {
    struct Case {
        double set;
        float stored;
    };
    // Values are held to the range 0 to 10, with NaN stored as 0; 2.5 shows that a value inside
    // the range is kept as it is.
    for (const Case& c : {Case{12, 10}, Case{-1, 0}, Case{kNaN, 0}, Case{2.5, 2.5f}}) {
        SCOPED_TRACE(c.set);
        setUniformEdgeWeight(level, c.set);
        // Two quads have eight sides and share one, which leaves seven edges.
        EXPECT_EQ(floats(level.edgeSharpness), std::vector<float>(7, c.stored));
    }
}

TEST_F(SubdivisionWeightsTest, CreaseAttributesRaiseTheEdgesTheyTouch) {
    // Edges in order: (0,1) (1,4) (4,3) (3,0) (1,2) (2,5) (5,4).
    struct Case {
        const char* what;
        double vertexWeight;  // on vertex 0 (corner 0 of face 0); NaN: no attribute
        double primWeight;    // on primitive 1; NaN: no attribute
        bool stringAttribs;
        std::vector<float> expected;
    };
    // A vertex weight reaches only the edge that starts at that corner: vertex 0 raises (0,1) but
    // not (3,0), which ends there. A primitive weight reaches the four edges of its face, so
    // primitive 1 raises entries 1, 4, 5 and 6, the shared edge included. String attributes must
    // leave the sharpness at 0.
    const Case cases[] = {
        {"vertex", 2, kNaN, false, {2, 0, 0, 0, 0, 0, 0}},
        {"primitive", kNaN, 3, false, {0, 3, 0, 0, 3, 3, 3}},
        {"both", 4, 3, false, {4, 3, 0, 0, 3, 3, 3}},
        {"above the range", 20, kNaN, false, {10, 0, 0, 0, 0, 0, 0}},
        {"negative", kNaN, -5, false, {0, 0, 0, 0, 0, 0, 0}},
        {"strings", kNaN, kNaN, true, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the attributes of the previous case. The level need not be rebuilt, since the
        // connectivity is the same each time.
        setGrid(d, 2, 1);
        const Storage storage = c.stringAttribs ? Storage::String : Storage::Float;
        if (c.stringAttribs || !std::isnan(c.vertexWeight)) {
            Attribute* a = d.addAttribute(AttributeOwner::Vertex, "creaseweight", storage, 1, 0, nullptr);
            if (!c.stringAttribs) {
                a->setFromDouble(0, 0, c.vertexWeight);
            }
        }
        if (c.stringAttribs || !std::isnan(c.primWeight)) {
            Attribute* a = d.addAttribute(AttributeOwner::Primitive, "creaseweight", storage, 1, 0, nullptr);
            if (!c.stringAttribs) {
                a->setFromDouble(1, 0, c.primWeight);
            }
        }
        // The level is shared by the cases, so weights from the one before must be wiped before
        // new ones are applied.
        setUniformEdgeWeight(level, 0);
        applyCreaseAttributes(d, level);
        EXPECT_EQ(floats(level.edgeSharpness), c.expected);
    }
}

TEST_F(SubdivisionWeightsTest, CornerWeightsAreClamped) {
    Attribute* a = d.addAttribute(AttributeOwner::Point, "cornerweight", Storage::Double, 1, 0, nullptr);
    a->setFromDouble(0, 0, 20);
    a->setFromDouble(1, 0, kNaN);
    a->setFromDouble(2, 0, -1);
    a->setFromDouble(3, 0, 0.5);
    applyCornerWeights(d, level);
    // Points 4 and 5 were given no weight and are expected at 0.
    EXPECT_EQ(floats(level.pointSharpness), (std::vector<float>{10, 0, 0, 0.5f, 0, 0}));
}

TEST(SubdivisionBoundaryHoles, FacesOnTheBoundaryBecomeHoles) {
    StringsTable strings;
    Detail d{&strings};
    setGrid(d, 3, 3);
    Level level;
    buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level);
    Incidence incidence;
    buildIncidence(level, incidence);
    markBoundaryHoles(incidence, level);
    // Of the nine faces only face 4, in the middle, has no side on the border.
    EXPECT_EQ(std::vector<uint8_t>(level.faceHole.begin(), level.faceHole.end()),
              (std::vector<uint8_t>{1, 1, 1, 1, 0, 1, 1, 1, 1}));

    // A closed cube has no boundary.
    d.clear();
    d.setPointCount(8);
    const int cube[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                            {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    d.setVertexAndPrimitiveCounts(24, 6);
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            d.setVertexPoint(4 * f + k, cube[f][k]);
        }
        d.setPrimitive(f, 4 * f, 4, true);
    }
    // The level still holds the nine faces of the grid, five rows of checks above; rebuilding has
    // to leave six faces with no hole marks carried over.
    buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level);
    Incidence cubeIncidence;
    buildIncidence(level, cubeIncidence);
    markBoundaryHoles(cubeIncidence, level);
    EXPECT_EQ(std::vector<uint8_t>(level.faceHole.begin(), level.faceHole.end()), std::vector<uint8_t>(6, 0));
}

}  // namespace
}  // namespace zv::geo::subdivide
