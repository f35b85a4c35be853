// Automatic network layout over networks of chains and merges, 25 nodes wide: the top layer
// holds empty Add nodes (merges of merges stay cheap to cook), every node below is an xform
// (one wire) or a merge (two wires), about 1.5 wires per node, a tenth of them skipping
// one or two layers.
// BM_LayoutVersusOpen: 40 layers (1,000 nodes) in the window, offscreen. Each iteration
// times onLayoutNetwork and, apart, the rebuild of the editor from the engine document;
// the counter "ratio" is layout / open (target: at most 2).
// BM_LayoutDepth: graphlayout::layout alone at 40 and 400 layers (target: 400 at most 15
// times 40).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUndoStack>
#include <algorithm>
#include <chrono>
#include <random>
#include <tuple>
#include <vector>

#include "assistant/assistant_controller.h"
#include "engine/node_data_model.h"
#include "mainwindow/document_controller.h"
#include "mainwindow/editor_engine_sync.h"
#include "mainwindow/main_window.h"
#include "mainwindow/timeline_controller.h"
#include "mainwindow/viewport_controller.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/graph_layout.h"

namespace {

// Generates a layered network as plain wire lists and feeds it to two benchmarks. One turns the
// lists into a graph document, opens it in a window and times the layout action against a rebuild
// of the editor; the other turns them into layout records and times the algorithm with no window.
// Node numbers are shared by all steps: number / width is the layer and number % width the column,
// so node 30 stands in layer 1, column 5.
constexpr int width = 25;

// One incoming wire, stored under the node that receives it: from is the number of the source
// node, input the port on the receiver.
struct Wire {
    int from;
    int input;
};

// The input wires of each node; node l * width + c stands in layer l, column c.
std::vector<std::vector<Wire>> chainsAndMerges(int depth) {
    // The fixed seed repeats the same network on every run. Numbers are drawn layer by layer, so
    // the 40-layer network equals the first 40 layers of the 400-layer one.
    std::mt19937 random(17);
    auto chance = [&random](double p) {
        return std::uniform_real_distribution<double>(0, 1)(random) < p;
    };
    std::vector<std::vector<Wire>> inputs(static_cast<size_t>(width * depth));
    // Layer 0 is passed over and keeps empty wire lists, which is what makes its nodes sources.
    for (int layer = 1; layer < depth; ++layer) {
        for (int column = 0; column < width; ++column) {
            const int wires = chance(0.5) ? 2 : 1;
            int previous = -1;
            for (int input = 0; input < wires; ++input) {
                // A wire normally comes from the layer just above. One in ten reaches up 2 or 3
                // layers, allowed only from layer 3 on so that layer - up cannot go negative.
                const int up = layer >= 3 && chance(0.1) ? (chance(0.5) ? 2 : 3) : 1;
                // Input 0 comes from the node's own column, since the shift is multiplied by
                // input; input 1 comes from 1 to 3 columns to the right, wrapping at the edge.
                // Column 24 with a shift of 2 gives 26 % 25 = 1.
                int from =
                    (layer - up) * width + (column + input * (1 + static_cast<int>(random() % 3))) % width;
                if (from == previous) {
                    from = (layer - up) * width + (column + width - 1) % width;
                }
                inputs[static_cast<size_t>(layer * width + column)].push_back({from, input});
                previous = from;
            }
        }
    }
    return inputs;
}

// The type follows from the wire count alone, so a document's node types and wires cannot
// disagree.
const char* typeOf(const std::vector<Wire>& wires) {
    return wires.empty() ? "add" : wires.size() == 1 ? "xform" : "merge";
}

// The node number makes each name unique, and the type prefix is worked out from the wire lists,
// so a node and the wires that refer to it get the same path. Node 30 with one wire is
// /obj/geo1/xform30.
QString nodePath(const std::vector<std::vector<Wire>>& inputs, int node) {
    return QStringLiteral("/obj/geo1/%1%2").arg(typeOf(inputs[static_cast<size_t>(node)])).arg(node);
}

QByteArray networkDocument(const std::vector<std::vector<Wire>>& inputs) {
    QJsonArray nodes{QJsonObject{{"path", "/obj/geo1"}, {"type", "geo"}, {"parms", QJsonObject{}}}};
    QJsonObject positions{{"/obj/geo1", QJsonArray{0, 0}}};
    for (int node = 0; node < static_cast<int>(inputs.size()); ++node) {
        const std::vector<Wire>& wires = inputs[static_cast<size_t>(node)];
        const QString path = nodePath(inputs, node);
        QJsonArray links;
        for (const Wire& wire : wires) {
            links.append(
                QJsonObject{{"input", wire.input}, {"from", nodePath(inputs, wire.from)}, {"output", 0}});
        }
        // Nodes are appended in number order, so every wire's source is listed before the node
        // that uses it. A top-layer node gets an empty inputs array.
        nodes.append(QJsonObject{
            {"path", path}, {"type", typeOf(wires)}, {"parms", QJsonObject{}}, {"inputs", links}});
        // Integer division gives the row: node 30 is placed at (5 * 160, 1 * 90) = (800, 90).
        positions.insert(path, QJsonArray{(node % width) * 160, (node / width) * 90});
    }
    return QJsonDocument(QJsonObject{{"format", "zorvan.graph"},
                                     {"version", 1},
                                     {"nodes", nodes},
                                     {"ui", QJsonObject{{"positions", positions}}}})
        .toJson(QJsonDocument::Compact);
}

// Handling one event can post others, so several passes are made; callers settle before reading
// the clock to count that work in the measured time.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_LayoutVersusOpen(benchmark::State& state) {
    const std::vector<std::vector<Wire>> inputs = chainsAndMerges(40);
    const QByteArray text = networkDocument(inputs);
    QTemporaryDir dir;
    const QString file = dir.filePath("network.zvg");
    {
        // The inner scope destroys the QFile, which flushes and closes it before the window reads
        // the same path.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) < 0) {
            state.SkipWithError("cannot write the network document");
            return;
        }
    }
    // Parsed once here, so the open time covers the rebuild without the parsing of the text.
    const QJsonObject document = QJsonDocument::fromJson(text).object();
    MainWindow window;
    window.setBatchMode(true);
    window.loadGraphFile(file);
    settle();
    QUndoStack& stack = window.editorScene().undoStack();

    double layoutSeconds = 0;
    double openSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The rebuild comes first in each iteration, so the layout always runs on a newly rebuilt
        // editor and not on the result of the previous layout.
        window.document().rebuildGraphFromEngine(document, {}, QStringLiteral("/obj/geo1"));
        settle();
        openSeconds += secondsSince(start);
        // The extra one is geo1 itself: 1,000 network nodes make 1,001 in the editor.
        if (window.editorModel().allNodeIds().size() != inputs.size() + 1) {
            state.SkipWithError("the editor did not open every node");
            break;
        }
        // Read after the rebuild, so that only a step pushed by the layout changes the count.
        const int steps = stack.count();
        start = std::chrono::steady_clock::now();
        window.onLayoutNetwork();
        settle();
        const double layout = secondsSince(start);
        layoutSeconds += layout;
        // Only the layout is reported as iteration time; the rebuild goes into the open_ms counter
        // and the ratio.
        state.SetIterationTime(layout);
        if (stack.count() != steps + 1) {
            state.SkipWithError("the layout pushed no undo step");
            break;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["layout_ms"] = layoutSeconds * 1e3 / iterations;
    state.counters["open_ms"] = openSeconds * 1e3 / iterations;
    state.counters["ratio"] = openSeconds > 0 ? layoutSeconds / openSeconds : 0;
    state.counters["nodes"] = static_cast<double>(inputs.size());
}
BENCHMARK(BM_LayoutVersusOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The records the window passes for the application's 100 x 34 boxes with their names.
void BM_LayoutDepth(benchmark::State& state) {
    // The argument is the number of layers: 40 gives 1,000 nodes and 400 gives 10,000.
    const std::vector<std::vector<Wire>> inputs = chainsAndMerges(static_cast<int>(state.range(0)));
    std::vector<graphlayout::Node> nodes;
    std::vector<graphlayout::Edge> edges;
    for (int node = 0; node < static_cast<int>(inputs.size()); ++node) {
        graphlayout::Node record;
        record.left = -27.76;
        record.right = 180;
        const size_t count = inputs[static_cast<size_t>(node)].size();
        // Ports lie symmetrically about the middle of the 100-wide box: a merge has two at 50 -
        // 20.5 and 50 + 20.5, an xform one at 50, and an add node none, as a count of 0 gives an
        // empty vector.
        record.inPortX = count == 2 ? std::vector<double>{29.5, 70.5} : std::vector<double>(count, 50.0);
        record.outPortX = {50};
        record.inPortY = -8.5;
        record.outPortY = 42.5;
        record.x = (node % width) * 160;
        record.y = (node / width) * 90;
        nodes.push_back(record);
        for (const Wire& wire : inputs[static_cast<size_t>(node)]) {
            edges.push_back({wire.from, 0, node, wire.input});
        }
    }
    // The loop above gathers edges by receiving node; this orders them by source node and port
    // first, outside the timed loop.
    std::sort(edges.begin(), edges.end(), [](const graphlayout::Edge& a, const graphlayout::Edge& b) {
        return std::tie(a.from, a.fromPort, a.to, a.toPort) < std::tie(b.from, b.fromPort, b.to, b.toPort);
    });
    for (auto _ : state) {
        benchmark::DoNotOptimize(graphlayout::layout(nodes, edges, {90, 40, 16, 80}));
    }
    state.counters["nodes"] = static_cast<double>(nodes.size());
    // Only layers below the top have wires, so at 40 layers about 975 * 1.5, or some 1,460, are
    // expected.
    state.counters["wires"] = static_cast<double>(edges.size());
}
// The two depths are reported as separate runs; their times have to be divided by hand to check
// the target, with ten times the nodes in the larger.
BENCHMARK(BM_LayoutDepth)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
