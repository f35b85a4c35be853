// The join operator on many open two-point polylines with three float point
// attributes and an unordered point group, all joined into one polyline
// (blend on, tolerance 1), against geo::buildSubset copying the same input
// with all its attributes and groups; and the two long cases that must stay
// linear in the chain length: a refinement at every joint (tolerance 0.5)
// and polylines sharing their end points joined with only-connected on.
// buildSubset shares every page of an unchanged copy; a second baseline
// numbers the points backwards so that every point page is written.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/build_subset.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "core/subset_plan.h"
#include "fixed_source.h"
#include "nodes/params/parm.h"
#include "sops/curves/join.h"

namespace zv {
namespace {

// count polylines; with shared ends polyline i runs from point i to i + 1,
// otherwise from point 2i to 2i + 1 at the place of point 2i + 2.
void buildLines(geo::Detail& d, int64_t count, bool sharedEnds) {
    const int64_t points = sharedEnds ? count + 1 : 2 * count;
    d.setPointCount(points);
    const char* names[] = {"a", "b", "c"};
    geo::Attribute* attributes[3];
    for (int32_t k = 0; k < 3; ++k) {
        attributes[k] =
            d.addAttribute(geo::AttributeOwner::Point, names[k], geo::Storage::Float, 1, 0, nullptr);
    }
    geo::ElementGroup* group = d.addGroup(geo::AttributeOwner::Point, "g", false, false);
    for (int64_t p = 0; p < points; ++p) {
        const int64_t along = sharedEnds ? p : p / 2 + p % 2;
        d.P()->setFromDouble(p, 0, static_cast<double>(along));
        d.P()->setFromDouble(p, 1, static_cast<double>(along % 7));
        for (int32_t k = 0; k < 3; ++k) {
            attributes[k]->setFromDouble(p, 0, 0.25 * k + 0.001 * static_cast<double>(p % 1000));
        }
        if (p % 3 != 0) {
            group->add(p);
        }
    }
    d.setVertexAndPrimitiveCounts(2 * count, count);
    for (int64_t i = 0; i < count; ++i) {
        d.setPrimitive(i, 2 * i, 2, false);
        d.setVertexPoint(2 * i, sharedEnds ? i : 2 * i);
        d.setVertexPoint(2 * i + 1, sharedEnds ? i + 1 : 2 * i + 1);
    }
}

enum Case : int32_t { kBlended = 0, kRefined = 1, kConnected = 2 };

struct JoinFixture {
    explicit JoinFixture(int32_t key) : source(&strings), node(2, TrackedString("join1"), &strings, 0) {
        const int64_t count = key / 4;
        const auto c = static_cast<Case>(key % 4);
        buildLines(*source.output(), count, c == kConnected);
        node.connect(0, &source, 0);
        if (c == kRefined) {
            node.findParm("tolerance")->setNumeric(0, 0.5);
        }
        if (c == kConnected) {
            node.findParm("onlyconnected")->setNumeric(0, 1);
        }
        fillPlan(plan, *source.output(), false);
        fillPlan(backwards, *source.output(), true);
    }

    static void fillPlan(geo::SubsetPlan& plan, const geo::Detail& in, bool reversed) {
        const int64_t last = in.pointCount() - 1;
        const auto number = [&](int64_t p) {
            return static_cast<int32_t>(reversed ? last - p : p);
        };
        for (int64_t p = 0; p < in.pointCount(); ++p) {
            plan.pointSources.push_back(number(p));
            plan.pointMap.push_back(number(p));
        }
        for (int64_t v = 0; v < in.vertexCount(); ++v) {
            plan.vertexSources.push_back(static_cast<int32_t>(v));
            plan.vertexPoints.push_back(number(in.vertexPoint.get(v, 0)));
        }
        for (int64_t i = 0; i < in.primitiveCount(); ++i) {
            plan.primitives.push_back({static_cast<int32_t>(i), static_cast<int32_t>(2 * i), 2, false});
        }
    }
    StringsTable strings;
    bench::FixedSource source;
    Join node;
    geo::SubsetPlan plan;
    geo::SubsetPlan backwards;
};

int32_t keyOf(int64_t count, Case c) {
    return static_cast<int32_t>(count * 4 + c);
}

void runJoin(benchmark::State& state, Case c) {
    JoinFixture& f = bench::fixtureFor<JoinFixture>(keyOf(state.range(0), c));
    for (auto _ : state) {
        f.node.cook();
        benchmark::DoNotOptimize(f.node.outputGeo(0)->pointCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_JoinBlended(benchmark::State& state) {
    runJoin(state, kBlended);
}

void BM_JoinRefined(benchmark::State& state) {
    runJoin(state, kRefined);
}

void BM_JoinConnected(benchmark::State& state) {
    runJoin(state, kConnected);
}

void runSubset(benchmark::State& state, bool backwards) {
    JoinFixture& f = bench::fixtureFor<JoinFixture>(keyOf(state.range(0), kBlended));
    const geo::Detail& in = *f.source.output();
    for (auto _ : state) {
        geo::Detail out(&f.strings);
        geo::buildSubset(out, in, backwards ? f.backwards : f.plan);
        benchmark::DoNotOptimize(out.pointCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_JoinSubsetBaseline(benchmark::State& state) {
    runSubset(state, false);
}

void BM_JoinSubsetCopyBaseline(benchmark::State& state) {
    runSubset(state, true);
}

BENCHMARK(BM_JoinBlended)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinSubsetBaseline)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinSubsetCopyBaseline)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinRefined)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinConnected)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
