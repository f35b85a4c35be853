// The parameter records of one engine node keyed by name, fetched in one go, with readers of
// single int and float components.
#pragma once

#include <zorvan.h>

#include <QHash>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace zorvan3DView {

class NodeParms {
public:
    NodeParms() = default;
    // Every record of the node; empty for a negative id, a node without parameters or a failed fetch.
    static NodeParms fetch(unsigned session, int nodeId);

    // The first record of that exact name, or null.
    const ZV_ParmInfo* find(const std::string& name) const;
    // Component of the named parameter's int or float values; none when missing or unreadable.
    std::optional<int> intValue(const std::string& name, int component) const;
    std::optional<float> floatValue(const std::string& name, int component) const;

private:
    unsigned session_ = 0;
    int nodeId_ = -1;
    std::vector<ZV_ParmInfo> records_;
    QHash<QString, int> byName_;
};

}  // namespace zorvan3DView
