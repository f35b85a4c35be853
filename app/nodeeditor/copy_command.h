#pragma once

#include <QUndoCommand>

namespace nodegraph {

class BasicGraphicsScene;

// Puts the selected nodes and the selected connections between them on the clipboard as
// "application/x-zorvan-node-graph" and as text; never stays on the undo stack.
class CopyCommand : public QUndoCommand {
public:
    explicit CopyCommand(BasicGraphicsScene* scene);
};

// The MIME type of the node clipboard.
inline constexpr char const* kNodeGraphMimeType = "application/x-zorvan-node-graph";

}  // namespace nodegraph
