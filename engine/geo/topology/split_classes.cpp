#include "geo/topology/split_classes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "core/cook_stop_work.h"

namespace zv::geo::topology {

namespace {

constexpr int64_t kMaxPoint = std::numeric_limits<int32_t>::max();
// Points with more vertices than this find their classes through cells.
constexpr int32_t kLinearRun = 16;
constexpr int64_t kCellComponents = 3;

// Appends a new point copying source; false when its number would not fit.
bool makePoint(int64_t inputPoints, int32_t source, SplitPointsScratch& s, int32_t& point,
               const CookStop& stop) {
    const int64_t number = inputPoints + static_cast<int64_t>(s.sourcePoints.size());
    if (number > kMaxPoint) {
        return false;
    }
    pushBackLooking(s.sourcePoints, source, stop);
    point = static_cast<int32_t>(number);
    return true;
}

// The compared values of one point's vertices, read once: T doubles per
// vertex in visiting order, string ids as numbers.
class RunValues {
public:
    RunValues(const Attribute& a, bool primitive, double tol, SplitPointsScratch& s, const CookStop& stop)
        : a_(a), primitive_(primitive), tol_(a.storage == Storage::String ? 0.0 : tol), s_(s), stop_(stop) {}

    int64_t tupleSize() const { return a_.tupleSize; }
    double tol() const { return tol_; }
    const CookStop& stop() const { return stop_; }

    void load(const int32_t* run, int32_t n) {
        const auto t = static_cast<size_t>(std::max<int64_t>(a_.tupleSize, 0));
        resizeLooking(s_.runValues, static_cast<size_t>(n) * t, stop_);
        resizeLooking(s_.runUnmatched, static_cast<size_t>(n), stop_);
        if (n <= kStopStretch) {
            loadRange(run, n, 0, n);
            return;
        }
        forEachStretchLooking(n, stop_, [&](int64_t first, int64_t last) {
            loadRange(run, n, static_cast<int32_t>(first), static_cast<int32_t>(last));
        });
    }

    // Whether the i-th and j-th visited vertices compare equal.
    bool equal(int32_t i, int32_t j) const {
        if (a_.tupleSize < 1) {
            return true;
        }
        if (s_.runUnmatched[static_cast<size_t>(i)] || s_.runUnmatched[static_cast<size_t>(j)]) {
            return false;
        }
        const auto t = static_cast<size_t>(a_.tupleSize);
        const double* x = &s_.runValues[static_cast<size_t>(i) * t];
        const double* y = &s_.runValues[static_cast<size_t>(j) * t];
        for (size_t k = 0; k < t; ++k) {
            if (!(std::fabs(x[k] - y[k]) <= tol_)) {
                return false;
            }
        }
        return true;
    }

    const double* values(int32_t i) const {
        return &s_.runValues[static_cast<size_t>(i) * static_cast<size_t>(a_.tupleSize)];
    }
    bool unmatched(int32_t i) const { return s_.runUnmatched[static_cast<size_t>(i)] != 0; }

private:
    // The values of the visited vertices first .. last - 1.
    void loadRange(const int32_t* run, int32_t n, int32_t first, int32_t last) {
        const auto t = static_cast<size_t>(std::max<int64_t>(a_.tupleSize, 0));
        for (int32_t i = first; i < last; ++i) {
            const int32_t v = run[n - 1 - i];
            const int64_t element = primitive_ ? s_.vertexPrims[static_cast<size_t>(v)] : v;
            s_.runUnmatched[static_cast<size_t>(i)] = element < 0 ? 1 : 0;
            for (size_t k = 0; k < t; ++k) {
                s_.runValues[i * t + k] =
                    element < 0 ? 0.0 : a_.getAsDouble(element, static_cast<int64_t>(k));
            }
        }
    }

    const Attribute& a_;
    bool primitive_;
    double tol_;
    SplitPointsScratch& s_;
    CookStop stop_;
};

uint64_t mix(uint64_t h, uint64_t x) {
    h ^= x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}

// Classes of many vertices, found through a hash of cells: a cell of the
// first (up to three) components has width 4 tol, so values within tol lie
// in the cell or in the neighbour on the side of the nearer edge, with room
// to spare for rounding; with tol 0 a cell is one value.
class CellIndex {
public:
    CellIndex(const RunValues& values, SplitPointsScratch& s)
        : values_(values), s_(s), dims_(std::min(values.tupleSize(), kCellComponents)) {}

    void reset(int32_t n) {
        const size_t slots = std::bit_ceil(static_cast<size_t>(n) * 2);
        assignLooking(s_.cellClasses, slots, -1, values_.stop());
        resizeLooking(s_.cellKeys, slots, values_.stop());
        s_.classNextInCell.clear();
        mask_ = slots - 1;
    }

    // The cell of the i-th visited vertex and the first of the cells to
    // search per component; false for a vertex that equals no other (a
    // value that is not finite).
    bool cellOf(int32_t i, int64_t* cell, int64_t* low) const {
        if (values_.unmatched(i)) {
            return false;
        }
        const double* x = values_.values(i);
        const double tol = values_.tol();
        for (int64_t k = 0; k < dims_; ++k) {
            if (!std::isfinite(x[k])) {
                return false;
            }
            if (tol > 0) {
                constexpr double kLimit = 4.0e18;
                const double q = std::clamp(x[k] / (4 * tol), -kLimit, kLimit);
                const double c = std::floor(q);
                cell[k] = static_cast<int64_t>(c);
                low[k] = q - c < 0.5 ? cell[k] - 1 : cell[k];
            } else {
                cell[k] = std::bit_cast<int64_t>(x[k] == 0 ? 0.0 : x[k]);
                low[k] = cell[k];
            }
        }
        return true;
    }

    // The lowest class whose first vertex equals the i-th visited vertex
    // among the classes in the cells from low, or -1.
    int32_t find(int32_t i, const int64_t* low) const {
        int32_t best = -1;
        const int64_t reach = values_.tol() > 0 ? 1 : 0;
        int64_t probe[kCellComponents];
        int64_t step[kCellComponents] = {};
        for (;;) {
            for (int64_t k = 0; k < dims_; ++k) {
                probe[k] = low[k] + step[k];
            }
            const uint64_t key = keyOf(probe);
            for (size_t slot = key & mask_; s_.cellClasses[slot] >= 0; slot = (slot + 1) & mask_) {
                if (s_.cellKeys[slot] != key) {
                    continue;
                }
                for (int32_t c = s_.cellClasses[slot]; c >= 0;
                     c = s_.classNextInCell[static_cast<size_t>(c)]) {
                    if ((best < 0 || c < best) && values_.equal(i, firstVisited(c))) {
                        best = c;
                    }
                }
            }
            int64_t k = 0;
            while (k < dims_ && step[k] == reach) {
                step[k++] = 0;
            }
            if (k == dims_) {
                return best;
            }
            ++step[k];
        }
    }

    // Records class c, whose first vertex lies in cell.
    void insert(int32_t c, const int64_t* cell) {
        const uint64_t key = keyOf(cell);
        size_t slot = key & mask_;
        while (s_.cellClasses[slot] >= 0 && s_.cellKeys[slot] != key) {
            slot = (slot + 1) & mask_;
        }
        s_.classNextInCell.resize(static_cast<size_t>(c) + 1, -1);
        s_.classNextInCell[static_cast<size_t>(c)] = s_.cellClasses[slot];
        s_.cellClasses[slot] = c;
        s_.cellKeys[slot] = key;
    }

    // Classes that are never inserted still need a chain entry.
    void skip(int32_t c) { s_.classNextInCell.resize(static_cast<size_t>(c) + 1, -1); }

private:
    uint64_t keyOf(const int64_t* cell) const {
        uint64_t h = 0x84222325cbf29ce4ull;
        for (int64_t k = 0; k < dims_; ++k) {
            h = mix(h, static_cast<uint64_t>(cell[k]));
        }
        return h ^ (h >> 29);
    }
    int32_t firstVisited(int32_t c) const { return s_.classFirstVisited[static_cast<size_t>(c)]; }

    const RunValues& values_;
    SplitPointsScratch& s_;
    int64_t dims_;
    size_t mask_ = 0;
};

// Fills s.vertexClasses and s.classFirstVertices for the run of n vertices.
void classify(const int32_t* run, int32_t n, const RunValues& values, SplitPointsScratch& s) {
    s.classFirstVertices.clear();
    s.classFirstVisited.clear();
    resizeLooking(s.vertexClasses, static_cast<size_t>(n), values.stop());
    // A longer run comes here only without components, each vertex joining
    // the first class at once: no step of the loop needs a look.
    if (n <= kLinearRun || values.tupleSize() < 1) {
        for (int32_t i = 0; i < n; ++i) {
            int32_t c = 0;
            const auto classes = static_cast<int32_t>(s.classFirstVertices.size());
            while (c < classes && !values.equal(i, s.classFirstVisited[static_cast<size_t>(c)])) {
                ++c;
            }
            if (c == classes) {
                s.classFirstVertices.push_back(run[n - 1 - i]);
                s.classFirstVisited.push_back(i);
            }
            s.vertexClasses[static_cast<size_t>(i)] = c;
        }
        return;
    }
    CellIndex index(values, s);
    index.reset(n);
    int64_t cell[kCellComponents];
    int64_t low[kCellComponents];
    for (int32_t i = 0; i < n; ++i) {
        checkStretch(values.stop(), i);
        const bool finite = index.cellOf(i, cell, low);
        int32_t c = finite ? index.find(i, low) : -1;
        if (c < 0) {
            c = static_cast<int32_t>(s.classFirstVertices.size());
            s.classFirstVertices.push_back(run[n - 1 - i]);
            s.classFirstVisited.push_back(i);
            if (finite) {
                index.insert(c, cell);
            } else {
                index.skip(c);
            }
        }
        s.vertexClasses[static_cast<size_t>(i)] = c;
    }
}

// Moves the selected vertices of each class of point pt to a new point of
// that class; false when a number would not fit. Its passes over the run
// take a few nanoseconds a vertex and do not look at the stop: the caller
// counts the run.
bool splitClasses(int64_t inputPoints, int32_t pt, const int32_t* run, int32_t n, SplitPointsScratch& s,
                  const CookStop& stop) {
    const auto classes = static_cast<int32_t>(s.classFirstVertices.size());
    s.classPoints.assign(static_cast<size_t>(classes), -1);
    bool allSelected = true;
    for (int32_t i = 0; i < n; ++i) {
        allSelected = allSelected && s.vertexSelected[static_cast<size_t>(run[i])] != 0;
    }
    const int32_t source = pt < inputPoints ? pt : s.sourcePoints[static_cast<size_t>(pt - inputPoints)];
    // Marks the classes with selected vertices, then numbers them in class order.
    TrackedVector<int32_t>& points = s.classPoints;
    for (int32_t i = 0; i < n; ++i) {
        if (s.vertexSelected[static_cast<size_t>(run[n - 1 - i])]) {
            points[static_cast<size_t>(s.vertexClasses[static_cast<size_t>(i)])] = 0;
        }
    }
    const int32_t moving = allSelected ? classes - 1 : classes;
    for (int32_t k = 0; k < classes; ++k) {
        if (k >= moving || points[static_cast<size_t>(k)] < 0) {
            points[static_cast<size_t>(k)] = -1;
        } else if (!makePoint(inputPoints, source, s, points[static_cast<size_t>(k)], stop)) {
            return false;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = run[n - 1 - i];
        const int32_t target = points[static_cast<size_t>(s.vertexClasses[static_cast<size_t>(i)])];
        if (target >= 0 && s.vertexSelected[static_cast<size_t>(v)]) {
            s.vertexPoints[static_cast<size_t>(v)] = target;
        }
    }
    return true;
}

void fillVertexPrims(const Detail& d, SplitPointsScratch& s, const CookStop& stop) {
    assignLooking(s.vertexPrims, static_cast<size_t>(d.vertexCount()), -1, stop);
    forEachIndexLooking(d.primitiveCount(), stop, [&](int64_t prim) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        const int64_t end = std::min<int64_t>(info.start + info.vertexCount, d.vertexCount());
        for (int64_t v = std::max<int64_t>(info.start, 0); v < end; ++v) {
            s.vertexPrims[static_cast<size_t>(v)] = static_cast<int32_t>(prim);
        }
    });
}

}  // namespace

void prepareSplit(const Detail& d, SplitPointsScratch& s, const CookStop& stop) {
    const int64_t vertices = d.vertexCount();
    resizeLooking(s.vertexPoints, static_cast<size_t>(vertices), stop);
    forEachIndexLooking(vertices, stop, [&](int64_t v) {
        s.vertexPoints[static_cast<size_t>(v)] = static_cast<int32_t>(d.vertexPoint.get(v, 0));
    });
    s.sourcePoints.clear();
}

void buildPointVertices(SplitPointsScratch& s, int64_t pointCount, const CookStop& stop) {
    assignLooking(s.pointVertexStarts, static_cast<size_t>(pointCount) + 1, 0, stop);
    const auto vertices = static_cast<int64_t>(s.vertexPoints.size());
    forEachIndexLooking(vertices, stop, [&](int64_t v) {
        const int32_t p = s.vertexPoints[static_cast<size_t>(v)];
        if (p >= 0 && p < pointCount) {
            ++s.pointVertexStarts[static_cast<size_t>(p) + 1];
        }
    });
    forEachIndexLooking(pointCount, stop, [&](int64_t p) {
        s.pointVertexStarts[static_cast<size_t>(p) + 1] += s.pointVertexStarts[static_cast<size_t>(p)];
    });
    resizeLooking(s.pointVertices, static_cast<size_t>(s.pointVertexStarts.back()), stop);
    copyLooking(s.fillCursor, s.pointVertexStarts, stop);
    s.fillCursor.pop_back();
    forEachIndexLooking(vertices, stop, [&](int64_t v) {
        const int32_t p = s.vertexPoints[static_cast<size_t>(v)];
        if (p >= 0 && p < pointCount) {
            s.pointVertices[static_cast<size_t>(s.fillCursor[static_cast<size_t>(p)]++)] =
                static_cast<int32_t>(v);
        }
    });
}

bool splitPerVertex(int64_t inputPoints, SplitPointsScratch& s, const CookStop& stop) {
    buildPointVertices(s, inputPoints, stop);
    // A point's work is its run of vertices, counted in bulk, so that a
    // long run is looked at as it starts; its passes take a few nanoseconds
    // a vertex.
    StopCounter runs(stop, kStopStretch);
    for (int64_t p = 0; p < inputPoints; ++p) {
        const int32_t begin = s.pointVertexStarts[static_cast<size_t>(p)];
        const int32_t end = s.pointVertexStarts[static_cast<size_t>(p) + 1];
        runs.add(end - begin + 1);
        if (end - begin < 2) {
            continue;
        }
        bool all = true;
        bool any = false;
        for (int32_t i = begin; i < end; ++i) {
            const bool selected =
                s.vertexSelected[static_cast<size_t>(s.pointVertices[static_cast<size_t>(i)])];
            all = all && selected;
            any = any || selected;
        }
        if (!any) {
            continue;
        }
        for (int32_t i = all ? begin + 1 : begin; i < end; ++i) {
            const int32_t v = s.pointVertices[static_cast<size_t>(i)];
            if (!s.vertexSelected[static_cast<size_t>(v)]) {
                continue;
            }
            int32_t point = 0;
            if (!makePoint(inputPoints, static_cast<int32_t>(p), s, point, stop)) {
                return false;
            }
            s.vertexPoints[static_cast<size_t>(v)] = point;
        }
    }
    return true;
}

const Attribute* compareAttribute(const Detail& d, const SplitAttribute& e) {
    const AttributeSet& set =
        d.attributes(e.isPrimitive ? AttributeOwner::Primitive : AttributeOwner::Vertex);
    if (!set.strings) {
        return nullptr;
    }
    const int32_t id = set.strings->find(e.attributeName);
    return id == StringsTable::INVALID_HANDLE ? nullptr : set.findById(id);
}

bool splitByAttributes(const Detail& d, double tol, SplitPointsScratch& s, const CookStop& stop) {
    const int64_t inputPoints = d.pointCount();
    fillVertexPrims(d, s, stop);
    for (const SplitAttribute& e : s.compareList) {
        const Attribute* a = compareAttribute(d, e);
        if (!a) {
            continue;
        }
        const int64_t points = inputPoints + static_cast<int64_t>(s.sourcePoints.size());
        buildPointVertices(s, points, stop);
        RunValues values(*a, e.isPrimitive != 0, tol, s, stop);
        // A point's work is its run of vertices, counted in bulk, so that a
        // long run is looked at as it starts; its values and classes look
        // along it, its moves to new points take a few nanoseconds a vertex.
        StopCounter runs(stop, kStopStretch);
        for (int64_t pt = 0; pt < points; ++pt) {
            const int32_t begin = s.pointVertexStarts[static_cast<size_t>(pt)];
            const int32_t n = s.pointVertexStarts[static_cast<size_t>(pt) + 1] - begin;
            runs.add(n + 1);
            if (n < 2) {
                continue;
            }
            const int32_t* run = &s.pointVertices[static_cast<size_t>(begin)];
            values.load(run, n);
            classify(run, n, values, s);
            if (s.classFirstVertices.size() >= 2 &&
                !splitClasses(inputPoints, static_cast<int32_t>(pt), run, n, s, stop)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace zv::geo::topology
