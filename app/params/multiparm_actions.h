// What the controls of a multiparm row commit: the count field, "+", "−",
// "Clear" and each instance handle's "Insert Before", "Insert After" and
// "Remove". Instances are numbered from the multiparm's first instance number.
#pragma once

#include <zorvan.h>

#include <functional>

class QLineEdit;

namespace ParamsPanel {

// The multiparm an action works on, and the panel's common ending of every edit
// (change hook, then panel refresh) called with the node id.
struct MultiparmAction {
    unsigned session = 0;
    int node = -1;
    ZV_ParmInfo info{};
    std::function<void(int)> notifyParmChanged;
};

// Writes the field's whole number as the instance count unless it equals the current one.
void commitInstanceCount(const MultiparmAction& action, const QLineEdit* field);
// count: the instance count read when the row was built.
void appendInstance(const MultiparmAction& action, int count);
void removeLastInstance(const MultiparmAction& action, int count);
void clearInstances(const MultiparmAction& action);
// number: the instance's number in the multiparm's own numbering.
void insertInstanceBefore(const MultiparmAction& action, int number);
void insertInstanceAfter(const MultiparmAction& action, int number);
void removeThisInstance(const MultiparmAction& action, int number);

}  // namespace ParamsPanel
