#include "params/parm_style.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

#include "params/anim.h"

namespace ParamsPanel {

namespace {

void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace

void applyKeyframeStyle(QWidget* widget, unsigned session, int node, int parmIndex, int component) {
    const int state = Anim::keyState(session, node, parmIndex, component, Anim::currentTime(session));
    const QString value = state == 2   ? QStringLiteral("on")
                          : state == 1 ? QStringLiteral("between")
                                       : QString();
    if (widget->property("keyframe").toString() == value) {
        return;
    }
    widget->setProperty("keyframe", value);
    repolish(widget);
    widget->update();
}

void applyExpressionStyle(QWidget* widget, bool expression) {
    if (widget->property("expression").toBool() == expression) {
        return;
    }
    widget->setProperty("expression", expression);
    repolish(widget);
}

}  // namespace ParamsPanel
