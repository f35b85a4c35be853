#pragma once
// The working lists of a join, kept with their capacity from one cook to the
// next: the output records, the joined control points and knots, the
// candidates and chains, the output numbering and the element sources.
// Records number points, vertices and primitives in 32 bits.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/element_group.h"
#include "core/element_source.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/curve/basis.h"
#include "geo/curve/work_curve.h"

namespace zv::geo::curve {

// One output primitive: a passed-through input primitive or a joined chain.
struct JoinOutputPrim {
    int32_t sourcePrimitive = 0;
    uint8_t joined = 0;
    int32_t kind = 0;
    int32_t order = 2;
    int32_t firstControlPoint = 0;
    int32_t controlPointCount = 0;
    uint8_t closed = 0;
    int32_t firstKnot = 0;
    int32_t knotCount = 0;
};

// The chains of a cook, entry after entry; chain c holds the entries
// chainStarts[c] .. chainStarts[c + 1] - 1.
struct JoinChains {
    TrackedVector<int32_t> primitives;
    TrackedVector<uint8_t> reversed;
    TrackedVector<int32_t> starts;

    int32_t count() const { return starts.empty() ? 0 : static_cast<int32_t>(starts.size()) - 1; }
    void clear() {
        primitives.clear();
        reversed.clear();
        starts.assign(1, 0);
    }
};

// The curves of the chain in progress, reused from chain to chain.
struct JoinWork {
    WorkCurve joined;
    WorkCurve piece;
    WorkCurve window;
    Basis basis;
};

// A control point of one joined result with its key, for the numbering.
struct KeyedControlPoint {
    int64_t key;
    int32_t controlPoint;
};

// A joined control point as the output uses it: its homogeneous position,
// its key and the input vertices it takes its values from.
struct JoinControlPoint {
    std::array<double, 4> position{};
    int64_t key = -1;
    ElementSource source;
};

// Grown to their final count and then written one by one, without a fill.
using JoinControlPoints = UnfilledVector<JoinControlPoint>;

// A page of polyline pieces: whether its last piece turns for each turn of
// the piece before the page, the sizes of its pieces, then the turn of the
// piece before it and its first control point.
struct JoinPolylinePage {
    std::array<uint8_t, 2> lastTurned{};
    int64_t size = 0;
    uint8_t turnedBefore = 0;
    int64_t firstControlPoint = 0;
};

// The working space of the polyline path: per piece, bit t of its turns
// says whether it turns under closest ends when the piece before it has
// turned (t = 1) or not (t = 0).
struct JoinPolylineWork {
    TrackedVector<uint8_t> turns;
    TrackedVector<JoinPolylinePage> pages;
};

struct JoinScratch {
    TrackedVector<JoinOutputPrim> records;
    JoinControlPoints controlPoints;
    TrackedVector<double> knots;
    TrackedVector<int32_t> candidates;
    // Per page of input primitives the number of candidates before it.
    TrackedVector<int32_t> candidatePageStarts;
    // Per input primitive: candidate, then chained.
    TrackedVector<uint8_t> primFlags;
    // Per input point its output point, -1 when dropped.
    TrackedVector<int32_t> pointMap;
    TrackedVector<int32_t> keptPoints;
    // Per page of input points the number of kept points before it.
    TrackedVector<int32_t> keptPageStarts;
    // Per output point its source points: kept points themselves, new ones
    // the points of their control point's source vertices.
    ElementSources pointSources;
    // The sources of the passed-through vertices; the joined vertices after
    // them have their control points' sources.
    ElementSources vertexSources;
    TrackedVector<int32_t> vertexPoints;
    TrackedVector<int32_t> primSources;

    // The selected primitives of the input.
    ElementGroup selection{nullptr, {}, AttributeOwner::Primitive, 0, false, false};
    JoinChains chains;
    JoinWork work;
    JoinPolylineWork polyline;
    // Per control point its new point; the key order of one record.
    TrackedVector<int32_t> controlPointPoints;
    TrackedVector<KeyedControlPoint> keyOrder;
    // The candidates of one skip group.
    TrackedVector<int32_t> group;
};

}  // namespace zv::geo::curve
