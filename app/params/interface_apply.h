// Writing an edited interface to its node. Every spare parameter of the node is removed and
// the model's spare parameters are added again in tree order; around that rebuild renamed
// parameters pass through temporary names, so that each keeps its values, expressions and keys
// and the references to it follow it.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "params/interface_model.h"
#include "params/saved_value.h"
#include "params/spare_node.h"

namespace ParamsPanel {

class InterfaceApply {
public:
    InterfaceApply(const SpareNode& node, const InterfaceModel& model) : node(node), model(model) {}

    // Runs the steps once. False when the node's spare parameters could not be removed: the
    // first renames then stay, and nothing after them ran.
    bool run();

    // The text to show: why the removal failed, or the parameters that were not created;
    // empty when everything was written.
    const QString& warning() const { return message; }
    // One message per parameter that could not be added or given its final name.
    const QStringList& failures() const { return failed; }
    // engineName -> final name, for every rename that reached the node.
    const QHash<QString, QString>& finalNames() const { return renamed; }

private:
    void collectTakenNames();
    void renameToTemporaryNames();
    void saveValues();
    void addSpareTree(int parent, std::optional<int> parentId);
    void addSpareParm(int id, const ParmDescription& description, int parentId);
    void restoreValues();
    void restoreRamp(const SavedValue& saved, const QString& added);
    void renameToFinalNames();
    // The name a description is added under.
    QString addedName(const ParmDescription& description) const;
    // The saved state that comes back to description; null when none does.
    const SavedValue* savedFor(const ParmDescription& description) const;
    QHash<QString, ZV_ParmInfo> spareRecords() const;
    int folderParmId(const QString& name) const;

    const SpareNode& node;
    const InterfaceModel& model;
    QSet<QString> takenNames;
    QHash<QString, int> firstIds;  // spare parameter ids by name, as the first pass leaves them
    QHash<QString, QString> tempNames;
    QHash<QString, SavedValue> savedValues;
    QStringList failed;
    QHash<QString, QString> renamed;
    QString message;
};

}  // namespace ParamsPanel
