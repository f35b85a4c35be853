// The graph assistant's side of the editor: the context every request carries, and the
// accepted proposals (builds, reviewed deletions and spare-parameter edits) carried out in
// the engine and the editor as one undo step each, with their undo and redo.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "nodeeditor/definitions.h"

class IEngine;
class NodeModelContext;
class QWidget;

namespace nodegraph {
class DataFlowGraphModel;
class DataFlowGraphicsScene;
}  // namespace nodegraph

namespace graphassistant {

struct AssistantEdit;
struct Deletion;
struct Edit;
struct SpareChange;

// What the assistant asks of the editor around it.
struct AssistantEditorHooks {
    // The network the editor shows, and showing another (its path box and visible nodes).
    std::function<QString()> shownNetwork;
    std::function<void(const QString&)> showNetwork;
    // Selects the node with that path in its network; false when there is none.
    std::function<bool(const QString&)> selectNode;
    // Runs editor changes that the engine holds already, without sending them to it.
    std::function<void(const std::function<void()>&)> whileRebuilding;
    // Rebuilds the editor from a document the engine loaded, keeping the editor nodes of
    // savedState, and shows network.
    std::function<void(const QJsonObject& document, const QHash<QString, QJsonObject>& savedState,
                       const QString& network)>
        rebuild;
    // The parameter panels, key marks and tools follow the selection.
    std::function<void()> showSelection;
    // The viewport and the editor's nodes follow the engine.
    std::function<void()> refreshViews;
    std::function<void(const QString& text, int milliseconds)> showStatus;
    std::function<void()> focusEditor;
};

class AssistantController : public QObject {
    Q_OBJECT

public:
    // dialogParent parents the review dialogs.
    AssistantController(IEngine& engine, NodeModelContext& models, nodegraph::DataFlowGraphicsScene& scene,
                        AssistantEditorHooks hooks, QWidget* dialogParent, QObject* parent = nullptr);
    ~AssistantController() override;

    // The view of the shown network: "network", "selected", "nodes", "spare_targets" and
    // "diagnostics".
    QJsonObject assistantContext() const;
    // The operator catalogue of the registered node types, computed until it is not empty.
    const QJsonObject& operators();
    // Applies a proposal made for the request's context; the error text, empty when applied.
    // needsRepair is set when a build failed in the engine and can go back to the model.
    QString applyAssistantPlan(const QJsonObject& request, const QJsonObject& proposal,
                               QList<QString>& warnings, bool& needsRepair);
    // Reviews and applies a deletion or spare-parameter proposal; messages gets a cancel note.
    QString applyAssistantDeletion(const QJsonObject& request, const QJsonObject& proposal,
                                   QList<QString>& messages);
    QString applyAssistantSpareEdit(const QJsonObject& request, const QJsonObject& proposal,
                                    QList<QString>& messages);

    // The engine's graph document, empty when it cannot be saved.
    QByteArray assistantScene() const;
    // The saved editor node of every node with a node model, by engine path.
    QHash<QString, QJsonObject> assistantModels() const;
    // Loads document into the engine and rebuilds the editor, keeping the editor nodes of models.
    bool restoreAssistantScene(const QByteArray& document, const QHash<QString, QJsonObject>& models);

private:
    bool redoAssistantBuild(AssistantEdit& edit, bool firstRun, bool atRoot, const QString& network,
                            const QJsonObject& proposal);
    bool undoAssistantBuild(AssistantEdit& edit, bool atRoot, const QString& network,
                            const QJsonObject& proposal);
    // A redo after an undo: the created nodes put back as the undo found them.
    bool restoreAssistantBuild(AssistantEdit& edit, bool atRoot, const QString& network);
    bool redoAssistantDeletion(Edit& edit, const QList<QString>& paths, const Deletion& reviewed,
                               const QString& network);
    bool undoAssistantDeletion(Edit& edit);
    // Writes the changes (apply) or takes them back into the document and reloads it.
    bool stepAssistantSpareEdit(const QList<SpareChange>& changes, QString& error, bool apply);
    // The panels that follow the shown network and node, after the assistant changed the graph.
    void refreshAfterAssistant();
    // The path of the node that shows in the network, empty when none does.
    QString currentDisplayNodePath(const QString& network);
    // Gives the display flag back to the node at path, when there is one.
    void restorePreviousDisplay(const QString& path);

    IEngine& engine_;
    NodeModelContext& models_;
    nodegraph::DataFlowGraphModel& graph_;
    nodegraph::DataFlowGraphicsScene& scene_;
    AssistantEditorHooks hooks_;
    QWidget* dialogParent_;
    QJsonObject catalog_;
};

}  // namespace graphassistant
