// Undoing the deletion of 100 nodes in a 1,000-node network against one zvLoadGraphString
// of that network's whole document, in the same run. The window opens a document of geo1
// holding 100 chains of ten (a box feeding nine xforms), enters geo1, selects the middle
// node of every chain and deletes them through the editor's undo stack. Each iteration
// times the undo (with the events it posts) and, apart, one load of the document into a
// fresh session. The counter "ratio" is undo / load (target: at most 3); "undo_command_ms"
// is the part spent in the undo command itself, before the posted events run. The undo
// leaves the restored nodes selected, with the parameter panels of those in view built:
// "panels_ms" times, apart, selecting those nodes again with the posted events.
//
// Deleting a subnetwork of 10,000 nodes against deleting one of 1,000, in the same run: geo1
// holds both, each of chains of ten nulls. Each iteration deletes the small one and then the
// large one through the editor's undo stack (the push with the events it posts), undoing
// each deletion apart. The counter "ratio" is large / small (target: at most 12).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUndoStack>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "assistant/assistant_controller.h"
#include "engine/engine_interface.h"
#include "engine/node_data_model.h"
#include "large_versus_small.h"
#include "mainwindow/document_controller.h"
#include "mainwindow/editor_engine_sync.h"
#include "mainwindow/main_window.h"
#include "mainwindow/timeline_controller.h"
#include "mainwindow/viewport_controller.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/delete_command.h"
#include "nodeeditor/node_graphics_object.h"
#include "undo_versus_load.h"

namespace {

constexpr int chains = 100;
constexpr int chainLength = 10;
constexpr int deletedIndex = 5;

QString nodePath(int chain, int index) {
    return index == 0 ? QStringLiteral("/obj/geo1/box%1").arg(chain)
                      : QStringLiteral("/obj/geo1/xform%1_%2").arg(chain).arg(index);
}

QByteArray networkDocument() {
    QJsonArray nodes{QJsonObject{{"path", "/obj/geo1"}, {"type", "geo"}, {"parms", QJsonObject{}}}};
    QJsonObject positions{{"/obj/geo1", QJsonArray{0, 0}}};
    for (int chain = 0; chain < chains; ++chain) {
        for (int index = 0; index < chainLength; ++index) {
            QJsonObject node{{"path", nodePath(chain, index)},
                             {"type", index == 0 ? "box" : "xform"},
                             {"parms", QJsonObject{}}};
            if (index > 0) {
                node.insert("inputs",
                            QJsonArray{QJsonObject{
                                {"input", 0}, {"from", nodePath(chain, index - 1)}, {"output", 0}}});
            }
            nodes.append(node);
            positions.insert(nodePath(chain, index), QJsonArray{chain * 160, index * 90});
        }
    }
    return QJsonDocument(QJsonObject{{"format", "zorvan.graph"},
                                     {"version", 1},
                                     {"nodes", nodes},
                                     {"ui", QJsonObject{{"positions", positions}}}})
        .toJson(QJsonDocument::Compact);
}

// geo1 with two subnetworks of chains of ten nulls: "small" of 1,000 nodes, "large" of 10,000.
QByteArray subnetDocument() {
    QJsonArray nodes{QJsonObject{{"path", "/obj/geo1"}, {"type", "geo"}, {"parms", QJsonObject{}}}};
    for (const auto& [name, count] : {std::pair{"small", 1000}, std::pair{"large", 10000}}) {
        const QString subnet = QStringLiteral("/obj/geo1/%1").arg(QLatin1String(name));
        nodes.append(QJsonObject{{"path", subnet}, {"type", "subnet"}, {"parms", QJsonObject{}}});
        for (int i = 0; i < count; ++i) {
            const QString path = QStringLiteral("%1/null%2").arg(subnet).arg(i);
            QJsonObject node{{"path", path}, {"type", "null"}, {"parms", QJsonObject{}}};
            if (i % chainLength != 0) {
                node.insert("inputs", QJsonArray{QJsonObject{
                                          {"input", 0},
                                          {"from", QStringLiteral("%1/null%2").arg(subnet).arg(i - 1)},
                                          {"output", 0}}});
            }
            nodes.append(node);
        }
    }
    return QJsonDocument(QJsonObject{{"format", "zorvan.graph"}, {"version", 1}, {"nodes", nodes}})
        .toJson(QJsonDocument::Compact);
}

// A window in batch mode on a graph file written from a document.
class OpenedGraph {
public:
    explicit OpenedGraph(const QByteArray& document) {
        const QString file = dir_.filePath("graph.zvg");
        QFile out(file);
        written_ = out.open(QIODevice::WriteOnly) && out.write(document) == document.size();
        out.close();
        window_.setBatchMode(true);
        if (written_) {
            window_.loadGraphFile(file);
        }
    }

    bool written() const { return written_; }
    MainWindow& window() { return window_; }

private:
    QTemporaryDir dir_;
    bool written_ = false;
    MainWindow window_;
};

nodegraph::NodeId editorNodeAt(nodegraph::DataFlowGraphModel& model, const QString& path) {
    for (nodegraph::NodeId id : model.allNodeIds()) {
        if (auto* node = model.modelOf<NodeDataModel>(id); node != nullptr && node->path() == path) {
            return id;
        }
    }
    return nodegraph::InvalidNodeId;
}

// Selects exactly the given nodes in one selection change, as a rubber band does; the
// count of nodes that have an item.
int selectNodes(nodegraph::DataFlowGraphModel& model, nodegraph::DataFlowGraphicsScene& scene,
                const std::vector<nodegraph::NodeId>& ids) {
    const nodegraph::DataFlowGraphModel::ChangeBatch batch(model);
    scene.clearSelection();
    int selected = 0;
    for (const nodegraph::NodeId id : ids) {
        if (nodegraph::NodeGraphicsObject* item = scene.nodeGraphicsObject(id)) {
            item->setSelected(true);
            ++selected;
        }
    }
    return selected;
}

void BM_UndoDeleteVersusLoad(benchmark::State& state) {
    OpenedGraph graph(networkDocument());
    if (!graph.written()) {
        state.SkipWithError("cannot write the network document");
        return;
    }
    MainWindow& window = graph.window();
    auto& model = window.editorModel();
    auto& scene = window.editorScene();
    const nodegraph::NodeId geo = editorNodeAt(model, "/obj/geo1");
    if (geo == nodegraph::InvalidNodeId) {
        state.SkipWithError("the window did not open geo1");
        return;
    }
    window.sync().onNodeDoubleClicked(geo);
    bench::settleEvents();
    std::string document;
    if (!window.engineAdapter().saveGraph(document)) {
        state.SkipWithError("the engine did not write its document");
        return;
    }

    std::vector<nodegraph::NodeId> deleted;
    for (int chain = 0; chain < chains; ++chain) {
        deleted.push_back(editorNodeAt(model, nodePath(chain, deletedIndex)));
    }
    if (selectNodes(model, scene, deleted) != chains) {
        state.SkipWithError("not every chain's node is in the editor");
        return;
    }
    const size_t nodesBefore = model.allNodeIds().size();
    scene.undoStack().push(new nodegraph::DeleteCommand(&scene));
    bench::settleEvents();
    if (model.allNodeIds().size() + chains != nodesBefore) {
        state.SkipWithError("the deletion did not remove the selected nodes");
        return;
    }

    double commandSeconds = 0;
    double panelSeconds = 0;
    bench::timeUndoVersusLoad(
        state, document,
        [&] {
            const auto start = std::chrono::steady_clock::now();
            scene.undoStack().undo();
            commandSeconds += bench::secondsSince(start);
            bench::settleEvents();
            const double seconds = bench::secondsSince(start);
            return model.allNodeIds().size() == nodesBefore ? seconds : -1.0;
        },
        [&] {
            // The same selection again, with its parameter panels.
            scene.clearSelection();
            bench::settleEvents();
            const auto start = std::chrono::steady_clock::now();
            selectNodes(model, scene, deleted);
            bench::settleEvents();
            panelSeconds += bench::secondsSince(start);
            scene.undoStack().redo();
            bench::settleEvents();
            return model.allNodeIds().size() + chains == nodesBefore;
        });
    const double iterations = static_cast<double>(state.iterations());
    state.counters["undo_command_ms"] = commandSeconds * 1e3 / iterations;
    state.counters["panels_ms"] = panelSeconds * 1e3 / iterations;
    state.counters["nodes"] = static_cast<double>(nodesBefore);
}
BENCHMARK(BM_UndoDeleteVersusLoad)->Apply(bench::undoVersusLoadRuns);

void BM_DeleteLargeVersusSmallSubnet(benchmark::State& state) {
    OpenedGraph graph(subnetDocument());
    if (!graph.written()) {
        state.SkipWithError("cannot write the subnetwork document");
        return;
    }
    MainWindow& window = graph.window();
    auto& model = window.editorModel();
    auto& scene = window.editorScene();
    const nodegraph::NodeId geo = editorNodeAt(model, "/obj/geo1");
    const nodegraph::NodeId small = editorNodeAt(model, "/obj/geo1/small");
    const nodegraph::NodeId large = editorNodeAt(model, "/obj/geo1/large");
    if (geo == nodegraph::InvalidNodeId || small == nodegraph::InvalidNodeId ||
        large == nodegraph::InvalidNodeId) {
        state.SkipWithError("the window did not open both subnetworks");
        return;
    }
    window.sync().onNodeDoubleClicked(geo);
    bench::settleEvents();
    const size_t nodesBefore = model.allNodeIds().size();
    // The editor nodes at or below a path.
    const auto nodesAt = [&model](const QString& path) {
        size_t count = 0;
        for (const nodegraph::NodeId id : model.allNodeIds()) {
            const auto* node = model.modelOf<NodeDataModel>(id);
            count += node != nullptr && (node->path() == path || node->path().startsWith(path + '/')) ? 1 : 0;
        }
        return count;
    };
    const size_t smallNodes = nodesAt("/obj/geo1/small");
    const size_t largeNodes = nodesAt("/obj/geo1/large");
    // Deletes the subnetwork through the editor; the seconds it took, or a negative
    // number when the editor kept nodes of it.
    const auto timedDeletion = [&](nodegraph::NodeId subnet, size_t inside) {
        selectNodes(model, scene, {subnet});
        bench::settleEvents();
        const auto start = std::chrono::steady_clock::now();
        scene.undoStack().push(new nodegraph::DeleteCommand(&scene));
        bench::settleEvents();
        const double seconds = bench::secondsSince(start);
        const bool removed = model.allNodeIds().size() + inside == nodesBefore;
        scene.undoStack().undo();
        bench::settleEvents();
        return removed && model.allNodeIds().size() == nodesBefore ? seconds : -1.0;
    };
    bench::timeLargeVersusSmall(
        state, [&] { return timedDeletion(small, smallNodes); },
        [&] { return timedDeletion(large, largeNodes); });
}
BENCHMARK(BM_DeleteLargeVersusSmallSubnet)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
