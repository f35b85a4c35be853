// Building a checked proposal into engine nodes of the shown network, and removing it again.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include "engine/engine_interface.h"

namespace graphassistant {

struct BuildResult {
    struct CreatedNode {
        QString type;  // "subnetinput" for an input node that came with a new subnetwork
        int node = -1;
        int depth = 0;  // layout row
        QString id;     // the proposal's id, "output" for a subnet output, empty for containers
    };
    struct Connection {
        int source = -1;
        int output = 0;
        int target = -1;
        int input = 0;
    };
    QList<CreatedNode> nodes;  // creation order; empty after a failure
    QList<Connection> connections;
    int display = -1;  // the new subnetwork, else the proposal's display node
    QString error;
};

// Creates the proposal (already accepted by validatePlan) in networkPath: a geometry object first
// at "/obj", then the optional subnetwork, the controls node or the subnetwork's spare controls,
// the proposed nodes with their values, expressions and connections and the subnet output; cooks
// each, and checks that the result has points. names gives node names by record position. On
// any failure everything created is deleted again and the result carries only the error.
BuildResult build(IEngine& engine, const QString& networkPath, const QJsonObject& plan,
                  const QJsonObject& catalog, const QList<QString>& names);

// Deletes the nodes of a successful build, last first; subnet input nodes go with their subnet.
void remove(IEngine& engine, const BuildResult& result);

}  // namespace graphassistant
