/*
 * Turns an assistant proposal into a change of the engine's graph and the editor's node view. A
 * request carries a snapshot from assistantContext; applyAssistantPlan compares it with the live
 * graph, then sends the proposal down one of three paths: spare-parameter edit, deletion or build.
 * Each path ends in a command pushed on the scene's undo stack, and the push itself runs the first
 * redo. Builds and deletions change engine and editor in step, while restores and parameter edits
 * patch the saved document, load it into the engine and rebuild the editor from it. Engine ids may
 * change on such a load, so state kept between undo and redo relies on paths and saved editor
 * nodes.
 */
#include "assistant/assistant_controller.h"

#include <zorvan.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>

#include "assistant/assistant_graph_command.h"
#include "assistant/deletion.h"
#include "assistant/deletion_text.h"
#include "assistant/graph_builder.h"
#include "assistant/network_nodes.h"
#include "assistant/operator_catalog.h"
#include "assistant/spare_edit.h"
#include "assistant/spare_edit_patch.h"
#include "assistant/validate_plan.h"
#include "engine/engine_interface.h"
#include "engine/graph_document.h"
#include "engine/main_engine.h"
#include "engine/node_data_model.h"
#include "engine/node_model_context.h"
#include "engine/subnet_input_node.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/node_delegate_model_registry.h"
#include "nodeeditor/node_graphics_object.h"

namespace graphassistant {

using nodegraph::NodeId;
using nodegraph::NodeRole;

namespace {

// Counted in UTF-16 units per node: a 2000-unit message reaches the context as its first 1600.
constexpr qsizetype diagnosticLimit = 1600;
// Spacing for newly built nodes, in scene units: across a row, down per depth level, and to the
// right of the nodes already in the network.
constexpr double columnStep = 200;
constexpr double layerStep = 115;
constexpr double besideExisting = 220;
constexpr int rebuildMessageMs = 12000;
constexpr int applyMessageMs = 10000;
constexpr int restoreMessageMs = 12000;
constexpr QSize reviewSize(560, 340);

// The review dialog: a label, the read-only details and the buttons; true when accepted.
bool review(QWidget* parent, const QString& title, QLabel* label, const QString& details,
            QDialogButtonBox* buttons) {
    // The dialog lives on the stack and becomes the parent of label and buttons, so both must be
    // heap-allocated and are destroyed when this returns. The button box must contain a Cancel
    // button, as it is dereferenced below.
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.resize(reviewSize);
    auto* layout = new QVBoxLayout(&dialog);
    label->setParent(&dialog);
    layout->addWidget(label);
    auto* text = new QPlainTextEdit(details, &dialog);
    text->setReadOnly(true);
    layout->addWidget(text, 1);
    buttons->setParent(&dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // With Cancel as both default and focused button, a stray Enter or Space rejects the change
    // instead of accepting it.
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

// What a rebuild reads of the editor nodes it keeps or makes again, by engine path: id, position
// and model name. The rebuild adopts the engine's nodes, so it never reads the engine entries a
// full node save carries.
QHash<QString, QJsonObject> editorPlaces(const nodegraph::DataFlowGraphModel& graph) {
    // Nodes without a NodeDataModel are left out. The objects use the keys "id", "position" and
    // "internal-data", so they can be mixed in one map with full node saves, as
    // undoAssistantDeletion does.
    QHash<QString, QJsonObject> places;
    for (NodeId nodeId : graph.allNodeIds()) {
        if (const auto* model = graph.modelOf<NodeDataModel>(nodeId)) {
            const QPointF position = graph.nodeData(nodeId, nodegraph::NodeRole::Position).toPointF();
            places.insert(
                model->path(),
                QJsonObject{{QStringLiteral("id"), static_cast<qint64>(nodeId)},
                            {QStringLiteral("position"), QJsonObject{{QStringLiteral("x"), position.x()},
                                                                     {QStringLiteral("y"), position.y()}}},
                            {QStringLiteral("internal-data"),
                             QJsonObject{{QStringLiteral("model-name"), model->name()}}}});
        }
    }
    return places;
}

}  // namespace

AssistantController::AssistantController(IEngine& engine, NodeModelContext& models,
                                         nodegraph::DataFlowGraphicsScene& scene, AssistantEditorHooks hooks,
                                         QWidget* dialogParent, QObject* parent)
    : QObject(parent),
      engine_(engine),
      models_(models),
      graph_(*models.graph),
      scene_(scene),
      hooks_(std::move(hooks)),
      dialogParent_(dialogParent) {}

AssistantController::~AssistantController() = default;

const QJsonObject& AssistantController::operators() {
    // An empty catalogue is computed again on the next call. Once it has entries it is kept, so
    // node types registered later don't appear in it.
    if (catalog_.isEmpty()) {
        QList<QString> typeNames;
        for (const auto& entry : graph_.modelRegistry()->registeredModelCreators()) {
            typeNames.append(entry.first);
        }
        catalog_ = operatorCatalog(typeNames);
    }
    return catalog_;
}

QJsonObject AssistantController::assistantContext() const {
    const QString network = hooks_.shownNetwork();
    QJsonArray selected;
    for (QGraphicsItem* item : scene_.selectedItems()) {
        if (item->type() != nodegraph::NodeGraphicsObject::Type) {
            continue;
        }
        const NodeDataModel* model =
            graph_.modelOf<NodeDataModel>(static_cast<nodegraph::NodeGraphicsObject*>(item)->nodeId());
        // Only direct children of the shown network count. With /obj/geo1 shown, /obj/geo1/box1 is
        // listed but /obj/geo1/sub1/box1 is not.
        if (model != nullptr && parentNetworkPath(model->path()) == network) {
            selected.append(model->path());
        }
    }
    QJsonArray spareTargets;
    // This call also fills spareTargets, so it has to run before the result is put together.
    const QJsonArray nodes = networkNodes(engine_, network, spareTargets);
    QJsonObject diagnostics;
    for (NodeId nodeId : graph_.allNodeIds()) {
        const NodeDataModel* model = graph_.modelOf<NodeDataModel>(nodeId);
        if (model == nullptr || parentNetworkPath(model->path()) != network) {
            continue;
        }
        const QString messages = model->cookMessages();
        if (!messages.isEmpty()) {
            diagnostics.insert(model->path(), messages.left(diagnosticLimit));
        }
    }
    return {{QStringLiteral("network"), network},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("nodes"), nodes},
            {QStringLiteral("spare_targets"), spareTargets},
            {QStringLiteral("diagnostics"), diagnostics}};
}

// An empty return means that there was no error, which includes a review the user canceled; that
// case shows only in warnings. If a proposal holds both "edit_spare" and "delete", the spare edit
// is carried out and the deletion is ignored.
QString AssistantController::applyAssistantPlan(const QJsonObject& request, const QJsonObject& proposal,
                                                QList<QString>& warnings, bool& needsRepair) {
    needsRepair = false;
    const QJsonObject live = assistantContext();
    // Only the network and its nodes must match the request. A different selection or new
    // diagnostics alone don't make the proposal stale.
    if (live.value(QStringLiteral("network")) != request.value(QStringLiteral("network")) ||
        live.value(QStringLiteral("nodes")) != request.value(QStringLiteral("nodes"))) {
        return tr(
            "The network changed while this proposal was pending. Send a new request for the current graph.");
    }
    if (proposal.contains(QStringLiteral("edit_spare"))) {
        if (live.value(QStringLiteral("spare_targets")) != request.value(QStringLiteral("spare_targets"))) {
            return tr("The spare parameters changed while this proposal was pending. Send a new request.");
        }
        return applyAssistantSpareEdit(request, proposal, warnings);
    }
    if (proposal.contains(QStringLiteral("delete"))) {
        return applyAssistantDeletion(request, proposal, warnings);
    }
    const QString network = live.value(QStringLiteral("network")).toString();
    // Directly under /obj the plan is validated against no existing nodes, and no display node is
    // recorded for undo to give back.
    const bool atRoot = network == QLatin1String("/obj");
    const QJsonArray existing = atRoot ? QJsonArray() : live.value(QStringLiteral("nodes")).toArray();
    const QString problem = validatePlan(proposal, operators(), existing);
    if (!problem.isEmpty()) {
        return problem;
    }
    // Shared by the redo and undo lambdas, so what one records the other can read for as long as
    // the command exists.
    auto edit = std::make_shared<AssistantEdit>();
    if (!atRoot) {
        edit->previousDisplay = currentDisplayNodePath(network);
    }
    // The first build runs before anything is pushed. A failure therefore leaves no entry on the
    // undo stack, and the error can be returned with needsRepair set.
    edit->result = build(engine_, network, proposal, operators(), {});
    if (!edit->result.error.isEmpty()) {
        restorePreviousDisplay(edit->previousDisplay);
        hooks_.refreshViews();
        needsRepair = true;
        return edit->result.error;
    }
    auto firstRun = std::make_shared<bool>(true);
    // QUndoStack::push calls redo at once. That first run finds the engine nodes already built
    // above and only has to add their editor nodes.
    scene_.undoStack().push(new AssistantGraphCommand(
        tr("Build Graph with AI"),
        [this, edit, firstRun, atRoot, network, proposal] {
            // Cleared before the work starts, so any later call counts as a repeat whatever this
            // one returns.
            const bool first = *firstRun;
            *firstRun = false;
            return redoAssistantBuild(*edit, first, atRoot, network, proposal);
        },
        [this, edit, atRoot, network, proposal] {
            return undoAssistantBuild(*edit, atRoot, network, proposal);
        }));
    return {};
}

// Works in one of three ways. The first run only mirrors nodes the engine already has; a repeat
// with a recorded removal puts that removal back; a repeat without one builds again from the
// proposal, using the names noted on the first run.
bool AssistantController::redoAssistantBuild(AssistantEdit& edit, bool firstRun, bool atRoot,
                                             const QString& network, const QJsonObject& proposal) {
    if (!firstRun && edit.removed) {
        return restoreAssistantBuild(edit, atRoot, network);
    }
    if (!firstRun) {
        // Read again on a repeat, because another node may have taken the display flag since the
        // last undo, and the next undo must give it back to that one.
        edit.previousDisplay = atRoot ? QString() : currentDisplayNodePath(network);
        edit.result = build(engine_, network, proposal, operators(), edit.names);
        if (!edit.result.error.isEmpty()) {
            restorePreviousDisplay(edit.previousDisplay);
            hooks_.refreshViews();
            hooks_.showStatus(edit.result.error, rebuildMessageMs);
            return false;
        }
    }
    // Finds the left edge for the new nodes before any of them is adopted, so they don't push
    // themselves along. A rightmost node at x = 300 gives 520; an empty network gives 0.
    double x = 0;
    for (NodeId nodeId : graph_.allNodeIds()) {
        const NodeDataModel* model = graph_.modelOf<NodeDataModel>(nodeId);
        if (model != nullptr && parentNetworkPath(model->path()) == network) {
            x = std::max(x, graph_.nodeData(nodeId, NodeRole::Position).toPointF().x() + besideExisting);
        }
    }
    QHash<int, NodeId> editorIds;
    // The engine already holds these nodes and links, so the editor must take them in without
    // sending them back as new changes.
    hooks_.whileRebuilding([&] {
        // Counts the nodes placed so far for each pair of parent network and depth, so that every
        // such row fills from its own left edge.
        QHash<QPair<QString, int>, int> placedInRow;
        for (qsizetype j = 0; j < edit.result.nodes.size(); ++j) {
            const BuildResult::CreatedNode& created = edit.result.nodes[j];
            const QString path = QString::fromStdString(engine_.getNodePath(created.node));
            NodeId nodeId = nodegraph::InvalidNodeId;
            if (firstRun) {
                nodeId = models_.adopt(created.node, created.type);
                const QString parent = parentNetworkPath(path);
                // Nodes inside a created container sit in a network of their own, with nothing to
                // stay clear of, so their rows start at 0.
                const double base = parent == network ? x : 0;
                QPointF position(base, 0);
                // At the root, the first created node stays at the base position and takes no
                // place in a row. Others are laid out by count and depth: with base 520, the third
                // node of its row at depth 2 has k = 2 and lands at (920, 230).
                if (j > 0 || !atRoot) {
                    int& k = placedInRow[{parent, created.depth}];
                    position = QPointF(base + columnStep * k, layerStep * created.depth);
                    ++k;
                }
                if (nodeId != nodegraph::InvalidNodeId) {
                    graph_.setNodeData(nodeId, NodeRole::Position, position);
                }
                // An empty object is stored when adoption fails, so that editorNodes keeps the
                // same indexes as result.nodes. Undo and later redos pair the two lists by index.
                edit.editorNodes.append(nodeId != nodegraph::InvalidNodeId ? graph_.saveNode(nodeId)
                                                                           : QJsonObject());
                // Keeps the last part of the path, so /obj/geo1/box1 is noted as box1. Only the
                // first run appends, which leaves one name per created node.
                edit.names.append(path.section(QLatin1Char('/'), -1));
            } else if (j < edit.editorNodes.size() && !edit.editorNodes[j].isEmpty()) {
                // A repeat hands over the editor node saved on the first run instead of working
                // out a new position.
                nodeId = models_.adopt(created.node, created.type, &edit.editorNodes[j]);
            }
            if (nodeId != nodegraph::InvalidNodeId) {
                editorIds.insert(created.node, nodeId);
            }
        }
        for (const BuildResult::Connection& link : edit.result.connections) {
            const auto source = editorIds.constFind(link.source);
            const auto target = editorIds.constFind(link.target);
            // A link is drawn only if both its ends got an editor node; otherwise it is passed
            // over.
            if (source != editorIds.constEnd() && target != editorIds.constEnd()) {
                graph_.addConnection({*source, static_cast<nodegraph::PortIndex>(link.output), *target,
                                      static_cast<nodegraph::PortIndex>(link.input)});
            }
        }
    });
    engine_.setNodeDisplay(edit.result.display);
    const QString displayPath = QString::fromStdString(engine_.getNodePath(edit.result.display));
    const QString shown = hooks_.shownNetwork();
    // Only the first run may move the user to another network, to show the result. A redo
    // refreshes the network on screen and leaves the selection to the user.
    if (firstRun && parentNetworkPath(displayPath) != shown) {
        hooks_.selectNode(displayPath);
    } else {
        hooks_.showNetwork(shown);
        if (firstRun) {
            hooks_.selectNode(displayPath);
        }
    }
    hooks_.refreshViews();
    return true;
}

// Brings the ids up to date, records what is about to go, then removes the editor nodes and the
// engine nodes. The difference between the documents before and after is kept, so that redo can
// put back later work on these nodes and not just the original plan.
bool AssistantController::undoAssistantBuild(AssistantEdit& edit, bool atRoot, const QString& network,
                                             const QJsonObject& proposal) {
    QString current = hooks_.shownNetwork();
    // The engine ids are read anew from the editor nodes: a reload since the build renumbers them.
    const auto display = std::find_if(
        edit.result.nodes.cbegin(), edit.result.nodes.cend(),
        [&edit](const BuildResult::CreatedNode& created) { return created.node == edit.result.display; });
    // The display node's place in the list is found while its old id still matches. After the loop
    // below the ids may differ, and the index is then used to read the new one.
    const qsizetype displayIndex =
        display == edit.result.nodes.cend() ? -1 : display - edit.result.nodes.cbegin();
    for (qsizetype j = 0; j < edit.result.nodes.size(); ++j) {
        const NodeDataModel* model = j < edit.editorNodes.size()
                                         ? graph_.modelOf<NodeDataModel>(static_cast<NodeId>(
                                               edit.editorNodes[j].value(QStringLiteral("id")).toInt(-1)))
                                         : nullptr;
        // Gives up while the graph is still untouched: the removals start only after every created
        // node has been found.
        if (model == nullptr) {
            return false;
        }
        edit.result.nodes[j].node = model->nodeId();
    }
    if (displayIndex >= 0) {
        edit.result.display = edit.result.nodes[displayIndex].node;
    }
    // Here the first created node is taken as the container of the rest. If the user is looking
    // inside it, the view must move out: with /obj/geo1 created in /obj and /obj/geo1/sub1 shown,
    // current becomes /obj.
    if ((atRoot || proposal.contains(QStringLiteral("subnet"))) && !edit.result.nodes.isEmpty()) {
        const QString container = QString::fromStdString(engine_.getNodePath(edit.result.nodes.first().node));
        if (::isAtOrBelow(current, container)) {
            current = network;
        }
    }
    // Paths can only be read while the nodes still exist. restoreAssistantBuild uses them to find
    // the ids the nodes have after a reload.
    edit.paths.clear();
    for (const BuildResult::CreatedNode& created : edit.result.nodes) {
        edit.paths.append(QString::fromStdString(engine_.getNodePath(created.node)));
    }
    edit.displayPath = QString::fromStdString(engine_.getNodePath(edit.result.display));
    edit.removedEditorNodes.clear();
    const QHash<QString, QJsonObject> models = assistantModels();
    for (auto entry = models.cbegin(); entry != models.cend(); ++entry) {
        // Takes in any node at or below a created path, including nodes the user added inside a
        // created container since the build.
        if (std::any_of(edit.paths.cbegin(), edit.paths.cend(),
                        [&entry](const QString& path) { return ::isAtOrBelow(entry.key(), path); })) {
            edit.removedEditorNodes.insert(entry.key(), entry.value());
        }
    }
    // Must be taken before the removal, since describeDeletion compares it with the document saved
    // afterwards.
    const QByteArray before = assistantScene();
    hooks_.whileRebuilding([&] {
        for (qsizetype j = edit.editorNodes.size() - 1; j >= 0; --j) {
            graph_.deleteNode(static_cast<NodeId>(edit.editorNodes[j].value(QStringLiteral("id")).toInt()));
        }
        remove(engine_, edit.result);
    });
    restorePreviousDisplay(edit.previousDisplay);
    // Saved after the display flag has gone back, so the recorded difference covers that change as
    // well.
    const QByteArray after = assistantScene();
    const Deletion removal = describeDeletion(before, edit.paths, after);
    edit.removed.reset();
    // If the document could not be saved or the difference not described, removed stays empty and
    // the next redo builds from the proposal again. The undo itself still succeeds.
    if (!after.isEmpty() && removal.error.isEmpty()) {
        edit.removed.emplace(before, after, removal);
    }
    hooks_.showNetwork(current);
    hooks_.showSelection();
    hooks_.refreshViews();
    return true;
}

// Puts the removed part back into the document as it is now, not into the one from the time of the
// undo, and reloads the result. It needs edit.removed to be set, which redoAssistantBuild checks
// first.
bool AssistantController::restoreAssistantBuild(AssistantEdit& edit, bool atRoot, const QString& network) {
    edit.previousDisplay = atRoot ? QString() : currentDisplayNodePath(network);
    QHash<QString, QJsonObject> models = assistantModels();
    for (auto entry = edit.removedEditorNodes.cbegin(); entry != edit.removedEditorNodes.cend(); ++entry) {
        // A node that exists now keeps its current editor state; the saved one fills in only paths
        // that are missing.
        if (!models.contains(entry.key())) {
            models.insert(entry.key(), entry.value());
        }
    }
    const QByteArray restored = edit.removed->restore(assistantScene());
    if (restored.isEmpty() || !restoreAssistantScene(restored, models)) {
        restorePreviousDisplay(edit.previousDisplay);
        hooks_.refreshViews();
        hooks_.showStatus(tr("Zorvan could not restore the deleted nodes."), rebuildMessageMs);
        return false;
    }
    // The reload may have given the nodes new ids, so they are looked up by path. A path with no
    // node gets -1.
    QHash<QString, int> engineIds;
    for (const int node : engine_.allNodes()) {
        engineIds.insert(QString::fromStdString(engine_.getNodePath(node)), node);
    }
    for (qsizetype j = 0; j < edit.result.nodes.size() && j < edit.paths.size(); ++j) {
        edit.result.nodes[j].node = engineIds.value(edit.paths[j], -1);
    }
    edit.result.display = engineIds.value(edit.displayPath, -1);
    engine_.setNodeDisplay(edit.result.display);
    hooks_.showNetwork(hooks_.shownNetwork());
    hooks_.refreshViews();
    return true;
}

// Returns a path and not an id, so that the answer still holds after a reload. If several nodes
// carry the flag, the first in the engine's order is returned.
QString AssistantController::currentDisplayNodePath(const QString& network) {
    for (const int node : engine_.allNodes()) {
        const QString path = QString::fromStdString(engine_.getNodePath(node));
        if (parentNetworkPath(path) == network && engine_.isNodeDisplay(node)) {
            return path;
        }
    }
    return {};
}

// An empty path, or one whose node is gone, leaves the display as it is.
void AssistantController::restorePreviousDisplay(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    for (const int node : engine_.allNodes()) {
        if (QString::fromStdString(engine_.getNodePath(node)) == path) {
            engine_.setNodeDisplay(node);
            return;
        }
    }
}

QByteArray AssistantController::assistantScene() const {
    std::string text;
    if (!engine_.saveGraph(text)) {
        return {};
    }
    return QByteArray::fromStdString(text);
}

QHash<QString, QJsonObject> AssistantController::assistantModels() const {
    QHash<QString, QJsonObject> models;
    // One read of the engine's document for all the saves.
    const nodegraph::DataFlowGraphModel::SaveBatch batch(graph_);
    for (NodeId nodeId : graph_.allNodeIds()) {
        if (const NodeDataModel* model = graph_.modelOf<NodeDataModel>(nodeId)) {
            models.insert(model->path(), graph_.saveNode(nodeId));
        }
    }
    return models;
}

// False means the document did not parse or the engine refused it; in both cases the editor has
// not been rebuilt. The entries in models are keyed by engine path.
bool AssistantController::restoreAssistantScene(const QByteArray& document,
                                                const QHash<QString, QJsonObject>& models) {
    const QJsonDocument parsed = QJsonDocument::fromJson(document);
    // Checked before the load, so a document that isn't a JSON object, such as an empty one, never
    // reaches the engine.
    if (!parsed.isObject()) {
        return false;
    }
    // Remembered as ids and not as item pointers, because the rebuild may replace the graphics
    // items.
    QList<NodeId> selected;
    for (QGraphicsItem* item : scene_.selectedItems()) {
        if (item->type() == nodegraph::NodeGraphicsObject::Type) {
            selected.append(static_cast<nodegraph::NodeGraphicsObject*>(item)->nodeId());
        }
    }
    if (!engine_.loadGraph(document.toStdString())) {
        return false;
    }
    hooks_.rebuild(parsed.object(), models, hooks_.shownNetwork());
    {
        // The panels, key marks and tools follow the selection once, below.
        const QSignalBlocker quiet(scene_);
        for (NodeId nodeId : selected) {
            nodegraph::NodeGraphicsObject* item = scene_.nodeGraphicsObject(nodeId);
            // Nodes that did not come back, or that belong to a network not on screen, are left
            // unselected.
            if (item != nullptr && item->isVisible()) {
                item->setSelected(true);
            }
        }
    }
    hooks_.showSelection();
    return true;
}

void AssistantController::refreshAfterAssistant() {
    hooks_.showSelection();
    hooks_.refreshViews();
}

// Checks the proposal, works out its effect from the saved document without touching the graph,
// and asks the user. Only an accepted review reaches the undo stack.
QString AssistantController::applyAssistantDeletion(const QJsonObject& request, const QJsonObject& proposal,
                                                    QList<QString>& messages) {
    const QString invalid = validateDeletion(proposal, request.value(QStringLiteral("nodes")).toArray());
    if (!invalid.isEmpty()) {
        return invalid;
    }
    QList<QString> paths;
    for (const QJsonValue& item : proposal.value(QStringLiteral("delete")).toArray()) {
        paths.append(item.toString());
    }
    const Deletion preview = previewDeletion(assistantScene(), paths);
    if (!preview.error.isEmpty()) {
        return preview.error;
    }
    // Joins the nodes found in the document with the editor nodes at or below the proposed paths.
    // The set drops duplicates, and the sort below gives the list a fixed order, which a set
    // lacks.
    QSet<QString> listed(preview.nodes.cbegin(), preview.nodes.cend());
    for (const QString& path : assistantModels().keys()) {
        if (isAtOrBelow(path, paths)) {
            listed.insert(path);
        }
    }
    QStringList nodes(listed.cbegin(), listed.cend());
    nodes.sort(Qt::CaseSensitive);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    QPushButton* remove = buttons->addButton(tr("Delete Nodes"), QDialogButtonBox::DestructiveRole);
    // Keeps the delete button from becoming the default when it gets focus, so that Enter does not
    // trigger it.
    remove->setAutoDefault(false);
    const QString details =
        tr("Nodes\n%1\n\nConnections removed\n%2")
            .arg(nodes.join(QLatin1Char('\n')),
                 preview.connections.isEmpty() ? tr("None") : preview.connections.join(QLatin1Char('\n')));
    // A button with the destructive role does not emit accepted by itself, so its click is
    // forwarded to the signal that review listens to.
    QObject::connect(remove, &QPushButton::clicked, buttons, &QDialogButtonBox::accepted);
    auto* label = new QLabel(tr("Delete %n node(s)? This can be undone.", nullptr, int(nodes.size())));
    if (!review(dialogParent_, tr("Review Node Deletion"), label, details, buttons)) {
        messages.append(tr("Deletion canceled."));
        return {};
    }

    // The redo run inside push writes its error here, and it is read right after. The shared
    // pointer keeps it valid whatever the stack does with the command.
    auto edit = std::make_shared<Edit>();
    const QString network = request.value(QStringLiteral("network")).toString();
    scene_.undoStack().push(new AssistantGraphCommand(
        tr("Delete Nodes with AI"),
        [this, edit, paths, preview, network] {
            return redoAssistantDeletion(*edit, paths, preview, network);
        },
        [this, edit] { return undoAssistantDeletion(*edit); }));
    if (edit->error.isEmpty()) {
        hooks_.focusEditor();
    }
    return edit->error;
}

// Runs for the first deletion and for later redos, so it checks again that the graph still matches
// what the user reviewed. Checks that need no change come first; a failure after the first engine
// deletion reloads the earlier document.
bool AssistantController::redoAssistantDeletion(Edit& edit, const QList<QString>& paths,
                                                const Deletion& reviewed, const QString& network) {
    const auto failed = [this, &edit](const QString& text) {
        edit.error = text;
        hooks_.showStatus(text, applyMessageMs);
        return false;
    };
    const QByteArray before = assistantScene();
    // With no document for the state afterwards, this describes only what the paths cover now,
    // which is enough to compare the nodes.
    const Deletion now = describeDeletion(before, paths, {});
    if (!now.error.isEmpty()) {
        return failed(now.error);
    }
    if (now.nodes != reviewed.nodes) {
        return failed(tr("The nodes changed. Request a new deletion proposal."));
    }
    const QHash<QString, QJsonObject> models = assistantModels();
    // All paths are resolved and checked before the first deletion, so a refusal here leaves the
    // graph whole. Subnet input nodes and nodes outside the request's network are refused.
    std::vector<int> engineIds;
    for (const QString& path : paths) {
        const auto saved = models.constFind(path);
        const NodeDataModel* model =
            saved == models.cend() ? nullptr
                                   : graph_.modelOf<NodeDataModel>(
                                         static_cast<NodeId>(saved->value(QStringLiteral("id")).toInt(-1)));
        if (model == nullptr || dynamic_cast<const SubnetInputNode*>(model) != nullptr ||
            parentNetworkPath(path) != network) {
            return failed(tr("%1 cannot be removed from this network.").arg(path));
        }
        engineIds.push_back(model->nodeId());
    }
    // Needed from the first engine deletion on, when some nodes may already be gone: it loads the
    // document saved at the start and then reports the error.
    const auto reloadBefore = [this, &before, &models, &failed](const QString& text) {
        restoreAssistantScene(before, models);
        return failed(text);
    };
    for (const int node : engineIds) {
        if (zvDeleteNode(engine_.getSession(), node) != ZV_RESULT_SUCCESS) {
            return reloadBefore(tr("Zorvan could not delete the proposed nodes."));
        }
    }
    const QByteArray after = assistantScene();
    if (after.isEmpty()) {
        return reloadBefore(tr("Zorvan could not save the Undo data."));
    }
    // The connections are compared only now, because the document saved after the deletion is
    // needed to tell which ones were lost.
    if (describeDeletion(before, paths, after).connections != reviewed.connections) {
        return reloadBefore(tr("The connections changed. Request a new deletion proposal."));
    }
    // Undo data is replaced only once the engine deletion has passed its checks, so a failed redo
    // does not overwrite what was recorded before.
    edit.deleted = DeletedNodes(before, after, now);
    edit.models.clear();
    edit.error.clear();
    hooks_.whileRebuilding([&] {
        for (auto entry = models.cbegin(); entry != models.cend(); ++entry) {
            if (!isAtOrBelow(entry.key(), paths)) {
                continue;
            }
            edit.models.insert(entry.key(), entry.value());
            const auto nodeId = static_cast<NodeId>(entry.value().value(QStringLiteral("id")).toInt());
            // The hash has no set order, so a container may come before or after the nodes inside
            // it. The check skips ids the graph no longer has.
            if (graph_.nodeExists(nodeId)) {
                graph_.deleteNode(nodeId);
            }
        }
    });
    QString shown = hooks_.shownNetwork();
    // Climbs until the shown network survives the deletion. If /obj/geo1 goes while /obj/geo1/sub1
    // is shown, it steps to /obj/geo1 and then to /obj.
    while (isAtOrBelow(shown, paths)) {
        shown = parentNetworkPath(shown);
    }
    hooks_.showNetwork(shown);
    refreshAfterAssistant();
    return true;
}

// Merges the deleted part into the current document and reloads it. Editor nodes that exist now
// keep their present position, and the saves made at deletion time serve the paths that are
// missing.
bool AssistantController::undoAssistantDeletion(Edit& edit) {
    QHash<QString, QJsonObject> models = editorPlaces(graph_);
    for (auto entry = edit.models.cbegin(); entry != edit.models.cend(); ++entry) {
        if (!models.contains(entry.key())) {
            models.insert(entry.key(), entry.value());
        }
    }
    const QByteArray restored = edit.deleted.restore(assistantScene());
    if (restored.isEmpty() || !restoreAssistantScene(restored, models)) {
        hooks_.showStatus(tr("Zorvan could not restore the deleted nodes."), restoreMessageMs);
        return false;
    }
    hooks_.refreshViews();
    return true;
}

// Prepares the changes, tries them in a separate engine and asks the user before pushing them.
QString AssistantController::applyAssistantSpareEdit(const QJsonObject& request, const QJsonObject& proposal,
                                                     QList<QString>& messages) {
    const QString invalid =
        validateSpareEdits(proposal, request.value(QStringLiteral("spare_targets")).toArray());
    if (!invalid.isEmpty()) {
        return invalid;
    }
    const QByteArray document = assistantScene();
    const PreparedSpareEdit prepared =
        prepareSpareEdit(document, proposal.value(QStringLiteral("edit_spare")).toArray());
    if (!prepared.error.isEmpty()) {
        return prepared.error;
    }
    // This patched document serves the trial load alone. The command patches the document anew
    // when it runs.
    const QByteArray patched = patchSpareEdit(document, prepared.changes, true);
    {
        // A scratch engine with its own session takes the trial load, so a rejected edit never
        // touches the live graph. The block destroys it before the dialog opens.
        MainEngine scratch;
        scratch.initEngine();
        if (patched.isEmpty() ||
            zvLoadGraphString(scratch.getSession(), patched.constData(), 0) != ZV_RESULT_SUCCESS) {
            return tr("Zorvan could not validate the proposed parameter edits.");
        }
        const QString result = QString::fromStdString(scratch.callResultMessage());
        // A load can succeed and still report warnings, and these also refuse the edit, with the
        // engine's message as the error.
        if (result.startsWith(QLatin1String("Graph loaded with warnings"))) {
            return result;
        }
    }

    auto* label = new QLabel(
        tr("Review the type and values before applying. Changing a type or tuple size can affect expressions "
           "that use the parameter."));
    label->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Apply)->setAutoDefault(false);
    // The Apply button does not emit accepted by itself, so its click is forwarded to close the
    // dialog as accepted.
    QObject::connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, buttons,
                     &QDialogButtonBox::accepted);
    if (!review(dialogParent_, tr("Review Spare Parameter Edits"), label,
                prepared.summaries.join(QStringLiteral("\n\n")), buttons)) {
        messages.append(tr("Parameter edits canceled."));
        return {};
    }

    // Filled by stepAssistantSpareEdit during the push if the edit fails, and read straight
    // afterwards.
    auto error = std::make_shared<QString>();
    const QList<SpareChange> changes = prepared.changes;
    scene_.undoStack().push(new AssistantGraphCommand(
        tr("Edit Spare Parameters with AI"),
        [this, changes, error] { return stepAssistantSpareEdit(changes, *error, true); },
        [this, changes, error] { return stepAssistantSpareEdit(changes, *error, false); }));
    if (error->isEmpty()) {
        hooks_.focusEditor();
    }
    return *error;
}

// Both directions start from the current document, so other changes made to the graph in the
// meantime stay. An empty patch counts as failure and skips the reload, and the current editor
// places keep the nodes where they are.
bool AssistantController::stepAssistantSpareEdit(const QList<SpareChange>& changes, QString& error,
                                                 bool apply) {
    const QByteArray patched = patchSpareEdit(assistantScene(), changes, apply);
    if (!patched.isEmpty() && restoreAssistantScene(patched, editorPlaces(graph_))) {
        hooks_.refreshViews();
        return true;
    }
    error = tr("Zorvan could not %1 the spare parameter edits.").arg(apply ? tr("apply") : tr("undo"));
    hooks_.showStatus(error, applyMessageMs);
    return false;
}

}  // namespace graphassistant
