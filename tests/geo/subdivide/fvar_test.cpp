/*
 * Checks how face-varying values are gathered from a vertex attribute. The fixture turns eight
 * corner values into a two-quad mesh and runs the stages in the order they depend on each other:
 * detail, level zero, incidence, then buildFVars. The test compares the resulting corner-to-value
 * map and value list for meshes with and without a seam.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/subdivide/fvar.h"
#include "geo/subdivide/level_zero.h"

namespace zv::geo::subdivide {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two quads (0, 1, 4, 3) and (1, 2, 5, 4) on vertices 0-3 and 4-7, with a
// one-component vertex attribute "u" of the given corner values and an
// integer vertex attribute "id".
class SubdivisionFVarTest : public testing::Test {
public:
    // Takes one value per vertex, so u needs at least eight entries. Clearing first lets a test
    // call it repeatedly on the same detail.
    void build(const std::vector<double>& u) {
        d.clear();
        d.setPointCount(6);
        d.setVertexAndPrimitiveCounts(8, 2);
        const int corners[] = {0, 1, 4, 3, 1, 2, 5, 4};
        d.addAttribute(AttributeOwner::Vertex, "id", Storage::Int, 1, 0, nullptr);
        Attribute* a = d.addAttribute(AttributeOwner::Vertex, "u", Storage::Float, 1, 0, nullptr);
        for (int v = 0; v < 8; ++v) {
            d.setVertexPoint(v, corners[v]);
            a->setFromDouble(v, 0, u[static_cast<size_t>(v)]);
        }
        d.setPrimitive(0, 0, 4, true);
        d.setPrimitive(1, 4, 4, true);
        buildLevelZero(d, nullptr, Scheme::CatmullClark, false, level);
        incidence = Incidence();
        buildIncidence(level, incidence);
        buildFVars(d, level, incidence, fvars);
    }

    // Declared before the detail that holds its address, so it is constructed first and destroyed
    // last.
    StringsTable strings;
    Detail d{&strings};
    Level level;
    Incidence incidence;
    TrackedVector<FVar> fvars;
};

TEST_F(SubdivisionFVarTest, CornersOfAPointShareEqualValues) {
    struct Case {
        const char* what;
        std::vector<double> u;
        std::vector<int> cornerValue;
        std::vector<double> values;  // NaN stands for NaN
    };
    // Values are numbered point by point, and within a point in face order. In the seam case point
    // 1 carries 1 and 9 and takes values 1 and 2, which moves point 2 to value 3. In the NaN case
    // point 1 also gets two values, while point 4, with 4 on both faces, keeps a single one.
    const Case cases[] = {
        {"seamless", {0, 1, 4, 3, 1, 2, 5, 4}, {0, 1, 4, 3, 1, 2, 5, 4}, {0, 1, 2, 3, 4, 5}},
        {"seam along the shared edge",
         {0, 1, 4, 3, 9, 2, 5, 8},
         {0, 1, 5, 4, 2, 3, 7, 6},
         {0, 1, 9, 2, 3, 4, 8, 5}},
        {"NaN never matches",
         {0, kNaN, 4, 3, kNaN, 2, 5, 4},
         {0, 1, 5, 4, 2, 3, 6, 5},
         {0, kNaN, kNaN, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.u);
        // One entry, not two: the integer attribute "id" is not picked up.
        ASSERT_EQ(fvars.size(), 1u);
        EXPECT_EQ(std::string(fvars[0].name.c_str()), "u");
        EXPECT_EQ(fvars[0].tupleSize, 1);
        EXPECT_EQ(std::vector<int>(fvars[0].cornerValue.begin(), fvars[0].cornerValue.end()), c.cornerValue);
        ASSERT_EQ(fvars[0].values.size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i) {
            // NaN compares unequal to itself, so an equality check could not confirm it.
            if (std::isnan(c.values[i])) {
                EXPECT_TRUE(std::isnan(fvars[0].values[i])) << i;
            } else {
                EXPECT_EQ(fvars[0].values[i], c.values[i]) << i;
            }
        }
    }
}

}  // namespace
}  // namespace zv::geo::subdivide
