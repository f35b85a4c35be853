// The copy-to-points operator: a 1,002-point sphere onto loose target points
// against a plain parallel loop that writes the same arrays, the growth with
// the number of copies, and string pieces where every target takes its own
// quad of the source.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/generators/grid.h"
#include "geo/generators/sphere.h"
#include "nodes/params/parm.h"
#include "sops/copy/copy_to_points.h"

namespace zv {
namespace {

using bench::FixedSource;

// The 27 rows include the two poles, which are single points: 25 rings of 40 points plus 2 make
// the 1,002 points.
void buildSphere(geo::Detail& d) {
    geo::generators::SphereShape shape;
    shape.rows = 27;
    shape.cols = 40;
    geo::generators::SphereBuilder().build(d, shape, nullptr);
}

// Lays n points on a lattice in X and Z, 100 to a row and 3 units apart. Point 250 lands at x = 50
// * 3 = 150 and z = 2 * 3 = 6. The Y component is not written.
void buildTargets(geo::Detail& d, int64_t n) {
    d.clear();
    d.setPointCount(n);
    for (int64_t i = 0; i < n; ++i) {
        d.P()->setFromDouble(i, 0, static_cast<double>(i % 100) * 3);
        d.P()->setFromDouble(i, 2, static_cast<double>(i / 100) * 3);
    }
}

// The bytes the output's arrays take: P, the vertex-to-point table and the
// three primitive tables.
int64_t outputBytes(const geo::Detail& d) {
    // A point takes three 4-byte floats, a vertex one 8-byte index, and a primitive three 8-byte
    // values for start, count and closed flag. The plain loop writes arrays of these same widths.
    return d.pointCount() * 12 + d.vertexCount() * 8 + d.primitiveCount() * 24;
}

// The table comes first so that it outlives the two sources and the node, which are all built with
// its address.
struct SphereOnPoints {
    StringsTable strings;
    FixedSource source{&strings};
    FixedSource target{&strings};
    CopyToPoints node{3, TrackedString("copytopoints1"), &strings, 0};

    explicit SphereOnPoints(int64_t targets) {
        buildSphere(*source.output());
        buildTargets(*target.output(), targets);
        // Input 0 takes the geometry to copy and input 1 the points to copy it onto.
        node.connect(0, &source, 0);
        node.connect(1, &target, 0);
    }
};

void BM_CopyToPointsSphere(benchmark::State& state) {
    SphereOnPoints b(state.range(0));
    // Cooked once before timing, so that one-off work of the first cook stays out of the result.
    b.node.cook();
    for (auto _ : state) {
        b.node.cook();
    }
    state.SetBytesProcessed(state.iterations() * outputBytes(*b.node.outputGeo(0)));
    // The output is emptied only after its size has been read for the byte rate. With 20,000
    // targets it holds 20,040,000 points.
    b.node.output()->clear();
}
BENCHMARK(BM_CopyToPointsSphere)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same arrays written by one parallel loop into fresh plain arrays.
void BM_PlainCopyLoop(benchmark::State& state) {
    // Everything the loop reads is first flattened into plain vectors, outside the timing, so the
    // measured part is only the arithmetic and the writes.
    StringsTable strings;
    geo::Detail sphere(&strings);
    buildSphere(sphere);
    geo::Detail targets(&strings);
    const int64_t copies = state.range(0);
    buildTargets(targets, copies);
    const int64_t np = sphere.pointCount();
    const int64_t nv = sphere.vertexCount();
    const int64_t nq = sphere.primitiveCount();
    std::vector<float> p(static_cast<size_t>(3 * np));
    std::vector<long long> vp(static_cast<size_t>(nv));
    std::vector<long long> start(static_cast<size_t>(nq));
    std::vector<long long> count(static_cast<size_t>(nq));
    std::vector<long long> closed(static_cast<size_t>(nq));
    std::vector<float> t(static_cast<size_t>(3 * copies));
    for (int64_t i = 0; i < np; ++i) {
        for (int k = 0; k < 3; ++k) {
            p[static_cast<size_t>(3 * i + k)] = static_cast<float>(sphere.P()->getAsDouble(i, k));
        }
    }
    for (int64_t i = 0; i < copies; ++i) {
        for (int k = 0; k < 3; ++k) {
            t[static_cast<size_t>(3 * i + k)] = static_cast<float>(targets.P()->getAsDouble(i, k));
        }
    }
    for (int64_t v = 0; v < nv; ++v) {
        vp[static_cast<size_t>(v)] = sphere.vertexPoint.get(v, 0);
    }
    for (int64_t q = 0; q < nq; ++q) {
        // The primitive's fields are split into three arrays, the layout the output uses, with the
        // closed flag widened to a 64-bit 0 or 1.
        const geo::PrimitiveInfo info = sphere.primitiveInfo(q);
        start[static_cast<size_t>(q)] = info.start;
        count[static_cast<size_t>(q)] = info.vertexCount;
        closed[static_cast<size_t>(q)] = info.closed ? 1 : 0;
    }
    for (auto _ : state) {
        // Left uninitialised: the loop writes every entry once.
        const auto outP = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(3 * np * copies));
        const auto outV = std::make_unique_for_overwrite<long long[]>(static_cast<size_t>(nv * copies));
        const auto outS = std::make_unique_for_overwrite<long long[]>(static_cast<size_t>(nq * copies));
        const auto outC = std::make_unique_for_overwrite<long long[]>(static_cast<size_t>(nq * copies));
        const auto outX = std::make_unique_for_overwrite<long long[]>(static_cast<size_t>(nq * copies));
        // Work is split by copy. Each copy writes its own slice of every output array, so the
        // threads need no locking.
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, copies), [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t c = r.begin(); c < r.end(); ++c) {
                // The slice of copy c starts after the floats of the copies before it: with 1,002
                // points, copy 2 starts at 3 * 1002 * 2 = 6012.
                const size_t cp = static_cast<size_t>(3 * np * c);
                for (int64_t i = 0; i < 3 * np; ++i) {
                    // The remainder i % 3 picks the matching component of the target's position.
                    // Float 7 is the Y of point 2, so it gets the target's Y.
                    outP[cp + static_cast<size_t>(i)] =
                        p[static_cast<size_t>(i)] + t[static_cast<size_t>(3 * c + i % 3)];
                }
                for (int64_t v = 0; v < nv; ++v) {
                    // Point numbers move up by the points of the earlier copies: source point 5
                    // becomes 5 + 1002 * 2 = 2009 in copy 2.
                    outV[static_cast<size_t>(nv * c + v)] = vp[static_cast<size_t>(v)] + np * c;
                }
                for (int64_t q = 0; q < nq; ++q) {
                    const size_t o = static_cast<size_t>(nq * c + q);
                    // Starts are vertex numbers, so they shift by nv per copy. Counts and closed
                    // flags do not depend on the copy and are repeated as they are.
                    outS[o] = start[static_cast<size_t>(q)] + nv * c;
                    outC[o] = count[static_cast<size_t>(q)];
                    outX[o] = closed[static_cast<size_t>(q)];
                }
            }
        });
        // Letting the pointers escape keeps the compiler from dropping arrays that nothing reads
        // afterwards.
        benchmark::DoNotOptimize(outP.get());
        benchmark::DoNotOptimize(outV.get());
        benchmark::DoNotOptimize(outS.get());
        benchmark::DoNotOptimize(outC.get());
        benchmark::DoNotOptimize(outX.get());
    }
    // The byte weights are those of outputBytes, times the number of copies, so the rate compares
    // directly with the operator's.
    state.SetBytesProcessed(state.iterations() * (np * 12 + nv * 8 + nq * 24) * copies);
}
BENCHMARK(BM_PlainCopyLoop)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A grid of n quads, each primitive named by its number, onto n points
// named alike: every copy is one quad.
void BM_CopyToPointsStringPieces(benchmark::State& state) {
    const int64_t n = state.range(0);
    StringsTable strings;
    FixedSource source{&strings};
    FixedSource target{&strings};
    geo::generators::GridShape shape;
    shape.rows = 101;
    // With 101 rows there are 100 quads across, so n / 100 + 1 columns give n quads: 10,000 needs
    // 101 columns and 100,000 needs 1,001. This holds only when n is a multiple of 100, and the
    // naming loop below relies on it.
    shape.cols = static_cast<int32_t>(n / 100 + 1);
    geo::generators::buildGrid(*source.output(), shape, nullptr);
    buildTargets(*target.output(), n);
    geo::Detail& src = *source.output();
    geo::Detail& tgt = *target.output();
    geo::Attribute* names =
        src.addAttribute(geo::AttributeOwner::Primitive, "name", geo::Storage::String, 1, 0, nullptr);
    geo::Attribute* ids =
        tgt.addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::String, 1, 0, nullptr);
    // One loop names both sides, because the grid has n primitives and the target n points. Equal
    // numbers get equal text, which pairs primitive i with point i.
    for (int64_t i = 0; i < n; ++i) {
        const std::string text = "piece" + std::to_string(i);
        // A string attribute stores an int per element, the index addString returns. Each
        // attribute is given its own index for the text, so the two are not assumed to match.
        std::get<geo::PageAttribute<int>>(names->values).set(i, 0, names->addString(text));
        std::get<geo::PageAttribute<int>>(ids->values).set(i, 0, ids->addString(text));
    }
    CopyToPoints node{3, TrackedString("copytopoints1"), &strings, 0};
    node.connect(0, &source, 0);
    node.connect(1, &target, 0);
    // With matching on, each target takes only its own quad, so n = 10,000 gives 10,000 quads and
    // not 100 million.
    node.findParm("useidattrib")->setNumeric(0, 1);
    node.cook();
    for (auto _ : state) {
        node.cook();
    }
    // An item is one target, which is also one copied quad.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CopyToPointsStringPieces)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
