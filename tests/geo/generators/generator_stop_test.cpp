// The generators' builds look at the current stop: one made current at the
// first, the second, a few, half of and the last of the polls of a build
// ends it with the interruption, the builder then builds as a new one does,
// and a stop that never comes changes nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/strings_table.h"
#include "geo/generators/add_geometry.h"
#include "geo/generators/box.h"
#include "geo/generators/circle.h"
#include "geo/generators/geodesic.h"
#include "geo/generators/sphere.h"
#include "geo/generators/torus.h"
#include "geo/generators/tube.h"
#include "geo/normals/normals.h"
#include "geo/polygons/unused_points.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"

namespace zv::geo::generators {
namespace {

// A build of one generator into out, by a builder that lives as long as the
// case: a later build may reuse what an earlier one left.
struct StopCase {
    const char* what;
    std::function<void(Detail& out)> build;
};

// GoogleTest finds this by its name and prints a failing case by its text instead of as raw bytes.
void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.what;
}

// The box cases share the size 1 by 2 by 3 and scale 1, so they differ just in divisions, surfType
// and the two flags.
BoxShape box(int x, int y, int z, int surfType, bool consolidate, bool normals) {
    BoxShape p;
    p.surfType = surfType;
    p.divisions[0] = x;
    p.divisions[1] = y;
    p.divisions[2] = z;
    p.consolidatePoints = consolidate;
    p.addVertexNormals = normals;
    p.size = {1, 2, 3};
    p.scale = 1;
    return p;
}

// Consolidation stays off in every tube case, while caps and normals vary.
TubeShape tube(int rows, int cols, int surftype, bool cap, bool normals) {
    TubeShape p;
    p.rows = rows;
    p.cols = cols;
    p.surftype = surftype;
    p.cap = cap;
    p.consolidate = false;
    p.vertexNormals = normals;
    return p;
}

SphereShape mesh(int rows, int cols) {
    SphereShape p;
    p.rows = rows;
    p.cols = cols;
    return p;
}

// The type is set here because mesh() leaves it at its default, and both shapes go through the
// same SphereBuilder.
SphereShape geodesic(int frequency) {
    SphereShape p;
    p.type = 0;
    p.freq = frequency;
    return p;
}

TorusShape torus(int rows, int cols) {
    TorusShape p;
    p.rows = rows;
    p.cols = cols;
    return p;
}

// A std::function needs a callable that can be copied, so the builder sits behind a shared_ptr.
// Copies of the case then share one builder, and what a stopped build leaves in it is met by the
// next build.
std::function<void(Detail&)> boxBuild(const BoxShape& p) {
    return [p, builder = std::make_shared<BoxBuilder>()](Detail& out) {
        builder->build(out, p, nullptr);
    };
}

// Unlike the box, sphere and torus builds, nothing outlives a call here: the scratch is new each
// time.
std::function<void(Detail&)> tubeBuild(const TubeShape& p) {
    return [p](Detail& out) {
        normals::NormalScratch scratch;
        buildTube(out, p, scratch);
    };
}

std::function<void(Detail&)> sphereBuild(const SphereShape& p) {
    return [p, builder = std::make_shared<SphereBuilder>()](Detail& out) {
        builder->build(out, p, nullptr);
    };
}

std::function<void(Detail&)> torusBuild(const TorusShape& p) {
    return [p, builder = std::make_shared<TorusBuilder>()](Detail& out) {
        builder->build(out, p, nullptr);
    };
}

// 200,000 points on a spiral and one open polyline through all of them.
void spiral(Detail& d) {
    const int64_t n = 200000;
    // The counts come first, since the loop writes positions and vertex points into elements that
    // must already exist.
    d.setPointCount(n);
    d.setVertexAndPrimitiveCounts(n, 1);
    d.setPrimitive(0, 0, static_cast<int32_t>(n), false);
    for (int64_t i = 0; i < n; ++i) {
        // The angle is also the distance from the z axis: it runs from 0 to 199.999 radians while
        // z climbs to just under 2.
        const double a = 0.001 * static_cast<double>(i);
        d.P()->setFromDouble(i, 0, a * std::cos(a));
        d.P()->setFromDouble(i, 1, a * std::sin(a));
        d.P()->setFromDouble(i, 2, 0.01 * a);
        d.setVertexPoint(i, i);
    }
}

// The fits around an input write the shape they find into a point of out.
std::function<void(Detail&)> fitBuild(bool primitives, int kind) {
    return [primitives, kind](Detail& out) {
        StringsTable strings;
        Detail input(&strings);
        spiral(input);
        // Dropping the vertices and the polyline leaves the 200,000 points alone, so the fit has
        // loose points to work from.
        if (!primitives) {
            input.setVertexAndPrimitiveCounts(0, 0);
        }
        math::Vec3<float> centre;
        float radius = 0;
        // Kind 0 fits a tube, kind 1 asks boundingSphere with its flag true, and any other kind
        // asks with the flag false.
        if (kind == 0) {
            TubeShape p;
            fitTubeAround(p, input);
            centre = {p.center[0], p.center[1], p.center[2]};
            radius = static_cast<float>(p.radius0);
        } else {
            boundingSphere(input, kind == 1, centre, radius);
        }
        // A fit yields numbers and no geometry, so they are stored as one point for the digest to
        // see. Adding the radius to y lets a change of the radius alone show up too.
        out.setPointCount(1);
        out.P()->setFromDouble(0, 0, centre.x);
        out.P()->setFromDouble(0, 1, centre.y + radius);
        out.P()->setFromDouble(0, 2, centre.z);
    };
}

// The angles 20 and 300 are set for every type of arc, so the cases differ in type, arc and
// divisions only.
CircleShape circle(int type, int arc, int divisions) {
    CircleShape p;
    p.type = type;
    p.arc = arc;
    p.divisions = divisions;
    p.angles[0] = 20;
    p.angles[1] = 300;
    return p;
}

std::function<void(Detail&)> circleBuild(const CircleShape& p) {
    return [p](Detail& out) {
        // A failed ASSERT returns from this lambda only; the calling test runs on and compares
        // digests all the same.
        ASSERT_TRUE(buildCircle(out, p));
    };
}

// 60,000 points on a line, a string "name" of 20,000 values among them,
// the polygons of the patterns or of the group request appended, the unused
// points removed.
std::function<void(Detail&)> addBuild(std::vector<const char*> patterns, AddGroupMode mode,
                                      const char* attribute) {
    // The patterns are kept as plain pointers, which is fine for the string literals in kCases;
    // text with a shorter life would dangle by the time the build runs.
    return [patterns, mode, attribute](Detail& out) {
        // The container may hold the remains of a stopped build, so its points and its "name"
        // attribute have to go before they are made again.
        out.clear();
        const int64_t n = 60000;
        out.setPointCount(n);
        Attribute* name =
            out.attributes(AttributeOwner::Point).create("name", Storage::String, 1, 0, nullptr);
        auto& ids = std::get<PageAttribute<int>>(name->values);
        for (int64_t p = 0; p < n; ++p) {
            // 7919 and 1000 share no factor, so the x values take each of 0 to 999 sixty times in
            // scattered order: points 0, 1 and 2 get 0, 919 and 838.
            out.P()->setFromDouble(p, 0, static_cast<double>((p * 7919) % 1000));
            // 31 and 20000 share no factor, so each string falls to three points: points 0, 20000
            // and 40000 all get "v0".
            ids.set(p, 0, name->addString("v" + std::to_string((p * 31) % 20000)));
        }
        AddScratch scratch;
        TrackedString error;
        // An empty pattern list means a group request. It always carries both n = 3 and the
        // attribute, whichever of them the mode needs.
        if (patterns.empty()) {
            PolygonsByGroup request;
            request.mode = mode;
            request.n = 3;
            request.attribute = attribute;
            PatternScratch patternScratch;
            ASSERT_TRUE(polygonsByGroup(out, request, scratch, patternScratch, error)) << error;
        } else {
            std::vector<PolygonPattern> list;
            for (const char* text : patterns) {
                list.push_back({TrackedString(text), false});
            }
            ASSERT_TRUE(polygonsByPattern(out, list, scratch, error)) << error;
        }
        // The polygons found so far are only in the scratch. They must be appended before the
        // unused points are removed, or no polygon would yet hold on to any point.
        appendPolygons(out, scratch);
        polygons::UnusedPointBuffers unused;
        polygons::removeUnusedPoints(out, unused);
    };
}

// Sizes are large because the test demands at least eight polls from each build; a new case that
// is too small fails there.
const StopCase kCases[] = {
    {"box of consolidated quadrilaterals", boxBuild(box(120, 100, 110, 4, true, false))},
    {"box of separate rows and columns with normals", boxBuild(box(130, 90, 100, 2, false, true))},
    {"box of triangles", boxBuild(box(100, 100, 100, 5, true, true))},
    {"tube of quadrilaterals with caps and normals", tubeBuild(tube(200, 300, 4, true, true))},
    {"tube of one wide ring of triangles with caps", tubeBuild(tube(2, 100000, 3, true, false))},
    {"tube of rows and columns", tubeBuild(tube(400, 500, 2, false, false))},
    {"tube of long columns", tubeBuild(tube(150000, 3, 1, true, false))},
    {"geodesic sphere", sphereBuild(geodesic(90))},
    {"long thin sphere mesh", sphereBuild(mesh(100000, 3))},
    {"wide sphere mesh", sphereBuild(mesh(3, 100000))},
    {"long thin torus", torusBuild(torus(100000, 3))},
    {"tube fitted around a spiral", fitBuild(true, 0)},
    {"accurate sphere around a spiral", fitBuild(true, 1)},
    {"quick sphere around the points of a spiral", fitBuild(false, 2)},
    {"nurbs circle through samples", circleBuild(circle(1, kArcClosed, 60000))},
    {"bezier circle through samples", circleBuild(circle(2, kArcClosed, 40000))},
    {"nurbs open arc through samples", circleBuild(circle(1, kArcOpen, 60000))},
    {"bezier closed arc through samples", circleBuild(circle(2, kArcClosedSlice, 40000))},
    {"polygons of add's patterns", addBuild({"* 5-0", "!0-59999:3", "59999-0:7,2"}, AddGroupMode::All, "")},
    {"add's polygons by a float attribute", addBuild({}, AddGroupMode::ByAttribute, "P")},
    {"add's polygons by a string attribute", addBuild({}, AddGroupMode::ByAttribute, "name")},
    {"add's polygons of three points", addBuild({}, AddGroupMode::GroupsOfN, "")},
    {"add's polygons skipping points", addBuild({}, AddGroupMode::SkipEveryNth, "")},
};

uint64_t digestOf(const Detail& d) {
    return test::DetailDigest(d).value();
}

class GeneratorStop : public testing::TestWithParam<StopCase> {};

// Each build goes into a new container: a first build also sizes its tables.
TEST_P(GeneratorStop, EndsAtAnyPollAndANeverRequestedStopChangesNothing) {
    const StopCase& c = GetParam();
    StringsTable strings;
    // This build runs with no stop in scope and gives the digest that all later ones are held to.
    Detail fresh(&strings);
    c.build(fresh);
    const uint64_t expected = digestOf(fresh);

    // This stop only counts how often it is looked at. The count comes from a builder that has
    // already finished one build, the same state in which each interrupted build below starts.
    const test::CountPolls counted;
    Detail watched(&strings);
    {
        const CookStopScope scope(counted.stop());
        c.build(watched);
    }
    EXPECT_EQ(digestOf(watched), expected);
    const int64_t polls = counted.polls();
    // Eight polls keep every position in the list below the count. With exactly eight the stops
    // come after 0, 1, 4, 4 and 7 polls.
    ASSERT_GE(polls, 8);

    // The number is how many polls pass before the stop is made: 0 hits the first poll and polls -
    // 1 the last.
    for (const int64_t at : {int64_t{0}, int64_t{1}, int64_t{4}, polls / 2, polls - 1}) {
        const test::StopAfterPolls asked(at);
        Detail out(&strings);
        {
            const CookStopScope scope(asked.stop());
            EXPECT_TRUE(test::stopsInterrupted([&] { c.build(out); })) << at;
        }
        // The scope has ended, so this build runs without the stop. It reuses both the
        // half-written container and the builder, and neither may leave a trace in the digest.
        c.build(out);
        EXPECT_EQ(digestOf(out), expected) << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, GeneratorStop, testing::ValuesIn(kCases));

// The tables come before any write to the output: a stop at once leaves it
// as the build's clear made it.
TEST(GeneratorStop, BoxTablesLookBeforeTheOutputIsWritten) {
    StringsTable strings;
    Detail out(&strings);
    // Five points give the build's clear something to remove, so the zero counts below show that
    // the clear ran and that nothing was written after it.
    out.setPointCount(5);
    BoxBuilder builder;
    const test::StopAfterPolls asked(0);
    const CookStopScope scope(asked.stop());
    EXPECT_TRUE(
        test::stopsInterrupted([&] { builder.build(out, box(200, 200, 200, 4, true, false), nullptr); }));
    EXPECT_EQ(out.pointCount(), 0);
    EXPECT_EQ(out.vertexCount(), 0);
}

// A lattice stopped half way is not taken for a built one.
TEST(GeneratorStop, GeodesicLatticeStoppedHalfWayIsBuiltAgain) {
    constexpr int32_t f = 150;
    GeodesicLattice fresh;
    fresh.build(f);
    GeodesicLattice lattice;
    // Four polls pass before the stop comes, which puts it inside the work and not at its start.
    const test::StopAfterPolls asked(4);
    // The lattice takes the stop as an argument here, so no CookStopScope is needed.
    EXPECT_TRUE(test::stopsInterrupted([&] { lattice.build(f, asked.stop()); }));
    // Frequency 0 marks a lattice that is not built. If 150 were already stored, the next
    // build(150) could take the half-filled tables for finished ones.
    EXPECT_EQ(lattice.frequency(), 0);
    lattice.build(f);
    ASSERT_EQ(lattice.frequency(), f);
    for (int64_t p = 0; p < GeodesicLattice::pointCount(f); ++p) {
        ASSERT_EQ(lattice.unit(p), fresh.unit(p)) << p;
    }
    // Each row m of each face is sampled at its middle place m / 2, from k = 0 in row 0 to k = 75
    // in row 150.
    for (int32_t face = 0; face < 20; ++face) {
        for (int64_t m = 0; m <= f; ++m) {
            ASSERT_EQ(lattice.index(face, m, m / 2), fresh.index(face, m, m / 2)) << face << " " << m;
        }
    }
}

}  // namespace
}  // namespace zv::geo::generators
