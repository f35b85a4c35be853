#pragma once

// The working lists of one bevel node, kept with their capacity between
// cooks. Every stage rebuilds the lists it writes; half-edge h is input
// vertex h, running from its point to the point of the next vertex of its
// polygon.

#include <cstdint>

#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"

namespace zv::geo::bevel {

// One fan of polygons around a bevelled point.
struct BevelCorner {
    int32_t point;
    int32_t fanStart;  // in fanHalfEdges
    int32_t fanCount;
    int32_t firstSector;
    int32_t sectorCount;
    int32_t firstOffsetPoint;
    int32_t offsetPointCount;
    int32_t mergedPoint;  // output point kept in the corner's middle, -1 = none
    int32_t limitRoot;
    uint8_t hasPinnedPoint;
};

// Values of CornerSector::kind.
enum SectorKind : uint8_t {
    kSectorAdjacent = 0,   // two bevelled edges of one polygon
    kSectorRingEdge = 1,   // one unselected edge between them
    kSectorSeveral = 2,    // two or more unselected edges
    kSectorWrap = 3,       // the fan's only bevelled edge, or a sector holding a boundary
    kSectorPointBevel = 4  // the whole fan of a bevelled point
};

// Values of fanEntryKind.
enum FanEntryKind : uint8_t { kEntrySelected = 0, kEntryUnselected = 1, kEntryBoundary = 2 };

// The fan entries between two bevelled edges of a corner, closed by the
// second of them.
struct CornerSector {
    int32_t corner;
    int32_t start;  // absolute indices in fanHalfEdges
    int32_t end;
    int32_t firstOffsetPoint;
    int32_t offsetPointCount;
    int32_t inHalfEdge;   // enters the point along the opening edge; -1 in point bevels
    int32_t outHalfEdge;  // the closing bevelled half-edge; -1 in point bevels
    int32_t edgeCount;    // unselected edges inside, a boundary entry counting twice
    uint8_t kind;
    bool sliding;
};

// The samples of a fillet profile in the unit square: x across the fillet
// from 0 to 1, y the height with 0.5 on the plain arc.
struct BevelProfile {
    const double* x = nullptr;
    const double* y = nullptr;
    int32_t segments = 0;
    double flatBoostAngle = 0;  // radians
};

// An interval of the adaptive profile sampling with its best split point
// and that point's height error.
struct ProfileInterval {
    double a;
    double b;
    double split;
    double error;
};

// A fillet from start (parameter 0) to end (1): a straight segment, a
// polyline through control walked by arc length, or a rational quadratic
// with control as its middle point.
struct FilletCurve {
    enum Kind : uint8_t { kStraight = 0, kPolyline = 1, kRational = 2 };
    math::Vec3d start;
    math::Vec3d control;
    math::Vec3d end;
    double weight = 1;
    uint8_t kind = kStraight;
    // The profile mapping; profile is null for a plain fillet.
    const BevelProfile* profile = nullptr;
    bool flipProfile = false;
    math::Vec3d across;
    math::Vec3d lift;
    double twist = 0;
    double logScale = 0;
    double expScale = 0;
    double linearScale = 0;
};

// Values of OutputPolygon::kind.
enum PolygonKind : uint8_t { kRebuilt = 0, kCopied = 1, kEdgeFillet = 2, kCornerPatch = 3 };

// Values of PendingVertex::kind and VertexSource::kind.
enum VertexKind : uint8_t { kCopiedCorner = 0, kOffsetSample = 1, kFilletVertex = 2, kPatchVertex = 3 };

// A vertex of the polygon being emitted: its output point and the input
// vertices and offset points it takes its data from.
struct PendingVertex {
    int32_t point;
    int32_t vertexA = -1;
    int32_t vertexB = -1;
    int32_t vertexC = -1;
    int32_t offsetA = -1;
    int32_t offsetB = -1;
    float t = 0;
    uint8_t kind = kCopiedCorner;
};

struct OutputPolygon {
    int32_t sourcePrim;
    int32_t firstVertex;
    int32_t vertexCount;
    uint8_t kind;
};

// The input vertices an output vertex takes attributes and groups from: a,
// or a and b blended with b's share t.
struct VertexSource {
    int32_t vertexA;
    int32_t vertexB;
    float t;
    uint8_t kind;
};

// The working tables of one corner patch: its fillets, its spokes, its
// points ring by ring (ring 0 the fillet samples), where each ring starts,
// and its polygons as runs of a count and that many indices into points.
struct PatchWork {
    TrackedVector<FilletCurve> fillets;
    TrackedVector<FilletCurve> spokes;
    TrackedVector<int32_t> points;
    TrackedVector<math::Vec3d> positions;
    TrackedVector<int32_t> ringStart;
    TrackedVector<int32_t> polygons;
    TrackedVector<PendingVertex> pending;
};

// A half-edge on the edge from the point it is filed under to `other`.
struct EdgeEntry {
    int32_t other;
    int32_t halfEdge;
};

// The corners, sectors, fan entries and offset points of one run of
// consecutive points, numbered from zero within the run.
struct CornerChunk {
    TrackedVector<BevelCorner> corners;
    TrackedVector<CornerSector> sectors;
    TrackedVector<int32_t> fanHalfEdges;
    TrackedVector<uint8_t> fanEntryKind;
    TrackedVector<int32_t> offsetPointCorner;
    TrackedVector<int32_t> offsetPointBevelEdge;
    TrackedVector<int32_t> offsetPointSpanEdge;
    TrackedVector<uint8_t> offsetPointPinned;
    TrackedVector<int32_t> offsetPointFanEdge;
    TrackedVector<int32_t> offsetPointNextFanEdge;
};

struct BevelScratch {
    BevelScratch();

    // The half-edge mesh of the closed polygons of 3 or more vertices.
    TrackedVector<math::Vec3d> positions;       // per point
    TrackedVector<math::Vec3d> polygonNormals;  // per primitive; zero outside the mesh or when degenerate
    TrackedVector<int32_t> halfEdgePrim;        // per half-edge; -1 outside the mesh
    TrackedVector<int32_t> nextHalfEdge;
    TrackedVector<int32_t> prevHalfEdge;
    // -1 on boundary, non-manifold, inconsistently wound and zero-length edges.
    TrackedVector<int32_t> twinHalfEdge;
    TrackedVector<uint8_t> halfEdgeBroken;
    // The mesh half-edges of each edge, filed under the edge's lower point p:
    // edgeEntries[edgeStart[p] .. edgeStart[p + 1]) by the other point, then
    // by half-edge. Zero-length half-edges are left out.
    TrackedVector<int32_t> edgeStart;
    TrackedVector<EdgeEntry> edgeEntries;
    // The mesh half-edges leaving point p, ascending, are
    // pointHalfEdges[pointHalfEdgeStart[p] .. pointHalfEdgeStart[p + 1]).
    TrackedVector<int32_t> pointHalfEdgeStart;
    TrackedVector<int32_t> pointHalfEdges;
    TrackedVector<int32_t> pointCursor;  // fill positions while pointHalfEdges is built

    // The selection: both half-edges of a bevelled edge, or bevelled points.
    TrackedVector<uint8_t> edgeSelected;
    TrackedVector<uint8_t> pointSelected;
    TrackedVector<int32_t> selectedEdgeList;  // one half-edge per selected edge
    EdgeGroup edgeSelection;                  // the evaluated "group" of an edge bevel
    ElementGroup elementSelection;            // the evaluated "group" of a point or primitive bevel
    EdgeGroup slideEdgeGroup;

    // Corners, sectors and offset points. fanHalfEdges lists the outgoing
    // half-edges of each corner's point in fan order, one per polygon.
    UnfilledVector<BevelCorner> corners;
    UnfilledVector<CornerSector> sectors;
    UnfilledVector<int32_t> fanHalfEdges;
    UnfilledVector<uint8_t> fanEntryKind;
    TrackedVector<int32_t> pointFirstCorner;  // per point, -1 = no corner
    TrackedVector<uint8_t> halfEdgeVisited;
    // Per half-edge: its sector, and the offset points that replace its
    // polygon's corner on the side of the incoming edge and on its own side.
    TrackedVector<int32_t> halfEdgeSector;
    TrackedVector<int32_t> halfEdgeInOffsetPoint;
    TrackedVector<int32_t> halfEdgeOutOffsetPoint;
    TrackedVector<CornerChunk> cornerChunks;  // built in parallel, then joined in point order
    // Per half-edge: the share of the point offset its edge is offset by,
    // and the sum and count that even it out.
    TrackedVector<float> halfEdgeOffsetScale;
    TrackedVector<float> halfEdgeScaleSum;
    TrackedVector<uint8_t> halfEdgeScaleCount;

    // Per offset point, a corner's points consecutive, a sector's too.
    TrackedVector<math::Vec3d> offsetPositions;  // offset vectors, then positions
    UnfilledVector<int32_t> offsetPointCorner;
    UnfilledVector<int32_t> offsetPointBevelEdge;  // the sector's closing half-edge on its last point
    UnfilledVector<int32_t> offsetPointSpanEdge;
    UnfilledVector<uint8_t> offsetPointPinned;
    UnfilledVector<int32_t> offsetPointFanEdge;      // the entry a sliding point slides along
    UnfilledVector<int32_t> offsetPointNextFanEdge;  // kind 1: the ring edge; sliding: the next entry
    TrackedVector<int32_t> offsetPointOutput;

    TrackedVector<float> pointOffset;  // per point, the offset distance
    // Per point: the union-find parent of the stop groups, and the stop
    // fraction of the group rooted there (+inf: not stopped).
    TrackedVector<int32_t> limitParent;
    TrackedVector<double> limitDistance;

    // The output points: the kept and merged input points first, then the
    // offset points loop by loop, then fillet samples and patch points.
    TrackedVector<uint8_t> pointKept;     // per input point, copied to the output
    TrackedVector<uint8_t> pointMerged;   // per input point, kept as a corner's middle point
    TrackedVector<int32_t> pointOutput;   // per input point, -1 = not in the output
    UnfilledVector<int32_t> pointSource;  // per output point, the input point it takes data from
    UnfilledVector<math::Vec3f> pointPosition;
    UnfilledVector<uint8_t> pointMoved;
    UnfilledVector<uint8_t> pointNoGroups;
    // The bevel loops: the chains of bevelled half-edges along each side of
    // the bevelled edges, and one half-edge per edge in loop order.
    UnfilledVector<int32_t> loopHalfEdges;
    TrackedVector<int32_t> loopEdges;
    TrackedVector<int32_t> loopEdgeOf;  // per half-edge with a profile: its edge's loopEdges entry, or -1
    // The chains as walked, one after another, chain k from loopChainStart[k];
    // per chain position, the sector numbered there; the first position at
    // which each sector and each edge (under its lower half-edge) is reached;
    // and each sector's first output point.
    TrackedVector<int32_t> loopChain;
    TrackedVector<int32_t> loopChainStart;
    TrackedVector<int32_t> loopNext;  // per half-edge, the next half-edge of its chain, or -1
    TrackedVector<uint8_t> loopVisited;
    UnfilledVector<int32_t> loopSectors;
    TrackedVector<int32_t> sectorFirstUse;
    TrackedVector<int32_t> edgeFirstUse;
    UnfilledVector<int32_t> sectorOutput;
    TrackedVector<int64_t> planBlockSums;  // running totals of blocks of the scans above

    // Fillet samples, divisions + 1 per offset point: row k belongs to the
    // fillet from offset point k to the next one of its corner. Entries are
    // output points, -1 before one is made, -3 on the corner's point of a
    // solid fillet.
    UnfilledVector<int32_t> filletSamplePoints;
    UnfilledVector<math::Vec3f> filletSamplePositions;
    UnfilledVector<uint8_t> filletDone;
    TrackedVector<math::Vec3d> sampleBuffer;

    // The output polygons in order, the point of each output vertex and,
    // when the input has vertex attributes or groups, each vertex's sources.
    TrackedVector<PendingVertex> pending;
    UnfilledVector<OutputPolygon> outputPolygons;
    UnfilledVector<int32_t> vertexPoint;
    UnfilledVector<VertexSource> vertexSources;
    TrackedVector<int64_t> rebuildBlockSums;  // running vertex totals of blocks of primitives
    bool needVertexSources = false;
    // With a texture vertex attribute: the weighted input vertices of output
    // vertex v are texSourceVertex[texSourceStart[v] .. texSourceStart[v + 1]).
    TrackedVector<int32_t> texSourceStart;
    TrackedVector<int32_t> texSourceVertex;
    TrackedVector<float> texSourceWeight;
    bool needTextureSources = false;
    TrackedVector<math::Vec3d> meanValuePolygon;
    TrackedVector<double> meanValueWeights;

    PatchWork patch;
    TrackedVector<int32_t> patchPointFirstVertex;  // per input point, its first bevelled half-edge
    TrackedVector<uint8_t> patchVertexFirst;       // per half-edge, first bevelled one of its point
    TrackedVector<int64_t> patchBlockSums;
    // The corners that get a patch, in building order, and the output
    // points, vertices and polygons before each of them.
    TrackedVector<int32_t> patchCorners;
    TrackedVector<int64_t> patchPointStart;
    TrackedVector<int64_t> patchVertexStart;
    TrackedVector<int64_t> patchPolygonStart;

    TrackedVector<math::Vec3d> pointNormalSum;  // per output point

    // The fillet profile: break positions of its source, sample parameters,
    // the adaptive intervals and the samples.
    TrackedVector<double> profileBreaks;
    TrackedVector<double> profileParams;
    TrackedVector<ProfileInterval> profileIntervals;
    TrackedVector<double> profileX;
    TrackedVector<double> profileY;
};

}  // namespace zv::geo::bevel
