// The drawing area of a ramp editor: a float ramp's curve with square key
// markers, or a colour ramp's strip with triangular markers under it. Clicks
// add and select keys, drags move them; a context menu, Delete or Backspace,
// or (colour ramps) a drag down out of the canvas remove them.
#pragma once

#include <QWidget>
#include <utility>

namespace ParamsPanel {

class RampEditor;

class RampCanvas : public QWidget {
public:
    explicit RampCanvas(RampEditor* editor);

    // The index of the key whose marker lies under point, or -1.
    int keyAt(const QPointF& point) const;
    // Continues a drag of key index begun in a previous editor: grabs the mouse when
    // first shown while the left button is still held.
    void continueDrag(int index, std::pair<double, double> range);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QRectF plotArea() const;
    // The value range shown: 0..1 widened to every key's value and, while dragging, the drag range.
    std::pair<double, double> valueRange() const;
    double valueY(double value, std::pair<double, double> range) const;
    QPointF markerCentre(int index, std::pair<double, double> range) const;
    double positionAt(const QPointF& point) const;
    double valueAt(const QPointF& point) const;
    void paintFloat(QPainter& painter);
    void paintColor(QPainter& painter);

    RampEditor* editor_;
    bool dragging_ = false;
    bool resumeGrab_ = false;
    int dragIndex_ = -1;
    std::pair<double, double> dragRange_{0.0, 1.0};
};

}  // namespace ParamsPanel
