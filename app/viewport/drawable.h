// The scene drawable the viewport window shows: the geometry of a list of nodes.
#pragma once

#include <vector>

class IDrawable {
public:
    virtual ~IDrawable() = default;
    virtual void setNode(int node) = 0;
    virtual void setNodes(const std::vector<int>& nodes) = 0;
};
