// One undo step of the graph assistant: its redo and undo are steps that report whether
// they did their work; a step that could not makes the command obsolete, so the stack drops it.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUndoCommand>
#include <functional>
#include <optional>
#include <utility>

#include "assistant/deletion_record.h"
#include "assistant/graph_builder.h"

namespace graphassistant {

class AssistantGraphCommand : public QUndoCommand {
public:
    AssistantGraphCommand(const QString& text, std::function<bool()> redoStep, std::function<bool()> undoStep)
        : QUndoCommand(text), redoStep(std::move(redoStep)), undoStep(std::move(undoStep)) {}

    void redo() override {
        if (!redoStep()) {
            setObsolete(true);
        }
    }
    void undo() override {
        if (!undoStep()) {
            setObsolete(true);
        }
    }

private:
    std::function<bool()> redoStep;
    std::function<bool()> undoStep;
};

// What a build's redo and undo share.
struct AssistantEdit {
    BuildResult result;
    // The editor's saved JSON of every created node, in the order of result's nodes.
    QList<QJsonObject> editorNodes;
    // The created nodes' names, handed to later builds so that they come back under them.
    QList<QString> names;
    // The node that showed in the target network before the build; empty at "/obj" or when none did.
    QString previousDisplay;
    // Set by the last undo: the created nodes as they were then, with what the user gave them since
    // the build, so that a redo puts them back instead of building them anew.
    std::optional<DeletedNodes> removed;
    // The created nodes' paths and the display node's path at that undo.
    QList<QString> paths;
    QString displayPath;
    // The saved editor nodes at or below the created paths at that undo, by path.
    QHash<QString, QJsonObject> removedEditorNodes;
};

// What a deletion's apply and undo share.
struct Edit {
    // The nodes, inputs and flags that the last successful apply removed.
    DeletedNodes deleted;
    // The saved editor nodes of the removed nodes, by path.
    QHash<QString, QJsonObject> models;
    // The last apply's error, empty on success.
    QString error;
};

}  // namespace graphassistant
