/*
 * Writes user edits from the parameter rows to the engine through the C API. After a write,
 * notifyParmChanged tells the hook and then redraws the panel, so the rows show what the engine
 * made of the edit. Int and float writes address the node's value arrays, where a component's slot
 * is the parameter's start index plus the component; strings and expressions are addressed by
 * parameter id. Input that cannot be used returns before anything is written.
 */
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>

#include "engine/capi.h"
#include "params/parm_actions.h"

namespace ParamsPanel {

namespace {

// Called before a plain value is written, since an expression left on the component would go on
// driving it. The lookup goes by name, the removal by parameter id.
void removeExpressionIfAny(const ParmContext& context, int component) {
    if (hasExpression(context, component)) {
        zvRemoveParmExpression(context.session, context.node, context.info.id, component);
    }
}

// index is the slot in the node's int array, not a component number; callers add
// info.intValueStart themselves.
void writeInt(const ParmContext& context, int index, int32_t value) {
    zvSetParmIntValues(context.session, context.node, &value, index, 1);
}

void writeString(const ParmContext& context, const QString& text) {
    zvSetParmStringValue(context.session, context.node, text.toUtf8().constData(), context.info.id, 0);
}

// Passes force = true so that even a focused field drops its typed text for the engine's state. A
// component without a refresher is ignored.
void refreshField(const NumericRowShared& shared, int component) {
    if (component >= 0 && component < static_cast<int>(shared.fieldRefreshers.size())) {
        shared.fieldRefreshers[static_cast<size_t>(component)](true);
    }
}

}  // namespace

// The hook runs first so that the refresh also picks up what the hook changed. Both are optional.
void notifyParmChanged(const ParmContext& context) {
    if (context.hook) {
        context.hook(context.node);
    }
    if (context.state) {
        context.state->refresh();
    }
}

bool hasExpression(const ParmContext& context, int component) {
    return CApi(context.session).hasExpression(context.node, context.name.constData(), component);
}

// The null string means "no expression", which commitExpressionText tells apart from an expression
// with empty text.
QString currentExpression(const ParmContext& context, int component) {
    if (!hasExpression(context, component)) {
        return {};
    }
    return CApi(context.session).expression(context.node, context.name.constData(), component);
}

void commitNumberText(const ParmContext& context, const NumericRowShared& shared, int component,
                      const QString& text) {
    // A refresh is writing text into a field; committing that text would send the shown, rounded
    // value back to the engine.
    if (shared.suppressCommit) {
        return;
    }
    bool ok = false;
    if (context.isInt()) {
        // Base 10 and the int range apply: "12.5", "0x10" and "3000000000" all fail and leave the
        // parameter as it was.
        const int32_t value = text.toInt(&ok, 10);
        if (!ok) {
            return;
        }
        // Runs only after the text has parsed, so a mistyped number does not cost the user the
        // expression.
        removeExpressionIfAny(context, component);
        writeInt(context, context.info.intValueStart + component, value);
    } else {
        const float value = text.toFloat(&ok);
        if (!ok) {
            return;
        }
        removeExpressionIfAny(context, component);
        // With floatValueStart 12, component 1 is written to slot 13.
        zvSetParmFloatValues(context.session, context.node, &value, context.info.floatValueStart + component,
                             1);
    }
    notifyParmChanged(context);
}

void commitExpressionText(const ParmContext& context, int component, const QString& text) {
    const QString trimmed = text.trimmed();
    bool number = false;
    trimmed.toDouble(&number);
    // Plain numbers such as "1e3" and blank text are not expressions, so nothing is written for
    // them.
    if (number || trimmed.isEmpty()) {
        return;
    }
    const QString current = currentExpression(context, component);
    // Unchanged text is not written again, which also spares the hook and the refresh.
    if (!current.isNull() && current == trimmed) {
        return;
    }
    zvSetParmExpression(context.session, context.node, trimmed.toUtf8().constData(), context.info.id,
                        component);
    notifyParmChanged(context);
}

void commitToggle(const ParmContext& context, bool checked) {
    removeExpressionIfAny(context, 0);
    writeInt(context, context.info.intValueStart, checked ? 1 : 0);
    notifyParmChanged(context);
}

void commitMenuIndex(const ParmContext& context, const QComboBox* combo, int index) {
    if (context.info.type == ZV_PARMTYPE_STRING) {
        // A string menu stores the chosen item's token.
        if (index >= 0 && index < combo->count()) {
            writeString(context, combo->itemData(index).toString());
        }
    } else {
        removeExpressionIfAny(context, 0);
        writeInt(context, context.info.intValueStart, index);
    }
    notifyParmChanged(context);
}

// A press is the value 1 in the button's int slot. Unlike commitToggle, this neither looks for an
// expression nor writes 0 afterwards.
void commitButtonPress(const ParmContext& context) {
    writeInt(context, context.info.intValueStart, 1);
    notifyParmChanged(context);
}

// Writes on every call, even for unchanged or empty text; commitFilePath is the variant that
// filters repeats.
void commitStringText(const ParmContext& context, const QString& text) {
    writeString(context, text);
    notifyParmChanged(context);
}

void commitFilePath(const ParmContext& context, const QLineEdit* field, QString& lastCommittedPath) {
    if (field->text() == lastCommittedPath) {
        return;
    }
    // Stored before the write and the notification, so a further call with the same text, even one
    // made during the refresh, returns at the test above.
    lastCommittedPath = field->text();
    writeString(context, lastCommittedPath);
    notifyParmChanged(context);
}

void chooseFilePath(const ParmContext& context, QWidget* button, QLineEdit* field, const QString& caption,
                    const QString& filter, bool directory, QString& lastCommittedPath) {
    QString chosen;
    if (directory) {
        chosen = QFileDialog::getExistingDirectory(button, caption, field->text(), QFileDialog::ShowDirsOnly);
    } else {
        QString selected = QStringLiteral("All Files (*)");
        chosen = QFileDialog::getOpenFileName(button, caption, field->text(), filter, &selected);
    }
    // A cancelled dialog returns an empty string.
    if (chosen.isEmpty() || chosen == field->text()) {
        return;
    }
    field->setText(chosen);
    // Keeps a later commitFilePath on the same field from writing this path a second time.
    lastCommittedPath = chosen;
    writeString(context, chosen);
    notifyParmChanged(context);
}

void commitCodeText(const ParmContext& context, const QString& text) {
    writeString(context, text);
    notifyParmChanged(context);
}

void commitFolderTab(const ParmContext& context, int index) {
    // A tab widget reports -1 when it has no current tab.
    if (index < 0) {
        return;
    }
    writeInt(context, context.info.intValueStart, index);
    notifyParmChanged(context);
}

void setComponentExpression(const ParmContext& context, const NumericRowShared& shared, int component,
                            const QString& expression) {
    if (zvSetParmExpression(context.session, context.node, expression.toUtf8().constData(), context.info.id,
                            component) == ZV_RESULT_SUCCESS) {
        notifyParmChanged(context);
    }
    // Runs on failure too: a refused expression does not notify, and the field then goes back to
    // what the engine holds.
    refreshField(shared, component);
}

void removeComponentExpression(const ParmContext& context, const NumericRowShared& shared, int component) {
    const int index = context.valueIndex() + component;
    const CApi api(context.session);
    if (context.isInt()) {
        // The value must be read before the expression goes, because the driven value may be lost
        // with it. An unreadable value counts as 0. The write comes last, when no expression can
        // override it.
        const int32_t value = api.intValue(context.node, index).value_or(0);
        zvRemoveParmExpression(context.session, context.node, context.info.id, component);
        zvSetParmIntValues(context.session, context.node, &value, index, 1);
    } else {
        const float value = api.floatValue(context.node, index).value_or(0.0f);
        zvRemoveParmExpression(context.session, context.node, context.info.id, component);
        zvSetParmFloatValues(context.session, context.node, &value, index, 1);
    }
    notifyParmChanged(context);
    refreshField(shared, component);
}

}  // namespace ParamsPanel
