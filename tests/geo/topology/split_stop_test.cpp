// The passes of a point split look at the stop along their loops over
// points, vertices, runs and new points; a stop that never comes changes
// nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/topology/split_classes.h"
#include "geo/topology/split_selection.h"
#include "geo/topology/split_write.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"

namespace zv::geo::topology {
namespace {

using curve_test::Prim;

constexpr int64_t kSide = 160;
constexpr int64_t kFan = 20000;

// A grid of 160 x 160 quads beside a fan of 20,000 triangles around one
// point, 162,400 vertices: vertex "N" differs on every third quad and at
// every vertex of the fan's centre; a point group and an edge group.
void buildSource(Detail& d) {
    // A row has one point more than it has quads, so grid point (i, j) has the number j * 161 + i.
    const int64_t w = kSide + 1;
    std::vector<math::Vec3d> points;
    for (int64_t j = 0; j < w; ++j) {
        for (int64_t i = 0; i < w; ++i) {
            points.push_back({static_cast<double>(i), static_cast<double>(j), 0});
        }
    }
    // The centre follows the 161 x 161 grid points and so has the number 25,921; the rim points
    // come right after it.
    const auto centre = static_cast<int64_t>(points.size());
    points.push_back({-50, -50, 1});
    for (int64_t t = 0; t < kFan; ++t) {
        points.push_back({static_cast<double>(t % 200), static_cast<double>(t / 200), 2});
    }
    std::vector<Prim> prims;
    for (int64_t j = 0; j < kSide; ++j) {
        for (int64_t i = 0; i < kSide; ++i) {
            // The corners go round the quad: along row j, up to row j + 1 and back.
            const int64_t a = j * w + i;
            prims.push_back({0, true, {a, a + 1, a + w + 1, a + w}});
        }
    }
    for (int64_t t = 0; t < kFan; ++t) {
        prims.push_back({0, true, {centre, centre + 1 + t, centre + 1 + (t + 1) % kFan}});
    }
    curve_test::build(d, points, prims);
    Attribute* normal = d.addAttribute(AttributeOwner::Vertex, "N", Storage::Float, 3, 0, nullptr);
    for (int64_t q = 0; q < d.primitiveCount(); ++q) {
        const PrimitiveInfo info = d.primitiveInfo(q);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            const bool fanCentre = q >= kSide * kSide && v == info.start;
            // Neighbouring centre values lie 0.01 apart, ten times the tolerance of 0.001 used
            // below, so each of the 20,000 centre vertices is a class of its own. This makes the
            // class search at a single point long enough to be stopped inside.
            normal->setFromDouble(v, 0, fanCentre ? 0.01 * static_cast<double>(q) : 0.0);
            normal->setFromDouble(v, 1, q < kSide * kSide && q % 3 == 0 ? 1.0 : 0.0);
            normal->setFromDouble(v, 2, 1.0);
        }
    }
    ElementGroup* odd = d.addGroup(AttributeOwner::Point, "odd", false, false);
    for (int64_t p = 1; p < d.pointCount(); p += 2) {
        odd->add(p);
    }
    EdgeGroup* seam = d.edgeGroups.create("seam", false);
    // The edges run along the second row of grid points, from 161 to 321.
    for (int64_t i = 0; i < kSide; ++i) {
        seam->add(w + i, w + i + 1);
    }
}

// One split of the source, its passes run up to a step.
struct Split {
    // The detail takes the address of the strings table, so strings has to stay declared before d:
    // members are built in the order of their declaration and destroyed in reverse.
    Split() : d(&strings) { buildSource(d); }

    void select(const CookStop& stop) {
        // A failed ASSERT returns from select only; the caller goes on with its next pass.
        ASSERT_TRUE(selectSplitVertices(d, "", SplitGroupType::Guess, s, &error, &patterns, stop));
    }
    // Has to run before splitByAttributes, which reads its names from the compare list.
    void byN() { buildCompareList(d, "N", s); }

    StringsTable strings;
    Detail d;
    SplitPointsScratch s;
    TrackedString error;
    PatternScratch patterns;
};

struct Pass {
    const char* what;
    // Runs the passes before this one without a stop.
    std::function<void(Split&)> before;
    std::function<void(Split&, const CookStop&)> run;
};

// The entries follow the course of a split: select, prepare, divide by vertex or by class, write,
// promote. Each one rebuilds the state it needs through its own before step, so none relies on the
// entry above it.
const Pass kPasses[] = {
    {"vertex flags", [](Split&) {},
     [](Split& x, const CookStop& stop) {
         x.select(stop);
     }},
    {"vertex points", [](Split& x) { x.select({}); },
     [](Split& x, const CookStop& stop) {
         prepareSplit(x.d, x.s, stop);
     }},
    {"point runs",
     [](Split& x) {
         x.select({});
         prepareSplit(x.d, x.s, {});
     },
     [](Split& x, const CookStop& stop) {
         buildPointVertices(x.s, x.d.pointCount(), stop);
     }},
    {"a point per vertex",
     [](Split& x) {
         x.select({});
         prepareSplit(x.d, x.s, {});
     },
     [](Split& x, const CookStop& stop) {
         // This pass receives only the point count and the scratch, so its outcome shows in the
         // scratch and not in the detail.
         splitPerVertex(x.d.pointCount(), x.s, stop);
     }},
    {"classes by N",
     [](Split& x) {
         x.select({});
         x.byN();
         prepareSplit(x.d, x.s, {});
     },
     [](Split& x, const CookStop& stop) {
         splitByAttributes(x.d, 0.001, x.s, stop);
     }},
    {"the split written",
     [](Split& x) {
         x.select({});
         prepareSplit(x.d, x.s, {});
         splitPerVertex(x.d.pointCount(), x.s, {});
     },
     [](Split& x, const CookStop& stop) {
         writeSplit(x.d, x.s, stop);
     }},
    {"N promoted",
     [](Split& x) {
         x.select({});
         x.byN();
         prepareSplit(x.d, x.s, {});
         // Promotion comes after the write, so the classes by N have to be found and written
         // first.
         splitByAttributes(x.d, 0.001, x.s, {});
         writeSplit(x.d, x.s, {});
     },
     [](Split& x, const CookStop& stop) {
         promoteAttributes(x.d, x.s, stop);
     }},
};

TEST(SplitPointsStop, PassesStopWithinTheirLoops) {
    for (const Pass& pass : kPasses) {
        // Counts above 0 let the first looks at the stop go by. A pass that looked only once, at
        // its start, would then run to its end and fail here.
        for (const int64_t polls : {0, 1, 3}) {
            // An interrupted pass may leave its work half done, so each count starts from a new
            // source.
            Split x;
            pass.before(x);
            const test::StopAfterPolls asked(polls);
            EXPECT_TRUE(test::stopsInterrupted([&] { pass.run(x, asked.stop()); }))
                << pass.what << ", " << polls << " polls";
        }
    }
}

TEST(SplitPointsStop, AStopThatNeverComesChangesNothing) {
    for (const Pass& pass : kPasses) {
        Split plain;
        pass.before(plain);
        pass.run(plain, {});
        // Both splits are built the same way and differ only in the stop given to the pass under
        // test.
        Split watched;
        pass.before(watched);
        const test::StopAfterPolls never(int64_t{1} << 40);
        pass.run(watched, never.stop());
        EXPECT_EQ(test::digestOf(watched.d), test::digestOf(plain.d)) << pass.what;
        // The scratch is compared as well as the digest, because a difference made by a pass such
        // as splitPerVertex would not reach the detail.
        EXPECT_EQ(watched.s.vertexSelected, plain.s.vertexSelected) << pass.what;
        EXPECT_EQ(watched.s.vertexPoints, plain.s.vertexPoints) << pass.what;
        EXPECT_EQ(watched.s.sourcePoints, plain.s.sourcePoints) << pass.what;
        EXPECT_EQ(watched.s.pointVertices, plain.s.pointVertices) << pass.what;
    }
}

}  // namespace
}  // namespace zv::geo::topology
