/*
 * Adds a node menu and file storage to the basic scene, both working on the same graph model. A
 * menu choice does not touch the model directly but pushes a command on the undo stack. Saving
 * turns the whole model into JSON and replaces the target file only once everything is written;
 * loading clears the scene first, then feeds the parsed JSON to the model and announces
 * sceneLoaded. The dialog slots merely pick a name and pass it to the file methods.
 */
#include "nodeeditor/data_flow_graphics_scene.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUndoStack>
#include <map>
#include <stdexcept>

#include "nodeeditor/create_command.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/search_menu.h"

namespace nodegraph {

DataFlowGraphicsScene::DataFlowGraphicsScene(DataFlowGraphModel& graphModel, QObject* parent)
    : BasicGraphicsScene(graphModel, parent), graphModel_(graphModel) {
    connect(&graphModel_, &DataFlowGraphModel::inPortDataWasSet, this,
            [this](NodeId const nodeId, PortType const, PortIndex const) { onNodeUpdated(nodeId); });
}

std::vector<NodeId> DataFlowGraphicsScene::selectedNodes() const {
    std::vector<NodeId> result;
    for (QGraphicsItem* const item : selectedItems()) {
        // The selection can hold other kinds of items too; this type check is what makes the
        // static_cast below valid.
        if (item->type() == NodeGraphicsObject::Type) {
            result.push_back(static_cast<NodeGraphicsObject*>(item)->nodeId());
        }
    }
    return result;
}

QMenu* DataFlowGraphicsScene::createSceneMenu(QPointF const scenePos) {
    auto* const menu = new SearchMenu("Nodes");

    // Case-sensitive order of UTF-16 code units; names keep the order the table yields them.
    std::map<QString, std::vector<QString>> byCategory;
    auto const association = graphModel_.modelRegistry()->registeredModelsCategoryAssociation();
    for (auto const& [modelName, category] : association) {
        QString const menuCategory = modelMenuFilter ? modelMenuFilter(modelName, category) : category;
        if (!menuCategory.isEmpty()) {
            byCategory[menuCategory].push_back(modelName);
        }
    }
    for (auto const& [category, names] : byCategory) {
        QMenu* const submenu = menu->addMenu(category);
        for (QString const& modelName : names) {
            QAction* const action = submenu->addAction(modelName);
            if (modelIconProvider) {
                action->setIcon(modelIconProvider(modelName));
            }
            // modelName and scenePos are captured by value, as the action fires after this method
            // has returned. push runs the command's redo at once and takes ownership of it.
            connect(action, &QAction::triggered, this, [this, modelName, scenePos] {
                undoStack().push(new CreateCommand(this, modelName, scenePos));
            });
            menu->registerAction(action);
        }
    }
    if (sceneMenuDecorator) {
        sceneMenuDecorator(menu, scenePos);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

bool DataFlowGraphicsScene::saveToFile(QString fileName) const {
    if (!fileName.endsWith("flow", Qt::CaseInsensitive)) {
        fileName += ".flow";
    }
    QSaveFile file(fileName);
    // Unbuffered, so a short write (a full disk, a size limit) shows in write's result
    // instead of being lost in the final flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    QByteArray const bytes = QJsonDocument(graphModel_.save()).toJson();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // Until this commit the data sits in a temporary file, so the failures above leave an existing
    // target as it was.
    return file.commit();
}

bool DataFlowGraphicsScene::loadFromFile(QString const& fileName) {
    if (!QFileInfo::exists(fileName)) {
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Cleared only once the file is open, so a missing or unreadable file leaves the current scene
    // alone.
    clearScene();
    QByteArray const bytes = file.readAll();
    bool loaded = true;
    try {
        graphModel_.load(QJsonDocument::fromJson(bytes).object());
    } catch (std::logic_error const& error) {
        qWarning("%s: %s", qPrintable(fileName), error.what());
        loaded = false;
    }
    // Sent after a failed load as well, since the scene was cleared and may hold the nodes read
    // before the failure.
    Q_EMIT sceneLoaded();
    return loaded;
}

bool DataFlowGraphicsScene::save() const {
    QString const fileName = QFileDialog::getSaveFileName(nullptr, tr("Open Flow Scene"), QDir::homePath(),
                                                          tr("Flow Scene Files (*.flow)"));
    if (fileName.isEmpty()) {
        return false;
    }
    return saveToFile(fileName);
}

bool DataFlowGraphicsScene::load() {
    QString const fileName = QFileDialog::getOpenFileName(nullptr, tr("Open Flow Scene"), QDir::homePath(),
                                                          tr("Flow Scene Files (*.flow)"));
    // A cancelled dialog yields an empty name, which loadFromFile turns down at its exists check,
    // before anything is cleared.
    return loadFromFile(fileName);
}

}  // namespace nodegraph
