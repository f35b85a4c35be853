#pragma once

// The application's editor scene: the basic scene over a data-flow graph model, plus the
// node menu for a right click into empty space and "*.flow" files.
#include <QIcon>
#include <QPointF>
#include <functional>
#include <vector>

#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/data_flow_graph_model.h"

namespace nodegraph {

class DataFlowGraphicsScene : public BasicGraphicsScene {
    Q_OBJECT

public:
    DataFlowGraphicsScene(DataFlowGraphModel& graphModel, QObject* parent = nullptr);

    // The selected node ids, in the order of selectedItems().
    std::vector<NodeId> selectedNodes() const;

    // A new SearchMenu of the registered models by category; it deletes itself when closed.
    QMenu* createSceneMenu(QPointF const scenePos) override;

    // Writes the model to the file (".flow" appended when the name does not end in "flow",
    // any case) through an atomic save; false when the file could not be written.
    bool saveToFile(QString fileName) const;
    // Clears the scene and loads the file; false when it does not exist or cannot be read,
    // or when a node of it has no registered model (the nodes before it stay).
    bool loadFromFile(QString const& fileName);

    // The submenu that lists a model; an empty text leaves the model out.
    std::function<QString(QString const& modelName, QString const& category)> modelMenuFilter;
    // Called last on the finished menu.
    std::function<void(QMenu* menu, QPointF const& scenePos)> sceneMenuDecorator;
    std::function<QIcon(QString const& modelName)> modelIconProvider;

Q_SIGNALS:
    void sceneLoaded();

public Q_SLOTS:
    bool save() const;
    bool load();

private:
    DataFlowGraphModel& graphModel_;
};

}  // namespace nodegraph
