/*
 * Checks how the fuse operator moves points onto a regular grid, which snaptype 1 selects. A table
 * sends a single point through spacing, offset, line count, power of two, rounding and tolerance
 * settings; two further tests cover points that meet on one grid node and points alone on theirs.
 * The upstream points are written and the parameters set before the cook, and positions and the
 * snapped_points group are read after it.
 */
#include <array>
#include <vector>

#include "sops/cleanup/fuse_test_support.h"

namespace zv::fuse_test {
namespace {

// Positions are stored as float, so an expected 0.1 must be narrowed in the same way;
// EXPECT_DOUBLE_EQ would reject the plain double.
constexpr double f(double v) {
    return static_cast<double>(static_cast<float>(v));
}

TEST_F(FuseTest, GridSnapping) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::array<double, 3>>> parms;
        std::array<double, 3> point;
        std::array<double, 3> expected;
        bool snaps = true;
    };
    // With gridlines 4 the cell is 1 / 4, so 0.3 goes to 0.25; with gridpow2 3 it is 1 / 2^3 =
    // 0.125, so 0.2 goes to two cells, 0.25. A zero on one axis leaves the whole point where it
    // was.
    const Case cases[] = {
        {"defaults", {}, {0.04, 0.16, -0.05}, {0, f(0.2), 0}},
        {"half-way up", {}, {0.05, 0, 0}, {f(0.1), 0, 0}},
        {"round down", {{"gridround", {1, 0, 0}}}, {-0.01, 0, 0}, {-f(0.1), 0, 0}},
        {"round up", {{"gridround", {2, 0, 0}}}, {-0.01, 0, 0}, {0, 0, 0}},
        {"offset", {{"gridoffset", {0.5, 0.5, 0.5}}}, {0.06, 0.06, 0.06}, {f(0.05), f(0.05), f(0.05)}},
        {"lines", {{"gridtype", {1, 0, 0}}, {"gridlines", {4, 4, 4}}}, {0.3, 0.1, 0}, {0.25, 0, 0}},
        {"pow2", {{"gridtype", {2, 0, 0}}, {"gridpow2", {3, 3, 3}}}, {0.2, 0.05, 0}, {0.25, 0, 0}},
        {"outside the tolerance", {{"gridtol", {0.01, 0, 0}}}, {0.03, 0, 0}, {f(0.03), 0, 0}, false},
        {"inside the tolerance", {{"gridtol", {0.01, 0, 0}}}, {0.105, 0, 0}, {f(0.1), 0, 0}},
        {"zero spacing",
         {{"gridspacing", {0.1, 0, 0.1}}},
         {0.04, 0.04, 0.04},
         {f(0.04), f(0.04), f(0.04)},
         false},
        {"zero lines",
         {{"gridtype", {1, 0, 0}}, {"gridlines", {4, 0, 4}}},
         {0.04, 0, 0},
         {f(0.04), 0, 0},
         false},
    };
    for (const Case& c : cases) {
        // A new node for each case keeps the parameters of one case out of the next.
        Fuse node(20, TrackedString("grid"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        setPoints(input(), {c.point});
        sop_test::setParm(node, "snaptype", 0, 1);
        sop_test::setParm(node, "createsnappedgroup", 0, 1);
        for (const auto& [name, values] : c.parms) {
            const int size = node.findParm(name)->size;
            for (int k = 0; k < size; ++k) {
                sop_test::setParm(node, name, k, values[static_cast<size_t>(k)]);
            }
        }
        ASSERT_NO_THROW(node.cook());
        const geo::Detail& d = *node.outputGeo(0);
        const auto& p = std::get<geo::PageAttribute<float>>(d.P()->values);
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(p.get(0, k), c.expected[static_cast<size_t>(k)]) << c.what << " axis " << k;
        }
        // The group must exist even when the point did not snap.
        const geo::ElementGroup* g = d.groupTables[0].find("snapped_points");
        ASSERT_NE(g, nullptr) << c.what;
        EXPECT_EQ(g->contains(0), c.snaps) << c.what;
    }
}

// Cells of 0.5 send 0.01, -0.02 and 0.03 to 0 and send 0.51 and 0.49 to 0.5, so five points become
// two.
TEST_F(FuseTest, PointsOnOneGridNodeFuse) {
    setPoints(input(), {{0.01, 0, 0}, {0.51, 0, 0}, {-0.02, 0, 0}, {0.03, 0.01, 0}, {0.49, 0, 0}});
    set("snaptype", 1);
    set("gridspacing", 0.5, 0);
    set("gridspacing", 0.5, 1);
    set("gridspacing", 0.5, 2);
    set("createsnappedgroup", 1);
    cook();
    ASSERT_EQ(out().pointCount(), 2);
    EXPECT_EQ(x(0), 0);
    EXPECT_EQ(x(1), 0.5);
    EXPECT_EQ(members("snapped_points"), (std::vector<int64_t>{0, 1}));
}

TEST_F(FuseTest, AloneOnItsNodeIsSnappedButNotFused) {
    setPoints(input(), {{0.01, 0, 0}, {0.51, 0, 0}});
    set("snaptype", 1);
    set("createsnappedgroup", 1);
    set("consolidatesnappedpoints", 0);
    cook();
    EXPECT_EQ(members("snapped_points"), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(out().pointCount(), 2);
}

}  // namespace
}  // namespace zv::fuse_test
