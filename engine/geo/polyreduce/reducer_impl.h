#pragma once

// The working state of one reduction. Positions and quadrics live in a
// normalised frame: (p - origin) * scale.

#include <array>
#include <cstdint>
#include <limits>

#include "core/cook_stop_work.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/polyreduce/reducer.h"
#include "geo/polyreduce/ring.h"

namespace zv::geo::polyreduce {

// xx, xy, xz, yy, yz, zz, bx, by, bz, c: the error at v is v'Av + 2 b.v + c.
using Quadric = std::array<float, 10>;

constexpr uint8_t kAlive = 1;
constexpr uint8_t kMoved = 2;

struct PointData {
    Quadric quadric{};
    // Normalised.
    math::Vec3f position;
    // PointClass.
    uint8_t kind = static_cast<uint8_t>(PointClass::Locked);
    // Bit 0 alive, bit 1 moved.
    uint8_t state = 0;
    // First of the point's corners, -1 none.
    int32_t cornerHead = -1;
    // The last sweep that collapsed into or out of the point.
    uint32_t sweepStamp = 0;

    bool operator==(const PointData&) const = default;
};

// One cache line per point in the large blocks, which start on a line.
static_assert(sizeof(PointData) == 64);

struct EdgeKey {
    uint64_t key;
    int32_t index;
};

// A point's best and second-best collapse of a sweep, with the pure error of
// the best, together as the walk reads them.
struct Choice {
    float pureCost = std::numeric_limits<float>::infinity();
    // -1 none.
    int32_t firstTarget = -1;
    int32_t secondTarget = -1;
    math::Vec3f firstPosition;
    math::Vec3f secondPosition;
    // Whether the target is the far point of an input quad.
    uint8_t firstViaDiagonal = 0;
    uint8_t secondViaDiagonal = 0;
};

// A triangle's input polygon as the collapses count its pieces: the
// polygon's first triangle and triangle count, and in the record of the first
// triangle the polygon's current number of pieces.
struct TriangleOwner {
    int32_t first;
    int32_t count;
    int32_t pieces;

    bool operator==(const TriangleOwner&) const = default;
};

struct RankedEntry {
    int32_t point;
    float cost;
};

// Reused buffers of the piece count of one polygon.
struct PieceScratch {
    TrackedVector<int32_t> triangles;
    TrackedVector<int32_t> parents;
    TrackedVector<EdgeKey> edgeKeys;
};

// The search for the input triangle nearest to a moved point, left by a
// collapse for later: the triangles it looks at are the nearest ones of both
// points as they are at that collapse, then candidates[first .. first + count).
struct NearestQuery {
    int32_t from;
    int32_t to;
    math::Vec3f position;
    int32_t first;
    int32_t count;
};

// Reused buffers of the collapses.
struct CollapseScratch {
    TrackedVector<int32_t> ringFrom;
    TrackedVector<int32_t> ringTo;
    TrackedVector<int32_t> neighbours;
    TrackedVector<int32_t> touched;
    PieceScratch pieces;
    // The nearest-triangle searches of the collapses made with this scratch, in order.
    TrackedVector<NearestQuery> queries;
    TrackedVector<int32_t> candidates;
};

// What collapses changed in the live counts.
struct CountChange {
    int64_t points = 0;
    int64_t polygons = 0;
};

// Empties v and gives back its storage.
template <class T>
void release(TrackedVector<T>& v) {
    TrackedVector<T>().swap(v);
}

// The number of polygons or points a reduction aims at.
int64_t targetCount(const Options& options, int64_t polygons, int64_t points);

struct Reducer::Impl {
    const Input* input = nullptr;
    Options options;
    // Sizes of the input.
    int32_t inputPoints = 0;
    int32_t triangleCount = 0;
    int32_t inputPolygons = 0;
    math::Vec3d origin;
    double scale = 1;
    double extent = 1;
    double totalArea = 0;
    // Per point: its quadric, position, class, state, corner list and sweep
    // stamp together, as the evaluations and collapses read them.
    TrackedVector<PointData> pointData;
    // Each point's position and state, kept for the accessors when
    // releaseWork frees pointData. The positions also follow pointData's
    // through the sweeps, for the collapses' checks of the triangles around
    // them: neighbouring points share its cache lines.
    TrackedVector<math::Vec3f> positions;
    TrackedVector<uint8_t> pointState;
    // Per corner its point, origin and link; each point's corners run from
    // pointData's cornerHead, in increasing corner order at the start.
    TrackedVector<Corner> cornerData;
    TrackedVector<int32_t> cornerSeams;
    // Per triangle its input polygon; a one-triangle polygon's piece count
    // lies in its triangle's own record.
    TrackedVector<TriangleOwner> owners;
    // The other triangle of a two-triangle input polygon, else -1.
    TrackedVector<int32_t> quadMates;
    // Some input polygon has two triangles.
    bool quads = false;
    TrackedVector<uint8_t> triangleAlive;
    TrackedVector<int32_t> nearest;
    // Live counts.
    int64_t polygonCount = 0;
    int64_t pointCount = 0;
    int32_t sweep = 0;
    bool passedTarget = false;
    // -1 without the normal deviation limit.
    double normalDevRadians = -1;
    TrackedVector<math::Vec3f> triangleNormals;
    TrackedVector<float> triangleDeviation;
    double equalizeScale = 0;
    bool equalizeActive = false;
    // Per sweep: each point's best and second-best collapse.
    TrackedVector<float> cost;
    TrackedVector<Choice> choices;
    TrackedVector<RankedEntry> ranked;
    TrackedVector<uint8_t> dirty;
    TrackedVector<int32_t> candidates;
    // The next sweep's candidates while they are filtered.
    TrackedVector<int32_t> liveCandidates;
    // Scratch of the collapses on the calling thread and of the polygon rebuild.
    CollapseScratch scratch;
    // The nearest-triangle searches of the run's collapses in their order.
    TrackedVector<NearestQuery> nearestQueries;
    TrackedVector<int32_t> nearestCandidates;
    TrackedVector<int32_t> boundaryCorners;
    TrackedVector<int32_t> walk;

    PointClass classOf(int p) const {
        return static_cast<PointClass>(pointData[static_cast<size_t>(p)].kind);
    }
    bool isAlive(int p) const { return (pointData[static_cast<size_t>(p)].state & kAlive) != 0; }
    // A point's state and normalised position, from pointData or after
    // releaseWork from their copies.
    uint8_t stateOf(int p) const {
        const size_t ps = static_cast<size_t>(p);
        return pointData.empty() ? pointState[ps] : pointData[ps].state;
    }
    const math::Vec3f& positionOf(int p) const {
        const size_t ps = static_cast<size_t>(p);
        return pointData.empty() ? positions[ps] : pointData[ps].position;
    }
    // Normalised input position of a point, in double.
    math::Vec3d normalised(int p) const;

    // Builds the whole working state from input and options.
    void init();
    // State, quadric and class of point p.
    void setupPoint(int p, Ring& ring);
    // The other triangle of a two-triangle input polygon holding two of t's
    // points, or -1.
    int quadPartner(int t) const;
    // Connected pieces of an input polygon's alive triangles, triangles being
    // joined when they share two points.
    int components(int polygon);
    // The same of the polygon of triangles first .. first + count - 1.
    int components(int32_t first, int32_t count, PieceScratch& s) const;
    // The per-sweep arrays as a reduction starts: no collapse known, every point dirty.
    void startSweeps();
    void freeSweeps();
    // One sweep's ranked walk; returns the number of collapses made.
    int64_t walkRanked(int64_t counted, int64_t target, bool& reached);
    // Walk entry number entry of the ranked walk: the collapses of its point
    // into its targets as far as the stamps allow. True on a collapse.
    bool walkEntry(int64_t entry, CollapseScratch& s, CountChange& change);
    // What the walk asks the cache for ahead of an entry.
    enum class PrefetchStage { Point, Target, Points };
    // Asks the cache for what an entry's collapse reads: its point's data,
    // its target's and the point's first triangle, or the points of the
    // triangles around both.
    void prefetchEntry(int64_t entry, PrefetchStage stage) const;
    // A corner's triangle: its corners and data.
    void prefetchCorner(int32_t c) const;
    // The corner lists of an entry's point and target, walked one corner a
    // step with each corner's triangle asked for: reached holds the next
    // corner of each list, -1 at its end.
    void startLists(int64_t entry, int32_t* reached) const;
    void advanceLists(int32_t* reached) const;
    // Moves the nearest-triangle searches of s behind the run's.
    void takeQueries(CollapseScratch& s);
    // Runs the searches left by the collapses: nearest as if each collapse had
    // searched when it was made.
    void resolveNearest();
    // Best and second-best collapse of candidate p into its per-sweep entries.
    void evaluateCandidate(int p, Ring& ring);
    // Evaluates every dirty candidate (clearing the flag); their corner lists are pruned first.
    void evaluateDirty();
    // Evaluates about 4096 evenly spread candidates for the equalizing scale.
    void sampleCandidates();
    void updateEqualizeScale();
    // Makes from-to an edge by turning the diagonal of an input quad.
    bool flipToDiagonal(int from, int to);
    // Merges from into to, which ends at position; false, changing nothing
    // (but a diagonal turned first), when the merge is not valid.
    bool collapse(int from, int to, const math::Vec3f& position, bool viaDiagonal);
    // The same leaving the live counts alone: their change goes to change,
    // and the search for to's nearest triangle to s.
    bool collapse(int from, int to, const math::Vec3f& position, bool viaDiagonal, CollapseScratch& s,
                  CountChange& change);
    // One output polygon per piece of each input polygon.
    void buildPolygons(TrackedVector<Reducer::Polygon>& polygons, TrackedVector<int32_t>& corners);

private:
    // Fills s.triangles with the polygon's alive triangles in increasing
    // order and s.parents with each one's piece, numbered by its first
    // triangle; returns the number of pieces.
    int groupPieces(int polygon, PieceScratch& s) const;
    int groupPieces(int32_t first, int32_t end, PieceScratch& s) const;
    // Appends the piece's boundary walk to walk; false when its boundary is
    // not one simple loop.
    bool walkBoundary(const TrackedVector<int32_t>& triangles);
    // Alive corners of point p into ring; dead ones leave its list.
    void gatherCorners(int p, TrackedVector<int32_t>& ring);
    void moveCorner(int32_t corner, int from, int to);
    bool triangleStaysValid(int32_t corner, const math::Vec3d& position, int sharedCount,
                            const int32_t* shared) const;
    void mergeDeviation(int32_t g, int32_t s);
    void setupPositions();
    void setupPoints();
    void setupArea();
    void setupNormals();
};

}  // namespace zv::geo::polyreduce
