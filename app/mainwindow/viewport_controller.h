// The viewport side of the window: after any change of the network, the time or the
// selection it refreshes the node models, cooks the display nodes of the current network
// and hands them to the drawable, polls the output log, keeps the scene cameras and their
// list, and runs the draw-polyline tool.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "nodeeditor/definitions.h"

class EditorEngineSync;
class IEngine;
class OutputLog;
class Ui_MainWindow;

namespace zorvan3DView {
class AddPolyline;
class GLObject;
class OGLView;
struct Material;
}  // namespace zorvan3DView

class ViewportController : public QObject {
    Q_OBJECT

public:
    ViewportController(IEngine& engine, EditorEngineSync& editor, Ui_MainWindow& form,
                       zorvan3DView::OGLView& viewport, OutputLog& log, QObject* parent = nullptr);
    ~ViewportController() override;

    zorvan3DView::GLObject& drawable() const { return *drawable_; }
    zorvan3DView::AddPolyline& polylineTool() const { return *polylineTool_; }

    // The models re-read, the display nodes cooked and drawn, the log, cameras and guide brought
    // up to date, one frame rendered and the editor's nodes repainted. Inside a batch of editor
    // changes it waits for the batch's end.
    void refresh();
    // refresh after a batch: ports are read again only where the batch can have changed them.
    void refreshAfterChanges(const QSet<nodegraph::NodeId>& nodes, const QSet<QString>& networks);

    // The camera list is rebuilt once on the next turn of the event loop.
    void scheduleCameraListUpdate();
    void updateCameraList();
    // The scene's cameras and lights read into the viewport, which looks through the chosen camera.
    void updateSceneCameras(bool redraw);
    // The camera that the next camera-list rebuild chooses, by path; a loaded graph sets it.
    void setPendingCameraPath(const QString& path) { pendingCameraPath_ = path; }
    // The chosen scene camera's path, empty for the default view.
    QString chosenCameraPath() const;
    // The camera list and the camera the viewport looks through follow a renumbering of the
    // engine's nodes: newId gives the id of an old one, -1 when gone.
    void renumber(const std::function<int(int)>& newId);

    // Aims the default camera from eye (the first three values) at target (the last three).
    void setViewportCamera(const QList<float>& values);
    void setMaterials(const QHash<QString, zorvan3DView::Material>& library);

    // Retargets the polyline tool to the selected Add node.
    void updatePolylineTool();
    void updatePolylineGuide();
    void onPolylinePointClicked(QPointF point);

signals:
    // An edit reached the engine without an undo step (a camera chosen or moved).
    void edited();
    // The polyline tool added a point to node or closed its stroke, and the node was cooked.
    void polylineChanged(int node);

private:
    void redraw();

    IEngine& engine_;
    EditorEngineSync& editor_;
    Ui_MainWindow& form_;
    zorvan3DView::OGLView& viewport_;
    OutputLog& log_;
    std::shared_ptr<zorvan3DView::GLObject> drawable_;
    std::unique_ptr<zorvan3DView::AddPolyline> polylineTool_;
    std::array<float, 3> firstStrokePoint_{};
    bool cameraListUpdatePending_ = false;
    std::optional<QString> pendingCameraPath_;
};
