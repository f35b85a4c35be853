#pragma once

// The records of one extrusion cook: the cook scratch that a node owns while
// it cooks, the cluster, loop and spine-ring records kept in it, and what
// the curve path receives. Every list is emptied and refilled by the step
// that uses it and keeps its capacity while the scratch lives.

#include <cstdint>
#include <functional>

#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/index_hash_map.h"
#include "core/math/mat4.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/normals/normals.h"

namespace zv::geo::extrude {

using Vec3d = math::Vec3d;

inline constexpr int32_t kUniformRingParameters = -1;

// One extrusion cluster: a run of faces extruded as one piece.
struct Cluster {
    int32_t firstFace = 0;
    int32_t faceCount = 0;
    int32_t firstPoint = 0;
    int32_t pointCount = 0;
    int32_t firstLoop = 0;
    int32_t loopCount = 0;
    int32_t divisions = 1;
    double distance = 0.0;
    double inset = 0.0;
    double twist = 0.0;  // radians
    double insetLimit = 0.0;
    double totalRotation = 0.0;  // radians
    bool usesSpine = false;
    double spineLength = 0.0;
    // The first of the cluster's ring parameters in ringParameters, or
    // kUniformRingParameters for r / divisions unlisted.
    int32_t firstRingParameter = 0;
    Vec3d baseCentre;
    // The front's area centre, or the local centre in its place; zero for a
    // face cluster whose front centre nothing reads.
    Vec3d pivot;
    Vec3d frontCentre;
    Vec3d axisX;
    Vec3d axisY;
    Vec3d axisZ;
};

// A closed boundary loop: its run in boundaryCorners.
struct BoundaryLoop {
    int32_t first = 0;
    int32_t count = 0;
};

// One ring of a cluster that follows a spine curve.
struct SpineRing {
    Vec3d position;
    Vec3d tangent;
    Vec3d miterDirection;
    double arcLength = 0.0;
    double miterScale = 1.0;
};

using Profile = std::function<double(double)>;

struct CookScratch {
    CookScratch();
    CookScratch(const CookScratch&) = delete;
    CookScratch& operator=(const CookScratch&) = delete;

    TrackedPtr<Detail> convertedInput;
    TrackedPtr<Detail> convertedSpine;
    // The primitives that the "group" pattern selects.
    ElementGroup selection;
    UnfilledVector<uint8_t> selectedMask;

    UnfilledVector<int32_t> facePrims;
    UnfilledVector<int32_t> faceCornerStart;
    UnfilledVector<int32_t> cornerVertex;
    UnfilledVector<int32_t> cornerFace;
    UnfilledVector<int32_t> cornerPoint;
    UnfilledVector<int32_t> cornerNextPoint;
    UnfilledVector<int32_t> cornerNextOnEdge;
    UnfilledVector<uint8_t> cornerFlags;
    UnfilledVector<int32_t> cornerFrontPoint;
    IndexHashMap edgeFirstCorner;
    // The first corner of each corner's edge chain, and the corners bucketed
    // by the smaller point of their edge that find it; built on demand.
    UnfilledVector<int32_t> cornerChainStart;
    UnfilledVector<int32_t> edgeBucketStart;
    UnfilledVector<int32_t> edgeBucketCorners;
    bool edgeChainsBuilt = false;
    UnfilledVector<int32_t> faceClusterParent;
    UnfilledVector<int32_t> faceCluster;
    UnfilledVector<int32_t> clusterFaces;

    UnfilledVector<Cluster> clusters;
    UnfilledVector<BoundaryLoop> boundaryLoops;
    UnfilledVector<int32_t> boundaryCorners;
    // The first boundary corner of each cluster, the length of each loop at
    // its first corner, and the clusters numbered by stamps.
    UnfilledVector<int64_t> clusterCornerBase;
    UnfilledVector<int32_t> boundaryLoopLength;
    UnfilledVector<uint8_t> clusterLarge;
    TrackedVector<int32_t> pointStamp;
    UnfilledVector<int32_t> pointFrontIndex;
    // A cluster numbered in parallel: the first place of each of its points
    // in its corner walk, and per face the place of its first corner and the
    // points first met before it.
    UnfilledVector<int32_t> pointFirstCorner;
    UnfilledVector<int32_t> walkStarts;
    UnfilledVector<int32_t> walkFirsts;
    // A large cluster's boundary corners in its corner walk, for tracing.
    UnfilledVector<int32_t> walkBoundary;
    UnfilledVector<int32_t> frontSrcPoints;
    UnfilledVector<Vec3d> frontPositions;

    UnfilledVector<Vec3d> faceNormals;
    // The face normals summed in face order: the axis sum of a lone cluster
    // of every face.
    Vec3d faceNormalSum;
    UnfilledVector<Vec3d> unitFaceNormals;
    UnfilledVector<Vec3d> pointDirections;
    UnfilledVector<Vec3d> pointInsetVectors;

    UnfilledVector<int64_t> loopRingStart;
    UnfilledVector<int64_t> loopQuadStart;
    UnfilledVector<int32_t> loopCluster;

    TrackedVector<int32_t> ringSrcPoints;
    TrackedVector<float> ringPositions;

    UnfilledVector<uint8_t> pointUse;
    UnfilledVector<int32_t> keptPoints;
    UnfilledVector<int32_t> pointNewIndex;
    UnfilledVector<int32_t> vertexSrc;
    UnfilledVector<int32_t> primSrc;
    // The first output vertex of each kept primitive, and the end.
    UnfilledVector<int64_t> keptVertexStart;
    // The first output vertex of each front primitive, and the end.
    UnfilledVector<int64_t> frontVertexStart;

    EdgeGroup cuspEdges;
    // The cusp edges as listed, before they enter cuspEdges.
    UnfilledVector<EdgeGroup::Edge> cuspList;

    TrackedVector<float> normalValues;
    TrackedVector<double> computedPointNormals;

    TrackedVector<int32_t> curvePrims;
    TrackedVector<int32_t> frontSrcVertices;

    normals::NormalScratch normalScratch;

    TrackedVector<const Attribute*> uvAttribs;
    TrackedVector<float> baseArcFractions;
    TrackedVector<float> frontArcFractions;
    TrackedVector<double> loopLengths;
    TrackedVector<double> incidentUVLengths;
    TrackedVector<int32_t> incidentUVCounts;

    TrackedVector<Vec3d> spinePoints;
    TrackedVector<Vec3d> spineSamples;
    TrackedVector<double> spineThickness;
    TrackedVector<double> spineTwist;
    TrackedVector<double> sampleDistances;
    TrackedVector<double> sampleThickness;
    TrackedVector<double> sampleTwist;
    TrackedVector<double> spineCornerPositions;
    TrackedVector<double> cornerDistances;
    TrackedVector<int32_t> spineSampleOfPoint;
    TrackedVector<int32_t> cornerSamples;
    TrackedVector<int32_t> ringSampleIndex;
    TrackedVector<SpineRing> spineRings;
    TrackedVector<Vec3d> ringNormals;
    TrackedVector<double> ringParameters;
};

}  // namespace zv::geo::extrude
