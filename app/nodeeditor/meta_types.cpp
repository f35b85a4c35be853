/*
 * Registers the editor's types with Qt's meta-type system under fixed names, so that queued
 * connections and other lookups by name can find them.
 */
#include "nodeeditor/meta_types.h"

#include <QMetaType>
#include <QWidget>
#include <memory>

#include "nodeeditor/connection_id.h"
#include "nodeeditor/definitions.h"
#include "nodeeditor/node_data.h"
#include "nodeeditor/node_status.h"

namespace nodegraph {

void registerMetaTypes() {
    // The static initialiser runs the lambda on the first call only, even with several threads, so
    // repeated calls cost almost nothing.
    static bool const registered = [] {
        qRegisterMetaType<ConnectionId>("nodegraph::ConnectionId");
        qRegisterMetaType<PortType>("nodegraph::PortType");
        qRegisterMetaType<NodeRole>("nodegraph::NodeRole");
        qRegisterMetaType<NodeFlags>("QFlags<nodegraph::NodeFlag>");
        qRegisterMetaType<PortRole>("nodegraph::PortRole");
        qRegisterMetaType<ConnectionPolicy>("nodegraph::ConnectionPolicy");
        qRegisterMetaType<NodeDataType>("nodegraph::NodeDataType");
        qRegisterMetaType<NodeValidationState>("nodegraph::NodeValidationState");
        qRegisterMetaType<NodeProcessingStatus>("nodegraph::NodeProcessingStatus");
        qRegisterMetaType<std::shared_ptr<NodeData>>("std::shared_ptr<nodegraph::NodeData>");
        qRegisterMetaType<QWidget*>("QWidget*");
        // Qt finds a type by the name as written in a signature, so unqualified spellings are
        // registered beside the qualified ones.
        qRegisterMetaType<NodeId>("NodeId");
        qRegisterMetaType<ConnectionId>("ConnectionId");
        qRegisterMetaType<PortType>("PortType");
        qRegisterMetaType<PortIndex>("PortIndex");
        return true;
    }();
    (void)registered;
}

}  // namespace nodegraph
