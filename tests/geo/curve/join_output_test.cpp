/*
 * Runs the whole join, from selection and candidates through chains and records to the output
 * detail, and checks what comes out and what stays in the scratch. Most tests share one input,
 * joined once at each tolerance by forEachJoin, and then look at buffer reuse, the order of new
 * points, or equality between one thread and many. The last test builds its own long input and
 * watches how the chain and record steps respond to a stop. The steps pass their results on
 * through one JoinScratch, so they have to run in the order joinInto shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include <tbb/global_control.h>

#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/curve/join_chains.h"
#include "geo/curve/join_output.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"

namespace zv {
namespace {

using curve_test::Prim;

// 3000 two-point polylines after 1500 loose points, which stay, with a float
// point attribute, point weights and an ordered point group.
constexpr int64_t kLoose = 1500;

// Lays out 1500 loose points first and then 6000 polyline points, two per primitive, so primitive
// i owns points 1500 + 2i and 1501 + 2i and no two primitives share a point. The tests rely on the
// loose points coming first.
void buildInput(geo::Detail& d) {
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    for (int64_t i = 0; i < kLoose; ++i) {
        points.push_back({-1.0, static_cast<double>(i), 0});
    }
    for (int64_t i = 0; i < 3000; ++i) {
        points.push_back(
            {static_cast<double>(i), static_cast<double>(i % 7), 0.25 * static_cast<double>(i % 3)});
        points.push_back({i + 1.0, static_cast<double>((i + 3) % 5), 0});
        prims.push_back({0, false, {kLoose + 2 * i, kLoose + 2 * i + 1}});
    }
    curve_test::build(d, points, prims);
    geo::Attribute* f = d.addAttribute(geo::AttributeOwner::Point, "f", geo::Storage::Float, 3, 0, nullptr);
    geo::Attribute* pw = d.addAttribute(geo::AttributeOwner::Point, "Pw", geo::Storage::Float, 1, 0, nullptr);
    geo::ElementGroup* g = d.addGroup(geo::AttributeOwner::Point, "g", true, false);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        f->setFromDouble(p, 1, static_cast<double>(p % 11));
        pw->setFromDouble(p, 0, 2.0 + static_cast<double>(p % 3));
        if (p % 3 == 0) {
            // Members are added from the highest point number down: 7499, 7496, 7493 and so on.
            // The group's order therefore differs from point order, and an output that rebuilt it
            // by ascending number would be noticed.
            g->add(d.pointCount() - 1 - p);
        }
    }
}

// Refined joints in chains of 700 go through the curve joining; at full
// tolerance one chain of every polyline takes the polyline path.
const double kTolerances[] = {0.5, 1.0};

// ASSERT_TRUE returns without a value, so this function has to stay void and hands its result back
// through out. The scratch may be fresh or left from an earlier join.
void joinInto(geo::Detail& out, const geo::Detail& in, geo::curve::JoinScratch& s, double tolerance) {
    geo::curve::JoinSettings settings;
    settings.tolerance = tolerance;
    settings.joinOp = tolerance < 1.0 ? 1 : 0;
    // 3000 primitives are not a multiple of 700: four full groups take 2800 and leave 200, so the
    // groups do not all come out even.
    settings.inc = 700;
    s.selection.resize(in.primitiveCount());
    s.selection.setRange(0, in.primitiveCount(), true);
    geo::curve::findJoinCandidates(in, s);
    geo::curve::buildJoinChains(in, settings, s);
    ASSERT_TRUE(geo::curve::planJoinRecords(in, settings, s));
    // The output starts as a full copy of the input, and buildJoinOutput then turns that copy into
    // the joined result while still reading the untouched input.
    out = in;
    geo::curve::buildJoinOutput(out, in, s);
}

// The buffers of the scratch lists.
std::vector<const void*> buffers(const geo::curve::JoinScratch& s) {
    // Only addresses are compared, so a list that had to reallocate shows up as a changed pointer,
    // while one that a join leaves untouched equals itself. A list added to the scratch is covered
    // only once it is entered here too.
    return {s.records.data(),
            s.controlPoints.data(),
            s.knots.data(),
            s.candidates.data(),
            s.candidatePageStarts.data(),
            s.primFlags.data(),
            s.pointMap.data(),
            s.keptPoints.data(),
            s.keptPageStarts.data(),
            s.pointSources.data(),
            s.vertexSources.data(),
            s.vertexPoints.data(),
            s.primSources.data(),
            s.controlPointPoints.data(),
            s.keyOrder.data(),
            s.group.data(),
            s.chains.primitives.data(),
            s.work.joined.cvs.data(),
            s.work.joined.knots.data(),
            s.work.piece.cvs.data(),
            s.polyline.turns.data(),
            s.polyline.pages.data()};
}

// Joins the shared input once per tolerance and hands check the scratch, the
// input and the output.
template <class Check>
void forEachJoin(Check check) {
    for (const double tolerance : kTolerances) {
        SCOPED_TRACE(tolerance);
        // The table is declared before the details that point to it, so it is destroyed after
        // them. Input, scratch and output are new for each tolerance, so nothing carries over
        // between the two joins.
        StringsTable strings;
        geo::Detail in(&strings);
        buildInput(in);
        geo::curve::JoinScratch s;
        geo::Detail out(&strings);
        joinInto(out, in, s, tolerance);
        check(s, in, out, tolerance);
    }
}

TEST(JoinOutput, ASecondJoinReusesEveryScratchBuffer) {
    forEachJoin([](geo::curve::JoinScratch& s, const geo::Detail& in, geo::Detail& out, double tolerance) {
        const std::vector<const void*> first = buffers(s);
        // The same input and settings need the same sizes, so the second join must fit in the
        // storage the first one left.
        joinInto(out, in, s, tolerance);
        EXPECT_EQ(buffers(s), first);
    });
}

// Each joined record's new points take its control points once each, in
// ascending keys, ties in control-point order.
TEST(JoinOutput, NewPointsFollowEachRecordsKeys) {
    forEachJoin([](const geo::curve::JoinScratch& s, const geo::Detail&, const geo::Detail&, double) {
        ASSERT_EQ(s.keyOrder.size(), s.controlPoints.size());
        for (const geo::curve::JoinOutputPrim& r : s.records) {
            if (r.joined == 0) {
                continue;
            }
            std::vector<int32_t> taken;
            // A record owns the same index range in keyOrder as in controlPoints. Within that
            // range keyOrder is a permutation, which is checked in two parts: the order here and
            // completeness after the loop.
            for (int32_t j = r.firstControlPoint; j < r.firstControlPoint + r.controlPointCount; ++j) {
                const geo::curve::KeyedControlPoint& e = s.keyOrder[static_cast<std::size_t>(j)];
                taken.push_back(e.controlPoint);
                EXPECT_EQ(e.key, s.controlPoints[static_cast<std::size_t>(e.controlPoint)].key);
                // The first entry has no predecessor in its own record; comparing it with the
                // entry before would mix the keys of two records.
                if (j > r.firstControlPoint) {
                    const geo::curve::KeyedControlPoint& before = s.keyOrder[static_cast<std::size_t>(j - 1)];
                    ASSERT_TRUE(before.key < e.key ||
                                (before.key == e.key && before.controlPoint < e.controlPoint))
                        << j;
                }
            }
            // Once sorted, the indices must count up from firstControlPoint without gaps. With a
            // first of 10, {12, 10, 11} passes, while {10, 10, 12} fails at i = 1 because a
            // control point is used twice.
            std::sort(taken.begin(), taken.end());
            for (std::size_t i = 0; i < taken.size(); ++i) {
                ASSERT_EQ(taken[i], r.firstControlPoint + static_cast<int32_t>(i));
            }
        }
    });
}

// Same counts, point values, ordered group and vertex points.
void expectSameOutput(const geo::Detail& one, const geo::Detail& all) {
    // These counts are asserted, not just expected, because the loops below index both details
    // with the bounds of the first.
    ASSERT_EQ(one.pointCount(), all.pointCount());
    ASSERT_EQ(one.vertexCount(), all.vertexCount());
    ASSERT_EQ(one.primitiveCount(), all.primitiveCount());
    for (const char* name : {"P", "f", "Pw"}) {
        const geo::Attribute* a = one.findAttribute(geo::AttributeOwner::Point, name);
        const geo::Attribute* b = all.findAttribute(geo::AttributeOwner::Point, name);
        ASSERT_TRUE(a && b) << name;
        for (int64_t p = 0; p < one.pointCount(); ++p) {
            for (int32_t c = 0; c < a->tupleSize; ++c) {
                ASSERT_EQ(a->getAsDouble(p, c), b->getAsDouble(p, c)) << name << " " << p;
            }
        }
    }
    const geo::ElementGroup* a =
        one.groupTables[static_cast<std::size_t>(geo::AttributeOwner::Point)].find("g");
    const geo::ElementGroup* b =
        all.groupTables[static_cast<std::size_t>(geo::AttributeOwner::Point)].find("g");
    ASSERT_TRUE(a && b);
    // Comparing the order lists catches groups with the same members in a different sequence,
    // which a membership check would miss.
    EXPECT_EQ(std::vector<int64_t>(a->order.begin(), a->order.end()),
              std::vector<int64_t>(b->order.begin(), b->order.end()));
    for (int64_t v = 0; v < one.vertexCount(); ++v) {
        ASSERT_EQ(one.vertexPoint.get(v, 0), all.vertexPoint.get(v, 0)) << v;
    }
}

TEST(JoinOutput, OneThreadAndAllGiveTheSameOutput) {
    forEachJoin([](geo::curve::JoinScratch& s, const geo::Detail& in, const geo::Detail& all,
                   double tolerance) {
        geo::Detail one(in.strings());
        {
            // The limit holds only while this object lives, so the braces confine it to the second
            // join. That join also rewrites s, and the checks below read the single-threaded
            // scratch.
            tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
            joinInto(one, in, s, tolerance);
        }
        expectSameOutput(one, all);
        // Every control point becomes a point of its own after the loose ones, so output point p
        // at or beyond kLoose comes from keyOrder[p - kLoose].
        ASSERT_EQ(one.pointCount(), kLoose + static_cast<int64_t>(s.keyOrder.size()));
        for (int64_t p = 0; p < one.pointCount(); ++p) {
            // The lambda runs only for new points; for a loose point, p - kLoose would be negative
            // and wrap as an index. Control point positions are homogeneous, so x, y and z are
            // divided by the weight in x[3].
            const math::Vec3d expected = p < kLoose ? math::Vec3d{-1.0, static_cast<double>(p), 0} : [&] {
                const auto& x =
                    s.controlPoints[static_cast<std::size_t>(
                                        s.keyOrder[static_cast<std::size_t>(p - kLoose)].controlPoint)]
                        .position;
                return math::Vec3d{x[0] / x[3], x[1] / x[3], x[2] / x[3]};
            }();
            for (int32_t c = 0; c < 3; ++c) {
                // The expected value is rounded to float first, since the stored position has only
                // that precision and an exact comparison with the double would fail.
                ASSERT_EQ(one.P()->getAsDouble(p, c), static_cast<double>(static_cast<float>(expected[c])))
                    << p;
            }
            // Loose points keep the weight from buildInput, for example 2 + 4 % 3 = 3 for point 4.
            // New points carry their control point's weight, compared without rounding.
            const double weight =
                p < kLoose
                    ? 2.0 + static_cast<double>(p % 3)
                    : s.controlPoints[static_cast<std::size_t>(
                                          s.keyOrder[static_cast<std::size_t>(p - kLoose)].controlPoint)]
                          .position[3];
            ASSERT_EQ(one.findAttribute(geo::AttributeOwner::Point, "Pw")->getAsDouble(p, 0), weight) << p;
        }
    });
}

// A stop source that never asks and counts its polls.
struct CountedPolls {
    bool cookInterrupted() const {
        polls.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Mutable because the poll is const, and atomic so that polls from several threads are all
    // counted. Relaxed order is enough for a plain total.
    mutable std::atomic<int64_t> polls{0};
};

// 60,000 two-point polylines end to end join into one chain, and in groups
// of 3 into 20,000 short ones: the chains and the records are built with
// looks at the stop along the chain and between the groups, and a stop that
// never comes changes nothing.
TEST(JoinOutput, ChainsAndRecordsLookAtTheStop) {
    constexpr int64_t kSegments = 60000;
    StringsTable strings;
    geo::Detail in(&strings);
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    for (int64_t i = 0; i <= kSegments; ++i) {
        points.push_back({static_cast<double>(i), static_cast<double>(i % 5), 0});
    }
    for (int64_t i = 0; i < kSegments; ++i) {
        // Neighbours share a point number, segment i ending where segment i + 1 starts, so the
        // chain holds together with onlyConnected set.
        prims.push_back({0, false, {i, i + 1}});
    }
    curve_test::build(in, points, prims);
    for (const int32_t joinOp : {0, 1}) {
        SCOPED_TRACE(joinOp);
        geo::curve::JoinSettings settings;
        settings.joinOp = joinOp;
        settings.inc = 3;
        settings.onlyConnected = true;
        geo::curve::JoinScratch s;
        s.selection.resize(in.primitiveCount());
        s.selection.setRange(0, in.primitiveCount(), true);
        geo::curve::findJoinCandidates(in, s);
        // Rebuilds chains and records in the same scratch under the given stop. The candidates are
        // found once beforehand and stay valid because neither the input nor the selection
        // changes.
        const auto plan = [&](const CookStop& stop) {
            const CookStopScope scope(stop);
            geo::curve::buildJoinChains(in, settings, s);
            ASSERT_TRUE(geo::curve::planJoinRecords(in, settings, s));
        };
        plan(CookStop());
        geo::Detail plain(&strings);
        plain = in;
        geo::curve::buildJoinOutput(plain, in, s);
        EXPECT_LT(plain.primitiveCount(), in.primitiveCount());
        const CountedPolls counted;
        const CookStopScope scope{CookStop(&counted)};
        geo::curve::buildJoinChains(in, settings, s);
        // Only the chain building is counted here. The bound asks for about one poll per
        // kStopStretch segments, less one, so that a single look at the start or end is not
        // enough.
        EXPECT_GE(counted.polls.load(), kSegments / kStopStretch - 1);
        for (const int64_t polls : {int64_t{0}, int64_t{1}}) {
            const zv::test::StopAfterPolls asked(polls);
            EXPECT_TRUE(zv::test::stopsInterrupted([&] { plan(asked.stop()); })) << polls;
        }
        // An allowance of 2^30 polls is far beyond what 60,000 segments need. This run starts from
        // whatever the interrupted ones left in s, so equal digests also show that those leftovers
        // do not reach the output.
        const zv::test::StopAfterPolls never(1 << 30);
        plan(never.stop());
        geo::Detail again(&strings);
        again = in;
        geo::curve::buildJoinOutput(again, in, s);
        EXPECT_EQ(test::digestOf(again), test::digestOf(plain));
    }
}

}  // namespace
}  // namespace zv
