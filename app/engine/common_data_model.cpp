/*
 * Gives a node model two inputs and one output unless a subclass overrides this.
 */
#include "engine/common_data_model.h"

unsigned int CommonDataModel::nPorts(nodegraph::PortType portType) const {
    switch (portType) {
        case nodegraph::PortType::In:
            return 2;
        case nodegraph::PortType::Out:
            return 1;
        default:
            return ~0u;
    }
}
