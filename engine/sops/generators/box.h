#pragma once

// The box generator: six faces of grid points joined as polylines,
// quadrilaterals or triangles, optionally sharing their edge points, with
// optional outward vertex normals. A connected input sets the box to its
// bounding box. Cooks rebuild only the stages whose parameters changed.

#include <cstdint>
#include <memory>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class Box : public SopNode {
public:
    struct CookParms {
        int surfType = 0;
        int divisions[3] = {2, 2, 2};
        bool consolidatePoints = false;
        bool addVertexNormals = false;
        math::Vec3<float> size;
        math::Vec3<float> center;
        math::Vec3<float> rotate;
        float scale = 0;
    };

    Box(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Box() override;

    // Fails only when the box would exceed 2147483647 points or vertices
    // (or memory runs out); the output is then left empty.
    void cook() override;

    CookParms readParms() const;
    void buildTables(const CookParms& p);
    void buildTopology();
    void buildPositions(const CookParms& p);
    void buildNormals(const CookParms& p);
    void translatePositions(const math::Vec3<float>& delta);

private:
    void runStages(const CookParms& p, bool fresh);
    // Whether the output is still exactly what the last cook left in it.
    bool outputIsLastBuilt() const;

    // Grid coordinates (ix, iy, iz) per point.
    TrackedVector<int32_t> pointCoords;
    TrackedVector<int64_t> vertexToPoint;
    TrackedVector<int32_t> primVertexCounts;
    TrackedVector<uint8_t> primClosed;
    // The face (0 to 5) that made each vertex.
    TrackedVector<uint8_t> vertexFace;

    CookParms lastParms;
    bool hasLastParms = false;

    std::weak_ptr<geo::Detail> builtOutput;
    geo::Signature builtSignature;
};

}  // namespace zv
