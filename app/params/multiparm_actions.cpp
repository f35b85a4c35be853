/*
 * Turns the controls of a multiparm row into engine calls that insert, remove or recount
 * instances. Each edit ends in finish(), which hands the node id to the panel's hook;
 * commitInstanceCount() returns before that when there is nothing to write.
 */
#include "params/multiparm_actions.h"

#include <QLineEdit>

#include "engine/capi.h"

namespace ParamsPanel {

namespace {

void finish(const MultiparmAction& action) {
    if (action.notifyParmChanged) {
        action.notifyParmChanged(action.node);
    }
}

void insertAt(const MultiparmAction& action, int number) {
    zvInsertMultiparmInstance(action.session, action.node, action.info.id, number);
    finish(action);
}

void removeAt(const MultiparmAction& action, int number) {
    zvRemoveMultiparmInstance(action.session, action.node, action.info.id, number);
    finish(action);
}

}  // namespace

void commitInstanceCount(const MultiparmAction& action, const QLineEdit* field) {
    bool ok = false;
    const int32_t count = field->text().toInt(&ok, 10);
    // A count that cannot be read is taken as 0, so typing 0 then writes nothing; text that is no
    // whole number is dropped as well.
    const int current = CApi(action.session).intValue(action.node, action.info.intValueStart).value_or(0);
    if (!ok || count == current) {
        return;
    }
    zvSetParmIntValues(action.session, action.node, &count, action.info.intValueStart, 1);
    finish(action);
}

void appendInstance(const MultiparmAction& action, int count) {
    // With first number 1 and count 3 the new instance gets number 4, one past the last.
    insertAt(action, action.info.firstInstanceNumber + count);
}

void removeLastInstance(const MultiparmAction& action, int count) {
    // First number 0 and count 3 give 2, the last instance.
    removeAt(action, action.info.firstInstanceNumber + count - 1);
}

void clearInstances(const MultiparmAction& action) {
    const int32_t zero = 0;
    zvSetParmIntValues(action.session, action.node, &zero, action.info.intValueStart, 1);
    finish(action);
}

void insertInstanceBefore(const MultiparmAction& action, int number) {
    insertAt(action, number);
}

void insertInstanceAfter(const MultiparmAction& action, int number) {
    insertAt(action, number + 1);
}

void removeThisInstance(const MultiparmAction& action, int number) {
    removeAt(action, number);
}

}  // namespace ParamsPanel
