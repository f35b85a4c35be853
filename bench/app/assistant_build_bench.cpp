// The graph assistant's build of a box and a chain of xforms with "t" set in /obj/geo1, against
// the same creations, writes, connections and per-node cooks through the C API with the value
// positions known beforehand (target: at most 1.5 times); 1,000 nodes against 100 (target: at
// most 12 times). Removing the nodes after each run is not timed.
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <vector>

#include "assistant/graph_builder.h"
#include "assistant/operator_catalog.h"
#include "engine/main_engine.h"

namespace {

// Both benchmarks take the x offset from here, so the assistant's plan and the direct API calls
// write the same values: node 10 gets about 0.1, node 100 about 1.
float offsetOf(int i) {
    return 0.01f * static_cast<float>(i);
}

// Nodes refer to each other by plan id. The box n0 has neither params nor inputs, and each later
// node takes output 0 of the one before it. A count of 3 gives n0, n1 fed by n0, n2 fed by n1,
// with n2 displayed. A count of 1 leaves just the displayed box.
QJsonObject chainPlan(int count) {
    QJsonArray nodes{QJsonObject{{"id", "n0"}, {"type", "box"}}};
    for (int i = 1; i < count; ++i) {
        const QJsonArray t{offsetOf(i), 0, 0};
        const QJsonArray inputs{
            QJsonObject{{"from", QStringLiteral("n%1").arg(i - 1)}, {"output", 0}, {"input", 0}}};
        nodes.append(QJsonObject{{"id", QStringLiteral("n%1").arg(i)},
                                 {"type", "xform"},
                                 {"params", QJsonObject{{"t", t}}},
                                 {"inputs", inputs}});
    }
    return QJsonObject{{"nodes", nodes}, {"display", QStringLiteral("n%1").arg(count - 1)}};
}

class ChainScene {
public:
    // The engine has to be initialised before its session is used. The geo is named geo1 because
    // the build addresses its target by the path /obj/geo1, while the baseline uses the id kept in
    // geo.
    ChainScene() {
        engine.initEngine();
        zvCreateNode(session(), 0, "geo", "geo1", 0, &geo);
    }

    unsigned session() { return engine.getSession(); }

    MainEngine engine;
    int geo = -1;
};

void BM_AssistantBuild(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ChainScene scene;
    const QJsonObject catalog = graphassistant::operatorCatalog({"box", "xform"});
    const QJsonObject plan = chainPlan(count);
    for (auto _ : state) {
        const graphassistant::BuildResult result =
            graphassistant::build(scene.engine, QStringLiteral("/obj/geo1"), plan, catalog, {});
        // The clock stops before the error check and the removal, so only the build is measured.
        // The nodes have to go before the next iteration, which builds the same plan with the same
        // ids into the same network.
        state.PauseTiming();
        if (!result.error.isEmpty()) {
            state.SkipWithError(result.error.toStdString().c_str());
            break;
        }
        graphassistant::remove(scene.engine, result);
        state.ResumeTiming();
    }
}

// The float position of "t" on an xform, read once before timing.
int translatePosition(ChainScene& scene) {
    int xform = -1;
    zvCreateNode(scene.session(), scene.geo, "xform", nullptr, 0, &xform);
    ZV_NodeInfo info{};
    zvGetNodeInfo(scene.session(), xform, &info);
    std::vector<ZV_ParmInfo> parms(static_cast<size_t>(info.parmCount));
    zvGetParameters(scene.session(), xform, parms.data(), 0, info.parmCount);
    int position = -1;
    for (const ZV_ParmInfo& parm : parms) {
        if (scene.engine.getStr(parm.nameHandle) == "t") {
            // This is where the first component of "t" sits among the node's float values; y and z
            // follow at +1 and +2. Without a parameter of that name the result stays -1.
            position = parm.floatValueStart;
        }
    }
    // The probe node is deleted so that the timed runs start from an empty geo1.
    zvDeleteNode(scene.session(), xform);
    return position;
}

void BM_AssistantBuildBaseline(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ChainScene scene;
    const unsigned session = scene.session();
    // One position serves all the xforms, which relies on nodes of the same type laying out their
    // float values alike.
    const int t = translatePosition(scene);
    std::vector<int> made(static_cast<size_t>(count), -1);
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            const QByteArray name = QStringLiteral("n%1").arg(i).toUtf8();
            zvCreateNode(session, scene.geo, i == 0 ? "box" : "xform", name.constData(), 0, &made[i]);
            if (i == 0) {
                continue;
            }
            const float values[3] = {offsetOf(i), 0, 0};
            for (int c = 0; c < 3; ++c) {
                zvSetParmFloatValues(session, made[i], &values[c], t + c, 1);
            }
            zvConnectNodeInput(session, made[i], 0, made[i - 1], 0);
        }
        // Cooking follows creation order, so a node's input has been cooked and waited for before
        // the node itself.
        for (const int node : made) {
            zvCookNode(session, node, nullptr);
            zvWaitCook(session, node, -1);
        }
        state.PauseTiming();
        // Deleting from the end of the chain means that no node still feeds another when it goes.
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            zvDeleteNode(session, *it);
        }
        state.ResumeTiming();
    }
}

// Wall-clock time is used because CPU time of the benchmark thread would leave out cooking that it
// merely waits for.
BENCHMARK(BM_AssistantBuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssistantBuildBaseline)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
