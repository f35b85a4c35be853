#pragma once

// The view of the editor scene: stepwise zoom within a range, panning, rubber-band
// selection with Shift, framing of the shown nodes, the scene menu, and the edit actions
// with their shortcuts.
#include <QGraphicsView>

class QAction;

namespace nodegraph {

class BasicGraphicsScene;

class GraphicsView : public QGraphicsView {
    Q_OBJECT

public:
    struct ScaleRange {
        double minimum = 0;
        double maximum = 0;
    };

    explicit GraphicsView(QWidget* parent = nullptr);
    GraphicsView(BasicGraphicsScene* scene, QWidget* parent = nullptr);

    GraphicsView(GraphicsView const&) = delete;
    GraphicsView operator=(GraphicsView const&) = delete;

    QAction* clearSelectionAction() const { return clearSelectionAction_; }
    QAction* deleteSelectionAction() const { return deleteSelectionAction_; }

    // Shows the scene and builds the edit actions over it.
    void setScene(BasicGraphicsScene* scene);

    // Centres on the scene, fitting it in when it does not fit.
    void centerScene();

    // Bounds of 0 leave that direction of the zoom steps unbounded.
    void setScaleRange(double minimum = 0, double maximum = 0);
    void setScaleRange(ScaleRange range);

    double getScale() const;

    BasicGraphicsScene* nodeScene();

Q_SIGNALS:
    void scaleChanged(double scale);

public Q_SLOTS:
    void scaleUp();
    void scaleDown();
    void setupScale(double scale);
    virtual void onDeleteSelectedObjects();
    virtual void onDuplicateSelectedObjects();
    virtual void onCopySelectedObjects();
    virtual void onPasteObjects();
    void zoomFitAll();
    void zoomFitSelected();
    // Fit the shown nodes (or the selected ones among them) into the view with a margin,
    // at any zoom that fits but never beyond 1:1. Framing the selection with nothing
    // selected frames every shown node.
    void frameNetwork();
    void frameSelection();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void drawBackground(QPainter* painter, QRectF const& r) override;
    void showEvent(QShowEvent* event) override;

    // Where copied nodes are pasted: the cursor, or the view's centre when it is outside.
    QPointF scenePastePosition();

private:
    void frameNodes(bool selectedOnly);

    QAction* clearSelectionAction_ = nullptr;
    QAction* deleteSelectionAction_ = nullptr;
    QAction* duplicateSelectionAction_ = nullptr;
    QAction* copySelectionAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* frameSelectionAction_ = nullptr;
    QAction* frameNetworkAction_ = nullptr;
    QPointF clickPos_;
    ScaleRange scaleRange_;
};

}  // namespace nodegraph
