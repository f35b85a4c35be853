/*
 * Writes the dynamic properties "keyframe" and "expression" and makes the widget take up the look
 * that goes with them. Each setter comes in two forms: one compares with the property on the
 * widget, the other with a StyleState that the caller keeps between calls. Both touch the widget
 * only on a change, and the second does not notice a property set elsewhere, so the two forms
 * should not be mixed on one widget.
 */
#include "params/parm_style.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

#include "params/anim.h"

namespace ParamsPanel {

namespace {

// Qt does not evaluate style sheet selectors again when a dynamic property changes, so the style
// is taken off and applied anew.
void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

int currentKeyState(unsigned session, int node, int parmIndex, int component) {
    return Anim::keyState(session, node, parmIndex, component, Anim::currentTime(session));
}

QString keyframeValue(int state) {
    return state == 2 ? QStringLiteral("on") : state == 1 ? QStringLiteral("between") : QString();
}

void setKeyframeProperty(QWidget* widget, const QString& value) {
    widget->setProperty("keyframe", value);
    repolish(widget);
    widget->update();
}

void setExpressionProperty(QWidget* widget, bool expression) {
    widget->setProperty("expression", expression);
    repolish(widget);
}

}  // namespace

void applyKeyframeStyle(QWidget* widget, unsigned session, int node, int parmIndex, int component) {
    const QString value = keyframeValue(currentKeyState(session, node, parmIndex, component));
    if (widget->property("keyframe").toString() != value) {
        setKeyframeProperty(widget, value);
    }
}

void applyKeyframeStyle(QWidget* widget, unsigned session, int node, int parmIndex, int component,
                        StyleState& state) {
    const int keyState = currentKeyState(session, node, parmIndex, component);
    if (keyState != state.keyframe) {
        state.keyframe = keyState;
        setKeyframeProperty(widget, keyframeValue(keyState));
    }
}

void applyExpressionStyle(QWidget* widget, bool expression) {
    if (widget->property("expression").toBool() != expression) {
        setExpressionProperty(widget, expression);
    }
}

void applyExpressionStyle(QWidget* widget, bool expression, StyleState& state) {
    if (expression != state.expression) {
        state.expression = expression;
        setExpressionProperty(widget, expression);
    }
}

}  // namespace ParamsPanel
