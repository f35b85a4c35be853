// The assistant's context of the shown network against one IEngine::saveGraph plus one
// QJsonDocument::fromJson of the whole document (target: at most 2 times at 1,000 nodes),
// and the context of 10,000 nodes against that of 1,000 (target: at most 12 times). The
// window opens a document of geo1 holding chains of ten (a box feeding nine xforms, each
// with "t" set) and shows geo1 with the first box selected.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>

#include "assistant/assistant_controller.h"
#include "engine/engine_interface.h"
#include "mainwindow/document_controller.h"
#include "mainwindow/editor_engine_sync.h"
#include "mainwindow/main_window.h"
#include "mainwindow/timeline_controller.h"
#include "mainwindow/viewport_controller.h"

namespace {

// Node counts are divided by this as integers, so they should be multiples of ten: 1,005 would
// still give 100 chains and 1,000 nodes.
constexpr int chainLength = 10;

// Nodes, inputs and positions all build their paths here, so the references within the document
// agree. Chain 3 holds box3, then xform3_1 to xform3_9; the separator keeps chain 1 index 2 apart
// from other pairs.
QString nodePath(int chain, int index) {
    return index == 0 ? QStringLiteral("/obj/geo1/box%1").arg(chain)
                      : QStringLiteral("/obj/geo1/xform%1_%2").arg(chain).arg(index);
}

// The geo comes first, ahead of the children whose paths lie below it. For 1,000 nodes the array
// has 1,001 entries: geo1 and 100 chains of ten.
QByteArray networkDocument(int nodeCount) {
    QJsonArray nodes{QJsonObject{{"path", "/obj/geo1"}, {"type", "geo"}, {"parms", QJsonObject{}}}};
    QJsonObject positions{{"/obj/geo1", QJsonArray{0, 0}}};
    for (int chain = 0; chain < nodeCount / chainLength; ++chain) {
        for (int index = 0; index < chainLength; ++index) {
            QJsonObject node{{"path", nodePath(chain, index)}, {"type", index == 0 ? "box" : "xform"}};
            if (index > 0) {
                node.insert("parms", QJsonObject{{"t", QJsonArray{0, 0.1 * index, 0}}});
                node.insert("inputs",
                            QJsonArray{QJsonObject{
                                {"input", 0}, {"from", nodePath(chain, index - 1)}, {"output", 0}}});
            } else {
                node.insert("parms", QJsonObject{});
            }
            nodes.append(node);
            // Each chain is a column in the editor: chain 2, index 3 sits at (320, 270).
            positions.insert(nodePath(chain, index), QJsonArray{chain * 160, index * 90});
        }
    }
    return QJsonDocument(QJsonObject{{"format", "zorvan.graph"},
                                     {"version", 1},
                                     {"nodes", nodes},
                                     {"ui", QJsonObject{{"positions", positions}}}})
        .toJson(QJsonDocument::Compact);
}

// One window per network size, kept for the run and closed with the application.
class ContextWindow {
public:
    // If the file can't be written in full, the constructor returns early and ready stays false.
    // Otherwise ready is the result of selecting the first box. The benchmarks must check it
    // before they measure, as the constructor reports failure in no other way.
    explicit ContextWindow(int nodeCount) {
        window.setBatchMode(true);
        const QString file = dir.filePath("network.zvg");
        QFile out(file);
        const QByteArray document = networkDocument(nodeCount);
        if (!out.open(QIODevice::WriteOnly) || out.write(document) != document.size()) {
            return;
        }
        // Closing flushes the buffered bytes, so the window reads the whole document from disk.
        out.close();
        window.loadGraphFile(file);
        ready = window.selectNodeByPath(nodePath(0, 0));
        // Events queued by the load and the selection are handled here, so that they don't remain
        // pending when the timed loop starts.
        QApplication::processEvents();
    }

    // The first call for a size builds the window and later calls return the same one, so the two
    // benchmarks share the 1,000-node window. Call it ahead of the timed loop, since a first call
    // includes writing and loading the document.
    static ContextWindow& of(int nodeCount) {
        static std::map<int, std::unique_ptr<ContextWindow>> windows;
        static const bool cleanup = [] {
            // The map is static and would otherwise be destroyed at process exit, when the
            // application object may already be gone. Widgets must not outlive it, so the post
            // routine empties the map as the application shuts down. The static flag registers the
            // routine once, however many sizes are asked for.
            qAddPostRoutine([] { windows.clear(); });
            return true;
        }();
        (void)cleanup;
        auto& slot = windows[nodeCount];
        if (!slot) {
            slot = std::make_unique<ContextWindow>(nodeCount);
        }
        return *slot;
    }

    QTemporaryDir dir;
    MainWindow window;
    bool ready = false;
};

void BM_AssistantContext(benchmark::State& state) {
    ContextWindow& fixture = ContextWindow::of(static_cast<int>(state.range(0)));
    if (!fixture.ready) {
        state.SkipWithError("the network did not open");
        return;
    }
    // Declared outside the loop so that the count from the last context can be reported, which
    // shows how many nodes the measured context really held.
    qsizetype nodes = 0;
    for (auto _ : state) {
        const QJsonObject context = fixture.window.assistant().assistantContext();
        nodes = context.value("nodes").toArray().size();
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_AssistantContext)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SaveAndParseGraph(benchmark::State& state) {
    ContextWindow& fixture = ContextWindow::of(static_cast<int>(state.range(0)));
    if (!fixture.ready) {
        state.SkipWithError("the network did not open");
        return;
    }
    // The string is new in each iteration, so its allocation is part of the measured time along
    // with the save, the copy into a QByteArray and the parse.
    for (auto _ : state) {
        std::string text;
        fixture.window.engineAdapter().saveGraph(text);
        benchmark::DoNotOptimize(QJsonDocument::fromJson(QByteArray::fromStdString(text)));
    }
}
BENCHMARK(BM_SaveAndParseGraph)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
