/*
 * Brings engine results to the screen and keeps the camera list, the polyline tool and the node
 * view in line with them. refreshViewport updates all node models and refreshAfterChanges mainly
 * those a batch touched; both end in redrawViewport, which cooks the displayed nodes, fetches
 * their geometry and renders. Cameras and lights are read from the engine again at each redraw.
 * Clicked points are turned from world space into the node's own space before they are stored, and
 * the guide makes the opposite trip.
 */
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "engine/engine_interface.h"
#include "engine/node_data_model.h"
#include "engine/node_types.h"
#include "mainwindow/graph_file.h"
#include "mainwindow/main_window.h"
#include "mainwindow/output_log.h"
#include "mainwindow/table_model.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/graphics_view.h"
#include "nodeeditor/node_graphics_object.h"
#include "viewport/add_polyline.h"
#include "viewport/gl_object.h"
#include "viewport/ogl_view.h"
#include "viewport/profile_log.h"
#include "viewport/scene_objects.h"

using nodegraph::NodeGraphicsObject;
using nodegraph::NodeId;

void MainWindow::refreshViewport() {
    // finishEditorChanges later answers this flag with refreshAfterChanges, which does less work
    // than the loop below.
    if (editorChanging) {
        refreshPending = true;
        return;
    }
    if (!rebuilding) {
        for (NodeId nodeId : graphModel->allNodeIds()) {
            if (NodeDataModel* model = nodeDataModelOf(nodeId)) {
                model->refreshFromEngine();
            }
        }
    }
    redrawViewport();
}

// Fully refreshes the batch's nodes and the networks directly around them, and only the cook
// messages of the rest. If "/a/b" was added, "/a" is refreshed in full while an untouched "/a/c"
// gets its messages only.
void MainWindow::refreshAfterChanges() {
    if (!rebuilding) {
        // Input counts come with a node's type; a subnetwork's outputs with the nodes inside it.
        QSet<QString> networks = batchNetworks;
        // Two passes are needed because the set of networks must be complete before a model is
        // tested against it: a subnetwork can come before its inner nodes.
        std::vector<std::pair<NodeId, NodeDataModel*>> models;
        for (NodeId nodeId : graphModel->allNodeIds()) {
            if (NodeDataModel* model = nodeDataModelOf(nodeId)) {
                models.emplace_back(nodeId, model);
                if (batchNodes.contains(nodeId)) {
                    networks.insert(parentNetworkPath(model->path()));
                }
            }
        }
        for (const auto& [nodeId, model] : models) {
            if (batchNodes.contains(nodeId) || networks.contains(model->path())) {
                model->refreshFromEngine();
            } else {
                model->refreshCookMessages();
            }
        }
    }
    redrawViewport();
}

void MainWindow::redrawViewport() {
    const std::vector<int> ids = engine->getDisplayNodes();
    {
        // The braces end each timer's life, so cooking and fetching are measured apart. Cooking
        // comes first because the fetch reads its results.
        ProfileTimer timer("cook");
        for (int id : ids) {
            engine->cookNode(id);
        }
    }
    {
        ProfileTimer timer("fetch");
        drawable->setNodes(ids);
    }
    // Polled after the cook so that the messages it produced appear with this redraw.
    logPanel->poll();
    // Passes false because renderNow below draws cameras, lights and guide together in one frame.
    updateSceneCameras(false);
    updatePolylineGuide();
    viewport->renderNow();
    scene->forEachNode([](QGraphicsItem* item) {
        if (item->type() == NodeGraphicsObject::Type) {
            static_cast<NodeGraphicsObject*>(item)->updateWithUnderlay();
        } else {
            item->update();
        }
    });
}

void MainWindow::scheduleCameraListUpdate() {
    if (cameraListUpdatePending) {
        return;
    }
    cameraListUpdatePending = true;
    // A zero timer fires once control is back in the event loop, so a run of calls within one
    // event leads to a single update.
    QTimer::singleShot(0, this, [this] {
        // Lowered before the update, so a request made during it is scheduled and not dropped.
        cameraListUpdatePending = false;
        updateCameraList();
    });
}

// Rebuilds the list sorted by label while keeping the choice. Normally the former engine id is
// looked for; after a load it is pendingCameraPath, which names the camera by path. If neither is
// found, index 0, "Default", is selected.
void MainWindow::updateCameraList() {
    QComboBox* combo = ui->cameraComboBox;
    // An empty list counts as "Default", whose id is -1.
    const int previous = combo->count() > 0 ? combo->currentData(Qt::UserRole).toInt() : -1;
    struct Entry {
        QString label;
        QString path;
        int id;
    };
    std::vector<Entry> entries;
    for (NodeId nodeId : graphModel->allNodeIds()) {
        if (CamNode* camera = graphModel->modelOf<CamNode>(nodeId);
            camera != nullptr && camera->nodeId() >= 0) {
            entries.push_back({camera->label(), camera->path(), camera->nodeId()});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
    });
    // Keeps clear and addItem from announcing changes of camera while the list is half built. The
    // former state is restored at the end, in case the caller had already blocked it.
    const bool wasBlocked = combo->blockSignals(true);
    combo->clear();
    combo->addItem(tr("Default"), -1);
    int selected = 0;
    for (const Entry& entry : entries) {
        combo->addItem(entry.label, entry.id);
        combo->setItemData(combo->count() - 1, entry.path, Qt::UserRole + 1);
        if (pendingCameraPath ? *pendingCameraPath == entry.path : entry.id == previous) {
            selected = combo->count() - 1;
        }
    }
    if (pendingCameraPath) {
        // A graph was just loaded: the default view frames what it displays.
        viewport->frameDisplayedGeometry();
    }
    // Dropped only after the loop has used it; from now on updates match by id again.
    pendingCameraPath.reset();
    combo->setCurrentIndex(selected);
    // Called by hand because the blocked combo box does not announce the new index. It reads the
    // current entry, so the index has to be set first.
    updateSceneCameras(true);
    combo->blockSignals(wasBlocked);
}

// Collects cameras and lights from the engine and hands them to the viewport. Nodes with a
// negative engine id, or whose data cannot be read, are left out.
void MainWindow::updateSceneCameras(bool redraw) {
    // The constructor builds the camera list before the engine session exists.
    if (!viewport || !engine) {
        return;
    }
    const int selected = ui->cameraComboBox->currentData(Qt::UserRole).toInt();
    const unsigned session = engine->getSession();
    std::vector<zorvan3DView::SceneCamera> cameras;
    // Stays empty for "Default": its id is -1, and nodes with negative ids are skipped below.
    std::optional<zorvan3DView::SceneCamera> viewCamera;
    std::vector<zorvan3DView::SceneLight> lights;
    for (NodeId nodeId : graphModel->allNodeIds()) {
        if (CamNode* model = graphModel->modelOf<CamNode>(nodeId); model != nullptr && model->nodeId() >= 0) {
            zorvan3DView::SceneCamera camera;
            if (readSceneCamera(session, model->nodeId(), camera)) {
                cameras.push_back(camera);
                if (camera.nodeId == selected) {
                    viewCamera = camera;
                }
            }
        }
        if (LightNode* model = graphModel->modelOf<LightNode>(nodeId);
            model != nullptr && model->nodeId() >= 0) {
            zorvan3DView::SceneLight light;
            if (readSceneLight(session, model->nodeId(), light)) {
                lights.push_back(light);
            }
        }
    }
    viewport->sceneLights() = std::move(lights);
    viewport->setSceneCameras(std::move(cameras));
    viewport->setViewCamera(viewCamera);
    if (redraw) {
        viewport->renderNow();
    }
}

void MainWindow::updatePolylineTool() {
    if (!polylineTool) {
        return;
    }
    const int node = selectedAddNode();
    polylineTool->setNode(node);
    ui->drawPolylineBtn->setEnabled(node >= 0);
    // Drawing needs exactly one selected AddNode, so the mode is switched off when the selection
    // stops offering one.
    if (node < 0 && ui->drawPolylineBtn->isChecked()) {
        ui->drawPolylineBtn->setChecked(false);
    }
    updatePolylineGuide();
}

void MainWindow::updatePolylineGuide() {
    const int node = polylineTool ? polylineTool->node() : -1;
    // Handed over even when it stays empty, which is how an outdated guide disappears.
    zorvan3DView::OGLView::Guide guide;
    if (drawable && ui->drawPolylineBtn->isChecked() && node >= 0) {
        const zorvan3DView::OGLView::Guide local = polylineTool->guide();
        float m[16];
        drawable->objectMatrix(node, m);
        // The matrix is stored by columns, with the translation in m[12] to m[14]. With no
        // rotation or scale and a translation of (5, 0, 0), the point (1, 2, 3) lands at (6, 2,
        // 3).
        for (const auto& p : local.points) {
            guide.points.push_back({m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                                    m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]});
        }
        guide.primitives = local.primitives;
        guide.closed = local.closed;
    }
    viewport->setGuide(std::move(guide));
}

// A click near the first point of a stroke closes it; any other click is picked in the scene,
// turned into the node's space and appended.
void MainWindow::onPolylinePointClicked(QPointF point) {
    const int node = selectedAddNode();
    if (!polylineTool || node < 0) {
        return;
    }
    polylineTool->setNode(node);
    bool closed = false;
    if (polylineTool->strokeInProgress() && polylineTool->strokePointCount() >= 3) {
        // Compared on screen and not in the scene, so the reach of 10 stays the same at any zoom.
        // With the first point at (100, 100), a click at (106, 108) is exactly 10 away and still
        // closes. If close() refuses, the click goes on as an ordinary point.
        const zorvan3DView::Vector3<float> first =
            viewport->worldToScreen({firstStrokePoint[0], firstStrokePoint[1], firstStrokePoint[2]});
        closed = std::hypot(first.x - point.x(), first.y - point.y()) <= 10.0 && polylineTool->close();
    }
    if (!closed) {
        zorvan3DView::Vector3<float> world;
        if (!viewport->pickPoint(point, world) || !drawable) {
            return;
        }
        float m[16];
        drawable->objectMatrix(node, m);
        // The inverse of the upper 3 x 3 through its cofactors.
        const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6],
                     k = m[10];
        const double det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
        // A matrix that flattens an axis, such as a scale of 0, has no inverse, so the click is
        // dropped.
        if (std::abs(det) < 1e-12) {
            return;
        }
        // The translation comes off first because the inverse covers only the 3 x 3 part. With a
        // uniform scale of 2 and a shift of 5 in x, world x 9 becomes 4, and 4 * 4 / 8 gives local
        // x 2.
        const double x = world.x - m[12];
        const double y = world.y - m[13];
        const double z = world.z - m[14];
        const float local[3] = {
            static_cast<float>(((e * k - f * h) * x + (c * h - b * k) * y + (b * f - c * e) * z) / det),
            static_cast<float>(((f * g - d * k) * x + (a * k - c * g) * y + (c * d - a * f) * z) / det),
            static_cast<float>(((d * h - e * g) * x + (b * g - a * h) * y + (a * e - b * d) * z) / det)};
        // Asked before appendPoint, as the first point is what starts a stroke.
        const bool wasInStroke = polylineTool->strokeInProgress();
        if (!polylineTool->appendPoint(local[0], local[1], local[2])) {
            return;
        }
        if (!wasInStroke) {
            // Kept in world space because the closing test passes it to worldToScreen.
            firstStrokePoint = {world.x, world.y, world.z};
        }
    }
    engine->cookNode(node);
    tableModel->updateCurrentNode();
    refreshViewport();
    showParamsPanel();
}

// Updates the path of each model and not just of the renamed one, since nodes inside it carry its
// name in their paths.
void MainWindow::onNodeRenamed(int node) {
    QString oldPath;
    QString newPath;
    for (NodeId nodeId : graphModel->allNodeIds()) {
        NodeDataModel* model = nodeDataModelOf(nodeId);
        if (model == nullptr) {
            continue;
        }
        NodeGraphicsObject* item = scene->nodeGraphicsObject(nodeId);
        if (item != nullptr) {
            // Comes before the path changes, as Qt wants to know of a change of bounds before it
            // happens.
            item->setGeometryChanged();
        }
        if (model->nodeId() == node) {
            oldPath = model->path();
        }
        model->updatePath();
        if (model->nodeId() == node) {
            newPath = model->path();
        }
        if (item != nullptr) {
            item->update();
        }
    }
    // An empty oldPath means that no node with this id and a path was found.
    if (oldPath.isEmpty() || oldPath == newPath) {
        return;
    }
    QComboBox* combo = ui->graphPathComboBox;
    const bool wasBlocked = combo->blockSignals(true);
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        // Only whole path parts match. After "/a/b" becomes "/a/x", the entry "/a/b/c" turns into
        // "/a/x/c" and "/a/bc" stays.
        if (text == oldPath || text.startsWith(oldPath + QLatin1Char('/'))) {
            combo->setItemText(i, newPath + text.mid(oldPath.size()));
        }
    }
    updateCameraList();
    combo->blockSignals(wasBlocked);
}

// Shows the node's network, selects the node and centres on it. Returns false if no node has the
// path, or if it has no graphics item; in the second case the network has already been switched
// and the selection cleared.
bool MainWindow::selectNodeByPath(const QString& path) {
    NodeId found = nodegraph::InvalidNodeId;
    for (NodeId nodeId : graphModel->allNodeIds()) {
        NodeDataModel* model = nodeDataModelOf(nodeId);
        if (model != nullptr && model->path() == path) {
            found = nodeId;
            break;
        }
    }
    if (found == nodegraph::InvalidNodeId) {
        return false;
    }
    const QString network = parentNetworkPath(path);
    if (ui->graphPathComboBox->currentText() != network) {
        updateGraphPathCombo(network);
        onChangedCurrentGraphPath(network);
    }
    scene->clearSelection();
    NodeGraphicsObject* item = scene->nodeGraphicsObject(found);
    if (item == nullptr) {
        return false;
    }
    item->setSelected(true);
    view->centerOn(item);
    return true;
}

void MainWindow::setViewportCamera(const QList<float>& values) {
    // The values form two points of three numbers for lookAt; any other count leaves the camera
    // alone.
    if (values.size() != 6) {
        return;
    }
    viewport->camera().lookAt({values[0], values[1], values[2]}, {values[3], values[4], values[5]});
    viewport->renderNow();
}

void MainWindow::startPlayback() {
    // Checking the button emits toggled, whose handler in setupTimeline starts the clock and
    // timer. If it is already checked, nothing happens.
    ui->playButton->setChecked(true);
}

void MainWindow::frameCurrentNetwork() {
    const QString network = ui->graphPathComboBox->currentText();
    QRectF bounds;
    for (NodeId nodeId : graphModel->allNodeIds()) {
        NodeDataModel* model = nodeDataModelOf(nodeId);
        NodeGraphicsObject* item = scene->nodeGraphicsObject(nodeId);
        if (model != nullptr && item != nullptr && parentNetworkPath(model->path()) == network) {
            bounds = bounds.united(item->sceneBoundingRect());
        }
    }
    // Nothing in this network has an area to fit, so the view stays where it is.
    if (bounds.width() <= 0 || bounds.height() <= 0) {
        return;
    }
    view->fitInView(bounds.adjusted(-30, -30, 30, 30), Qt::KeepAspectRatio);
    // fitInView also enlarges, so a small network would fill the view. A scale above 1 is brought
    // back to 1: at 2.5 the view is scaled by 0.4.
    const double scale = view->transform().m11();
    if (scale > 1.0) {
        view->scale(1.0 / scale, 1.0 / scale);
    }
}

bool MainWindow::saveWindowScreenshot(const QString& path) {
    QPixmap pixmap = grab();
    // The 3D picture is fetched separately and painted over its container's place in the window
    // image. If there is no frame, the widgets are saved alone.
    const QImage frame = viewport->grabFrame();
    if (!frame.isNull() && viewportContainer != nullptr) {
        QPainter painter(&pixmap);
        const QRect target(viewportContainer->mapTo(this, QPoint(0, 0)), viewportContainer->size());
        // Stretches the whole frame to the container's size, so the two may differ in pixels.
        painter.drawImage(target, frame, frame.rect());
    }
    return pixmap.save(path);
}
