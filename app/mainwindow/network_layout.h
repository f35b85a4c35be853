// The layout button: lays out a network of the editor as one undo step, anchored where it
// stood, and brings it into view when it left it.
#pragma once

#include <QString>

namespace nodegraph {
class DataFlowGraphModel;
class DataFlowGraphicsScene;
class GraphicsView;
}  // namespace nodegraph

void layoutNetwork(const QString& network, nodegraph::DataFlowGraphModel& graph,
                   nodegraph::DataFlowGraphicsScene& scene, nodegraph::GraphicsView& view);
