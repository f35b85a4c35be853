/*
 * Keeps a node's parameter tree in three id-keyed tables: descriptions, each id's parent, and each
 * parent's ordered child list. Adding finds a free name, inserts and then normalizes; removing
 * takes the id out of its siblings' list first and then erases the subtree. Names reserved for the
 * node's own parameters live beside the tree, and both the search for a free name and the check
 * compare against them. The check counts the names of spare parameters once, then judges them one
 * at a time with those counts.
 */
#include "params/interface_model.h"

#include <QObject>
#include <QRegularExpression>
#include <functional>

namespace ParamsPanel {

// nextId keeps counting, so an id held from before finds nothing instead of a new parameter.
void InterfaceModel::clear() {
    stored.clear();
    parents.clear();
    childLists.clear();
    reserved.clear();
}

int InterfaceModel::insert(int parent, int position, const ParmDescription& description) {
    const int id = nextId++;
    stored.insert(id, description);
    parents.insert(id, parent);
    // operator[] creates the list for a first child. With three siblings, positions 0 to 2 insert,
    // while -1 or 3 appends.
    QList<int>& siblings = childLists[parent];
    if (position < 0 || position >= siblings.size()) {
        siblings.append(id);
    } else {
        siblings.insert(position, id);
    }
    return id;
}

const ParmDescription* InterfaceModel::description(int id) const {
    const auto found = stored.constFind(id);
    return found == stored.cend() ? nullptr : &found.value();
}

ParmDescription* InterfaceModel::description(int id) {
    const auto found = stored.find(id);
    return found == stored.end() ? nullptr : &found.value();
}

// The reference points into childLists, so a caller that changes the table while walking needs a
// copy, as normalize takes.
const QList<int>& InterfaceModel::children(int parent) const {
    static const QList<int> none;
    const auto found = childLists.constFind(parent);
    return found == childLists.cend() ? none : found.value();
}

// Only parent's own list changes: after a move between folders the old parent needs its own call,
// or the id stays in both lists.
void InterfaceModel::setChildren(int parent, const QList<int>& ids) {
    if (ids.isEmpty()) {
        childLists.remove(parent);
        return;
    }
    childLists.insert(parent, ids);
    for (const int id : ids) {
        parents.insert(id, parent);
    }
}

bool InterfaceModel::normalize(int parent) {
    QList<int> fixed;
    QList<int> spares;
    bool changed = false;
    const QList<int> current = children(parent);
    for (const int child : current) {
        const ParmDescription* d = description(child);
        (d != nullptr && d->spare ? spares : fixed).append(child);
        // The call stands first so that it runs even when changed is already true; the other way
        // round, || would skip the remaining subtrees.
        changed = normalize(child) || changed;
    }
    // Order within each group is kept: spare 5, node 2, spare 7, node 3 becomes 2, 3, 5, 7.
    const QList<int> order = fixed + spares;
    if (order != current) {
        childLists.insert(parent, order);
        changed = true;
    }
    return changed;
}

int InterfaceModel::addParameter(int typeIndex, int parent, int position) {
    if (parent != rootId) {
        const ParmDescription* folder = description(parent);
        if (folder == nullptr || folder->kind != ParmKind::Folder) {
            return -1;
        }
    }
    if (typeIndex < 0 || typeIndex >= static_cast<int>(parmTypeTable.size())) {
        return -1;
    }
    ParmDescription d;
    d.spare = true;
    d.kind = parmTypeTable[typeIndex].kind;
    d.size = parmTypeTable[typeIndex].size;
    switch (d.kind) {
        case ParmKind::Separator:
            d.name = uniqueName(QStringLiteral("sepparm"), false);
            break;
        case ParmKind::Label:
            d.name = uniqueName(QStringLiteral("labelparm"), false);
            d.label = QObject::tr("Label");
            break;
        case ParmKind::Folder:
            d.name = uniqueName(QStringLiteral("folder"), true);
            d.label = QObject::tr("Folder Name");
            break;
        default:
            d.name = uniqueName(QStringLiteral("newparameter"), false);
            d.label = QObject::tr("Label");
            break;
    }
    const int id = insert(parent, position, d);
    // This can shift the new parameter: put at position 0 before two node parameters, it ends at
    // index 2. Its id stays valid.
    normalize(parent);
    return id;
}

InterfaceModel::Place InterfaceModel::placeAfter(int current) const {
    const ParmDescription* d = description(current);
    if (d == nullptr) {
        return {};
    }
    if (d->kind == ParmKind::Folder) {
        return {current, -1};
    }
    const int parent = parents.value(current, rootId);
    // The last of three children has index 2 and gives 3, which insert treats as appending.
    return {parent, static_cast<int>(children(parent).indexOf(current)) + 1};
}

void InterfaceModel::erase(int id) {
    stored.remove(id);
    parents.remove(id);
    // take removes the list from the table before the recursion changes that table. The entry in
    // the parent's child list is left to the caller.
    for (const int child : childLists.take(id)) {
        erase(child);
    }
}

std::optional<int> InterfaceModel::removeSpare(int id) {
    const ParmDescription* d = description(id);
    if (d == nullptr || !d->spare) {
        return std::nullopt;
    }
    const int parent = parents.value(id, rootId);
    QList<int>& siblings = childLists[parent];
    const qsizetype index = siblings.indexOf(id);
    // Chosen before removeAt shifts the list: of 4, 7, 9, removing 7 selects 9 and removing 9
    // selects 7.
    const int next = index + 1 < siblings.size() ? siblings[index + 1]
                     : index > 0                 ? siblings[index - 1]
                                                 : parent;
    siblings.removeAt(index);
    // An empty list is dropped, as in setChildren. siblings must not be used past this point,
    // because childLists loses entries here and in erase.
    if (siblings.isEmpty()) {
        childLists.remove(parent);
    }
    erase(id);
    return next;
}

QString InterfaceModel::uniqueName(const QString& base, bool numberFirst) const {
    QSet<QString> taken = reserved;
    for (const ParmDescription& d : stored) {
        if (d.spare) {
            for (const QString& name : namesOf(d)) {
                taken.insert(name);
            }
        }
    }
    // A candidate is refused when it or a suffixed form is taken, even for a single value:
    // newparameterx blocks newparameter.
    const auto isFree = [&taken](const QString& candidate) {
        for (const char* suffix : {"", "x", "y", "z", "w", "_folders"}) {
            if (taken.contains(candidate + QLatin1String(suffix))) {
                return false;
            }
        }
        return true;
    };
    if (!numberFirst && isFree(base)) {
        return base;
    }
    // A taken newparameter continues with newparameter2, while numberFirst starts at folder0. The
    // loop ends because taken is finite.
    for (int number = numberFirst ? 0 : 2;; ++number) {
        const QString candidate = base + QString::number(number);
        if (isFree(candidate)) {
            return candidate;
        }
    }
}

// Returns the first problem found, or an empty string; id must exist, since its description is
// dereferenced unchecked.
QString InterfaceModel::problemOf(int id, const QHash<QString, int>& counts,
                                  const QList<int>& spareRamps) const {
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const ParmDescription& d = *description(id);
    if (!validName.match(d.name).hasMatch()) {
        return QObject::tr(
                   "Invalid parameter name \"%1\": use Latin letters, digits and '_', not starting with a "
                   "digit.")
            .arg(d.name);
    }
    for (const QString& name : namesOf(d)) {
        if (reserved.contains(name)) {
            return QObject::tr("Name \"%1\" is already used by a parameter of the node.").arg(name);
        }
        // The counts include this parameter's own names, so 1 is itself and 2 is a clash.
        if (counts.value(name) >= 2) {
            return QObject::tr("Name \"%1\" is used by more than one parameter.").arg(name);
        }
    }
    const bool ramp = isRampKind(d.kind);
    if (ramp) {
        for (const QString& name : reserved) {
            if (isRampKeyName(d.name, name)) {
                return QObject::tr("Name \"%1\" of the node is a key name of ramp \"%2\".").arg(name, d.name);
            }
        }
    }
    // Only a ramp's own check needs every other name; the others need only the ramps.
    const QList<int> others = ramp ? stored.keys() : spareRamps;
    for (const int otherId : others) {
        const ParmDescription& other = *description(otherId);
        if (!other.spare || otherId == id) {
            continue;
        }
        for (const QString& name : namesOf(other)) {
            if (ramp && isRampKeyName(d.name, name)) {
                return QObject::tr("Name \"%1\" is a key name of ramp \"%2\".").arg(name, d.name);
            }
            // The same clash from the other side: this parameter is named like a key of another
            // ramp. That is why a non-ramp only has to walk spareRamps.
            if (isRampKind(other.kind) && isRampKeyName(other.name, d.name)) {
                return QObject::tr("Name \"%1\" is a key name of ramp \"%2\".").arg(d.name, other.name);
            }
        }
    }
    return valueProblem(d);
}

InterfaceModel::Check InterfaceModel::check() const {
    // Counted before the walk, because a name can clash with a parameter further down the tree.
    QHash<QString, int> counts;
    QList<int> spareRamps;
    for (auto entry = stored.cbegin(); entry != stored.cend(); ++entry) {
        if (entry->spare) {
            for (const QString& name : namesOf(*entry)) {
                ++counts[name];
            }
            if (isRampKind(entry->kind)) {
                spareRamps.append(entry.key());
            }
        }
    }
    Check result;
    // The walk follows the child lists, since the hash has no tree order. A std::function lets the
    // lambda call itself.
    const std::function<void(int)> visit = [&](int parent) {
        for (const int id : children(parent)) {
            if (description(id)->spare) {
                const QString problem = problemOf(id, counts, spareRamps);
                if (!problem.isEmpty()) {
                    result.failing.insert(id);
                    if (result.message.isEmpty()) {
                        result.message = problem;
                    }
                }
            }
            // The node's own folders are entered too, as spare parameters can sit inside them.
            visit(id);
        }
    };
    visit(rootId);
    return result;
}

}  // namespace ParamsPanel
