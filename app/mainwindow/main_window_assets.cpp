/*
 * Moves one subnet between the open graph and an asset file on disk. Export takes the engine's
 * text for a node, splices in the editor positions keyed by asset path and writes the result.
 * Import works the other way round: the engine loads the text first, then editor models are added
 * for the file's nodes, with their paths mapped from the asset's root to the new subnet. Both
 * directions share lastAssetFile as the starting place of the file dialog, and replace it only
 * once the write or the engine's load has succeeded.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QScopedValueRollback>

#include "engine/engine_interface.h"
#include "engine/node_data_model.h"
#include "mainwindow/asset_file.h"
#include "mainwindow/graph_file.h"
#include "mainwindow/main_window.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/node_graphics_object.h"

using nodegraph::NodeId;
using nodegraph::NodeRole;

void MainWindow::onExportAsset(int node) {
    // Numeric fields commit an unfinished expression, the code editor its pending text,
    // when they lose the focus; a click on the export button leaves it where it was.
    if (QWidget* focused = QApplication::focusWidget();
        focused != nullptr && paramsPage->isAncestorOf(focused)) {
        focused->clearFocus();
    }
    // The engine is asked before the file dialog opens, so a node that cannot be exported is
    // reported without the user having to pick a name first.
    const QString title = tr("Export Asset");
    std::string assetText;
    if (!engine->saveAsset(node, assetText)) {
        warn(title, tr("The engine failed to export the asset:\n%1")
                        .arg(QString::fromStdString(engine->callResultMessage())));
        return;
    }
    const QString subnetPath = QString::fromStdString(engine->getNodePath(node));
    // For "/obj/geo1/tower" the name is "tower". A path without a slash stays whole, because
    // lastIndexOf then gives -1 and mid starts at 0.
    const QString subnetName = subnetPath.mid(subnetPath.lastIndexOf(QLatin1Char('/')) + 1);
    QJsonObject positions;
    // The loop covers the nodes of the whole editor, not just the shown network; a node without a
    // model, or one whose mapped path comes back empty, gets no position entry.
    for (NodeId nodeId : graphModel->allNodeIds()) {
        NodeDataModel* model = nodeDataModelOf(nodeId);
        const QString key =
            model != nullptr ? mapAssetPath(subnetPath, subnetName, model->path()) : QString();
        if (!key.isEmpty()) {
            const QPointF position = graphModel->nodeData(nodeId, NodeRole::Position).toPointF();
            positions.insert(key, QJsonArray{position.x(), position.y()});
        }
    }
    const QByteArray text =
        spliceUiBlock(QByteArray::fromStdString(assetText), QJsonObject{{"positions", positions}});
    if (text.isEmpty()) {
        warn(title, tr("The engine returned an invalid asset."));
        return;
    }
    // The folder of the last asset wins over that of the open graph file, and the working
    // directory is the last resort.
    const QString folder = !lastAssetFile.isEmpty() ? QFileInfo(lastAssetFile).absolutePath()
                           : !currentFile.isEmpty() ? QFileInfo(currentFile).absolutePath()
                                                    : QDir::currentPath();
    const QString chosen = askFile(
        {FileRequest::Save, title, QDir(folder).filePath(subnetName + QLatin1String(".zva")), assetFilter});
    if (chosen.isEmpty()) {
        return;
    }
    // From here on the name with the ending counts: it is the one written, named in the warning
    // and remembered.
    const QString fileName = withAssetEnding(chosen);
    if (!writeFileAtomically(fileName, text)) {
        warn(title, tr("Cannot write file:\n%1").arg(fileName));
        return;
    }
    lastAssetFile = fileName;
}

// Nothing in the graph changes until loadAsset succeeds: a cancelled dialog, an unreadable file
// and bad JSON all return before it. scenePos goes to mapAssetPositions, which places the imported
// nodes.
void MainWindow::onImportAsset(QPointF scenePos) {
    const QString title = tr("Import Asset");
    const QString start = !lastAssetFile.isEmpty() ? lastAssetFile
                          : !currentFile.isEmpty() ? QFileInfo(currentFile).absolutePath()
                                                   : QString();
    const QString fileName =
        askFile({FileRequest::Open, title, start, assetFilter + QStringLiteral(";;") + allFilesFilter});
    if (fileName.isEmpty()) {
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(title, tr("Cannot read file:\n%1").arg(fileName));
        return;
    }
    const QByteArray text = file.readAll();
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(text, &error).object();
    const QJsonArray nodes = document.value("nodes").toArray();
    // Valid JSON of another shape ends here too: object() and toArray() turn a wrong type into an
    // empty value, so nodes is empty.
    if (error.error != QJsonParseError::NoError || nodes.isEmpty()) {
        warn(title, tr("Invalid asset file:\n%1").arg(fileName));
        return;
    }
    const int subnet = engine->loadAsset(text.toStdString());
    if (subnet < 0) {
        warn(title, tr("The engine failed to import the asset:\n%1\n\n%2")
                        .arg(fileName, QString::fromStdString(engine->callResultMessage())));
        return;
    }
    lastAssetFile = fileName;
    // An import adds no undo step.
    markEdited();

    // The first entry of the node list is taken as the asset's root. The new root is read back
    // from the engine instead of being assumed equal, since mapping and selection both depend on
    // it.
    const QString assetRoot = nodes.first().toObject().value("path").toString();
    const QString newRoot = QString::fromStdString(engine->getNodePath(subnet));
    const QJsonObject positions = mapAssetPositions(
        document.value("ui").toObject().value("positions").toObject(), assetRoot, newRoot, scenePos);
    QList<QString> skipped;
    QHash<QString, NodeId> made;
    {
        // The flag is up just while the models are added; it drops back at the end of this block,
        // before the network is shown again below.
        const QScopedValueRollback<bool> quiet(rebuilding, true);
        made = addModelsForEngineNodes(
            nodes, [&](const QString& path) { return mapAssetPath(assetRoot, newRoot, path); }, positions,
            skipped, {});
    }
    onChangedCurrentGraphPath(ui->graphPathComboBox->currentText());
    scene->clearSelection();
    // A root that was skipped has no entry in made, so the lookup falls back to InvalidNodeId; the
    // null check then leaves the selection empty.
    if (nodegraph::NodeGraphicsObject* item =
            scene->nodeGraphicsObject(made.value(newRoot, nodegraph::InvalidNodeId))) {
        item->setSelected(true);
    }
    // A successful load can still carry a message. It is shown only if it contains the lower-case
    // word "warnings" and no node was skipped, so this test depends on the engine's wording.
    const QString message = QString::fromStdString(engine->callResultMessage());
    if (!skipped.isEmpty()) {
        warn(
            title,
            tr("Nodes without a matching node type in the editor were skipped:\n%1").arg(skipped.join('\n')));
    } else if (message.contains(QLatin1String("warnings"))) {
        warn(title, message);
    }
}
