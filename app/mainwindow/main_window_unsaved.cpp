// Unsaved work: the modified mark of the title and the question before a graph goes away.
#include <QCloseEvent>
#include <QJsonDocument>
#include <QMessageBox>
#include <QUndoStack>

#include "engine/engine_interface.h"
#include "mainwindow/main_window.h"
#include "nodeeditor/data_flow_graphics_scene.h"

// Tries the two cheap signs first and serialises the whole graph only if both are clear.
bool MainWindow::hasUnsavedChanges() {
    if (!scene->undoStack().isClean() || editedOutsideUndo) {
        return true;
    }
    // Edits made elsewhere (keys, drawn points) reach the engine without telling the window.
    const std::optional<QJsonObject> state = graphState();
    // A graph that cannot be serialised counts as changed, so the user is asked before it goes.
    return !state || *state != savedGraphState;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!confirmUnsavedChanges(tr("Close Graph"))) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::markEdited() {
    editedOutsideUndo = true;
    updateModifiedMark();
}

// Makes the present state the baseline for hasUnsavedChanges. If it cannot be serialised the
// baseline is an empty object, which differs from any state holding the "ui" entry.
void MainWindow::markSaved() {
    editedOutsideUndo = false;
    scene->undoStack().setClean();
    savedGraphState = graphState().value_or(QJsonObject());
    updateModifiedMark();
}

// Leaves out the graphState comparison, which would serialise the graph at every edit.
void MainWindow::updateModifiedMark() {
    const bool modified = !scene->undoStack().isClean() || editedOutsideUndo;
    setWindowTitle(modified ? QStringLiteral("*") + baseTitle : baseTitle);
}

std::optional<QJsonObject> MainWindow::graphState() {
    std::string document;
    if (!engine->saveGraph(document)) {
        return std::nullopt;
    }
    QJsonObject state = QJsonDocument::fromJson(QByteArray::fromStdString(document)).object();
    // Left out so that merely moving the timeline does not count as a change.
    state.remove(QStringLiteral("time"));
    state.insert(QStringLiteral("ui"), uiBlock());
    return state;
}

bool MainWindow::confirmUnsavedChanges(const QString& title) {
    if (!hasUnsavedChanges()) {
        return true;
    }
    QMessageBox box(QMessageBox::Warning, title, tr("The graph has unsaved changes."),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setInformativeText(tr("Do you want to save them?"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            // A save that fails returns false like Cancel, so the caller keeps the graph open.
            return saveToGraphFile();
        case QMessageBox::Discard:
            return true;
        default:
            return false;
    }
}
