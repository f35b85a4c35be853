/*
 * Applies an edited parameter interface to a node by removing its spare parameters and adding them
 * again from the model, with their values carried over. run() fixes the order: collect names, move
 * renamed parameters to temporary names, save values, remove, add, restore values, give the final
 * names. Values are matched by name, so a renamed parameter bears one temporary name from before
 * the removal until the last step. tempNames and savedValues link the steps, and failed gathers
 * the parameters that could not be added or renamed without stopping the run.
 */
#include "params/interface_apply.h"

#include <QObject>

#include "params/interface_read.h"
#include "params/spare_template.h"

namespace ParamsPanel {

bool InterfaceApply::run() {
    collectTakenNames();
    renameToTemporaryNames();
    saveValues();
    // The one step whose failure makes run() return false. Later failures of single parameters are
    // listed in message while the result stays true.
    if (!node.removeSpareParms()) {
        message = QObject::tr("Cannot remove spare parameters: %1").arg(node.callResultText());
        return false;
    }
    addSpareTree(InterfaceModel::rootId, -1);
    restoreValues();
    renameToFinalNames();
    if (!failed.isEmpty()) {
        message = QObject::tr("Some parameters were not created:\n%1").arg(failed.join(QLatin1Char('\n')));
    }
    return true;
}

// One read of the list gives the names to avoid and the ids of the first rename pass.
void InterfaceApply::collectTakenNames() {
    for (const ZV_ParmInfo& record : node.parmInfos()) {
        const QString name = node.text(record.nameHandle);
        takenNames.insert(name);
        // When a name occurs twice, the first record keeps it.
        if (record.spare && !firstIds.contains(name)) {
            firstIds.insert(name, record.id);
        }
    }
    for (const ParmDescription& description : model.descriptions()) {
        // The wanted names count as taken too, so that no temporary name can block a final one.
        takenNames.insert(description.name);
    }
}

// Renames only change names, so one read of the ids serves the whole pass.
void InterfaceApply::renameToTemporaryNames() {
    int counter = 0;
    for (const ParmDescription& description : model.descriptions()) {
        // Only existing spare parameters with a changed name need the detour. It makes a swap
        // possible: renaming a to b directly would meet the b that is still there, while through
        // zv_rename_tmp0 and zv_rename_tmp1 the order no longer matters.
        if (!description.spare || description.engineName.isEmpty() ||
            description.name == description.engineName) {
            continue;
        }
        QString candidate;
        do {
            // A candidate is passed over if it is taken, alone or with an x appended: when
            // zv_rename_tmp0x exists, zv_rename_tmp1 is tried next. The counter only rises, so no
            // candidate is used twice.
            candidate = QStringLiteral("zv_rename_tmp%1").arg(counter++);
        } while (takenNames.contains(candidate) || takenNames.contains(candidate + QLatin1Char('x')));
        const int id = firstIds.value(description.engineName, -1);
        // Without an entry in tempNames, the values are saved under the engine name and the
        // parameter is added under its final name at once.
        if (id < 0 || !node.renameSpareParm(id, candidate)) {
            continue;
        }
        tempNames.insert(description.engineName, candidate);
        firstIds.remove(description.engineName);
        firstIds.insert(candidate, id);
    }
}

void InterfaceApply::saveValues() {
    const std::vector<ZV_ParmInfo> records = node.parmInfos();
    const ValueArrays arrays = node.valueArrays();
    for (const ZV_ParmInfo& record : records) {
        const ParmKind kind = kindOfRecord(record);
        if (!record.spare || !isSavedKind(kind)) {
            continue;
        }
        // The first rename pass is over, so for a renamed parameter this is the temporary name,
        // the one savedFor looks up.
        const QString name = node.text(record.nameHandle);
        SavedValue saved = readValues(node, record, kind, arrays);
        if (isRampKind(kind)) {
            for (const ZV_ParmInfo& point : records) {
                const ParmKind pointType = pointKind(point);
                if (point.isInstanceChild && point.parentId == record.id && pointType != ParmKind::Other) {
                    // Points are stored under what follows the ramp's name: for a ramp called
                    // ramp, ramp1pos is kept as 1pos. restoreRamp cuts off the name the ramp was
                    // added under, so the two match even if the ramp's name differs.
                    saved.children.insert(node.text(point.nameHandle).mid(name.size()),
                                          readValues(node, point, pointType, arrays));
                }
            }
        }
        savedValues.insert(name, saved);
    }
}

// A folder's id is the one it was just added with, or is looked up once before its first spare
// child: parameters added inside a folder go after its last descendant, so the folder never moves.
void InterfaceApply::addSpareTree(int parent, std::optional<int> parentId) {
    const QList<int>& children = model.children(parent);
    for (qsizetype child = 0; child < children.size(); ++child) {
        const int id = children[child];
        const ParmDescription* description = model.description(id);
        if (description == nullptr) {
            continue;
        }
        if (!description->spare) {
            if (description->kind == ParmKind::Folder) {
                // A folder that is not spare is not added again, but its spare descendants are.
                // Its id is unknown here and is looked up at its first spare child.
                addSpareTree(id, std::nullopt);
            }
            continue;
        }
        const ParmDescription* folder = model.description(parent);
        if (!parentId) {
            parentId = folder != nullptr ? folderParmId(addedName(*folder)) : -1;
        }
        // For children of the root, -1 means the top level. Anywhere else it means the folder was
        // not found, so the child is reported and skipped along with everything below it.
        if (*parentId < 0 && parent != InterfaceModel::rootId) {
            failed.append(QObject::tr("%1: folder %2 not found.").arg(description->name, folder->name));
            continue;
        }
        addSpareParm(id, *description, *parentId);
    }
}

void InterfaceApply::addSpareParm(int id, const ParmDescription& description, int parentId) {
    SpareTemplate spare;
    if (!spare.fill(description, addedName(description))) {
        failed.append(QObject::tr("%1: unsupported parameter type.").arg(description.name));
        return;
    }
    int added = -1;
    if (!node.addSpareParm(spare.data(), parentId, added)) {
        failed.append(QStringLiteral("%1: %2").arg(description.name, node.callResultText()));
        return;
    }
    if (description.kind == ParmKind::Folder) {
        // Children can be added only once their folder exists, so a folder that failed above is
        // not entered. If the engine gave no id for the new folder, nullopt makes addSpareTree
        // look it up by name.
        addSpareTree(id, added >= 0 ? std::optional<int>(added) : std::nullopt);
    }
}

const SavedValue* InterfaceApply::savedFor(const ParmDescription& description) const {
    // An empty engineName marks a parameter that was not on the node before, so it has no value to
    // bring back.
    if (!description.spare || description.engineName.isEmpty()) {
        return nullptr;
    }
    // The values lie under the temporary name if there is one, else under the engine name. They
    // are used only if the kind is unchanged, except that one text kind may take over the value of
    // another.
    const auto saved = savedValues.find(tempNames.value(description.engineName, description.engineName));
    if (saved == savedValues.end() ||
        (saved->kind != description.kind && !(isTextKind(saved->kind) && isTextKind(description.kind)))) {
        return nullptr;
    }
    return &saved.value();
}

// Ramps come back first: the points their counts create move the values of every later
// parameter, so the others are placed from a read taken after them.
void InterfaceApply::restoreValues() {
    for (const ParmDescription& description : model.descriptions()) {
        const SavedValue* saved = savedFor(description);
        if (saved != nullptr && isRampKind(description.kind)) {
            restoreRamp(*saved, addedName(description));
        }
    }
    const QHash<QString, ZV_ParmInfo> addedParms = spareRecords();
    PendingValues pending;
    for (const ParmDescription& description : model.descriptions()) {
        const SavedValue* saved = savedFor(description);
        const auto record = addedParms.find(addedName(description));
        // A parameter that could not be added has no record and is passed over. Ramps were dealt
        // with in the first loop.
        if (saved == nullptr || isRampKind(description.kind) || record == addedParms.end()) {
            continue;
        }
        SavedValue copy = *saved;
        // The kinds can differ only between two text kinds; the value is then written as the new
        // one.
        copy.kind = description.kind;
        ParamsPanel::restoreValues(node, copy, *record, &pending);
    }
    writePending(node, pending);
}

void InterfaceApply::restoreRamp(const SavedValue& saved, const QString& added) {
    const QHash<QString, ZV_ParmInfo> before = spareRecords();
    const auto ramp = before.find(added);
    if (ramp == before.end()) {
        return;
    }
    // The ramp's own integer value is its number of points. It is set first because the point
    // records read below exist only afterwards; if none was saved, 0 is written.
    const int32_t points = saved.ints.value(0, 0);
    node.setInts(&points, ramp->intValueStart, 1);
    // The points go after the ramp, which keeps its id.
    for (const ZV_ParmInfo& point : node.parmInfos()) {
        if (!point.isInstanceChild || point.parentId != ramp->id) {
            continue;
        }
        const auto child = saved.children.find(node.text(point.nameHandle).mid(added.size()));
        // A point parameter without a saved counterpart keeps the value it was created with.
        if (child != saved.children.end()) {
            ParamsPanel::restoreValues(node, *child, point, nullptr);
        }
    }
}

void InterfaceApply::renameToFinalNames() {
    // The parameters have been removed and added again since the first rename pass, so the ids in
    // firstIds no longer apply and are read anew.
    QHash<QString, int> ids;
    for (const ZV_ParmInfo& record : node.parmInfos()) {
        const QString name = node.text(record.nameHandle);
        if (record.spare && !ids.contains(name)) {
            ids.insert(name, record.id);
        }
    }
    for (const ParmDescription& description : model.descriptions()) {
        if (!description.spare || !tempNames.contains(description.engineName)) {
            continue;
        }
        const QString temporary = tempNames.value(description.engineName);
        const int id = ids.value(temporary, -1);
        if (id >= 0 && node.renameSpareParm(id, description.name)) {
            // Holds old name to new name, and only for renames that went through.
            renamed.insert(description.engineName, description.name);
            ids.remove(temporary);
            ids.insert(description.name, id);
        } else {
            failed.append(QObject::tr("%1: cannot rename: %2").arg(description.name, node.callResultText()));
        }
    }
}

QString InterfaceApply::addedName(const ParmDescription& description) const {
    // The name a parameter bears on the node from its adding until the final renames: with a
    // renamed to b this can be zv_rename_tmp0, while a new or unchanged parameter has its own
    // name.
    return tempNames.value(description.engineName, description.name);
}

QHash<QString, ZV_ParmInfo> InterfaceApply::spareRecords() const {
    // Ids and value positions are those of this read, so a new one is needed after parameters or
    // ramp points are added. Where a name repeats, the last record stays.
    QHash<QString, ZV_ParmInfo> records;
    for (const ZV_ParmInfo& record : node.parmInfos()) {
        if (record.spare) {
            records.insert(node.text(record.nameHandle), record);
        }
    }
    return records;
}

int InterfaceApply::folderParmId(const QString& name) const {
    for (const ZV_ParmInfo& record : node.parmInfos()) {
        // Folders that are not spare count as well, since a spare parameter may sit inside one of
        // them. The first match wins.
        if (record.type == ZV_PARMTYPE_FOLDER && node.text(record.nameHandle) == name) {
            return record.id;
        }
    }
    return -1;
}

}  // namespace ParamsPanel
