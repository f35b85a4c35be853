/*
 * Builds scene positions and port hit tests on the portPosition of the concrete geometry, so a
 * subclass that places its ports differently gets both without overriding them.
 */
#include "nodeeditor/abstract_node_geometry.h"

#include <QLineF>

#include "nodeeditor/abstract_graph_model.h"
#include "nodeeditor/style_collection.h"

namespace nodegraph {

QPointF AbstractNodeGeometry::portScenePosition(NodeId const nodeId, PortType const portType,
                                                PortIndex const index, QTransform const& t) const {
    return t.map(portPosition(nodeId, portType, index));
}

PortIndex AbstractNodeGeometry::checkPortHit(NodeId const nodeId, PortType const portType,
                                             QPointF const nodePoint) const {
    if (portType == PortType::None) {
        return InvalidPortIndex;
    }
    // The full diameter serves as the reach around the centre, twice the port's radius, which
    // makes a port easier to hit.
    double const diameter = StyleCollection::nodeStyle().connectionPointDiameter;
    NodeRole const countRole = portType == PortType::In ? NodeRole::InPortCount : NodeRole::OutPortCount;
    unsigned int const n = graphModel_.nodeData(nodeId, countRole).toUInt();
    for (PortIndex i = 0; i < n; ++i) {
        // The comparison is strict: a point exactly one diameter away misses.
        if (QLineF(portPosition(nodeId, portType, i), nodePoint).length() < diameter) {
            return i;
        }
    }
    return InvalidPortIndex;
}

}  // namespace nodegraph
