// The context menus of parameter rows and code editors, Alt+click keying, and
// the targets of copy-only, ramp and choice rows.
#pragma once

#include <zorvan.h>

#include <QString>
#include <functional>
#include <memory>

#include "params/parm_target.h"

class QMenu;
class QPlainTextEdit;
class QWidget;

namespace ParamsPanel {

// A target whose menu offers only "Copy Parameter".
std::shared_ptr<ParmTarget> copyOnlyTarget(unsigned session, int node, const QString& nodePath,
                                           const QString& parmName, int size, ParmRef::Kind kind);
// The target of a ramp row: expressions go to the ramp's component 0, channels are cleared
// on the ramp and all its key parameters; no keyframe actions.
std::shared_ptr<ParmTarget> rampTarget(unsigned session, int node, const QString& nodePath,
                                       const ZV_ParmInfo& info, std::function<void()> changed);
// The target of a toggle or menu row; hook (not empty) is called with the node after a change.
std::shared_ptr<ParmTarget> choiceTarget(unsigned session, int node, const QString& nodePath,
                                         const ZV_ParmInfo& info, const QString& parmName,
                                         std::function<void(int)> hook);

// Gives widget the parameter menu for component (-1: the whole parameter) and, for keyable
// targets that accept references, Alt+click keying.
void attachParmMenu(QWidget* widget, int component, std::shared_ptr<ParmTarget> target);
// Gives a code editor the code menu (copy, paste a reference at the cursor).
void attachCodeMenu(QPlainTextEdit* editor, std::shared_ptr<ParmTarget> target);
// Appends the line or text edit's own context actions after a separator.
void appendStandardActions(QMenu* menu, QWidget* widget);

}  // namespace ParamsPanel
