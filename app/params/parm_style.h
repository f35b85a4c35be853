// The dynamic properties by which the panel's style sheet colours keyed and
// expression-driven fields.
#pragma once

class QWidget;

namespace ParamsPanel {

// Sets "keyframe" to "on" (a key at the current time), "between" (keys elsewhere) or empty.
void applyKeyframeStyle(QWidget* widget, unsigned session, int node, int parmIndex, int component);
// Sets "expression" to whether the field is driven by an expression.
void applyExpressionStyle(QWidget* widget, bool expression);

}  // namespace ParamsPanel
