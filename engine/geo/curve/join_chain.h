#pragma once
// One chain of primitives joined end to end into one polygon, NURBS or
// Bezier curve: its pieces in homogeneous form, oriented, then blended or
// bridged joint by joint, optionally wrapped last to first. Every control
// point keeps the weighted input vertices it was made from and a key that
// orders the new points of its primitive.
#include <cstdint>
#include <span>

#include "core/detail.h"
#include "geo/curve/join_scratch.h"
#include "geo/curve/work_curve.h"

namespace zv::geo::curve {

struct JoinSettings {
    bool blend = true;
    // Both in single precision, within [0, 1].
    double tolerance = 1.0;
    double bias = 0.5;
    bool knotMultiplicity = false;
    bool proximity = true;
    // 0 all, 1 groups of N, 2 every Nth.
    int32_t joinOp = 0;
    // N: 1 or more.
    int32_t inc = 2;
    bool loop = false;
    bool keepPrimitives = false;
    bool onlyConnected = false;

    bool blending() const { return blend && tolerance > 0.0; }
    bool closestEnds() const { return proximity && !onlyConnected; }
};

// What the entries of a chain have in common.
struct ChainSummary {
    // 0 polygon, 1 NURBS, 2 Bezier.
    int32_t kind = 0;
    int32_t order = 2;
    bool bezier = false;
    bool fullMultiplicity = false;
};

// False when two curve entries have different orders above 2; order-2
// curves join at the order of the others.
bool summarizeChain(const Detail& in, std::span<const int32_t> primitives, bool knotMultiplicity,
                    ChainSummary& out);

// The control point of input vertex v of primitive p: its point's position,
// weighted by "Pw" on curves, with v as its one source.
BlendedCV makePieceControlPoint(const Detail& in, int32_t p, int64_t v);

// The piece of primitive p at the chain order: a curve with its own basis, a
// polygon (closed ones repeating their first vertex) as an order-2 polyline,
// order-2 pieces raised to the chain order.
void makeJoinPiece(const Detail& in, int32_t p, int32_t chainOrder, WorkCurve& out, Basis& basis);

// Control points backwards, knots mirrored: u becomes first + last - u.
void reversePiece(WorkCurve& piece);

// The key of a point: 4·entry + code in the upper half, the number below.
inline int64_t joinKey(int64_t group, int64_t number) {
    return static_cast<int64_t>(static_cast<uint64_t>(group) << 32 | static_cast<uint64_t>(number));
}

// Joins the chain into work.joined, with its kind, order and closed flag in
// record; false, with nothing joined, when its curves' orders differ.
bool joinChain(const Detail& in, std::span<const int32_t> primitives, std::span<const uint8_t> reversed,
               const JoinSettings& settings, JoinWork& work, JoinOutputPrim& record);

}  // namespace zv::geo::curve
