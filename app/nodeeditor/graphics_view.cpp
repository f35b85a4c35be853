/*
 * Shows a node scene with zoom, panning, framing and edit actions. setScene() builds the actions;
 * the delete, copy, duplicate and paste slots push commands on the scene's undo stack. Wheel steps
 * run through scaleUp() and scaleDown(), which keep to scaleRange_, while framing sets the
 * transform directly and may end below that range. Panning shifts the view's own scene rectangle
 * so that clickPos_ stays under the cursor, and frameNodes() puts that rectangle back around the
 * nodes.
 */
#include "nodeeditor/graphics_view.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QUndoStack>
#include <QWheelEvent>
#include <algorithm>

#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/copy_command.h"
#include "nodeeditor/delete_command.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/paste_command.h"
#include "nodeeditor/style_collection.h"

namespace nodegraph {

namespace {

// The two factors are reciprocal, so a step up followed by a step down returns to the same scale,
// apart from rounding.
constexpr double kStepUp = 1.01;
constexpr double kStepDown = 1.0 / 1.01;
// Scene units left around framed nodes.
constexpr double kFrameMargin = 30;
constexpr double kSceneHalfExtent = 32767;

// WidgetShortcut limits the key to the view having focus, and it works only once the caller has
// passed the action to addAction(). Without auto-repeat, a held key triggers once.
QAction* makeAction(QWidget* view, QString const& text, QKeySequence const& shortcut) {
    auto* const action = new QAction(text, view);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setAutoRepeat(false);
    return action;
}

// A platform may bind several keys to a standard command, or none; with none the action simply
// gets no shortcut.
QKeySequence firstBinding(QKeySequence::StandardKey key) {
    QList<QKeySequence> const bindings = QKeySequence::keyBindings(key);
    return bindings.isEmpty() ? QKeySequence() : bindings.first();
}

}  // namespace

GraphicsView::GraphicsView(QWidget* parent) : QGraphicsView(parent) {
    setDragMode(QGraphicsView::ScrollHandDrag);
    setRenderHint(QPainter::Antialiasing);
    setBackgroundBrush(StyleCollection::flowViewStyle().backgroundColor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setCacheMode(QGraphicsView::CacheBackground);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    // The transform is still the identity here, and 1.0 lies within 0.3 to 2.0, so this sets the
    // range without changing the zoom or emitting scaleChanged.
    setScaleRange(0.3, 2.0);
    // An explicit rectangle stops the view from following the scene's own bounds, which leaves
    // mouseMoveEvent() free to pan past the items.
    QGraphicsView::setSceneRect(-32767, -32767, 65534, 65534);
}

GraphicsView::GraphicsView(BasicGraphicsScene* scene, QWidget* parent) : GraphicsView(parent) {
    setScene(scene);
}

void GraphicsView::setScene(BasicGraphicsScene* scene) {
    // The base setScene() is not virtual, so a call through a QGraphicsView pointer would skip
    // building the actions.
    QGraphicsView::setScene(scene);
    // Actions of an earlier scene must go first, or two actions would claim the same key and Qt
    // would treat it as ambiguous. On the first call the pointers are null and delete does
    // nothing.
    for (QAction** action :
         {&clearSelectionAction_, &deleteSelectionAction_, &duplicateSelectionAction_, &copySelectionAction_,
          &pasteAction_, &frameSelectionAction_, &frameNetworkAction_}) {
        delete *action;
        *action = nullptr;
    }
    if (!scene) {
        return;
    }

    clearSelectionAction_ = new QAction(QStringLiteral("Clear Selection"), this);
    clearSelectionAction_->setShortcut(Qt::Key_Escape);
    // Connected straight to the scene, so the connection ends with the scene. Unlike the actions
    // from makeAction(), this one keeps the default window-wide shortcut context.
    connect(clearSelectionAction_, &QAction::triggered, scene, &QGraphicsScene::clearSelection);
    addAction(clearSelectionAction_);

    deleteSelectionAction_ =
        makeAction(this, QStringLiteral("Delete Selection"), firstBinding(QKeySequence::Delete));
    connect(deleteSelectionAction_, &QAction::triggered, this, &GraphicsView::onDeleteSelectedObjects);
    addAction(deleteSelectionAction_);

    duplicateSelectionAction_ =
        makeAction(this, QStringLiteral("Duplicate Selection"), QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(duplicateSelectionAction_, &QAction::triggered, this, &GraphicsView::onDuplicateSelectedObjects);
    addAction(duplicateSelectionAction_);

    copySelectionAction_ =
        makeAction(this, QStringLiteral("Copy Selection"), firstBinding(QKeySequence::Copy));
    connect(copySelectionAction_, &QAction::triggered, this, &GraphicsView::onCopySelectedObjects);
    addAction(copySelectionAction_);

    pasteAction_ = makeAction(this, QStringLiteral("Paste Selection"), firstBinding(QKeySequence::Paste));
    connect(pasteAction_, &QAction::triggered, this, &GraphicsView::onPasteObjects);
    addAction(pasteAction_);

    frameSelectionAction_ = makeAction(this, QStringLiteral("Frame Selection"), QKeySequence(Qt::Key_F));
    connect(frameSelectionAction_, &QAction::triggered, this, &GraphicsView::frameSelection);
    addAction(frameSelectionAction_);

    frameNetworkAction_ = makeAction(this, QStringLiteral("Frame Network"), QKeySequence(Qt::Key_H));
    // setShortcuts() replaces the key given to makeAction(), so H has to be listed again beside
    // Home.
    frameNetworkAction_->setShortcuts({QKeySequence(Qt::Key_H), QKeySequence(Qt::Key_Home)});
    connect(frameNetworkAction_, &QAction::triggered, this, &GraphicsView::frameNetwork);
    addAction(frameNetworkAction_);

    QAction* const undoAction = scene->undoStack().createUndoAction(this, tr("&Undo"));
    undoAction->setShortcuts(QKeySequence::Undo);
    addAction(undoAction);

    QAction* const redoAction = scene->undoStack().createRedoAction(this, tr("&Redo"));
    redoAction->setShortcuts(QKeySequence::Redo);
    addAction(redoAction);
}

void GraphicsView::centerScene() {
    if (!scene()) {
        return;
    }
    // An empty rectangle drops any fixed scene bounds, so that sceneRect() is worked out from the
    // items.
    scene()->setSceneRect(QRectF());
    QRectF const sceneRect = scene()->sceneRect();
    // Scene units are compared with view pixels: in an 800 by 600 view, a scene 1000 wide and 200
    // high is fitted, while one of 500 by 200 is only centred.
    if (sceneRect.width() > rect().width() || sceneRect.height() > rect().height()) {
        fitInView(sceneRect, Qt::KeepAspectRatio);
    }
    centerOn(sceneRect.center());
}

void GraphicsView::contextMenuEvent(QContextMenuEvent* event) {
    // Over an item the base class passes the event to the scene and its items; the scene menu is
    // for empty canvas.
    if (itemAt(event->pos())) {
        QGraphicsView::contextMenuEvent(event);
        return;
    }
    auto* const nodeScene = dynamic_cast<BasicGraphicsScene*>(scene());
    if (!nodeScene) {
        return;
    }
    if (QMenu* const menu = nodeScene->createSceneMenu(mapToScene(event->pos()))) {
        menu->exec(event->globalPos());
    }
}

void GraphicsView::wheelEvent(QWheelEvent* event) {
    int const delta = event->angleDelta().y();
    // Only the sign of the delta counts, so each event makes one step whatever its size. A purely
    // horizontal scroll is ignored so that a parent widget can take it.
    if (delta == 0) {
        event->ignore();
        return;
    }
    if (delta > 0) {
        scaleUp();
    } else {
        scaleDown();
    }
}

double GraphicsView::getScale() const {
    // The view scales both axes equally and never rotates, so m11 alone is the zoom.
    return transform().m11();
}

void GraphicsView::setScaleRange(double minimum, double maximum) {
    if (maximum < minimum) {
        std::swap(minimum, maximum);
    }
    // Negative bounds become 0, and the current zoom is then pulled into the new range.
    scaleRange_ = {std::max(0.0, minimum), std::max(0.0, maximum)};
    setupScale(transform().m11());
}

void GraphicsView::setScaleRange(ScaleRange range) {
    setScaleRange(range.minimum, range.maximum);
}

void GraphicsView::scaleUp() {
    if (scaleRange_.maximum > 0) {
        // Above the range (only framing gets there) a step up stays where it is.
        if (transform().m11() >= scaleRange_.maximum) {
            return;
        }
        // transform() returns a copy, so the step is tried before it is applied. With a maximum of
        // 2.0, a step from 1.99 would give 2.0099, and setupScale() clamps it to 2.0 and emits the
        // signal itself.
        QTransform const t = transform().scale(kStepUp, kStepUp);
        if (t.m11() >= scaleRange_.maximum) {
            setupScale(t.m11());
            return;
        }
    }
    scale(kStepUp, kStepUp);
    Q_EMIT scaleChanged(transform().m11());
}

void GraphicsView::scaleDown() {
    if (scaleRange_.minimum > 0) {
        // Framed below the range, a step down must not jump in to the lower bound.
        if (transform().m11() <= scaleRange_.minimum) {
            return;
        }
        // With a minimum of 0.3, a step from 0.302 would give about 0.299, so setupScale() stops
        // it at 0.3.
        QTransform const t = transform().scale(kStepDown, kStepDown);
        if (t.m11() <= scaleRange_.minimum) {
            setupScale(t.m11());
            return;
        }
    }
    scale(kStepDown, kStepDown);
    Q_EMIT scaleChanged(transform().m11());
}

void GraphicsView::setupScale(double scale) {
    scale = std::max(scaleRange_.minimum, std::min(scaleRange_.maximum, scale));
    if (scale <= 0) {
        return;
    }
    // No signal without a change, which also ends the loop when a listener of scaleChanged sets
    // the same scale again.
    if (scale == transform().m11()) {
        return;
    }
    QTransform matrix;
    matrix.scale(scale, scale);
    // False replaces the transform instead of multiplying into it, so the scale is absolute.
    setTransform(matrix, false);
    Q_EMIT scaleChanged(scale);
}

void GraphicsView::onDeleteSelectedObjects() {
    if (BasicGraphicsScene* const s = nodeScene()) {
        // push() takes ownership of the command and runs its redo() at once.
        s->undoStack().push(new DeleteCommand(s));
    }
}

void GraphicsView::onDuplicateSelectedObjects() {
    if (BasicGraphicsScene* const s = nodeScene()) {
        // The position is read before either command runs; the copy is pushed first, so its redo()
        // precedes that of the paste.
        QPointF const pastePosition = scenePastePosition();
        s->undoStack().push(new CopyCommand(s));
        s->undoStack().push(new PasteCommand(s, pastePosition));
    }
}

void GraphicsView::onCopySelectedObjects() {
    if (BasicGraphicsScene* const s = nodeScene()) {
        s->undoStack().push(new CopyCommand(s));
    }
}

void GraphicsView::onPasteObjects() {
    if (BasicGraphicsScene* const s = nodeScene()) {
        s->undoStack().push(new PasteCommand(s, scenePastePosition()));
    }
}

void GraphicsView::zoomFitAll() {
    // Takes in every item, not just nodes, with no added margin and no limit at 1:1.
    fitInView(scene()->itemsBoundingRect(), Qt::KeepAspectRatio);
}

void GraphicsView::zoomFitSelected() {
    QList<QGraphicsItem*> const items = scene()->selectedItems();
    if (items.isEmpty()) {
        return;
    }
    QRectF unitedBoundingRect;
    for (QGraphicsItem* const item : items) {
        // Bounding rectangles are in item coordinates and must be mapped before they can be
        // united.
        unitedBoundingRect = unitedBoundingRect.united(item->mapRectToScene(item->boundingRect()));
    }
    fitInView(unitedBoundingRect, Qt::KeepAspectRatio);
}

void GraphicsView::frameNetwork() {
    frameNodes(false);
}

void GraphicsView::frameSelection() {
    frameNodes(true);
}

void GraphicsView::frameNodes(bool selectedOnly) {
    if (!scene()) {
        return;
    }
    QRectF all;
    QRectF selected;
    for (QGraphicsItem* const item : scene()->items()) {
        if (item->type() != NodeGraphicsObject::Type || !item->isVisible()) {
            continue;
        }
        all |= item->sceneBoundingRect();
        if (item->isSelected()) {
            selected |= item->sceneBoundingRect();
        }
    }
    // When no visible node is selected, even if some other item is, all visible nodes are framed.
    QRectF const nodes = selectedOnly && !selected.isNull() ? selected : all;
    if (nodes.isNull()) {
        return;
    }
    QRectF const framed = nodes.adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin);
    // Panning moves the view's scene rectangle; recentre it so that the nodes lie inside.
    QPointF const centre = framed.center();
    // This must come before fitInView(), which cannot centre on a point too near or beyond the
    // edge of the scene rectangle.
    QGraphicsView::setSceneRect(centre.x() - kSceneHalfExtent, centre.y() - kSceneHalfExtent,
                                2 * kSceneHalfExtent, 2 * kSceneHalfExtent);
    fitInView(framed, Qt::KeepAspectRatio);
    // A node area of 140 by 40 becomes 200 by 100 with margins; an 800 by 600 view would magnify
    // it about four times, so the zoom returns to 1:1 and the centre is set again.
    if (transform().m11() > 1) {
        setTransform(QTransform());
        centerOn(centre);
    }
    // fitInView() and setTransform() bypass setupScale(), so the signal has to be sent here.
    Q_EMIT scaleChanged(transform().m11());
}

void GraphicsView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift) {
        // The mode changes before the base class sees the key, and releasing Shift restores hand
        // dragging.
        setDragMode(QGraphicsView::RubberBandDrag);
    }
    QGraphicsView::keyPressEvent(event);
}

void GraphicsView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift) {
        setDragMode(QGraphicsView::ScrollHandDrag);
    }
    QGraphicsView::keyReleaseEvent(event);
}

void GraphicsView::mousePressEvent(QMouseEvent* event) {
    QGraphicsView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        clickPos_ = mapToScene(event->position().toPoint());
    }
}

void GraphicsView::mouseMoveEvent(QMouseEvent* event) {
    QGraphicsView::mouseMoveEvent(event);
    // Pans only with the left button alone, without Shift, and while no item has grabbed the
    // mouse, so dragging a node does not move the canvas.
    if (scene() && !scene()->mouseGrabberItem() && event->buttons() == Qt::LeftButton &&
        !(event->modifiers() & Qt::ShiftModifier)) {
        // If the press was at scene x 100 and the cursor is now over 130, the rectangle moves by
        // -30, bringing 100 back under the cursor. clickPos_ therefore stays valid for the whole
        // drag.
        QPointF const difference = clickPos_ - mapToScene(event->position().toPoint());
        setSceneRect(sceneRect().translated(difference.x(), difference.y()));
    }
}

void GraphicsView::drawBackground(QPainter* painter, QRectF const& r) {
    QGraphicsView::drawBackground(painter, r);
}

void GraphicsView::showEvent(QShowEvent* event) {
    QGraphicsView::showEvent(event);
    // Runs on every show, since fitting depends on the view's size.
    centerScene();
}

BasicGraphicsScene* GraphicsView::nodeScene() {
    // Null without a scene or with one of another type; the edit slots then do nothing.
    return dynamic_cast<BasicGraphicsScene*>(scene());
}

QPointF GraphicsView::scenePastePosition() {
    QPoint origin = mapFromGlobal(QCursor::pos());
    QRect const viewRect = rect();
    // The cursor can be elsewhere when the action is triggered, for example from a menu outside
    // the view.
    if (!viewRect.contains(origin)) {
        origin = viewRect.center();
    }
    return mapToScene(origin);
}

}  // namespace nodegraph
