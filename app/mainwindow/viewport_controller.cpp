/*
 * Keeps the 3D view in step with the engine session and the node graph. Changes arrive through
 * refresh() or refreshAfterChanges(), which re-read the node models and end in redraw(), where
 * displayed nodes are cooked, fetched and rendered. The camera box carries state the methods
 * share: a node id under UserRole, -1 for the default view, and a path under UserRole + 1. Clicks
 * in the view become points of the selected Add node, converted from world to object space.
 */
#include "mainwindow/viewport_controller.h"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine_interface.h"
#include "engine/graph_document.h"
#include "engine/node_data_model.h"
#include "engine/node_types.h"
#include "mainwindow/editor_engine_sync.h"
#include "mainwindow/output_log.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/node_graphics_object.h"
#include "viewport/add_polyline.h"
#include "viewport/gl_object.h"
#include "viewport/ogl_view.h"
#include "viewport/profile_log.h"
#include "viewport/scene_objects.h"

using nodegraph::NodeGraphicsObject;
using nodegraph::NodeId;

ViewportController::ViewportController(IEngine& engine, EditorEngineSync& editor, Ui_MainWindow& form,
                                       zorvan3DView::OGLView& viewport, OutputLog& log, QObject* parent)
    : QObject(parent),
      engine_(engine),
      editor_(editor),
      form_(form),
      viewport_(viewport),
      log_(log),
      drawable_(std::make_shared<zorvan3DView::GLObject>(engine.getSession())),
      polylineTool_(std::make_unique<zorvan3DView::AddPolyline>(&engine)) {
    // The view draws the very object that redraw() and setMaterials() fill.
    viewport_.m_drawable = drawable_;
    // Reached when the choice changes outside updateCameraList(), which blocks the box's signals
    // so that rebuilding the list does not count as an edit.
    connect(form_.cameraComboBox, &QComboBox::currentIndexChanged, this, [this](int) {
        updateSceneCameras(true);
        Q_EMIT edited();
    });
    connect(&viewport_, &zorvan3DView::OGLView::viewCameraMoved, this,
            [this](const zorvan3DView::SceneCamera& camera) {
                // The moved camera is written to the engine first, so that refresh() reads the new
                // values back into the node models.
                zorvan3DView::writeSceneCameraView(engine_.getSession(), camera);
                refresh();
                Q_EMIT edited();
            });
    // updatePolylineTool() switches the button off when the Add node is deselected, and that lands
    // here too, so both ways of leaving the mode finish the stroke.
    connect(form_.drawPolylineBtn, &QPushButton::toggled, this, [this](bool on) {
        viewport_.setPickMode(on);
        if (!on) {
            polylineTool_->finish();
        }
        updatePolylineGuide();
    });
    connect(&viewport_, &zorvan3DView::OGLView::pointClicked, this,
            &ViewportController::onPolylinePointClicked);
}

// Defined where AddPolyline is a complete type, which the unique_ptr needs to delete it.
ViewportController::~ViewportController() = default;

void ViewportController::refresh() {
    // During a change batch the request is passed on and nothing is cooked or drawn now.
    if (editor_.inChangeBatch()) {
        editor_.deferRefresh();
        return;
    }
    // While the graph is being rebuilt the models are not re-read, but the view is still redrawn.
    if (!editor_.isRebuilding()) {
        for (NodeId nodeId : editor_.graph().allNodeIds()) {
            if (NodeDataModel* model = editor_.modelOf(nodeId)) {
                model->refreshFromEngine();
            }
        }
    }
    redraw();
}

// Re-reads in full only the changed nodes and the networks that contain a changed or deleted node;
// other models just update their cook messages. Unlike refresh() it does not check for a change
// batch.
void ViewportController::refreshAfterChanges(const QSet<NodeId>& nodes, const QSet<QString>& deletedIn) {
    if (!editor_.isRebuilding()) {
        // Input counts come with a node's type; a subnetwork's outputs with the nodes inside it.
        QSet<QString> networks = deletedIn;
        std::vector<std::pair<NodeId, NodeDataModel*>> models;
        // The first pass must finish before any model is refreshed, since a network may be listed
        // ahead of the changed node inside it.
        for (NodeId nodeId : editor_.graph().allNodeIds()) {
            if (NodeDataModel* model = editor_.modelOf(nodeId)) {
                models.emplace_back(nodeId, model);
                if (nodes.contains(nodeId)) {
                    networks.insert(parentNetworkPath(model->path()));
                }
            }
        }
        for (const auto& [nodeId, model] : models) {
            if (nodes.contains(nodeId) || networks.contains(model->path())) {
                model->refreshFromEngine();
            } else {
                model->refreshCookMessages();
            }
        }
    }
    redraw();
}

// The order matters: nodes are cooked before the drawable fetches them, and the log is polled
// after both. Cameras, lights and guide are then set without drawing, so a single render shows
// them together.
void ViewportController::redraw() {
    const std::vector<int> ids = engine_.getDisplayNodes();
    {
        ProfileTimer timer("cook");
        for (int id : ids) {
            engine_.cookNode(id);
        }
    }
    {
        ProfileTimer timer("fetch");
        drawable_->setNodes(ids);
    }
    log_.poll();
    updateSceneCameras(false);
    updatePolylineGuide();
    viewport_.renderNow();
    editor_.scene().forEachNode([](QGraphicsItem* item) {
        if (item->type() == NodeGraphicsObject::Type) {
            static_cast<NodeGraphicsObject*>(item)->updateWithUnderlay();
        } else {
            item->update();
        }
    });
}

// Several requests within one pass of the event loop lead to one update. The flag is cleared
// before the update runs, so a request made during it schedules another.
void ViewportController::scheduleCameraListUpdate() {
    if (cameraListUpdatePending_) {
        return;
    }
    cameraListUpdatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        cameraListUpdatePending_ = false;
        updateCameraList();
    });
}

void ViewportController::updateCameraList() {
    QComboBox* combo = form_.cameraComboBox;
    // Taken before the list is cleared, so the same camera can be chosen again by id.
    const int previous = combo->count() > 0 ? combo->currentData(Qt::UserRole).toInt() : -1;
    struct Entry {
        QString label;
        QString path;
        int id;
    };
    std::vector<Entry> entries;
    const nodegraph::DataFlowGraphModel& graph = editor_.graph();
    for (NodeId nodeId : graph.allNodeIds()) {
        if (CamNode* camera = graph.modelOf<CamNode>(nodeId); camera != nullptr && camera->nodeId() >= 0) {
            entries.push_back({camera->label(), camera->path(), camera->nodeId()});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
    });
    const bool wasBlocked = combo->blockSignals(true);
    combo->clear();
    combo->addItem(tr("Default"), -1);
    int selected = 0;
    for (const Entry& entry : entries) {
        combo->addItem(entry.label, entry.id);
        combo->setItemData(combo->count() - 1, entry.path, Qt::UserRole + 1);
        // After a load the saved path decides; otherwise the previous id does. If neither matches,
        // index 0, the default view, stays selected.
        if (pendingCameraPath_ ? *pendingCameraPath_ == entry.path : entry.id == previous) {
            selected = combo->count() - 1;
        }
    }
    if (pendingCameraPath_) {
        // A graph was just loaded and drawn: the default view frames what it displays. What is
        // drawn later (a point the user clicks, an edit) leaves the camera where it is.
        viewport_.frameDisplayedGeometry();
    }
    pendingCameraPath_.reset();
    combo->setCurrentIndex(selected);
    // Called directly because the box's signals are still blocked and its handler will not run.
    updateSceneCameras(true);
    combo->blockSignals(wasBlocked);
}

// Index 0 is the default view and -1 an empty box; both give an empty path.
QString ViewportController::chosenCameraPath() const {
    if (form_.cameraComboBox->currentIndex() <= 0) {
        return {};
    }
    return form_.cameraComboBox->currentData(Qt::UserRole + 1).toString();
}

void ViewportController::renumber(const std::function<int(int)>& newId) {
    QComboBox* combo = form_.cameraComboBox;
    // Starts at 1 so that the default entry keeps its -1 and is never passed to newId().
    for (int i = 1; i < combo->count(); ++i) {
        combo->setItemData(i, newId(combo->itemData(i, Qt::UserRole).toInt()), Qt::UserRole);
    }
    viewport_.renumberViewCamera(newId);
}

void ViewportController::updateSceneCameras(bool redraw) {
    const int selected = form_.cameraComboBox->currentData(Qt::UserRole).toInt();
    const unsigned session = engine_.getSession();
    std::vector<zorvan3DView::SceneCamera> cameras;
    // Stays empty when no readable camera has the selected id, as with the default entry's -1.
    std::optional<zorvan3DView::SceneCamera> viewCamera;
    std::vector<zorvan3DView::SceneLight> lights;
    const nodegraph::DataFlowGraphModel& graph = editor_.graph();
    for (NodeId nodeId : graph.allNodeIds()) {
        if (CamNode* model = graph.modelOf<CamNode>(nodeId); model != nullptr && model->nodeId() >= 0) {
            zorvan3DView::SceneCamera camera;
            if (zorvan3DView::readSceneCamera(session, model->nodeId(), camera)) {
                cameras.push_back(camera);
                if (camera.nodeId == selected) {
                    viewCamera = camera;
                }
            }
        }
        if (LightNode* model = graph.modelOf<LightNode>(nodeId); model != nullptr && model->nodeId() >= 0) {
            zorvan3DView::SceneLight light;
            if (zorvan3DView::readSceneLight(session, model->nodeId(), light)) {
                lights.push_back(light);
            }
        }
    }
    viewport_.sceneLights() = std::move(lights);
    viewport_.setSceneCameras(std::move(cameras));
    viewport_.setViewCamera(viewCamera);
    if (redraw) {
        viewport_.renderNow();
    }
}

void ViewportController::setViewportCamera(const QList<float>& values) {
    if (values.size() != 6) {
        return;
    }
    viewport_.camera().lookAt({values[0], values[1], values[2]}, {values[3], values[4], values[5]});
    viewport_.renderNow();
}

void ViewportController::setMaterials(const QHash<QString, zorvan3DView::Material>& library) {
    drawable_->setMaterials(library);
    viewport_.renderNow();
}

void ViewportController::updatePolylineTool() {
    const int node = editor_.selectedAddNode();
    polylineTool_->setNode(node);
    form_.drawPolylineBtn->setEnabled(node >= 0);
    if (node < 0 && form_.drawPolylineBtn->isChecked()) {
        form_.drawPolylineBtn->setChecked(false);
    }
    updatePolylineGuide();
}

// Starts from an empty guide, so that leaving the mode or losing the node clears what was drawn
// before.
void ViewportController::updatePolylineGuide() {
    const int node = polylineTool_->node();
    zorvan3DView::OGLView::Guide guide;
    if (form_.drawPolylineBtn->isChecked() && node >= 0) {
        const zorvan3DView::OGLView::Guide local = polylineTool_->guide();
        float m[16];
        drawable_->objectMatrix(node, m);
        for (const auto& p : local.points) {
            // The matrix is column-major with the translation in m[12] to m[14]. With no rotation
            // or scale and m[12] = 5, the point (1, 0, 0) becomes (6, 0, 0).
            guide.points.push_back({m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                                    m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]});
        }
        guide.primitives = local.primitives;
        guide.closed = local.closed;
    }
    viewport_.setGuide(std::move(guide));
}

// A click either closes the stroke or adds a point; both end with cooking the node and
// polylineChanged(). If the pick, the inverse or the append fails, it returns without either.
void ViewportController::onPolylinePointClicked(QPointF point) {
    const int node = editor_.selectedAddNode();
    if (node < 0) {
        return;
    }
    polylineTool_->setNode(node);
    bool closed = false;
    if (polylineTool_->strokeInProgress() && polylineTool_->strokePointCount() >= 3) {
        const zorvan3DView::Vector3<float> first =
            viewport_.worldToScreen({firstStrokePoint_[0], firstStrokePoint_[1], firstStrokePoint_[2]});
        // With the first point at (100, 100) on screen, a click at (106, 108) is exactly 10 away
        // and closes the stroke. If close() declines, the click is treated as a new point.
        closed = std::hypot(first.x - point.x(), first.y - point.y()) <= 10.0 && polylineTool_->close();
    }
    if (!closed) {
        zorvan3DView::Vector3<float> world;
        if (!viewport_.pickPoint(point, world)) {
            return;
        }
        float m[16];
        drawable_->objectMatrix(node, m);
        // The inverse of the upper 3 x 3 through its cofactors.
        const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6],
                     k = m[10];
        const double det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
        // A near-zero determinant, such as from a zero scale on one axis, means the matrix has no
        // usable inverse.
        if (std::abs(det) < 1e-12) {
            return;
        }
        // The translation comes off first because the inverse covers just the 3 x 3 part. With a
        // uniform scale of 2 and m[12] = 5, world x = 9 gives 4 here and 2 in object space.
        const double x = world.x - m[12];
        const double y = world.y - m[13];
        const double z = world.z - m[14];
        const float local[3] = {
            static_cast<float>(((e * k - f * h) * x + (c * h - b * k) * y + (b * f - c * e) * z) / det),
            static_cast<float>(((f * g - d * k) * x + (a * k - c * g) * y + (c * d - a * f) * z) / det),
            static_cast<float>(((d * h - e * g) * x + (b * g - a * h) * y + (a * e - b * d) * z) / det)};
        // Read before appendPoint(), so that the first point of a stroke can be recognised
        // afterwards.
        const bool wasInStroke = polylineTool_->strokeInProgress();
        if (!polylineTool_->appendPoint(local[0], local[1], local[2])) {
            return;
        }
        if (!wasInStroke) {
            // Kept in world space, since worldToScreen() needs it that way for the closing test.
            firstStrokePoint_ = {world.x, world.y, world.z};
        }
    }
    engine_.cookNode(node);
    Q_EMIT polylineChanged(node);
}
