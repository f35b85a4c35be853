#pragma once
// Curves under construction whose control points remember the source control
// vertices they were blended from, refined and cut by knot insertion. Knots
// are compared exactly; a value is clamped into the curve's domain
// knots[order - 1] .. knots[cvs] (NaN to its start) before it is used.
#include <array>
#include <cstdint>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/page_attribute.h"

namespace zv::geo::curve {

inline constexpr int32_t kBlendSlots = 16;

// A homogeneous control point (x·w, y·w, z·w, w) with up to 16 weighted
// source CV indices; slots at and beyond count hold zeros.
struct BlendedCV {
    std::array<double, 4> position{};
    int32_t count = 0;
    std::array<int32_t, kBlendSlots> sources{};
    std::array<double, kBlendSlots> weights{};
    // The source CV this point is exactly, -1 for a blended point.
    int32_t sourceCV = -1;
    int64_t tag = -1;
};

// The primitive whose control vertices makeSourceCV reads.
struct SourceCurve {
    const Detail* detail = nullptr;
    int64_t firstVertex = 0;
    const PageAttribute<float>* positions = nullptr;
    // 0 polygon, 1 NURBS, 2 Bezier; polygons ignore "Pw".
    int32_t kind = 0;
    // Point "Pw" or null; one without components counts as missing.
    const Attribute* pw = nullptr;
};

// Control vertex i (already wrapped) of the source primitive.
BlendedCV makeSourceCV(const SourceCurve& source, int32_t i);

// a·p + b·q on the homogeneous positions, with merged sources; past 16
// slots a weight joins the slot of smallest magnitude.
BlendedCV blendCV(const BlendedCV& p, const BlendedCV& q, double a, double b);

struct WorkCurve {
    int32_t order = 2;
    TrackedVector<double> knots;
    TrackedVector<BlendedCV> cvs;

    // Inserts u once (Boehm); nothing when u already has multiplicity order
    // or more, or the curve is empty.
    void insertKnot(double u);
    // The curve point at u with its sources; the empty curve gives a point
    // without sources.
    BlendedCV pointAt(double u) const;
    // The clamped piece between a and b; the empty order-2 curve when a ≥ b
    // or the piece cannot be formed.
    WorkCurve extract(double a, double b) const;
    // A copy of the closed curve src continued by one period of w control
    // points and parameter length period; periodic when its first order - 1
    // control points repeat at its end.
    static WorkCurve extendOnePeriod(const WorkCurve& src, bool periodic, int32_t w, double period);
    // Appends b (same order) through a straight span of parameter length 1.
    void appendBridged(const WorkCurve& b);
    // Frees both lists; the order stays.
    void release();
};

// The homogeneous positions of a WorkCurve's control points alone, for
// evaluations that need no sources: pointAt gives bit for bit the position
// of WorkCurve::pointAt.
struct PositionCurve {
    PositionCurve() = default;
    explicit PositionCurve(const WorkCurve& curve);

    std::array<double, 4> pointAt(double u) const;

    int32_t order = 2;
    TrackedVector<double> knots;
    TrackedVector<std::array<double, 4>> cvs;
};

// pointAt and extract on a copy of the whole curve, never on a local window.
BlendedCV pointAtWhole(const WorkCurve& curve, double u);
WorkCurve extractWhole(const WorkCurve& curve, double a, double b);

}  // namespace zv::geo::curve
