// The interface editor's model of one node: a description per parameter in a tree, the names
// the node's own parameters occupy, and the rules for adding, ordering, removing and checking.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "params/parm_description.h"

namespace ParamsPanel {

class InterfaceModel {
public:
    // The top of the tree; it has no description.
    static constexpr int rootId = -1;

    struct Place {
        int parent = rootId;
        int position = -1;  // index among the parent's children; -1: the end
    };

    struct Check {
        QString message;    // the first problem in tree order; empty when everything is valid
        QSet<int> failing;  // every parameter with a problem
    };

    // Drops every description and reserved name; ids are never given out twice.
    void clear();
    void reserveName(const QString& name) { reserved.insert(name); }
    const QSet<QString>& reservedNames() const { return reserved; }

    // Stores description as child number position of parent (appended when position is
    // negative or not below the child count); returns its new id.
    int insert(int parent, int position, const ParmDescription& description);
    // Null for rootId and unknown ids.
    const ParmDescription* description(int id) const;
    ParmDescription* description(int id);
    const QHash<int, ParmDescription>& descriptions() const { return stored; }
    const QList<int>& children(int parent) const;
    // Takes over an order of parent's children made elsewhere (a move in the tree view).
    void setChildren(int parent, const QList<int>& ids);

    // Puts the node's parameters before the spare ones, each in their order, at every level
    // below parent; true when an order changed.
    bool normalize(int parent);
    // Adds a parameter of parmTypeTable row typeIndex named after its kind, under parent (the top
    // or a folder) at position, and normalizes parent; the new id, or -1 when nothing is added.
    int addParameter(int typeIndex, int parent, int position);
    // Where a double-clicked type goes while current is selected: at the end of the top or of a
    // folder, else right after current.
    Place placeAfter(int current) const;
    // Removes the spare parameter id and everything below it; the id to select then (next
    // sibling, previous sibling, else the parent), nothing when id is not a spare parameter.
    std::optional<int> removeSpare(int id);
    // base, or base followed by a number, that no parameter name or component name takes.
    QString uniqueName(const QString& base, bool numberFirst) const;
    Check check() const;

private:
    QString problemOf(int id, const QHash<QString, int>& counts, const QList<int>& spareRamps) const;
    void erase(int id);

    QHash<int, ParmDescription> stored;
    QHash<int, int> parents;
    QHash<int, QList<int>> childLists;
    QSet<QString> reserved;
    int nextId = 0;
};

}  // namespace ParamsPanel
