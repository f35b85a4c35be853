// Where the parameter rows reach the parameter menus (references, clipboard, keyframe
// actions, Alt+click), the key and expression styling and the code editor. The rows call
// these; the menu and code-editor files define them.
#pragma once

#include <zorvan.h>

#include <QList>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace ParamsPanel {

// The menu target of a numeric row on its label (component -1) and on each field
// (its component), keyable by Alt+click.
void attachNumericMenus(QWidget* label, const QList<QLineEdit*>& fields, unsigned session, int node,
                        const QString& nodePath, const ZV_ParmInfo& info, const QString& name,
                        std::function<void(int, const QString&)> setExpression,
                        std::function<void(int)> clearChannel, std::function<void()> keysChanged);

// The choice target of a toggle or non-string menu row on its label (may be null) and widget.
void attachChoiceMenus(QWidget* label, QWidget* widget, unsigned session, int node, const QString& nodePath,
                       const ZV_ParmInfo& info, const QString& name, std::function<void(int)> changed);

// A copy-only target of a string-valued row (string, path, string menu) on its label (may be null)
// and field (may be null).
void attachStringMenus(QWidget* label, QWidget* field, unsigned session, int node, const QString& nodePath,
                       const QString& name);

// A copy-only string target on a code editor's label and the code menu on the editor.
void attachCodeMenus(QWidget* label, QWidget* editor, unsigned session, int node, const QString& nodePath,
                     const QString& name);

// Sets "keyframe" to "on", "between" or empty from the component's keys at the current time.
void applyKeyframeStyle(QWidget* widget, unsigned session, int node, int parmIndex, int component);
// Sets "expression" to hasExpression.
void applyExpressionStyle(QWidget* widget, bool hasExpression);

// A code editor showing text that calls commit with its text when it commits.
QWidget* makeCodeEditor(const QString& text, const QString& language, const QString& lines,
                        const std::function<void(const QString&)>& commit);
// Marks the cook messages' line and column positions in the code editors under container.
void setCodeDiagnostics(QWidget* container, const QString& messages);

}  // namespace ParamsPanel
