/*
 * Brings number fields, check boxes and menus in step with the engine's current values without
 * sending those values back as edits. Values are read through CApi as 32 raw bits, so one cache
 * slot serves ints and floats, and a number field's text is formatted again only when the bits
 * differ. Number fields raise the row's suppressCommit flag while textChanged fires, so other
 * listeners still hear it; check boxes and menus block their signals instead. Each refresher
 * returns at once when its QPointer shows that the widget is gone.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <bit>

#include "engine/capi.h"
#include "params/numeric_line_edit.h"
#include "params/parm_actions.h"
#include "params/parm_style.h"

namespace ParamsPanel {

namespace {

// The component's value: the int, or the float's bits; 0 when it cannot be read.
uint32_t valueBits(const ParmContext& context, int component) {
    const CApi api(context.session);
    if (context.isInt()) {
        return std::bit_cast<uint32_t>(
            api.intValue(context.node, context.info.intValueStart + component).value_or(0));
    }
    return std::bit_cast<uint32_t>(
        api.floatValue(context.node, context.info.floatValueStart + component).value_or(0.0f));
}

// The value as a field shows it: a decimal integer, or a float with six significant digits.
QString formatValue(const ParmContext& context, uint32_t bits) {
    if (context.isInt()) {
        return QString::number(std::bit_cast<int32_t>(bits));
    }
    return QString::number(static_cast<double>(std::bit_cast<float>(bits)), 'g', 6);
}

QString valueText(const ParmContext& context, int component) {
    return formatValue(context, valueBits(context, component));
}

int intValue(const ParmContext& context) {
    return CApi(context.session).intValue(context.node, context.info.intValueStart).value_or(0);
}

// The position of a string menu's item whose token is the parameter's text, 0 when none is.
int stringMenuIndex(const ParmContext& context, const QComboBox* combo) {
    return qMax(
        0, combo->findData(CApi(context.session).stringValue(context.node, context.info.stringValueStart)));
}

}  // namespace

void refreshNumberField(const ParmContext& context, NumericRowShared& shared,
                        const QPointer<NumericLineEdit>& field, int component, FieldCache& cache,
                        bool force) {
    if (!field) {
        return;
    }
    applyKeyframeStyle(field, context.session, context.node, context.info.id, component, cache.style);
    // A field being typed in keeps its text: textChanged is only sent again, with commits
    // suppressed, so that listeners run without the input being replaced. A forced refresh
    // overwrites even a focused field.
    if (!force && field->hasFocus()) {
        shared.suppressCommit = true;
        emit field->textChanged(field->text());
        shared.suppressCommit = false;
        return;
    }
    const QString expression = currentExpression(context, component);
    const uint32_t bits = valueBits(context, component);
    // The flag tells whether a text is cached at all, since any bit pattern, 0 included, can be a
    // real value. Comparing bits also keeps an unchanged NaN from being formatted each time.
    if (!cache.formatted || bits != cache.valueBits) {
        cache.formatted = true;
        cache.valueBits = bits;
        cache.valueText = formatValue(context, bits);
    }
    const QString& value = cache.valueText;
    const QString& name = cache.name;
    // A driven field shows its expression, so the value goes into the tooltip: tx evaluating to
    // 0.5 gives "tx = 0.5".
    const QString tip = expression.isEmpty() ? name : name + QStringLiteral(" = ") + value;
    if (field->toolTip() != tip) {
        field->setToolTip(tip);
    }
    const QString shown = expression.isEmpty() ? value : expression;
    shared.suppressCommit = true;
    // setText with an equal text emits nothing, so the signal is sent by hand for the listeners.
    if (field->text() == shown) {
        emit field->textChanged(shown);
    } else {
        field->setText(shown);
        // A text longer than the field shows from its start, where its leading digits are.
        if (!field->hasFocus()) {
            field->setCursorPosition(0);
        }
    }
    shared.suppressCommit = false;
}

void refreshToggle(const ParmContext& context, const QPointer<QCheckBox>& box, StyleState& style) {
    if (!box) {
        return;
    }
    const int value = intValue(context);
    const bool expression = hasExpression(context, 0);
    // Without the blocker, setChecked would fire toggled and commit the engine's own value back to
    // it.
    const QSignalBlocker blocker(box.data());
    box->setChecked(value != 0);
    applyExpressionStyle(box, expression, style);
    applyKeyframeStyle(box, context.session, context.node, context.info.id, 0, style);
}

void refreshMenu(const ParmContext& context, const QPointer<QComboBox>& combo, StyleState& style) {
    if (!combo) {
        return;
    }
    const bool isString = context.info.type == ZV_PARMTYPE_STRING;
    const QSignalBlocker blocker(combo.data());
    // An empty menu is handled apart, because count() - 1 would be -1 and qBound needs an upper
    // bound not below the lower.
    if (combo->count() == 0) {
        combo->setCurrentIndex(-1);
    } else if (isString) {
        combo->setCurrentIndex(stringMenuIndex(context, combo));
    } else {
        // With three items, a value of 7 selects index 2 and -1 selects index 0.
        combo->setCurrentIndex(qBound(0, intValue(context), combo->count() - 1));
    }
    applyExpressionStyle(combo, !isString && hasExpression(context, 0), style);
    if (!isString) {
        applyKeyframeStyle(combo, context.session, context.node, context.info.id, 0, style);
    }
}

double currentSliderValue(const ParmContext& context) {
    // Goes through the display text, so the slider gets the number as the field shows it:
    // 0.12345678 becomes 0.123457.
    return valueText(context, 0).toDouble();
}

}  // namespace ParamsPanel
