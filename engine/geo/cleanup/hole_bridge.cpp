/*
 * Merges an outline and its holes into one vertex sequence by growing a tree of loops from loop 0.
 * Each round attaches the loop closest to those already reached, records the bridge, and measures
 * the new loop against the loops still waiting. The bridges are then sorted by the vertex they
 * leave from, and a walk with an explicit stack descends into each hole where its bridge starts.
 * All state lives in BridgeScratch, whose loops the caller must fill through beginLoops and
 * endLoop before bridgeLoops.
 */
#include "geo/cleanup/hole_bridge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/cook_stop_work.h"
#include "core/index_at.h"

namespace zv::geo::cleanup {

namespace {

// Copies positions into loop order, so that the distance loops index them directly. Without a "P"
// attribute all positions are 0 and every distance ties.
void gatherPoints(BridgeScratch& s, const Detail& d) {
    const Attribute* P = d.P();
    s.points.resize(3 * s.loopVertices.size());
    for (size_t i = 0; i < s.loopVertices.size(); ++i) {
        const int64_t point = d.vertexPoint.get(s.loopVertices[i], 0);
        for (int64_t k = 0; k < 3; ++k) {
            s.points[3 * i + static_cast<size_t>(k)] = P ? P->getAsDouble(point, k) : 0.0;
        }
    }
}

double squaredDistance(const BridgeScratch& s, int32_t i, int32_t j) {
    const double* a = &s.points[3 * at(i)];
    const double* b = &s.points[3 * at(j)];
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    const double dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Ties replace only at finite distances: a hole out of finite reach is never
// bridged.
bool replaces(const BridgeScratch::NearestPair& pair, double t, int32_t attach, int32_t j, int32_t m,
              bool tieToLater) {
    if (t < pair.distance) {
        return true;
    }
    if (!tieToLater || t != pair.distance || !std::isfinite(t)) {
        return false;
    }
    // Among equal distances the later vertex of the waiting loop wins, then the later attached
    // loop, then the later vertex on that loop. This differs from the scan order, which runs over
    // the attached vertices first.
    if (m != pair.vertex) {
        return m > pair.vertex;
    }
    if (attach != pair.attachPosition) {
        return attach > pair.attachPosition;
    }
    return j > pair.attachedVertex;
}

int32_t loopSize(const BridgeScratch& s, int32_t loop) {
    return s.loopOffsets[at(loop) + 1] - s.loopOffsets[at(loop)];
}

// Counts the vertex pairs measured.
void attach(BridgeScratch& s, int32_t a, bool tieToLater, StopCounter& pairs) {
    const auto position = static_cast<int32_t>(s.attachOrder.size());
    s.attachPosition[at(a)] = position;
    s.attachOrder.push_back(a);
    const int32_t aFirst = s.loopOffsets[at(a)];
    const int32_t aCount = loopSize(s, a);
    for (int32_t i = 0; i < s.loopCount(); ++i) {
        const int32_t iFirst = s.loopOffsets[at(i)];
        const int32_t iCount = loopSize(s, i);
        if (s.attachPosition[at(i)] >= 0 || iCount == 0) {
            continue;
        }
        // The nearest pair is kept across calls, so each attached loop is measured only once
        // against each waiting loop.
        BridgeScratch::NearestPair& pair = s.nearest[at(i)];
        for (int32_t j = 0; j < aCount; ++j) {
            pairs.add(iCount);
            for (int32_t m = 0; m < iCount; ++m) {
                const double t = squaredDistance(s, aFirst + j, iFirst + m);
                if (replaces(pair, t, position, j, m, tieToLater)) {
                    pair = {t, position, j, m};
                }
            }
        }
    }
}

// Without tieToLater, a full tie keeps the loop with the lower index, because the scan in grow
// replaces its choice only when this returns true.
bool nearer(const BridgeScratch::NearestPair& a, const BridgeScratch::NearestPair& best, bool tieToLater) {
    if (tieToLater) {
        return a.distance <= best.distance;
    }
    if (a.distance != best.distance) {
        return a.distance < best.distance;
    }
    if (a.attachPosition != best.attachPosition) {
        return a.attachPosition < best.attachPosition;
    }
    return a.attachedVertex < best.attachedVertex;
}

void grow(BridgeScratch& s, bool tieToLater, const CookStop& stop) {
    StopCounter pairs(stop, kStepsPerLook);
    attach(s, 0, tieToLater, pairs);
    for (int32_t round = 1; round < s.loopCount(); ++round) {
        stop.check();
        int32_t chosen = -1;
        for (int32_t i = 0; i < s.loopCount(); ++i) {
            if (s.attachPosition[at(i)] < 0 &&
                (chosen < 0 || nearer(s.nearest[at(i)], s.nearest[at(chosen)], tieToLater))) {
                chosen = i;
            }
        }
        const BridgeScratch::NearestPair pair = s.nearest[at(chosen)];
        // The chosen loop has the smallest distance, so if it has no partner no waiting loop has
        // one, and growth ends. Empty holes stop here too.
        if (pair.attachPosition < 0) {
            return;
        }
        const int32_t attached = s.attachOrder[at(pair.attachPosition)];
        s.bridges[at(chosen)] = {attached, pair.attachedVertex, pair.vertex};
        s.bridgeList.push_back({attached, pair.attachedVertex, chosen});
        attach(s, chosen, tieToLater, pairs);
    }
}

int32_t vertexAt(const BridgeScratch& s, int32_t loop, int32_t position) {
    return s.loopVertices[at(s.loopOffsets[at(loop)] + position)];
}

// The hole is left out of the order, so a key with hole -1 finds the first bridge at its vertex.
bool bridgeBefore(const BridgeScratch::BridgeRecord& a, const BridgeScratch::BridgeRecord& b) {
    return a.attachedLoop != b.attachedLoop ? a.attachedLoop < b.attachedLoop
                                            : a.attachedVertex < b.attachedVertex;
}

// With outline A B C D and a hole a b c bridged from B to a, the result is A B a b c a B C D: both
// bridge ends appear twice.
void walk(BridgeScratch& s) {
    s.stack.push_back({0, 0, 0, loopSize(s, 0), 0, -1});
    while (!s.stack.empty()) {
        // A copy, because pushing a hole's frame may move the stack's storage; it is written back
        // before each push or advance.
        BridgeScratch::WalkFrame f = s.stack.back();
        if (f.step < f.count) {
            const int32_t q =
                f.reverse ? ((f.start - f.step) % f.count + f.count) % f.count : (f.start + f.step) % f.count;
            // A cursor of -1 means this vertex is not emitted yet. After a hole returns, the
            // cursor is set, so the vertex is not repeated here and the next bridge at it is
            // tried.
            if (f.cursor < 0) {
                s.polygon.push_back(vertexAt(s, f.loop, q));
                const BridgeScratch::BridgeRecord key{f.loop, q, -1};
                f.cursor = static_cast<int32_t>(
                    std::lower_bound(s.bridgeList.begin(), s.bridgeList.end(), key, bridgeBefore) -
                    s.bridgeList.begin());
            }
            if (at(f.cursor) < s.bridgeList.size() && s.bridgeList[at(f.cursor)].attachedLoop == f.loop &&
                s.bridgeList[at(f.cursor)].attachedVertex == q) {
                const int32_t h = s.bridgeList[at(f.cursor)].hole;
                ++f.cursor;
                s.stack.back() = f;
                s.stack.push_back({h, s.bridges[at(h)].vertex, 0, loopSize(s, h), s.reverse[at(h)], -1});
                continue;
            }
            ++f.step;
            f.cursor = -1;
            s.stack.back() = f;
            continue;
        }
        s.stack.pop_back();
        // Closes the hole at its entry vertex and returns over the bridge; the outline has no
        // bridge to return over.
        if (f.loop != 0) {
            const BridgeScratch::Bridge& b = s.bridges[at(f.loop)];
            s.polygon.push_back(vertexAt(s, f.loop, f.start));
            s.polygon.push_back(vertexAt(s, b.attachedLoop, b.attachedVertex));
        }
    }
}

}  // namespace

void BridgeScratch::beginLoops() {
    loopVertices.clear();
    // The leading 0 lets loopCount be the number of offsets minus one.
    loopOffsets.assign(1, 0);
    reverse.clear();
}

void BridgeScratch::endLoop(bool reversed) {
    loopOffsets.push_back(static_cast<int32_t>(loopVertices.size()));
    reverse.push_back(reversed ? 1 : 0);
}

void bridgeLoops(BridgeScratch& s, const Detail& d, bool tieToLater, const CookStop& stop) {
    const auto k = static_cast<size_t>(s.loopCount());
    gatherPoints(s, d);
    s.nearest.assign(k, {std::numeric_limits<double>::infinity(), -1, -1, -1});
    s.bridges.assign(k, {-1, -1, -1});
    s.attachPosition.assign(k, -1);
    s.attachOrder.clear();
    s.bridgeList.clear();
    s.stack.clear();
    s.polygon.clear();
    // grow attaches loop 0 unconditionally, so it needs at least one loop.
    if (k == 0) {
        return;
    }
    grow(s, tieToLater, stop);
    // Stable, so holes bridged from the same vertex are walked in the order they were attached.
    std::stable_sort(s.bridgeList.begin(), s.bridgeList.end(), bridgeBefore);
    walk(s);
}

}  // namespace zv::geo::cleanup
