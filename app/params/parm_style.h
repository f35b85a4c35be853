// The dynamic properties by which the panel's style sheet colours keyed and
// expression-driven fields.
#pragma once

class QWidget;

namespace ParamsPanel {

// What a refresher last gave one widget's two properties (a new widget has neither set),
// so that a refresh reads no property and repolishes only on a change.
struct StyleState {
    int keyframe = 0;  // an Anim::keyState: 0 empty, 1 "between", 2 "on"
    bool expression = false;
};

// Sets "keyframe" to "on" (a key at the current time), "between" (keys elsewhere) or empty.
void applyKeyframeStyle(QWidget* widget, unsigned session, int node, int parmIndex, int component);
// The same for a widget whose properties only this state's owner sets.
void applyKeyframeStyle(QWidget* widget, unsigned session, int node, int parmIndex, int component,
                        StyleState& state);
// Sets "expression" to whether the field is driven by an expression.
void applyExpressionStyle(QWidget* widget, bool expression);
void applyExpressionStyle(QWidget* widget, bool expression, StyleState& state);

}  // namespace ParamsPanel
