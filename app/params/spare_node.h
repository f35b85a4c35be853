// Every engine call of the interface editor, for one node of a session.
#pragma once

#include <zorvan.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "params/parm_description.h"

namespace ParamsPanel {

// The node's int, float and string value arrays (string handles), read in one call each.
struct ValueArrays {
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<int32_t> strings;
};

class SpareNode {
public:
    SpareNode(unsigned session, int node) : sessionId(session), nodeId(node) {}

    unsigned session() const { return sessionId; }
    int node() const { return nodeId; }

    // Empty when the node cannot be read.
    QString path() const;
    QString name() const;
    // Every parameter record of the node; none when the node cannot be read or has none.
    std::vector<ZV_ParmInfo> parmInfos() const;
    // The text of a string handle; empty for a negative or unreadable one.
    QString text(int handle) const;
    // The menu items of a record with choices; none when they cannot be read.
    QList<MenuChoice> choices(const ZV_ParmInfo& record) const;
    // The session's graph document up to its NUL; empty when it cannot be read.
    QByteArray graphDocument() const;
    // The status text of the last call; empty when there is none.
    QString callResultText() const;

    bool renameSpareParm(int id, const QString& name) const;
    bool removeSpareParms() const;
    // added receives the new parameter's index.
    bool addSpareParm(const ZV_SpareParmTemplate& spare, int parent, int& added) const;

    // Zeros, and no string handles, where a read fails.
    ValueArrays valueArrays() const;
    // The expression of a component; nothing when it has none.
    std::optional<QString> expression(const QByteArray& name, int component) const;
    // The keys of a component's curve; none when it has none or they cannot be read.
    std::vector<ZV_KeyframeEx> keys(int id, int component) const;
    // Writes; their results are not needed.
    void setExpression(int id, int component, const QString& expression) const;
    void setKeys(int id, int component, const std::vector<ZV_KeyframeEx>& keys) const;
    void setInts(const int32_t* values, int start, int count) const;
    void setFloats(const float* values, int start, int count) const;
    void setString(int id, int component, const QString& text) const;

private:
    unsigned sessionId;
    int nodeId;
};

}  // namespace ParamsPanel
