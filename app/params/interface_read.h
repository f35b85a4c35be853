// Reading a node's parameters into the interface editor's model: the engine's records give the
// tree and the node's own parameters, the graph document what a spare parameter was authored as.
#pragma once

#include <zorvan.h>

#include <QList>
#include <QString>

#include "params/interface_model.h"
#include "params/spare_node.h"

namespace ParamsPanel {

struct InterfaceRead {
    int selected = InterfaceModel::rootId;  // the spare parameter asked for, else the top
    QList<int> expanded;                    // the ancestors of every spare parameter
};

// The kind of a parameter record by its engine type; Other where no kind fits.
ParmKind kindOfRecord(const ZV_ParmInfo& record);

// A description from the record alone.
ParmDescription describeParm(const SpareNode& node, const ZV_ParmInfo& record, const QString& name);

// Replaces model's descriptions and reserved names by the parameters of node, whose path is
// nodePath in the graph document; selects the spare parameter whose engine name is select.
// Whatever cannot be read is left out.
InterfaceRead readInterface(const SpareNode& node, const QString& nodePath, const QString& select,
                            InterfaceModel& model);

}  // namespace ParamsPanel
