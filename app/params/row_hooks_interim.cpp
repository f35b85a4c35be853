// Interim definitions of the row hooks until the parameter-menu and code-editor files land:
// rows get no context menus, Alt+click or key/expression colouring of toggles and menus, and
// an editor-tagged string is a plain text editor that commits on every change. This file
// goes when those files define the hooks.
#include <QPlainTextEdit>

#include "params/row_hooks.h"

namespace ParamsPanel {

void attachNumericMenus(QWidget*, const QList<QLineEdit*>&, unsigned, int, const QString&, const ZV_ParmInfo&,
                        const QString&, std::function<void(int, const QString&)>, std::function<void(int)>,
                        std::function<void()>) {}

void attachChoiceMenus(QWidget*, QWidget*, unsigned, int, const QString&, const ZV_ParmInfo&, const QString&,
                       std::function<void(int)>) {}

void attachStringMenus(QWidget*, QWidget*, unsigned, int, const QString&, const QString&) {}

void attachCodeMenus(QWidget*, QWidget*, unsigned, int, const QString&, const QString&) {}

void applyKeyframeStyle(QWidget*, unsigned, int, int, int) {}

void applyExpressionStyle(QWidget*, bool) {}

QWidget* makeCodeEditor(const QString& text, const QString&, const QString&,
                        const std::function<void(const QString&)>& commit) {
    auto* editor = new QPlainTextEdit(text);
    QObject::connect(editor, &QPlainTextEdit::textChanged, editor,
                     [editor, commit] { commit(editor->toPlainText()); });
    return editor;
}

void setCodeDiagnostics(QWidget*, const QString&) {}

}  // namespace ParamsPanel
