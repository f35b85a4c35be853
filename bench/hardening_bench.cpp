// Growth of the costs that must stay linear: loading a long chain of nodes,
// expression-driven multiparm counts, evaluating long ch() chains, adding
// spare parameters that read each other and renaming the node they name.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nodes/ch/manager.h"
#include "nodes/node_base.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"
#include "session/graph_load.h"
#include "session/session.h"
#include "session/spare_parm_template.h"

namespace {

// Builds the JSON text of a geo container holding a single file of xform nodes, each wired to the
// one before. With nodes = 2, n0 has no inputs and n1 takes output 0 of n0 on its input 0. The
// "nodes" array stays open until the return adds the closing brackets.
std::string chainDocument(int64_t nodes) {
    std::string text =
        R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"})";
    for (int64_t i = 0; i < nodes; ++i) {
        text += R"(, {"path": "/obj/g/n)" + std::to_string(i) + R"(", "type": "xform")";
        // n0 has no predecessor, so its entry carries no "inputs" key. The others name a node that
        // already stands earlier in the text.
        if (i > 0) {
            text += R"(, "inputs": [{"input": 0, "from": "/obj/g/n)" + std::to_string(i - 1) +
                    R"(", "output": 0}])";
        }
        text += "}";
    }
    return text + "]}";
}

// The ramp's value is given as an expression whose text is the count, so 5000 becomes {"expr":
// "5000"} and the instance count has to come from evaluating it.
std::string rampDocument(int64_t instances) {
    return R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo", )"
           R"("spare": [{"name": "ramp", "type": "rampfloat", "label": "Ramp"}], )"
           R"("parms": {"ramp": {"expr": ")" +
           std::to_string(instances) + R"("}}}]})";
}

// Loads the document into a fresh session per iteration; making and closing
// the session are not timed.
void loadEachIteration(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the session can be destroyed by reset() while the timer is
        // paused, not at the end of the scope.
        auto session = std::make_unique<zv::Session>(0);
        state.ResumeTiming();
        if (zv::loadGraph(*session, text, false) != zv::Result::Success) {
            state.SkipWithError("load failed");
        }
        state.PauseTiming();
        session.reset();
        // The timer must be running again here, because the next iteration starts by pausing it.
        state.ResumeTiming();
    }
}

void BM_LoadChainedNodes(benchmark::State& state) {
    // The text is built once, as an argument, before the timed loop starts.
    loadEachIteration(state, chainDocument(state.range(0)));
}
// Ten times the nodes should take about ten times as long; a much larger ratio means the load is
// no longer linear.
BENCHMARK(BM_LoadChainedNodes)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MultiparmCountFromExpression(benchmark::State& state) {
    loadEachIteration(state, rampDocument(state.range(0)));
}
BENCHMARK(BM_MultiparmCountFromExpression)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The least a concrete node needs: it only lends its parameter list to Chain and cooks nothing.
class ChainNode : public zv::NodeBase {
public:
    ChainNode() : NodeBase(1, TrackedString("n"), 0, 0, 1) {}
    void cook() override {}
    bool acceptsChildren() const override { return false; }
    int nodeType() const override { return zv::kGeometryOperator; }
};

// Parameters p0 ... p<n-1> on one node, each p<i> = ch("p<i-1>") + 1.
struct Chain {
    // Adds the parameters first and the expressions second. p0 gets no expression and keeps its
    // default of 1, so p<i> evaluates to i + 1: three links give 1, 2 and 3. links must be at
    // least 1, since the last parameter is evaluated at the end.
    explicit Chain(int64_t links) {
        for (int64_t i = 0; i < links; ++i) {
            const std::string name = "p" + std::to_string(i);
            // These pointers are kept while more parameters are added, so the list must not move a
            // parameter once it has been handed out.
            parms.push_back(node.parms()
                                .add(zv::params::Template(zv::params::kTypeFloat, 1, name.c_str(),
                                                          name.c_str(), TrackedVector<double>{1.0}))
                                .parm);
        }
        for (int64_t i = 1; i < links; ++i) {
            const std::string text = "ch(\"p" + std::to_string(i - 1) + "\") + 1";
            manager.setExpression(&node, parms[static_cast<size_t>(i)], 0, text, nullptr);
        }
        // The parser compiles an expression on its first evaluation.
        double value = 0.0;
        // Evaluating the last link reaches back through the whole chain, which keeps the compiling
        // of the expressions out of the timed loop.
        manager.evaluate(parms.back(), 0, value);
    }

    ChainNode node;
    std::vector<zv::params::Parm*> parms;
    // Resolves a name by its number: the first character is skipped unchecked and the digits after
    // it index parms, so "p12" gives parms[12]. Names that are too short, lack a number or are out
    // of range return false. The lambda captures this, so a Chain must stay where it was built.
    zv::ch::Manager manager{[this](zv::NodeBase* from, const TrackedString& path, zv::ch::ParmRef& ref) {
        size_t index = 0;
        const std::string_view text(path);
        if (text.size() < 2 ||
            std::from_chars(text.data() + 1, text.data() + text.size(), index).ec != std::errc() ||
            index >= parms.size()) {
            return false;
        }
        ref.node = from;
        ref.parm = parms[index];
        ref.component = 0;
        return true;
    }};
};

void BM_EvaluateChChain(benchmark::State& state) {
    static std::map<int64_t, std::unique_ptr<Chain>> chains;
    std::unique_ptr<Chain>& chain = chains[state.range(0)];
    if (!chain) {
        chain = std::make_unique<Chain>(state.range(0));
    }
    const zv::params::Parm* last = chain->parms.back();
    for (auto _ : state) {
        double value = 0.0;
        chain->manager.evaluate(last, 0, value);
        benchmark::DoNotOptimize(value);
        // p0 is 1 and each link adds 1, so the last of 10000 links must be exactly 10000, which a
        // double holds without rounding.
        if (value != static_cast<double>(state.range(0))) {
            state.SkipWithError("wrong chain value");
        }
    }
    // Leaves an empty slot behind, so a later call with this length builds its chain anew, before
    // its timed loop.
    chain.reset();
}
BENCHMARK(BM_EvaluateChChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A geometry object with `links` float spare parameters s0 ... s<n-1> on one
// node, each s<i> = ch("<prefix>s<i-1>") + 1, the prefix either empty or the
// node's absolute path.
struct SpareChain {
    // Holds the session's API mutex for the whole build. A failing step returns early with
    // complete still false, so callers must test that flag before using the chain.
    SpareChain(int64_t links, bool absolute) : session(0) {
        std::lock_guard hold(session.apiMutex());
        session.createNode(0, "geo", "g", false, &geo);
        const std::string prefix = absolute ? "/obj/g/" : "";
        for (int64_t i = 0; i < links; ++i) {
            const std::string name = "s" + std::to_string(i);
            zv::SpareParmTemplate spare{};
            spare.type = zv::kSpareFloat;
            spare.name = name.c_str();
            spare.label = name.c_str();
            spare.size = 1;
            int32_t index = -1;
            if (session.addSpareParm(geo, spare, -1, &index) != zv::Result::Success) {
                return;
            }
            if (i > 0) {
                // s<i-1> was added in the previous pass, so the name exists when the expression is
                // set. For i = 2 this is ch("s1") + 1, or ch("/obj/g/s1") + 1 when absolute.
                const std::string text = "ch(\"" + prefix + "s" + std::to_string(i - 1) + "\") + 1";
                if (session.setParmExpression(geo, index, 0, text.c_str(), nullptr, false) !=
                    zv::Result::Success) {
                    return;
                }
            }
        }
        complete = true;
    }

    zv::Session session;
    int32_t geo = -1;
    bool complete = false;
};

// Adding spare parameters that each read the one before through ch().
void BM_AddSpareChain(benchmark::State& state) {
    for (auto _ : state) {
        auto chain = std::make_unique<SpareChain>(state.range(0), false);
        if (!chain->complete) {
            state.SkipWithError("spare chain not built");
        }
        state.PauseTiming();
        chain.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddSpareChain)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Renaming the node that every link of an absolute ch() chain names.
void BM_RenameUnderAbsoluteChain(benchmark::State& state) {
    SpareChain chain(state.range(0), true);
    if (!chain.complete) {
        state.SkipWithError("spare chain not built");
        return;
    }
    // The constructor released its own lock, so it is taken again for the renames. Being declared
    // after chain, it is released before the session that owns the mutex is destroyed.
    std::lock_guard hold(chain.session.apiMutex());
    int flip = 0;
    for (auto _ : state) {
        // The node starts as "g", so the names run h, g, h and so on, and each pass is a real
        // change of name.
        const char* name = (++flip & 1) != 0 ? "h" : "g";
        if (chain.session.renameNode(chain.geo, name) != zv::Result::Success) {
            state.SkipWithError("rename failed");
        }
    }
}
BENCHMARK(BM_RenameUnderAbsoluteChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
