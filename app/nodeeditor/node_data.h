#pragma once

// The item that travels along a connection and the type that decides which ports match.
#include <QMetaType>
#include <QString>
#include <memory>

namespace nodegraph {

struct NodeDataType {
    QString id;
    QString name;
};

class NodeData {
public:
    virtual ~NodeData() = default;

    // Same kind of data: only the type ids are compared.
    virtual bool sameType(NodeData const& other) const { return type().id == other.type().id; }

    virtual NodeDataType type() const = 0;
};

}  // namespace nodegraph

Q_DECLARE_METATYPE(nodegraph::NodeDataType)
Q_DECLARE_METATYPE(std::shared_ptr<nodegraph::NodeData>)
