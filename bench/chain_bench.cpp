// The chain operator laying an 8-point cube along 100 straight curves:
// 100,000 placements with deformation and fusing off, against the private
// copy alone on the same piece library and equivalent template points (the
// six attributes of the chain's own); 1,000,000 placements in both global
// modes; the default global mode (deformation and fusing on) at 100,000 with
// each of the two private stages alone, whose differences give their shares.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <variant>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "fixed_source.h"
#include "nodes/params/parm.h"
#include "sops/copy/copy_to_points.h"
#include "sops/deform/chain.h"
#include "sops/internal_node.h"

namespace zv {
namespace {

// Measures how long it takes to repeat a small cube along many straight lines, and how that time
// splits between the stages of the work. The chain benchmarks go through runChain, which sets the
// mode and the two switches on a fixture and then cooks it repeatedly. The copy benchmark instead
// prepares by hand the piece library and template points that the copy stage takes, and runs that
// stage as an inner node. Its counts match the chain's only while both fixtures derive the pieces
// per curve from kCurves in the same way.
constexpr int32_t kCurves = 100;

void setNumber(NodeBase& node, const char* name, double value) {
    // The name must be one the node has, because the result of findParm is used directly.
    node.findParm(name)->setNumeric(0, value);
}

// A unit cube spanning z 0..1 (8 points, 6 quads).
void buildCube(geo::Detail& d, double zOffset) {
    d.setPointCount(8);
    for (int32_t p = 0; p < 8; ++p) {
        // The bits of the point number are its coordinates: point 5 is binary 101, so x is 1, y is
        // 0 and z is 1 before the offset.
        d.P()->setFromDouble(p, 0, p & 1);
        d.P()->setFromDouble(p, 1, (p >> 1) & 1);
        d.P()->setFromDouble(p, 2, ((p >> 2) & 1) + zOffset);
    }
    // Seen from outside, each face runs clockwise, so the cube has one consistent orientation; a
    // changed face has to keep that direction.
    const int32_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                 {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    d.setVertexAndPrimitiveCounts(24, 6);
    for (int32_t f = 0; f < 6; ++f) {
        d.setPrimitive(f, 4 * f, 4, true);
        for (int32_t v = 0; v < 4; ++v) {
            d.setVertexPoint(4 * f + v, faces[f][v]);
        }
    }
}

// Straight polylines along Z, 2 apart in X, each fitting `perCurve` unit pieces.
void buildChainCurves(geo::Detail& d, int64_t perCurve) {
    d.setPointCount(2 * kCurves);
    d.setVertexAndPrimitiveCounts(2 * kCurves, kCurves);
    for (int32_t c = 0; c < kCurves; ++c) {
        d.P()->setFromDouble(2 * c, 0, 2.0 * c);
        d.P()->setFromDouble(2 * c + 1, 0, 2.0 * c);
        // The half unit leaves slack at the end: with 1000 pieces per curve the line is 1000.5
        // long, which holds 1000 whole unit pieces and no further one.
        d.P()->setFromDouble(2 * c + 1, 2, static_cast<double>(perCurve) + 0.5);
        d.setPrimitive(c, 2 * c, 2, false);
        d.setVertexPoint(2 * c, 2 * c);
        d.setVertexPoint(2 * c + 1, 2 * c + 1);
    }
}

struct ChainFixture {
    explicit ChainFixture(int32_t placements)
        : shapes(&strings), paths(&strings), chain(2, TrackedString("chain"), &strings, 0) {
        buildCube(*shapes.output(), 0.0);
        // Integer division drops a remainder: 150 placements would give one piece per curve, 100
        // in all, and fewer than 100 would give none.
        buildChainCurves(*paths.output(), placements / kCurves);
        chain.connect(0, &shapes, 0);
        chain.connect(1, &paths, 0);
    }
    StringsTable strings;
    bench::FixedSource shapes;
    bench::FixedSource paths;
    Chain chain;
};

void runChain(benchmark::State& state, int globalMode, bool deform, bool fuse) {
    ChainFixture& f = bench::fixtureFor<ChainFixture>(static_cast<int32_t>(state.range(0)));
    // All three parameters are set on every call, so a result doesn't depend on what another
    // benchmark left in a fixture of the same size.
    setNumber(f.chain, "globalmode", globalMode);
    setNumber(f.chain, "enabledeformation", deform ? 1 : 0);
    setNumber(f.chain, "fuserepeats", fuse ? 1 : 0);
    for (auto _ : state) {
        f.chain.cook();
        benchmark::DoNotOptimize(f.chain.output()->pointCount());
    }
    // A cube has 8 points, so 100,000 placements come to 800,000 points while nothing is fused; a
    // lower count shows the effect of fusing.
    state.counters["points"] = static_cast<double>(f.chain.output()->pointCount());
}

void BM_ChainStraight(benchmark::State& state) {
    runChain(state, 0, false, false);
}
void BM_ChainPivots(benchmark::State& state) {
    runChain(state, 1, false, false);
}
void BM_ChainDefault(benchmark::State& state) {
    runChain(state, 0, true, true);
}
// The time of this benchmark less that of BM_ChainStraight at the same count is the share of
// deformation; BM_ChainFuseOnly gives the share of fusing in the same way.
void BM_ChainDeformOnly(benchmark::State& state) {
    runChain(state, 0, true, false);
}
void BM_ChainFuseOnly(benchmark::State& state) {
    runChain(state, 0, false, true);
}

// The library as the chain builds it (the cube centred on z 0 with
// "__class" 0 and "__class_raw" "0") and one template point per placement
// with the chain's six attributes.
struct CopyFixture {
    explicit CopyFixture(int32_t placements) : library(&strings), points(&strings) {
        buildCube(library, -0.5);
        library.addAttribute(geo::AttributeOwner::Primitive, "__class", geo::Storage::Int, 1, 0, nullptr);
        geo::Attribute* raw = library.addAttribute(geo::AttributeOwner::Primitive, "__class_raw",
                                                   geo::Storage::String, 1, 0, nullptr);
        // A string attribute stores integer indices, so the text is added once and its index is
        // written to every primitive. std::get throws if the values aren't held as int pages.
        const int32_t zero = raw->addString("0");
        for (int64_t prim = 0; prim < library.primitiveCount(); ++prim) {
            std::get<geo::PageAttribute<int>>(raw->values).set(prim, 0, zero);
        }
        const int64_t perCurve = placements / kCurves;
        // Rounded down to a whole number of pieces per curve, as in ChainFixture. If perCurve is
        // 0, n is 0 too, so the loop below never divides by it.
        const int64_t n = perCurve * kCurves;
        points.setPointCount(n);
        using geo::AttributeOwner;
        using geo::Storage;
        geo::Attribute* cls =
            points.addAttribute(AttributeOwner::Point, "__class", Storage::Int, 1, 0, nullptr);
        geo::Attribute* chunk =
            points.addAttribute(AttributeOwner::Point, "__chunklen", Storage::Float, 1, 0, nullptr);
        geo::Attribute* index =
            points.addAttribute(AttributeOwner::Point, "__index", Storage::Int, 1, 0, nullptr);
        geo::Attribute* orient = points.addAttribute(AttributeOwner::Point, "orient", Storage::Float, 4,
                                                     geo::kTypeInfoQuaternion, nullptr);
        geo::Attribute* pscale =
            points.addAttribute(AttributeOwner::Point, "pscale", Storage::Float, 1, 0, nullptr);
        geo::Attribute* curve =
            points.addAttribute(AttributeOwner::Point, "__curve_num_chain", Storage::Int, 1, 0, nullptr);
        for (int64_t p = 0; p < n; ++p) {
            // With 1000 pieces per curve, point 2345 gets z 345.5, index 345 and curve 2. The cube
            // reaches half a unit either side of its centre, so this copy fills z 345 to 346.
            points.P()->setFromDouble(p, 2, static_cast<double>(p % perCurve) + 0.5);
            cls->setFromDouble(p, 0, 0);
            chunk->setFromDouble(p, 0, 1);
            index->setFromDouble(p, 0, static_cast<double>(p % perCurve));
            // Only the fourth component is written; with the other three at zero it is the
            // quaternion of no rotation.
            orient->setFromDouble(p, 3, 1);
            pscale->setFromDouble(p, 0, 1);
            curve->setFromDouble(p, 0, static_cast<double>(p / perCurve));
        }
    }
    StringsTable strings;
    geo::Detail library;
    geo::Detail points;
};

void BM_ChainCopyAlone(benchmark::State& state) {
    CopyFixture& f = bench::fixtureFor<CopyFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        // The inner node is made anew in each iteration, so the time includes building it and
        // setting its parameters as well as the cook.
        InternalNode<CopyToPoints> inner(3, &f.strings, 2);
        inner.setInput(0, f.library);
        inner.setInput(1, f.points);
        inner.setToggle("useidattrib", 0, true);
        inner.setString("idattrib", 0, "__class");
        // Makes the three numbered groups of parameters that the calls below fill in, so it comes
        // before them. Group 1 takes everything but the names marked ^, while Alpha and v have
        // groups 2 and 3 to themselves.
        inner.setInstanceCount("targetattribs", 3);
        inner.setString("applyattribs1", 0,
                        "*,^v,^Alpha,^N,^up,^pscale,^scale,^orient,^rot,^pivot,^trans,^transform");
        inner.setNumeric("applymethod2", 0, 2);
        inner.setString("applyattribs2", 0, "Alpha");
        inner.setNumeric("applymethod3", 0, 3);
        inner.setString("applyattribs3", 0, "v");
        TrackedString text;
        if (!inner.cook(text)) {
            // The loop has to be left after an error is reported, as there is no output to go on
            // with.
            state.SkipWithError(text.c_str());
            break;
        }
        geo::Detail result(&f.strings);
        // Taking the result into a separate detail is part of the measured work.
        result = *inner.output();
        benchmark::DoNotOptimize(result.pointCount());
    }
}

BENCHMARK(BM_ChainStraight)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainPivots)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The copy runs only at 100,000 placements, so it is to be compared with the chain times of that
// size.
BENCHMARK(BM_ChainCopyAlone)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainDefault)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainDeformOnly)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainFuseOnly)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
