#pragma once

// The sphere generator: a geodesic sphere ("poly") or a latitude-longitude
// mesh ("polymesh") oriented along an axis, scaled per axis and uniformly,
// rotated and centred; with geometry on its input it is fitted around the
// input's bounding sphere instead. A cook rebuilds only what its parameter
// changes require, as long as the output is still the container it built
// last.

#include <cstdint>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/geodesic.h"
#include "geo/lattice_rebuild.h"
#include "nodes/sop_node.h"

namespace zv {

class Sphere : public SopNode {
public:
    struct CookParms {
        int32_t type = 1;
        int32_t surftype = 4;
        int32_t orient = 1;
        int32_t rows = 13;
        int32_t cols = 24;
        int32_t freq = 2;
        bool upole = false;
        bool triangularpoles = true;
        float rad[3] = {1, 1, 1};
        float t[3] = {0, 0, 0};
        float r[3] = {0, 0, 0};
        float scale = 1;

        bool sameTopology(const CookParms& o) const;
        bool samePointLayout(const CookParms& o) const;
    };

    // The primitives of one build as at most three runs of primitives that
    // share a vertex count and a closed flag.
    struct Sections {
        struct Section {
            int64_t prims = 0;
            int32_t verts = 0;
            bool closed = false;
        };

        Section sections[3];
        int32_t count = 0;

        // A count of 0 or less adds nothing.
        void add(int64_t prims, int32_t verts, bool closed);
        int64_t primCount() const;
        int64_t vertexCount() const;
        // The total vertex count for prim at or beyond the total.
        int64_t firstVertex(int64_t prim) const;
        // Beyond the last section: prim = primCount(), corner 0.
        void locateVertex(int64_t vertex, int64_t& prim, int32_t& corner) const;
        // 0 beyond the last section.
        int32_t vertsOf(int64_t prim) const;
    };

    Sphere(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Sphere() override;

    // Fails with "Too many points." or "Too many vertices." beyond
    // geo::kMaxLatticeElements, leaving the output as it was.
    void cook() override;

    // The parameters at the current time, fitted to the input when it has points.
    CookParms readParms() const;
    static void boundingSphere(const geo::Detail& geometry, bool accurate, math::Vec3<float>& centre,
                               float& radius);

    static int64_t meshPointCount(const CookParms& p);
    static int64_t meshRowPoint(const CookParms& p, int32_t row, int32_t col);
    static bool poleTriangles(const CookParms& p);
    static Sections meshSections(const CookParms& p);
    static int64_t meshVertexPoint(const CookParms& p, int64_t prim, int32_t corner);

    static int64_t polyPointCount(int32_t freq);
    void buildPolyLattice(int32_t freq);
    void polyTriPoints(int64_t triangle, int64_t out[3]) const;

    void buildTopology(const CookParms& p);
    void buildPositions(const CookParms& p);
    void translatePositions(const math::Vec3<float>& delta);

private:
    CookParms lastParms;
    bool hasLastParms = false;
    geo::GeodesicLattice lattice;
    TrackedVector<float> rowSin, rowCos, colSin, colCos;
    geo::LatticeOutputStamp builtOutput;
};

}  // namespace zv
