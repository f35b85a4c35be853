// Interim definitions of the row hooks until the parameter-menu, multiparm-action, ramp-editor
// and code-editor files land: rows get no context menus, Alt+click or key/expression colouring
// of toggles and menus; an editor-tagged string is a plain text editor that commits on every
// change; a ramp row holds an empty editor. The multiparm actions are complete. This file goes
// when those files define the hooks.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "params/row_hooks.h"

namespace ParamsPanel {

// The callbacks are dropped without being called, so a row gets no expression or channel changes
// through them.
void attachNumericMenus(QWidget*, const QList<QLineEdit*>&, unsigned, int, const QString&, const ZV_ParmInfo&,
                        const QString&, std::function<void(int, const QString&)>, std::function<void(int)>,
                        std::function<void()>) {}

void attachChoiceMenus(QWidget*, QWidget*, unsigned, int, const QString&, const ZV_ParmInfo&, const QString&,
                       std::function<void(int)>) {}

void attachStringMenus(QWidget*, QWidget*, unsigned, int, const QString&, const QString&) {}

void attachCodeMenus(QWidget*, QWidget*, unsigned, int, const QString&, const QString&) {}

void attachMultiparmMenus(QWidget*, QWidget*, unsigned, int, const QString&, const QString&) {}

// Writes the count typed in the field, but only when it parses as a decimal integer and differs
// from the engine's count, so leaving the field untouched causes no change notice.
void commitInstanceCount(const ParmContext& context, const QLineEdit* field) {
    bool ok = false;
    const int32_t count = field->text().toInt(&ok, 10);
    int32_t current = 0;
    if (zvGetParmIntValues(context.session, context.node, &current, context.info.intValueStart, 1) !=
        ZV_RESULT_SUCCESS) {
        // A failed read counts as 0, so a typed 0 is then treated as unchanged.
        current = 0;
    }
    if (!ok || count == current) {
        return;
    }
    zvSetParmIntValues(context.session, context.node, &count, context.info.intValueStart, 1);
    notifyParmChanged(context);
}

// Instance numbers begin at start, not necessarily 0: with start 1 and count 3 the last is 3, and
// the new one goes in at 4.
void appendInstance(const ParmContext& context, int start, int count) {
    zvInsertMultiparmInstance(context.session, context.node, context.info.id, start + count);
    notifyParmChanged(context);
}

// Expects count to be at least 1. Start 1 and count 3 remove instance 3.
void removeLastInstance(const ParmContext& context, int start, int count) {
    zvRemoveMultiparmInstance(context.session, context.node, context.info.id, start + count - 1);
    notifyParmChanged(context);
}

// Sets the same int value that commitInstanceCount edits to 0, rather than removing instances one
// by one.
void clearInstances(const ParmContext& context) {
    const int32_t none = 0;
    zvSetParmIntValues(context.session, context.node, &none, context.info.intValueStart, 1);
    notifyParmChanged(context);
}

void insertInstanceBefore(const ParmContext& context, int instance) {
    zvInsertMultiparmInstance(context.session, context.node, context.info.id, instance);
    notifyParmChanged(context);
}

// Inserting after instance 2 means inserting at 3; for the last instance this is the same number
// appendInstance uses.
void insertInstanceAfter(const ParmContext& context, int instance) {
    zvInsertMultiparmInstance(context.session, context.node, context.info.id, instance + 1);
    notifyParmChanged(context);
}

void removeThisInstance(const ParmContext& context, int instance) {
    zvRemoveMultiparmInstance(context.session, context.node, context.info.id, instance);
    notifyParmChanged(context);
}

// Returns a real widget rather than null, without a parent, so the caller has to take ownership.
// The changed hook is dropped and never called.
QWidget* makeRampEditor(unsigned, int, const ZV_ParmInfo&, const std::vector<ZV_ParmInfo>&, const QString&,
                        const QString&, std::function<void(int)>) {
    return new QWidget;
}

void reloadRampEditor(QWidget*) {}

void attachRampMenus(QWidget*, unsigned, int, const QString&, const ZV_ParmInfo&, std::function<void()>) {}

void applyKeyframeStyle(QWidget*, unsigned, int, int, int) {}

void applyExpressionStyle(QWidget*, bool) {}

// Calls commit with the whole text on each change, including changes made by code. The returned
// editor has no parent.
QWidget* makeCodeEditor(const QString& text, const QString&, const QString&,
                        const std::function<void(const QString&)>& commit) {
    auto* editor = new QPlainTextEdit(text);
    // Connected after the constructor has set the text, so the initial text is not committed. The
    // lambda copies commit, whose reference may not outlive this call, and the editor as context
    // ends the connection with it.
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor,
                     [editor, commit] { commit(editor->toPlainText()); });
    return editor;
}

void setCodeDiagnostics(QWidget*, const QString&) {}

}  // namespace ParamsPanel
