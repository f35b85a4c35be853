/*
 * Builds the context menus of parameter widgets and the ParmTarget objects behind them. A factory
 * (copyOnlyTarget, rampTarget or choiceTarget) fills a target with the parameter's identity and
 * callbacks, and attachParmMenu or attachCodeMenu ties it to a widget. On a right click the menu
 * is built anew from the target's current state, and its actions work through the engine or the
 * target's callbacks. Targets are shared pointers held by the connections and actions, so they
 * live as long as something can still use them.
 */
#include "params/parm_menu.h"

#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <vector>

#include "engine/capi.h"
#include "params/anim.h"
#include "params/parm_reference.h"

namespace ParamsPanel {

namespace {

// Alt+left click sets a key at the current time; the press and double click are consumed.
class KeyframeClickFilter : public QObject {
public:
    // The widget is the filter's QObject parent and deletes it; the shared pointer keeps the
    // target alive for as long as the filter.
    KeyframeClickFilter(QWidget* widget, int component, std::shared_ptr<ParmTarget> target)
        : QObject(widget), component_(component), target_(std::move(target)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::MouseButtonPress;
        if (!press && event->type() != QEvent::MouseButtonDblClick) {
            return QObject::eventFilter(watched, event);
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !mouse->modifiers().testFlag(Qt::AltModifier)) {
            return QObject::eventFilter(watched, event);
        }
        // Only the press sets a key. Qt delivers a double click as a press followed by a double
        // click event, so acting on both would set the key twice.
        if (press && target_->parmIndex >= 0) {
            zvAddKeyframe(target_->session, target_->node, target_->parmIndex, component_,
                          Anim::currentTime(target_->session));
            // Adding a key bypasses the target's other callbacks, so this is how the owner learns
            // of it.
            if (target_->keysChanged) {
                target_->keysChanged();
            }
        }
        return true;
    }

private:
    int component_;
    std::shared_ptr<ParmTarget> target_;
};

// The records of the ramp's key parameters that hold values.
std::vector<ZV_ParmInfo> rampChildren(unsigned session, int node, int ramp) {
    std::vector<ZV_ParmInfo> children;
    for (const ZV_ParmInfo& record : CApi(session).parmRecords(node)) {
        // Either start index will do, but a record with both negative has no numeric value and is
        // left out.
        if (record.parentId == ramp && record.size > 0 &&
            (record.intValueStart >= 0 || record.floatValueStart >= 0)) {
            children.push_back(record);
        }
    }
    return children;
}

bool nameHasExpression(unsigned session, int node, const QString& name, int component) {
    return CApi(session).hasExpression(node, name.toUtf8().constData(), component);
}

// The index test comes first because a target without a parameter index has no keys to ask for.
bool hasKeys(const ParmTarget& target, int component) {
    return target.parmIndex >= 0 &&
           Anim::keyCount(target.session, target.node, target.parmIndex, component) > 0;
}

// A component has a channel if it is keyed or has an expression. The menu's "Delete Channels"
// state and deleteChannels both rest on this test for targets without their own hasChannels.
bool hasChannel(const ParmTarget& target, int component) {
    return hasKeys(target, component) || hasExpression(target, component);
}

// Callers check parmIndex first. One relevant component with a key at the current time is enough.
bool hasKeyNow(const ParmTarget& target, int component) {
    const double time = Anim::currentTime(target.session);
    // Half a frame to either side: at 25 frames per second 0.5 / 25 = 0.02 seconds, so a key
    // slightly off the frame still counts as being on it.
    const double tolerance = 0.5 / Anim::fps(target.session);
    for (int i : target.relevantComponents(component)) {
        if (Anim::keyAt(Anim::keys(target.session, target.node, target.parmIndex, i), time, tolerance) >= 0) {
            return true;
        }
    }
    return false;
}

void setKeyframe(const ParmTarget& target, int component) {
    if (target.parmIndex < 0) {
        return;
    }
    zvAddKeyframe(target.session, target.node, target.parmIndex, component,
                  Anim::currentTime(target.session));
    if (target.keysChanged) {
        target.keysChanged();
    }
}

// Uses the same half-frame tolerance as hasKeyNow, so the action finds the keys for which the menu
// entry was enabled.
void deleteKeyframe(const ParmTarget& target, int component) {
    const double time = Anim::currentTime(target.session);
    const double tolerance = 0.5 / Anim::fps(target.session);
    for (int i : target.relevantComponents(component)) {
        const QList<ZV_KeyframeEx> keys = Anim::keys(target.session, target.node, target.parmIndex, i);
        const int k = Anim::keyAt(keys, time, tolerance);
        if (k >= 0) {
            // Passes the key's own time, since the key may lie up to half a frame away from the
            // current time.
            zvRemoveKeyframe(target.session, target.node, target.parmIndex, i, keys[k].time);
        }
    }
    // Runs once after the loop, not once per removed key.
    if (target.keysChanged) {
        target.keysChanged();
    }
}

// Six significant digits, so 0.1234567 appears as 0.123457. An unreadable value shows as 0.
void showCurrentValue(const ParmTarget& target, int component, QLineEdit* field) {
    const CApi api(target.session);
    if (target.isInt) {
        field->setText(QString::number(api.intValue(target.node, target.valueIndex + component).value_or(0)));
    } else {
        field->setText(QString::number(
            api.floatValue(target.node, target.valueIndex + component).value_or(0.0f), 'g', 6));
    }
}

void deleteChannels(const ParmTarget& target, int component) {
    if (target.ref.kind == ParmRef::Kind::Ramp) {
        // A ramp is cleared as a whole; the callback made by rampTarget ignores the component, so
        // -1 is only a placeholder.
        if (target.clearChannel) {
            target.clearChannel(-1);
        }
        return;
    }
    for (int i : target.relevantComponents(component)) {
        // Components without a channel are skipped, so their plain values are not rewritten.
        if (!hasChannel(target, i)) {
            continue;
        }
        // A target's own callback takes precedence. Without one, the current value is put into the
        // component's field, if it has one.
        if (target.clearChannel) {
            target.clearChannel(i);
        } else if (i < target.fields.size() && target.fields[i] != nullptr) {
            showCurrentValue(target, i, target.fields[i]);
        }
    }
}

// The menu lives on the stack, and exec blocks until it closes, so the actions run while it
// exists. They capture the target by shared pointer rather than relying on the widget that opened
// the menu.
void showParmMenu(QWidget* widget, int component, const std::shared_ptr<ParmTarget>& target,
                  const QPoint& pos) {
    std::optional<ParmRef> ref = pastableParmRef(target->session);
    const bool rampTarget = target->ref.kind == ParmRef::Kind::Ramp;
    // Ramp references fit only ramps, and other references only other targets; a mismatch leaves
    // the paste entries visible but disabled.
    if (ref && (ref->kind == ParmRef::Kind::Ramp) != rampTarget) {
        ref.reset();
    }
    // Outside ramps only numeric references can be pasted. A copied reference that is neither Ramp
    // nor Numeric passes the test above and is dropped here.
    if (ref && !rampTarget && ref->kind != ParmRef::Kind::Numeric) {
        ref.reset();
    }
    QMenu menu;
    QObject::connect(menu.addAction(QMenu::tr("Copy Parameter")), &QAction::triggered, &menu,
                     [target, component] { copyParameter(*target, component); });
    if (target->acceptsReferences) {
        bool channels = false;
        // A target with its own test replaces the per-component one. rampTarget needs this because
        // a ramp's expressions can also sit on its key parameters.
        if (target->hasChannels) {
            channels = target->hasChannels();
        } else {
            for (int i : target->relevantComponents(component)) {
                channels = channels || hasChannel(*target, i);
            }
        }
        menu.addSeparator();
        QAction* relative = menu.addAction(QMenu::tr("Paste Copied Relative References"));
        QAction* absolute = menu.addAction(QMenu::tr("Paste Copied References"));
        // ref is fixed when the menu opens, so the enabled state and the pasted reference always
        // agree.
        relative->setEnabled(ref.has_value());
        absolute->setEnabled(ref.has_value());
        QObject::connect(relative, &QAction::triggered, &menu,
                         [ref, target, component] { pasteReference(ref, *target, component, true); });
        QObject::connect(absolute, &QAction::triggered, &menu,
                         [ref, target, component] { pasteReference(ref, *target, component, false); });
        menu.addSeparator();
        if (target->parmIndex >= 0) {
            QObject::connect(menu.addAction(QMenu::tr("Set Keyframe\tAlt+Click")), &QAction::triggered, &menu,
                             [target, component] { setKeyframe(*target, component); });
            QAction* remove = menu.addAction(QMenu::tr("Delete Keyframe"));
            // Evaluated once as the menu is built; the enclosing test ensures the valid parameter
            // index that hasKeyNow needs.
            remove->setEnabled(hasKeyNow(*target, component));
            QObject::connect(remove, &QAction::triggered, &menu,
                             [target, component] { deleteKeyframe(*target, component); });
        }
        QAction* clear = menu.addAction(QMenu::tr("Delete Channels"));
        clear->setEnabled(channels);
        QObject::connect(clear, &QAction::triggered, &menu,
                         [target, component] { deleteChannels(*target, component); });
        if (target->parmIndex >= 0) {
            menu.addSeparator();
            // exec runs an event loop in which the widget can be destroyed, so the action checks
            // the guard and passes a null parent window if it is gone.
            QPointer<QWidget> guarded(widget);
            QObject::connect(menu.addAction(QMenu::tr("Animation Editor...")), &QAction::triggered, &menu,
                             [target, component, guarded] {
                                 Anim::openAnimationEditor(target->session, target->node, target->parmIndex,
                                                           qMax(component, 0),
                                                           guarded ? guarded->window() : nullptr);
                             });
        }
    }
    appendStandardActions(&menu, widget);
    menu.exec(widget->mapToGlobal(pos));
}

// Unlike showParmMenu, this offers any pastable reference whatever its kind, and inserts it into
// the editor instead of handing it to pasteReference.
void showCodeMenu(QPlainTextEdit* editor, const std::shared_ptr<ParmTarget>& target, const QPoint& pos) {
    const std::optional<ParmRef> ref = pastableParmRef(target->session);
    QMenu menu;
    QObject::connect(menu.addAction(QMenu::tr("Copy Parameter")), &QAction::triggered, &menu,
                     [target] { copyParameter(*target, -1); });
    menu.addSeparator();
    // The editor may go away while the menu is open; insertReference then receives null instead of
    // a dangling pointer.
    QPointer<QPlainTextEdit> guarded(editor);
    QAction* relative = menu.addAction(QMenu::tr("Paste Copied Relative Reference"));
    QAction* absolute = menu.addAction(QMenu::tr("Paste Copied Reference"));
    relative->setEnabled(ref.has_value());
    absolute->setEnabled(ref.has_value());
    QObject::connect(relative, &QAction::triggered, &menu,
                     [guarded, target, ref] { insertReference(guarded, *target, ref, true); });
    QObject::connect(absolute, &QAction::triggered, &menu,
                     [guarded, target, ref] { insertReference(guarded, *target, ref, false); });
    appendStandardActions(&menu, editor);
    // A scroll area such as QPlainTextEdit reports the position in viewport coordinates, so the
    // viewport has to map it; the editor itself would be off by its frame and margins.
    menu.exec(editor->viewport()->mapToGlobal(pos));
}

}  // namespace

// With acceptsReferences false, the menu has only "Copy Parameter" and the standard edit actions,
// and attachParmMenu installs no keyframe click. A size below 2 is stored as 1, so 0 becomes 1 and
// 3 stays 3.
std::shared_ptr<ParmTarget> copyOnlyTarget(unsigned session, int node, const QString& nodePath,
                                           const QString& parmName, int size, ParmRef::Kind kind) {
    auto target = std::make_shared<ParmTarget>();
    target->session = session;
    target->node = node;
    target->ref.nodePath = nodePath;
    target->ref.parmName = parmName;
    target->ref.size = size < 2 ? 1 : size;
    target->ref.kind = kind;
    target->acceptsReferences = false;
    return target;
}

// Starts from a copy-only target and turns references on. The callbacks capture the id and name by
// value, because info is a reference that need not outlive this call. changed may be empty.
std::shared_ptr<ParmTarget> rampTarget(unsigned session, int node, const QString& nodePath,
                                       const ZV_ParmInfo& info, std::function<void()> changed) {
    auto target =
        copyOnlyTarget(session, node, nodePath, CApi(session).text(info.nameHandle), 1, ParmRef::Kind::Ramp);
    target->acceptsReferences = true;
    const int ramp = info.id;
    const QString name = target->ref.parmName;
    // The component is ignored: a ramp takes its expression on component 0 of the multiparm
    // itself.
    target->setExpression = [session, node, ramp, changed](int, const QString& text) {
        zvSetParmExpression(session, node, text.toUtf8().constData(), ramp, 0);
        if (changed) {
            changed();
        }
    };
    // Removes the ramp's own expression and then those of its key parameters. The keys are read
    // from the engine at each call, so keys added or removed since the target was made are
    // covered. changed runs once, after all removals.
    target->clearChannel = [session, node, ramp, changed](int) {
        zvRemoveParmExpression(session, node, ramp, 0);
        for (const ZV_ParmInfo& child : rampChildren(session, node, ramp)) {
            const QString childName = CApi(session).text(child.nameHandle);
            for (int k = 0; k < child.size; ++k) {
                if (nameHasExpression(session, node, childName, k)) {
                    zvRemoveParmExpression(session, node, child.id, k);
                }
            }
        }
        if (changed) {
            changed();
        }
    };
    // Covers the same places as clearChannel, so the menu entry is enabled when there is an
    // expression to remove. The ramp itself is asked first, which can save reading the key
    // records.
    target->hasChannels = [session, node, ramp, name] {
        if (nameHasExpression(session, node, name, 0)) {
            return true;
        }
        for (const ZV_ParmInfo& child : rampChildren(session, node, ramp)) {
            const QString childName = CApi(session).text(child.nameHandle);
            for (int k = 0; k < child.size; ++k) {
                if (nameHasExpression(session, node, childName, k)) {
                    return true;
                }
            }
        }
        return false;
    };
    return target;
}

// For a parameter with int values, edited by a choice widget. hook must be set, as the callbacks
// call it without a test.
std::shared_ptr<ParmTarget> choiceTarget(unsigned session, int node, const QString& nodePath,
                                         const ZV_ParmInfo& info, const QString& parmName,
                                         std::function<void(int)> hook) {
    auto target = std::make_shared<ParmTarget>();
    target->session = session;
    target->node = node;
    target->ref.nodePath = nodePath;
    target->ref.parmName = parmName;
    target->isInt = true;
    target->valueIndex = info.intValueStart;
    target->parmIndex = info.id;
    const int parm = info.id;
    const int valueIndex = info.intValueStart;
    target->setExpression = [session, node, parm, hook](int component, const QString& text) {
        // The hook runs only if the engine accepted the expression, so a refused one triggers no
        // change handling.
        if (zvSetParmExpression(session, node, text.toUtf8().constData(), parm, component) ==
            ZV_RESULT_SUCCESS) {
            hook(node);
        }
    };
    target->clearChannel = [session, node, parm, valueIndex, hook](int component) {
        // Read while the expression or keys still drive the component, then written back after the
        // removal, so the choice keeps its present value. With valueIndex 7, component 0 uses slot
        // 7.
        const int32_t value = CApi(session).intValue(node, valueIndex + component).value_or(0);
        zvRemoveParmExpression(session, node, parm, component);
        zvSetParmIntValues(session, node, &value, valueIndex + component, 1);
        hook(node);
    };
    target->keysChanged = [node, hook] {
        hook(node);
    };
    return target;
}

// The target's acceptsReferences and parmIndex must be set before this call, because they decide
// here whether Alt+click is installed; the menu itself reads them each time it opens.
void attachParmMenu(QWidget* widget, int component, std::shared_ptr<ParmTarget> target) {
    if (target->acceptsReferences && target->parmIndex >= 0) {
        widget->installEventFilter(new KeyframeClickFilter(widget, component, target));
    }
    // This policy replaces the widget's built-in menu, whose entries appendStandardActions adds
    // back.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        widget, &QWidget::customContextMenuRequested, widget,
        [widget, component, target](const QPoint& pos) { showParmMenu(widget, component, target, pos); });
}

void attachCodeMenu(QPlainTextEdit* editor, std::shared_ptr<ParmTarget> target) {
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The editor is also the connection's context object, so the captured raw pointer is not used
    // after the editor is destroyed.
    QObject::connect(editor, &QWidget::customContextMenuRequested, editor,
                     [editor, target](const QPoint& pos) { showCodeMenu(editor, target, pos); });
}

// Line edits and plain text edits have a standard menu; for other widgets nothing is added, not
// even a separator.
void appendStandardActions(QMenu* menu, QWidget* widget) {
    QMenu* standard = nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        standard = line->createStandardContextMenu();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        standard = text->createStandardContextMenu();
    }
    if (standard == nullptr) {
        return;
    }
    // The standard menu owns its actions and addActions does not take them over, so it has to live
    // as long as menu; as a child it is deleted with it. Passing the window flags keeps it a
    // popup, as setParent without them would turn it into an embedded child widget.
    standard->setParent(menu, standard->windowFlags());
    menu->addSeparator();
    menu->addActions(standard->actions());
}

}  // namespace ParamsPanel
