/*
 * Exercises the step that gathers chain pieces into a library ordered by class, with each class
 * shifted so that the middle of its z range lies at 0. The fixture's build method fills the pieces
 * and the plan, a test calls buildPieceLibrary, and values and primPoints read the result back.
 * All of them share the fixture's geometries, so a second call in one test writes into a library
 * that may already have contents. The stop tests cut the work short at a chosen poll and then
 * check a complete run.
 */
#include "geo/deform/chain_library.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/strings_table.h"
#include "geo/deform/chain_test_geometry.h"
#include "support/stop_requests.h"

namespace zv::geo::deform {
namespace {

class ChainLibraryTest : public testing::Test {
protected:
    // Polygons with the given point z values and primitive classes.
    void build(const std::vector<double>& z, const std::vector<std::vector<int64_t>>& polygons,
               const std::vector<double>& classes) {
        // The helper gives each point an x equal to its number, which is how the tests recognise
        // copied points.
        chain_test::buildPolygons(pieces, static_cast<int64_t>(z.size()), polygons);
        for (size_t p = 0; p < z.size(); ++p) {
            pieces.P()->setFromDouble(static_cast<int64_t>(p), 2, z[p]);
        }
        chain_test::setNumbers(pieces, AttributeOwner::Primitive, "__class", Storage::Int, classes);
        plan.classes.clear();
        // The plan lists classes 0 and 1 whatever classes the polygons have, so a test may leave
        // class 1 without a piece.
        for (int32_t c = 0; c < 2; ++c) {
            ChainClass record;
            record.cls = c;
            plan.classes.push_back(record);
        }
    }

    std::vector<double> values(int component) const {
        std::vector<double> out;
        for (int64_t p = 0; p < library.pointCount(); ++p) {
            out.push_back(library.P()->getAsDouble(p, component));
        }
        return out;
    }

    std::vector<int64_t> primPoints(int64_t prim) const {
        const PrimitiveInfo info = library.primitiveInfo(prim);
        std::vector<int64_t> out;
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            out.push_back(library.vertexPoint.get(info.start + v, 0));
        }
        return out;
    }

    // Declared before the details because members are initialised in declaration order and the
    // details take this table's address.
    StringsTable strings;
    Detail pieces{&strings};
    Detail library{&strings};
    ChainPlan plan;
    PatternScratch patterns;
    TrackedString error;
};

TEST_F(ChainLibraryTest, ClassesGatheredInOrderAndCentred) {
    // The class 1 piece comes first; point 6 is loose.
    build({0, 2, 2, 1, 1, 0, 7}, {{0, 1, 2}, {3, 4, 5}}, {1, 0});
    ASSERT_TRUE(buildPieceLibrary(pieces, plan, library, error, patterns)) << error;
    ASSERT_EQ(library.pointCount(), 6);
    ASSERT_EQ(library.primitiveCount(), 2);
    EXPECT_EQ(values(0), (std::vector<double>{3, 4, 5, 0, 1, 2}));
    // Class 0 comes from points 3, 4 and 5 with z 1, 1, 0, and the middle of that range, 0.5, is
    // subtracted. Class 1 has 0, 2, 2 and loses 1; the mean would have been 4/3.
    EXPECT_EQ(values(2), (std::vector<double>{0.5, 0.5, -0.5, -1, 1, 1}));
    EXPECT_EQ(primPoints(0), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(primPoints(1), (std::vector<int64_t>{3, 4, 5}));
    EXPECT_EQ(library.findAttribute(AttributeOwner::Primitive, "__class")->getAsDouble(0, 0), 0);
    EXPECT_EQ(library.groupTables[0].find("__chain_piece"), nullptr);
}

TEST_F(ChainLibraryTest, SharedPointsAreCopiedIntoEachClass) {
    build({0, 1, 1, 3, 3}, {{0, 1, 2}, {2, 3, 4}}, {0, 1});
    ASSERT_TRUE(buildPieceLibrary(pieces, plan, library, error, patterns)) << error;
    ASSERT_EQ(library.pointCount(), 6);
    EXPECT_EQ(values(0), (std::vector<double>{0, 1, 2, 2, 3, 4}));
    // Input point 2 appears twice: as 0.5 in class 0, whose middle is 0.5, and as -1 in class 1,
    // whose middle is 2. One shared copy could not satisfy both shifts.
    EXPECT_EQ(values(2), (std::vector<double>{-0.5, 0.5, 0.5, -1, 1, 1}));
    EXPECT_EQ(primPoints(1), (std::vector<int64_t>{3, 4, 5}));
}

TEST_F(ChainLibraryTest, StopsBeforeEachClassIsCentred) {
    build({0, 2, 2, 1, 1, 0}, {{0, 1, 2}, {3, 4, 5}}, {1, 0});
    for (const int64_t polls : {0, 1}) {
        // The stop is looked at once for each class here, so allowing 0 or 1 polls ends the call
        // at the first or second class, and allowing 2 lets it finish.
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] {
            buildPieceLibrary(pieces, plan, library, error, patterns, asked.stop());
        })) << polls;
    }
    const zv::test::StopAfterPolls never(2);
    ASSERT_TRUE(buildPieceLibrary(pieces, plan, library, error, patterns, never.stop())) << error;
    EXPECT_EQ(values(2), (std::vector<double>{0.5, 0.5, -0.5, -1, 1, 1}));
}

// One class of 20,000 triangles: the loops over its primitives and points
// look at the stop before its centring does.
TEST_F(ChainLibraryTest, StopsWithinALargeClass) {
    constexpr int64_t kTriangles = 20000;
    std::vector<double> z;
    std::vector<std::vector<int64_t>> triangles;
    for (int64_t t = 0; t < kTriangles; ++t) {
        z.insert(z.end(), {0, 1, static_cast<double>(t % 7)});
        triangles.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    }
    build(z, triangles, std::vector<double>(kTriangles, 0));
    const zv::test::StopAfterPolls oncePolled(1);
    EXPECT_TRUE(zv::test::stopsInterrupted(
        [&] { buildPieceLibrary(pieces, plan, library, error, patterns, oncePolled.stop()); }));
    ASSERT_TRUE(buildPieceLibrary(pieces, plan, library, error, patterns)) << error;
    const std::vector<double> whole = values(2);
    const zv::test::StopAfterPolls never(1000);
    ASSERT_TRUE(buildPieceLibrary(pieces, plan, library, error, patterns, never.stop())) << error;
    EXPECT_EQ(values(2), whole);
}

TEST_F(ChainLibraryTest, ExistingWorkingGroupIsReplaced) {
    build({0, 2, 2}, {{0, 1, 2}}, {0});
    ElementGroup* old = pieces.addGroup(AttributeOwner::Point, "__chain_piece", false, false);
    old->add(0);
    ASSERT_TRUE(buildPieceLibrary(pieces, plan, library, error, patterns)) << error;
    EXPECT_EQ(values(2), (std::vector<double>{-1, 1, 1}));
    EXPECT_EQ(library.groupTables[0].find("__chain_piece"), nullptr);
}

}  // namespace
}  // namespace zv::geo::deform
