// The animation editor's curve view: the keys of the chosen channels drawn as the engine
// evaluates them, against frames and values, and edited with the mouse, the keyboard and
// a context menu. Every key change is written to the engine, read back and announced.
#pragma once

#include <zorvan.h>

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "params/curve_plot.h"

namespace Anim {

class CurveView : public QWidget {
    Q_OBJECT

public:
    struct Curve {
        int parm = -1;
        int component = 0;
        QString name;
        QString label;
        bool integer = false;
        QColor color;
        QList<ZV_KeyframeEx> keys;  // ascending time, as the engine returns them
    };
    struct KeyRef {
        int curve = -1;
        int key = -1;
        bool operator==(const KeyRef&) const = default;
    };
    enum class DragMode { Idle, Pan, Scrub, MoveKeys, MoveHandle, BoxSelect };

    explicit CurveView(QWidget* parent = nullptr);

    // Set and read by the editor window.
    unsigned session = 0;
    int node = -1;
    QList<Curve> curves;
    QList<KeyRef> selection;  // in order of selection, each key once
    std::function<void()> selectionHook;

    // Re-reads every curve's keys and drops selection entries that no longer name a key.
    void reloadKeys();
    // Fits the ranges to the keys (the timeline without keys) and the evaluated values.
    void frameAll();
    // Applies fn to every selected key, writes the curves, announces the edit.
    void applyToSelectedKeys(const std::function<void(ZV_KeyframeEx&)>& fn);
    // Replaces the curve's keys in the engine and takes back what the engine holds.
    void writeKeys(int curve, const QList<ZV_KeyframeEx>& keys);
    void deleteSelectedKeys();
    // A key at the pointer's whole frame on the curve nearest to it.
    void addKeyAt(QPointF p);
    std::optional<KeyRef> hitKey(QPointF p) const;
    // The slope handle of a key: side 0 in, 1 out; none where the segment has no handle.
    std::optional<QPointF> handlePosition(int curve, int key, int side) const;

    PlotRanges ranges() const { return ranges_; }
    void setRanges(const PlotRanges& ranges);
    PlotGeometry plot() const;
    DragMode dragMode() const { return dragMode_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    double fps() const;
    bool isSelected(const KeyRef& ref) const;
    void dropStaleSelection();
    void finishEdit();
    void moveKeys(QPointF p, bool oneAxis);
    void moveHandle(QPointF p);
    void selectInRubberBand();

    DragMode dragMode_ = DragMode::Idle;
    QPointF pressPos_;
    QPointF mousePos_;
    bool rubberBand_ = false;
    PlotRanges ranges_;
    double panStartF_ = 0.0;
    double panStartV_ = 0.0;
    QList<QList<ZV_KeyframeEx>> dragSnapshot_;
    KeyRef handleKey_;
    int handleSide_ = 0;
};

}  // namespace Anim
