// Where the parameter rows reach the parameter menus (references, clipboard, keyframe
// actions, Alt+click), the key and expression styling and the code editor. The rows call
// these; the menu and code-editor files define them.
#pragma once

#include <zorvan.h>

#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "params/parm_actions.h"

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

// A copy-only numeric target of a multiparm on its label (may be null) and count field.
void attachMultiparmMenus(QWidget* label, QWidget* countField, unsigned session, int node,
                          const QString& nodePath, const QString& name);

// The actions of a multiparm row (context: the multiparm's record, the change hook and the
// panel state); start and count are the row's first instance number and instance count,
// instance an instance number.
void commitInstanceCount(const ParmContext& context, const QLineEdit* field);
void appendInstance(const ParmContext& context, int start, int count);
void removeLastInstance(const ParmContext& context, int start, int count);
void clearInstances(const ParmContext& context);
void insertInstanceBefore(const ParmContext& context, int instance);
void insertInstanceAfter(const ParmContext& context, int instance);
void removeThisInstance(const ParmContext& context, int instance);

// The editor of a ramp row, its keys read from the node's records; changed gets the node id
// after each edit.
QWidget* makeRampEditor(unsigned session, int node, const ZV_ParmInfo& ramp,
                        const std::vector<ZV_ParmInfo>& records, const QString& nodePath,
                        const QString& stateKey, std::function<void(int)> changed);
// Re-reads the keys of a ramp editor made by makeRampEditor.
void reloadRampEditor(QWidget* editor);
// The ramp target on a ramp row's label.
void attachRampMenus(QWidget* label, unsigned session, int node, const QString& nodePath,
                     const ZV_ParmInfo& ramp, std::function<void()> changed);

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
