// The assistant's reviewed deletion in the window. Undo of "Delete Nodes with AI" for 100 nodes
// of a 1,000-node network (geo1 holding 100 chains of ten, the middle node of every chain
// deleted) against one zvLoadGraphString of the document into a fresh session, in the same
// iteration: the counter "ratio" is undo / load (target: at most 3). The deletion is applied
// once through the applier, its review dialog accepted; each iteration times the undo with the
// events it posts, then redoes it untimed.
//
// Accepting the deletion of a subnetwork of 1,000 nodes against one of 100, in the same
// iteration: the redo step of the accepted command, which is what the acceptance runs, with
// its posted events. The counter "ratio" is large / small (target: at most 12).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <chrono>
#include <string>
#include <utility>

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
#include "undo_versus_load.h"

namespace {

constexpr int chains = 100;
constexpr int chainLength = 10;
constexpr int deletedIndex = 5;

QString chainPath(int chain, int index) {
    return index == 0 ? QStringLiteral("/obj/geo1/box%1").arg(chain)
                      : QStringLiteral("/obj/geo1/xform%1_%2").arg(chain).arg(index);
}

QByteArray graphDocument(const QJsonArray& nodes) {
    return QJsonDocument(QJsonObject{{"format", "zorvan.graph"}, {"version", 1}, {"nodes", nodes}})
        .toJson(QJsonDocument::Compact);
}

QByteArray chainDocument() {
    QJsonArray nodes{QJsonObject{{"path", "/obj/geo1"}, {"type", "geo"}, {"parms", QJsonObject{}}}};
    for (int chain = 0; chain < chains; ++chain) {
        for (int index = 0; index < chainLength; ++index) {
            QJsonObject node{{"path", chainPath(chain, index)},
                             {"type", index == 0 ? "box" : "xform"},
                             {"parms", QJsonObject{}}};
            if (index > 0) {
                node.insert("inputs",
                            QJsonArray{QJsonObject{
                                {"input", 0}, {"from", chainPath(chain, index - 1)}, {"output", 0}}});
            }
            nodes.append(node);
        }
    }
    return graphDocument(nodes);
}

// geo1 with the subnetworks "small" of 100 nulls and "large" of 1,000, in chains of ten.
QByteArray subnetDocument() {
    QJsonArray nodes{QJsonObject{{"path", "/obj/geo1"}, {"type", "geo"}, {"parms", QJsonObject{}}}};
    for (const auto& [name, count] : {std::pair{"small", 100}, std::pair{"large", 1000}}) {
        const QString subnet = QStringLiteral("/obj/geo1/%1").arg(QLatin1String(name));
        nodes.append(QJsonObject{{"path", subnet}, {"type", "subnet"}, {"parms", QJsonObject{}}});
        for (int i = 0; i < count; ++i) {
            QJsonObject node{{"path", QStringLiteral("%1/null%2").arg(subnet).arg(i)},
                             {"type", "null"},
                             {"parms", QJsonObject{}}};
            if (i % chainLength != 0) {
                node.insert("inputs", QJsonArray{QJsonObject{
                                          {"input", 0},
                                          {"from", QStringLiteral("%1/null%2").arg(subnet).arg(i - 1)},
                                          {"output", 0}}});
            }
            nodes.append(node);
        }
    }
    return graphDocument(nodes);
}

// A window in batch mode on a graph file written from a document, showing geo1.
class OpenedNetwork {
public:
    explicit OpenedNetwork(const QByteArray& document) {
        const QString file = dir_.filePath("graph.zvg");
        QFile out(file);
        opened_ = out.open(QIODevice::WriteOnly) && out.write(document) == document.size();
        out.close();
        window_.setBatchMode(true);
        if (opened_) {
            window_.loadGraphFile(file);
            opened_ =
                window_.selectNodeByPath(chainPath(0, 0)) || window_.selectNodeByPath("/obj/geo1/small");
        }
    }

    bool opened() const { return opened_; }
    MainWindow& window() { return window_; }

private:
    QTemporaryDir dir_;
    bool opened_ = false;
    MainWindow window_;
};

// Presses "Delete Nodes" in the review dialog once it is up.
void acceptNextReview(int triesLeft = 500) {
    QTimer::singleShot(5, [triesLeft] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            if (triesLeft > 0) {
                acceptNextReview(triesLeft - 1);
            }
            return;
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Delete Nodes")) {
                button->click();
                return;
            }
        }
        dialog->reject();
    });
}

// Applies the deletion of paths through the window's applier; false when it was not applied.
bool acceptDeletion(MainWindow& window, const QJsonArray& paths) {
    QList<QString> messages;
    bool repair = false;
    acceptNextReview();
    const QString error = window.assistant().applyAssistantPlan(
        window.assistant().assistantContext(), QJsonObject{{"delete", paths}}, messages, repair);
    bench::settleEvents();
    return error.isEmpty() && messages.isEmpty();
}

void BM_AssistantDeletionUndoVersusLoad(benchmark::State& state) {
    OpenedNetwork graph(chainDocument());
    if (!graph.opened()) {
        state.SkipWithError("the window did not open geo1");
        return;
    }
    MainWindow& window = graph.window();
    std::string document;
    if (!window.engineAdapter().saveGraph(document)) {
        state.SkipWithError("the engine did not write its document");
        return;
    }
    QJsonArray paths;
    for (int chain = 0; chain < chains; ++chain) {
        paths.append(chainPath(chain, deletedIndex));
    }
    auto& model = window.editorModel();
    QUndoStack& undo = window.editorScene().undoStack();
    const size_t nodesBefore = model.allNodeIds().size();
    if (!acceptDeletion(window, paths) || model.allNodeIds().size() + chains != nodesBefore) {
        state.SkipWithError("the deletion was not applied");
        return;
    }
    bench::timeUndoVersusLoad(
        state, document,
        [&] {
            const auto start = std::chrono::steady_clock::now();
            undo.undo();
            bench::settleEvents();
            const double seconds = bench::secondsSince(start);
            return model.allNodeIds().size() == nodesBefore ? seconds : -1.0;
        },
        [&] {
            undo.redo();
            bench::settleEvents();
            return model.allNodeIds().size() + chains == nodesBefore;
        });
}
BENCHMARK(BM_AssistantDeletionUndoVersusLoad)->Apply(bench::undoVersusLoadRuns);

void BM_AssistantSubnetDeletionLargeVersusSmall(benchmark::State& state) {
    OpenedNetwork graph(subnetDocument());
    if (!graph.opened()) {
        state.SkipWithError("the window did not open geo1");
        return;
    }
    MainWindow& window = graph.window();
    QUndoStack& undo = window.editorScene().undoStack();
    auto& model = window.editorModel();
    const size_t nodesBefore = model.allNodeIds().size();
    // Accepts the deletion of the subnetwork, undoes it and times its redo; negative when a step failed.
    const auto timedDeletion = [&](const QString& subnet) {
        if (!acceptDeletion(window, QJsonArray{subnet})) {
            return -1.0;
        }
        undo.undo();
        bench::settleEvents();
        const auto start = std::chrono::steady_clock::now();
        undo.redo();
        bench::settleEvents();
        const double seconds = bench::secondsSince(start);
        const bool removed = model.allNodeIds().size() < nodesBefore;
        undo.undo();
        bench::settleEvents();
        return removed && model.allNodeIds().size() == nodesBefore ? seconds : -1.0;
    };
    bench::timeLargeVersusSmall(
        state, [&] { return timedDeletion("/obj/geo1/small"); },
        [&] { return timedDeletion("/obj/geo1/large"); });
}
BENCHMARK(BM_AssistantSubnetDeletionLargeVersusSmall)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
