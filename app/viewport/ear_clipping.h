// Ear clipping of plane rings, the non-convex tier of triangulatePolygon.
#pragma once

#include <memory>
#include <vector>

namespace zorvan3DView {

namespace triangulation {

struct EarNode {
    int index;
    double x;
    double y;
    EarNode* prev;
    EarNode* next;
};

// Per-thread working lists of one triangulation; reused from call to call.
struct TriangulationScratch {
    std::vector<double> planePoints;
    std::vector<int> edgeOrder;
    std::vector<unsigned char> edgeLabels;
    std::vector<std::vector<int>> rings;
    std::vector<int> ringStack;
    std::vector<int> triangleCorners;
    std::vector<std::unique_ptr<EarNode[]>> nodeBlocks;
    int nodeCount = 0;
    std::vector<EarNode*> holeQueue;
};

// Cuts ring outer of the first ringCount rings (local vertex numbers into planePoints),
// with every other ring of 3 or more vertices as a hole, into scratch.triangleCorners.
void clipRings(TriangulationScratch& scratch, int outer, int ringCount);

}  // namespace triangulation

}  // namespace zorvan3DView
