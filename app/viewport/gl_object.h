// The viewport's drawable of engine geometry. Without a renderer it keeps the ids
// of the nodes to draw and the material table.
#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "viewport/material.h"
#include "viewport/drawable.h"

class GLObject : public IDrawable {
public:
    explicit GLObject(unsigned session) : session_(session) {}

    void setNode(int node) override { nodes_ = {node}; }
    void setNodes(const std::vector<int>& ids) override { nodes_ = ids; }
    const std::vector<int>& nodes() const { return nodes_; }
    // The node's object-to-world matrix, column order; the identity without a renderer.
    void objectMatrix(int node, float* out16) const;
    void setMaterials(const QHash<QString, Material>& materials) { materials_ = materials; }

private:
    unsigned session_;
    std::vector<int> nodes_;
    QHash<QString, Material> materials_;
};
