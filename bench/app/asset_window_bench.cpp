// Asset export and import of a subnetwork of n nodes (a box feeding a chain of xforms)
// through the window, against the engine's own asset save and load of the same
// subnetwork in the same run. The window shows geo1, which holds subnet1.
//
// Export: the window's onExportAsset (the engine's asset text, the positions, the splice,
// the write) against zvSaveAsset of subnet1 to a file. "share" is the window's part
// (its whole time less the engine's asset text, taken apart) over zvSaveAsset.
// Import: the window's onImportAsset (read, the engine's load, mapping, editor nodes,
// refresh) against zvLoadAsset of the same file into a session of its own, cooked and
// waited for as the window waits. "share" is (window - engine load) over the engine load.
// Targets: share at most 2; the 10,000-node times at most 12 times the 1,000-node ones.
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <string>

#include "assistant/assistant_controller.h"
#include "engine/engine_interface.h"
#include "engine/node_data_model.h"
#include "mainwindow/document_controller.h"
#include "mainwindow/editor_engine_sync.h"
#include "mainwindow/main_window.h"
#include "mainwindow/timeline_controller.h"
#include "mainwindow/viewport_controller.h"
#include "nodeeditor/data_flow_graph_model.h"

namespace {

QString innerPath(int index) {
    return index == 0 ? QStringLiteral("/obj/geo1/subnet1/box1")
                      : QStringLiteral("/obj/geo1/subnet1/xform%1").arg(index);
}

QByteArray networkDocument(int count) {
    QJsonArray nodes{QJsonObject{{"path", "/obj/geo1"}, {"type", "geo"}},
                     QJsonObject{{"path", "/obj/geo1/subnet1"}, {"type", "subnet"}}};
    QJsonObject positions{{"/obj/geo1", QJsonArray{0, 0}}, {"/obj/geo1/subnet1", QJsonArray{0, 0}}};
    for (int index = 0; index < count; ++index) {
        QJsonObject node{{"path", innerPath(index)}, {"type", index == 0 ? "box" : "xform"}};
        if (index > 0) {
            node.insert("inputs",
                        QJsonArray{QJsonObject{{"input", 0}, {"from", innerPath(index - 1)}, {"output", 0}}});
        }
        nodes.append(node);
        positions.insert(innerPath(index), QJsonArray{(index % 40) * 160, (index / 40) * 90});
    }
    return QJsonDocument(QJsonObject{{"format", "zorvan.graph"},
                                     {"version", 1},
                                     {"nodes", nodes},
                                     {"ui", QJsonObject{{"positions", positions}}}})
        .toJson(QJsonDocument::Compact);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int engineIdAt(MainWindow& window, const QString& path) {
    auto& model = window.editorModel();
    for (nodegraph::NodeId id : model.allNodeIds()) {
        if (auto* node = model.modelOf<NodeDataModel>(id); node != nullptr && node->path() == path) {
            return node->nodeId();
        }
    }
    return -1;
}

nodegraph::NodeId editorNodeAt(MainWindow& window, const QString& path) {
    auto& model = window.editorModel();
    for (nodegraph::NodeId id : model.allNodeIds()) {
        if (auto* node = model.modelOf<NodeDataModel>(id); node != nullptr && node->path() == path) {
            return id;
        }
    }
    return nodegraph::InvalidNodeId;
}

// A window showing geo1 with subnet1 of count nodes; its dialogs answer with answer.
struct AssetScene {
    explicit AssetScene(int count) {
        window.setBatchMode(true);
        window.document().setFileDialog([this](const DocumentController::FileRequest&) { return answer; });
        const QByteArray document = networkDocument(count);
        if (window.engineAdapter().loadGraph(document.toStdString())) {
            window.document().rebuildGraphFromEngine(QJsonDocument::fromJson(document).object(), {},
                                                     QStringLiteral("/obj/geo1"));
        }
        subnet = engineIdAt(window, QStringLiteral("/obj/geo1/subnet1"));
    }

    QTemporaryDir dir;
    MainWindow window;
    QString answer;
    int subnet = -1;
};

void BM_AssetExportWindowVersusEngine(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    AssetScene scene(count);
    if (scene.subnet < 0 || scene.window.editorModel().allNodeIds().size() < static_cast<size_t>(count)) {
        state.SkipWithError("the window did not open the network");
        return;
    }
    const unsigned session = scene.window.engineAdapter().getSession();
    const QString windowFile = scene.dir.filePath("window.zva");
    const std::string engineFile = scene.dir.filePath("engine.zva").toStdString();
    scene.answer = windowFile;
    double windowSeconds = 0;
    double textSeconds = 0;
    double engineSeconds = 0;
    for (auto _ : state) {
        QFile::remove(windowFile);
        auto start = std::chrono::steady_clock::now();
        scene.window.document().onExportAsset(scene.subnet);
        const double exported = secondsSince(start);
        windowSeconds += exported;
        state.SetIterationTime(exported);
        if (!QFile::exists(windowFile)) {
            state.SkipWithError("the window wrote no asset");
            break;
        }
        std::string text;
        start = std::chrono::steady_clock::now();
        scene.window.engineAdapter().saveAsset(scene.subnet, text);
        textSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        const ZV_Result saved = zvSaveAsset(session, scene.subnet, engineFile.c_str());
        engineSeconds += secondsSince(start);
        if (saved != ZV_RESULT_SUCCESS) {
            state.SkipWithError("zvSaveAsset failed");
            break;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["window_ms"] = windowSeconds * 1e3 / iterations;
    state.counters["engine_text_ms"] = textSeconds * 1e3 / iterations;
    state.counters["engine_save_ms"] = engineSeconds * 1e3 / iterations;
    state.counters["share"] = engineSeconds > 0 ? (windowSeconds - textSeconds) / engineSeconds : 0;
}
BENCHMARK(BM_AssetExportWindowVersusEngine)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_AssetImportWindowVersusEngine(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString assetFile = dir.filePath("import.zva");
    {
        AssetScene source(count);
        source.answer = assetFile;
        source.window.document().onExportAsset(source.subnet);
    }
    if (!QFile::exists(assetFile)) {
        state.SkipWithError("the window wrote no asset");
        return;
    }
    const std::string assetPath = assetFile.toStdString();
    double windowSeconds = 0;
    double engineSeconds = 0;
    for (auto _ : state) {
        // Each import goes into a window of its own that shows geo1 with subnet1.
        AssetScene scene(count);
        scene.answer = assetFile;
        const size_t nodesBefore = scene.window.editorModel().allNodeIds().size();
        auto start = std::chrono::steady_clock::now();
        scene.window.document().onImportAsset(QPointF(300, 0));
        const double imported = secondsSince(start);
        windowSeconds += imported;
        state.SetIterationTime(imported);
        if (editorNodeAt(scene.window, QStringLiteral("/obj/geo1/subnet2")) == nodegraph::InvalidNodeId ||
            scene.window.editorModel().allNodeIds().size() != 2 * nodesBefore - 1) {
            state.SkipWithError("the window did not import the asset");
            break;
        }

        int32_t reference = -1;
        zvCreateSession(&reference);
        const unsigned session = static_cast<unsigned>(reference);
        int32_t geo = -1;
        zvCreateNode(session, 0, "geo", "geo1", false, &geo);
        int32_t loadedId = -1;
        start = std::chrono::steady_clock::now();
        const ZV_Result loaded = zvLoadAsset(session, geo, assetPath.c_str(), 1, &loadedId);
        zvWaitCook(session, loadedId, -1);
        engineSeconds += secondsSince(start);
        zvCloseSession(session);
        if (loaded != ZV_RESULT_SUCCESS) {
            state.SkipWithError("zvLoadAsset failed");
            break;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["window_ms"] = windowSeconds * 1e3 / iterations;
    state.counters["engine_load_ms"] = engineSeconds * 1e3 / iterations;
    state.counters["share"] = engineSeconds > 0 ? (windowSeconds - engineSeconds) / engineSeconds : 0;
}
BENCHMARK(BM_AssetImportWindowVersusEngine)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
