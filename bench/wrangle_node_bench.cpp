// The attribwrangle node's whole cook with its program cached: a memory-bound
// snippet against a hand-written operator on the same paged attributes, a
// compute-bound snippet on all cores and on one thread, the same cook on the
// scalar target against the widest (each in a child process, since a
// process fills its kernel table once, and checking that every target gives
// the same bits), and point searches and geometry edits at two scales.
#include <benchmark/benchmark.h>

#include <hwy/targets.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "geo/generators/grid.h"
#include "nodes/params/parm.h"
#include "nodes/sop_node.h"
#include "sops/attributes/attrib_wrangle.h"
#include "wrangle/kernels/kernels.h"

extern char** environ;

namespace zv {
namespace {

using bench::FixedSource;
using geo::AttributeOwner;
using geo::kPageMask;
using geo::kPageShift;
using geo::kPageSize;
using geo::PageAttribute;

constexpr const char* kAddNormal = "@P += @N * 0.1;";
constexpr const char* kComputeBound = "@Cd = set(noise(@P * 4), sin(@P.x * 7), sqrt(abs(@P.z)));";
constexpr const char* kExactArithmetic = "@P = @P * 2 + @N * 0.5; i@k = int(@P.x * 100) % 7;";
constexpr const char* kNoiseOnly = "f@n = noise(@P * 4); f@o = onoise(@P * 4); v@nv = noise(@P * 2 - @N);";
constexpr const char* kNearPoints = "int n[] = nearpoints(0, @P, 0.2, 8); i@c = len(n);";
constexpr const char* kAddPolylines =
    "int p = addpoint(0, @P + {0, 1, 0}); int pr = addprim(0, \"polyline\"); addvertex(0, pr, @ptnum); "
    "addvertex(0, pr, p);";

// The benchmark argument is the number of threads, 0 for all cores.
tbb::global_control threadLimit(int64_t threads) {
    return tbb::global_control(
        tbb::global_control::max_allowed_parallelism,
        threads > 0 ? static_cast<size_t>(threads) : static_cast<size_t>(tbb::info::default_concurrency()));
}

float seedValue(int64_t i, int c) {
    return static_cast<float>((i * 7 + c * 13) % 1000) * 0.01f - 5.0f;
}

PageAttribute<float>& floatValues(geo::Attribute* a) {
    return std::get<PageAttribute<float>>(a->values);
}

// count points with varied positions and unit-length-free normals "N".
void buildPointsWithNormals(geo::Detail& d, int64_t count) {
    d.setPointCount(count);
    PageAttribute<float>& p = d.positions();
    PageAttribute<float>& n =
        floatValues(d.addAttribute(AttributeOwner::Point, "N", geo::Storage::Float, 3, 0, nullptr));
    geo::parallelForPages(count, [&](int64_t first, int64_t last) {
        p.writePageRange(first, last, [&](int64_t b, int64_t e, float* page) {
            for (int64_t i = b; i < e; ++i) {
                for (int c = 0; c < 3; ++c) {
                    page[(i & kPageMask) * 3 + c] = seedValue(i, c);
                }
            }
        });
        n.writePageRange(first, last, [&](int64_t b, int64_t e, float* page) {
            for (int64_t i = b; i < e; ++i) {
                for (int c = 0; c < 3; ++c) {
                    page[(i & kPageMask) * 3 + c] = seedValue(i + 1, c) * 0.2f;
                }
            }
        });
    });
}

// A square grid of side points over 10 x 10 units.
void buildGrid(geo::Detail& d, int32_t side) {
    geo::generators::GridShape shape;
    shape.rows = side;
    shape.cols = side;
    shape.size[0] = 10;
    shape.size[1] = 10;
    geo::generators::buildGrid(d, shape, nullptr);
}

// A wrangle node over points on a fixed source; the first cook compiles and
// caches the program.
struct WrangleRig {
    StringsTable strings;
    FixedSource source{&strings};
    AttribWrangle node{2, TrackedString("attribwrangle"), &strings, 0};

    explicit WrangleRig(const char* snippet) {
        node.connect(0, &source, 0);
        node.findParm("snippet")->setString(0, TrackedString(snippet));
    }

    // An empty text when the cook succeeded.
    std::string cook() {
        try {
            node.cook();
        } catch (const CookError& e) {
            node.releaseCookBuffers();
            return e.message ? e.message : "cook failed";
        }
        node.releaseCookBuffers();
        return {};
    }

    const geo::Detail& output() const { return *node.output(); }
};

// Cooks once before timing; false (with the run skipped) when that cook
// fails or check finds its output wrong.
template <class Check>
bool warmUp(benchmark::State& state, WrangleRig& rig, Check&& check) {
    const std::string error = rig.cook();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    if (!check(*rig.source.output(), rig.output())) {
        state.SkipWithError("the first cook gave a wrong output");
        return false;
    }
    return true;
}

bool near(float a, float b) {
    return std::abs(a - b) <= 1e-4f * std::max(1.0f, std::abs(b));
}

// Timed cooks on the program of the first.
void cookLoop(benchmark::State& state, WrangleRig& rig, int64_t elements) {
    for (auto _ : state) {
        rig.node.cook();
        rig.node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * elements);
    if (rig.node.compileCount() != 1) {
        state.SkipWithError("the program was compiled again");
    }
}

// P += N * 0.1 as a hand-written operator: the input copied with its pages
// shared, then each P page made private and updated in a page-parallel loop.
class HandAddNormal : public SopNode {
public:
    explicit HandAddNormal(StringsTable* strings)
        : SopNode(3, TrackedString("handaddnormal"), strings, 0, 1, 1) {}

    void cook() override {
        if (!copyInputGeometry(*this, 0)) {
            throw CookError{"no input"};
        }
        geo::Detail& d = writableOutput();
        PageAttribute<float>& p = d.positions();
        const PageAttribute<float>& n = floatValues(d.findAttribute(AttributeOwner::Point, "N"));
        p.renewDataId();
        geo::parallelForPages(d.pointCount(), [&](int64_t first, int64_t last) {
            for (int64_t b = first; b < last; b += kPageSize) {
                const int64_t values = (std::min(last, b + kPageSize) - b) * 3;
                geo::PageSlot& ps = p.slot(b >> kPageShift);
                p.prepareRangeWrite(ps, false);
                float* pv = PageAttribute<float>::pageValues(ps);
                const geo::PageSlot& ns = n.slot(b >> kPageShift);
                if (geo::isConstantSlot(ns)) {
                    float step[3];
                    for (int c = 0; c < 3; ++c) {
                        step[c] = PageAttribute<float>::constantComponent(ns, c, 3) * 0.1f;
                    }
                    for (int64_t j = 0; j < values; j += 3) {
                        for (int c = 0; c < 3; ++c) {
                            pv[j + c] += step[c];
                        }
                    }
                } else {
                    const float* nv = PageAttribute<float>::pageValues(ns);
                    for (int64_t j = 0; j < values; ++j) {
                        pv[j] += nv[j] * 0.1f;
                    }
                }
            }
        });
    }
};

// Second benchmark argument: points, 1M (the data of a cook in the cache
// levels) or 10M (in main memory).
constexpr int64_t kSmallCount = 1'000'000;
constexpr int64_t kLargeCount = 10'000'000;

// Whether the output's P is the input's P + N * 0.1 at a few points.
bool addedNormals(const geo::Detail& in, const geo::Detail& out) {
    const PageAttribute<float>& p0 = floatValues(in.P());
    const PageAttribute<float>& n = floatValues(in.findAttribute(AttributeOwner::Point, "N"));
    const PageAttribute<float>& p1 = floatValues(out.P());
    for (const int64_t i : {int64_t{0}, int64_t{12345}, in.pointCount() - 1}) {
        for (int c = 0; c < 3; ++c) {
            if (!near(p1.get(i, c), p0.get(i, c) + n.get(i, c) * 0.1f)) {
                return false;
            }
        }
    }
    return true;
}

void BM_WrangleAddNormal(benchmark::State& state) {
    const tbb::global_control limit = threadLimit(state.range(0));
    WrangleRig rig(kAddNormal);
    buildPointsWithNormals(*rig.source.output(), state.range(1));
    if (warmUp(state, rig, addedNormals)) {
        cookLoop(state, rig, state.range(1));
    }
}
BENCHMARK(BM_WrangleAddNormal)
    ->ArgsProduct({{0, 1}, {kSmallCount, kLargeCount}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_HandAddNormal(benchmark::State& state) {
    const tbb::global_control limit = threadLimit(state.range(0));
    StringsTable strings;
    FixedSource source(&strings);
    buildPointsWithNormals(*source.output(), state.range(1));
    HandAddNormal node(&strings);
    node.connect(0, &source, 0);
    for (auto _ : state) {
        node.cook();
        node.releaseCookBuffers();
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_HandAddNormal)
    ->ArgsProduct({{0, 1}, {kSmallCount, kLargeCount}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

constexpr int64_t kComputeCount = 2'000'000;

// The sine and square root components of Cd at a few points.
bool computedColours(const geo::Detail& in, const geo::Detail& out) {
    const geo::Attribute* cd = out.findAttribute(AttributeOwner::Point, "Cd");
    if (!cd || cd->tupleSize != 3 || cd->storage != geo::Storage::Float) {
        return false;
    }
    const PageAttribute<float>& p = floatValues(in.P());
    const PageAttribute<float>& c = std::get<PageAttribute<float>>(cd->values);
    for (const int64_t i : {int64_t{1}, int64_t{777}, in.pointCount() - 1}) {
        if (!near(c.get(i, 1), std::sin(p.get(i, 0) * 7)) ||
            !near(c.get(i, 2), std::sqrt(std::abs(p.get(i, 2))))) {
            return false;
        }
    }
    return true;
}

void BM_WrangleComputeBound(benchmark::State& state) {
    const tbb::global_control limit = threadLimit(state.range(0));
    WrangleRig rig(kComputeBound);
    buildPointsWithNormals(*rig.source.output(), kComputeCount);
    if (warmUp(state, rig, computedColours)) {
        cookLoop(state, rig, kComputeCount);
    }
    state.SetLabel(wrangle::simdTargetName());
}
BENCHMARK(BM_WrangleComputeBound)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Targets in a child process: the probe pins the target given in this
// variable before anything fills the kernel table, prints one result line
// and is registered only in such a child.
constexpr const char* kTargetVariable = "ZV_WRANGLE_BENCH_TARGET";
constexpr const char* kProbeName = "BM_WrangleTargetProbe";
constexpr const char* kProbeTag = "zv-target-probe";
constexpr int64_t kExactCount = 200'000;
constexpr int kProbeCooks = 5;

uint64_t mixBits(uint64_t hash, uint32_t word) {
    return (hash ^ word) * 1099511628211ull;
}

// The bits of every value of the named point attributes, in order.
uint64_t pointDigest(const geo::Detail& d, std::initializer_list<const char*> names) {
    uint64_t hash = 14695981039346656037ull;
    for (const char* name : names) {
        const geo::Attribute* a = d.findAttribute(AttributeOwner::Point, name);
        if (!a) {
            return 0;
        }
        std::visit(
            [&](const auto& store) {
                for (int64_t i = 0; i < d.pointCount(); ++i) {
                    for (int64_t c = 0; c < a->tupleSize; ++c) {
                        const auto v = store.get(i, c);
                        if constexpr (sizeof(v) == 4) {
                            hash = mixBits(hash, std::bit_cast<uint32_t>(v));
                        } else {
                            const auto bits = std::bit_cast<uint64_t>(v);
                            hash = mixBits(mixBits(hash, static_cast<uint32_t>(bits)),
                                           static_cast<uint32_t>(bits >> 32));
                        }
                    }
                }
            },
            a->values);
    }
    return hash;
}

// Digest of one cook of snippet over the exact-count points; 0 on failure.
uint64_t cookDigest(const char* snippet, std::initializer_list<const char*> names) {
    WrangleRig rig(snippet);
    buildPointsWithNormals(*rig.source.output(), kExactCount);
    return rig.cook().empty() ? pointDigest(rig.output(), names) : 0;
}

// Fastest of a few cooks of the compute-bound snippet, in milliseconds.
double computeBoundMilliseconds() {
    WrangleRig rig(kComputeBound);
    buildPointsWithNormals(*rig.source.output(), kComputeCount);
    if (!rig.cook().empty()) {
        return -1;
    }
    double best = 1e30;
    for (int i = 0; i < kProbeCooks; ++i) {
        const auto start = std::chrono::steady_clock::now();
        rig.node.cook();
        rig.node.releaseCookBuffers();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void targetProbe(benchmark::State& state) {
    hwy::SetSupportedTargetsForTest(std::strtoll(std::getenv(kTargetVariable), nullptr, 10));
    const uint64_t exact = cookDigest(kExactArithmetic, {"P", "k"});
    const uint64_t noise = cookDigest(kNoiseOnly, {"n", "o", "nv"});
    const double ms = computeBoundMilliseconds();
    std::printf("%s %s %llu %llu %.3f\n", kProbeTag, wrangle::simdTargetName(),
                static_cast<unsigned long long>(exact), static_cast<unsigned long long>(noise), ms);
    std::fflush(stdout);
    for (auto _ : state) {
    }
}

[[maybe_unused]] const bool kProbeRegistered = [] {
    if (std::getenv(kTargetVariable)) {
        benchmark::RegisterBenchmark(kProbeName, targetProbe)->Iterations(1);
    }
    return true;
}();

struct ProbeResult {
    std::string name;
    unsigned long long exact = 0;
    unsigned long long noise = 0;
    double ms = -1;
};

[[noreturn]] void abortWith(const std::string& message) {
    std::fprintf(stderr, "wrangle_node_bench: %s\n", message.c_str());
    std::abort();
}

// Runs this program again with only the probe, pinned to target.
ProbeResult runProbe(int64_t target) {
    int out[2];
    if (pipe(out) != 0) {
        abortWith("no pipe for the target probe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string filter = std::string("--benchmark_filter=^") + kProbeName;
    std::string program = "/proc/self/exe";
    char* argv[] = {program.data(), filter.data(), nullptr};
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        variables.emplace_back(*e);
    }
    variables.push_back(std::string(kTargetVariable) + "=" + std::to_string(target));
    std::vector<char*> envp;
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof(buffer))) > 0;) {
        text.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        abortWith("the target probe for " + std::string(hwy::TargetName(target)) + " failed");
    }
    const size_t at = text.find(kProbeTag);
    char name[64] = {};
    ProbeResult r;
    if (at == std::string::npos || std::sscanf(text.c_str() + at + std::string_view(kProbeTag).size(),
                                               "%63s %llu %llu %lf", name, &r.exact, &r.noise, &r.ms) != 4) {
        abortWith("no result from the target probe for " + std::string(hwy::TargetName(target)));
    }
    r.name = name;
    return r;
}

// Every target this build has and this processor runs, widest first; aborts
// unless all give the same bits and a timing.
const std::vector<ProbeResult>& probeResults() {
    static const std::vector<ProbeResult> results = [] {
        std::vector<ProbeResult> out;
        for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
            out.push_back(runProbe(target));
        }
        for (const ProbeResult& r : out) {
            if (r.exact == 0 || r.noise == 0 || r.ms < 0) {
                abortWith("a cook failed on " + r.name);
            }
            if (r.exact != out.front().exact) {
                abortWith("arithmetic results differ between " + out.front().name + " and " + r.name);
            }
            if (r.noise != out.front().noise) {
                abortWith("noise results differ between " + out.front().name + " and " + r.name);
            }
        }
        return out;
    }();
    return results;
}

// The compute-bound cook on the widest target in this process, with each
// target's fastest cook from its child and the widest's speed-up over scalar.
void BM_WrangleTargets(benchmark::State& state) {
    const std::vector<ProbeResult>& results = probeResults();
    WrangleRig rig(kComputeBound);
    buildPointsWithNormals(*rig.source.output(), kComputeCount);
    if (!warmUp(state, rig, computedColours)) {
        return;
    }
    cookLoop(state, rig, kComputeCount);
    for (const ProbeResult& r : results) {
        state.counters["ms_" + r.name] = r.ms;
    }
    state.counters["speedup"] = results.back().ms / results.front().ms;
    state.SetLabel(results.front().name + " vs " + results.back().name);
}
BENCHMARK(BM_WrangleTargets)->UseRealTime()->Unit(benchmark::kMillisecond);

// At both scales a grid point has more than 8 others within 0.2.
bool eightFound(const geo::Detail& in, const geo::Detail& out) {
    const geo::Attribute* c = out.findAttribute(AttributeOwner::Point, "c");
    if (!c || c->storage != geo::Storage::Int) {
        return false;
    }
    const PageAttribute<int>& counts = std::get<PageAttribute<int>>(c->values);
    return counts.get(0, 0) == 8 && counts.get(in.pointCount() / 2, 0) == 8;
}

// Grids of about 100k and 1M points.
void BM_WrangleNearPoints(benchmark::State& state) {
    WrangleRig rig(kNearPoints);
    buildGrid(*rig.source.output(), static_cast<int32_t>(state.range(0)));
    if (warmUp(state, rig, eightFound)) {
        cookLoop(state, rig, rig.output().pointCount());
    }
}
BENCHMARK(BM_WrangleNearPoints)->Arg(316)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WrangleAddPolylines(benchmark::State& state) {
    WrangleRig rig(kAddPolylines);
    buildGrid(*rig.source.output(), static_cast<int32_t>(state.range(0)));
    const auto added = [](const geo::Detail& in, const geo::Detail& out) {
        return out.pointCount() == 2 * in.pointCount() &&
               out.primitiveCount() == in.primitiveCount() + in.pointCount() &&
               out.vertexCount() == in.vertexCount() + 2 * in.pointCount();
    };
    if (warmUp(state, rig, added)) {
        cookLoop(state, rig, rig.source.output()->pointCount());
    }
}
BENCHMARK(BM_WrangleAddPolylines)->Arg(316)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
