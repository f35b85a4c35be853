#pragma once

// The grid generator: a flat lattice of rows x columns points in one axis
// plane, centred, rotated and sized by its parameters, joined as polylines
// along rows and columns or as quadrilaterals or triangles. A cook rebuilds
// only what its parameter changes require, as long as the output is still
// the container it built last.

#include <array>
#include <cstdint>
#include <utility>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/lattice_rebuild.h"
#include "nodes/sop_node.h"

namespace zv {

class Grid : public SopNode {
public:
    struct CookParms {
        int32_t surftype = 4;
        int32_t orient = 2;
        int32_t rows = 1;
        int32_t cols = 1;
        float size[2] = {1, 1};
        float t[3] = {0, 0, 0};
        float r[3] = {0, 0, 0};
    };

    Grid(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);

    // Fails with "Too many points." or "Too many vertices." beyond
    // geo::kMaxLatticeElements, leaving the output as it was.
    void cook() override;

    CookParms readParms() const;

    static int64_t pointCount(const CookParms& p);
    static bool isLineConnectivity(int surftype);
    // The column, row and normal axes (0 X, 1 Y, 2 Z) of a plane.
    static std::array<int, 3> planeAxes(int orient);
    static int64_t rowLineCount(const CookParms& p);
    static int64_t colLineCount(const CookParms& p);
    // Vertex and primitive counts.
    static std::pair<int64_t, int64_t> topologySize(const CookParms& p);

    void buildTopology(const CookParms& p);
    void buildLines(const CookParms& p);
    void buildFaces(const CookParms& p);
    void buildPositions(const CookParms& p, bool full);
    // Also false when the old or the new centre is not finite.
    bool canTranslatePositions(const CookParms& p) const;
    void translatePositions(const CookParms& p);

private:
    CookParms lastParms;
    bool hasLastParms = false;
    geo::LatticeOutputStamp builtOutput;
};

}  // namespace zv
