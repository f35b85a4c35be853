/*
 * Decides for each input primitive, in order, whether it stays whole, vanishes, is cut into pieces
 * or yields points, and appends the result to the scratch. A primitive to be worked on is first
 * turned into a common spline form, with polygons as order 2 curves. Its relative cut positions
 * are then clamped, sorted and mapped to curve parameters, and the ranges between them are
 * extracted and emitted. Closed curves are extended by one period so that a range may run across
 * the seam. The point limit is a separate test that planning does not make itself, so callers have
 * to do it beforehand.
 */
#include "geo/carve/carve_plan.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/cook_stop_work.h"
#include "geo/carve/emit_curve.h"
#include "geo/carve/parameter_of_u.h"
#include "geo/curve/basis.h"
#include "geo/curve/basis_of.h"
#include "geo/curve/work_curve.h"

namespace zv::geo::carve {
namespace {

using curve::WorkCurve;

// The curve of one primitive with the values its cuts need.
struct PrimitiveCurve {
    WorkCurve curve;
    int64_t firstVertex = 0;
    bool closed = false;
    // True when the closing control points overlap by order - 1, as basisCurve works out; polygons
    // leave it false.
    bool periodic = false;
    // Number of distinct input vertices, after which the control points repeat.
    int32_t period = 0;
    // The parameter range of the curve, filled in by Planner::primitive once the knots are known.
    double start = 0.0;
    double end = 0.0;
};

struct InputCurves {
    const Detail& in;
    const PageAttribute<float>* positions = nullptr;
    // Stays null when the input has no numeric Pw; polygons ignore it in either case.
    const Attribute* pw = nullptr;
};

bool selected(const ElementGroup* selection, int64_t p) {
    return !selection || selection->contains(p);
}

// Leaves cut and vertexCount at 0. The output assembly reads the vertex count from the input
// primitive instead.
CurveRecord keptRecord(int64_t p, int32_t kind, bool closed) {
    CurveRecord r;
    r.sourcePrimitive = static_cast<int32_t>(p);
    r.kind = kind;
    r.closed = closed ? 1 : 0;
    return r;
}

// Needs at least 2 vertices, or spans could be 0 and divide the knots by zero. A closed triangle
// has 3 spans, knots 0, 0, 1/3, 2/3, 1, 1 and 4 control points, the last one repeating vertex 0
// through i % c.
void polygonCurve(const InputCurves& input, const PrimitiveInfo& info, PrimitiveCurve& out,
                  const CookStop& stop) {
    const int32_t c = info.vertexCount;
    const int32_t spans = info.closed ? c : c - 1;
    WorkCurve& w = out.curve;
    w.order = 2;
    w.knots.reserve(static_cast<std::size_t>(spans) + 3);
    w.cvs.reserve(static_cast<std::size_t>(spans) + 1);
    w.knots.push_back(0.0);
    for (int32_t i = 0; i <= spans; ++i) {
        w.knots.push_back(static_cast<double>(i) / spans);
    }
    w.knots.push_back(1.0);
    const curve::SourceCurve source{&input.in, info.start, input.positions, 0, nullptr};
    for (int32_t i = 0; i <= spans; ++i) {
        checkStretch(stop, i);
        w.cvs.push_back(curve::makeSourceCV(source, i % c));
    }
    out.firstVertex = info.start;
    out.closed = info.closed;
    out.period = c;
}

// Returns false when the primitive has no usable basis, and the caller then keeps it whole.
bool basisCurve(const InputCurves& input, int64_t p, int32_t kind, PrimitiveCurve& out,
                const CookStop& stop) {
    curve::Basis basis;
    if (!curve::basisOf(input.in, p, basis)) {
        return false;
    }
    WorkCurve& w = out.curve;
    w.order = basis.order;
    w.knots.assign(basis.knots.begin(), basis.knots.end());
    const curve::SourceCurve source{&input.in, basis.firstVertex, input.positions, kind, input.pw};
    w.cvs.reserve(static_cast<std::size_t>(basis.count));
    for (int64_t i = 0; i < basis.count; ++i) {
        checkStretch(stop, i);
        // A closed curve can have more control points than vertices, so the index wraps around to
        // the first ones.
        w.cvs.push_back(curve::makeSourceCV(source, static_cast<int32_t>(i % basis.vertexCount)));
    }
    out.firstVertex = basis.firstVertex;
    out.closed = basis.closed;
    // For example, 6 vertices at order 4 make a periodic curve when the basis has 9 control
    // points.
    out.periodic = basis.closed && basis.count == basis.vertexCount + basis.order - 1;
    out.period = static_cast<int32_t>(basis.vertexCount);
    return true;
}

// The relative position of a cut on primitive p, clamped to 0..1 (NaN to 0).
double domainAt(const DomainValue& d, int64_t p) {
    double v = d.value;
    // Without an attribute every mode falls back to the plain value. In scale mode a value of 0.5
    // and an attribute of 1.6 give 0.8.
    if (d.mode != kDomainConstant && d.attribute) {
        const double a = d.attribute->getAsDouble(p, 0);
        v = d.mode == kDomainAttribute ? a : d.value * a;
    }
    if (!(v >= 0.0)) {
        return 0.0;
    }
    return std::min(v, 1.0);
}

class Planner {
public:
    Planner(const InputCurves& input, const CarveSettings& settings, CarveScratch& s)
        : input_(input), settings_(settings), s_(s) {}

    void primitive(int64_t p, bool isSelected) {
        const PrimitiveInfo info = input_.in.primitiveInfo(p);
        const int32_t kind = input_.in.primitiveKind(p);
        const CurveRecord kept = keptRecord(p, kind, info.closed);
        const bool anyCut = settings_.firstCut || settings_.secondCut;
        // Without a cut there is no position to put a point at, so a selected primitive is either
        // kept as it is or dropped.
        if (settings_.extract && !anyCut && isSelected) {
            if (settings_.keepOriginal) {
                keep(kept);
            }
            return;
        }
        // Kinds other than polygon, NURBS and Bezier have no pieces to write.
        if (!isSelected || !anyCut || info.vertexCount < 2 || kind < 0 || kind > 2) {
            // In extract mode this also keeps primitives that cannot be worked on, whatever
            // keepOriginal says.
            keep(kept);
            return;
        }
        PrimitiveCurve pc;
        if (kind == 0) {
            polygonCurve(input_, info, pc, settings_.stop);
        } else if (!basisCurve(input_, p, kind, pc, settings_.stop)) {
            keep(kept);
            return;
        }
        const auto n = pc.curve.cvs.size();
        // The usable range runs from knot order - 1 to knot n. For the closed triangle, with order
        // 2 and 4 control points, these are knots 1 and 4, the values 0 and 1.
        pc.start = pc.curve.knots[static_cast<std::size_t>(pc.curve.order - 1)];
        pc.end = pc.curve.knots[n];
        // The arc-length table describes a single curve, so the previous primitive's table must go
        // before any position is mapped.
        s_.arc.clear();

        double d1 = settings_.firstCut ? domainAt(settings_.first, p) : 0.0;
        double d2 = settings_.secondCut ? domainAt(settings_.second, p) : 0.0;
        // Sorting makes the inside always the stretch between the cuts: 0.8 and 0.3 give the same
        // pieces as 0.3 and 0.8.
        if (settings_.firstCut && settings_.secondCut && d1 > d2) {
            std::swap(d1, d2);
        }
        const MappingContext mapping{settings_.arcLength, pc.start, pc.end - pc.start, pc.end,
                                     &pc.curve,           kind,     &s_.arc,           settings_.stop};
        const EmitContext emit{&input_.in, static_cast<int32_t>(p), pc.firstVertex, kind,
                               &s_,        settings_.stop};
        if (settings_.extract) {
            extractPoints(mapping, pc, d1, d2);
            if (settings_.keepOriginal) {
                keep(kept);
            }
            return;
        }
        // The start value given to an unset cut is only a filler, as the branches below do not use
        // it.
        const double t1 = settings_.firstCut ? parameterOfU(mapping, d1) : pc.start;
        const double t2 = settings_.secondCut ? parameterOfU(mapping, d2) : pc.start;
        if (!pc.closed) {
            cutOpen(emit, pc, t1, t2);
        } else if (settings_.firstCut && settings_.secondCut) {
            cutClosedTwice(emit, pc, t1, t2);
        } else if (settings_.keepInside) {
            // A single cut on a closed curve has no outside, so with keepInside off the primitive
            // yields nothing.
            cutClosedOnce(emit, pc, settings_.firstCut ? t1 : t2);
        }
    }

private:
    void keep(const CurveRecord& r) { pushBackLooking(s_.curves, r, settings_.stop); }

    void extractPoints(const MappingContext& mapping, const PrimitiveCurve& pc, double d1, double d2) {
        if (settings_.firstCut && settings_.secondCut) {
            const int64_t m = settings_.divisions;
            for (int64_t i = 0; i < m; ++i) {
                // Spreads the points evenly with both ends included: 5 divisions from 0.2 to 0.6
                // give 0.2, 0.3, 0.4, 0.5 and 0.6. At least 2 divisions are needed because of the
                // division by m - 1.
                addPoint(mapping, pc, d1 + static_cast<double>(i) * (d2 - d1) / static_cast<double>(m - 1));
            }
            return;
        }
        addPoint(mapping, pc, settings_.firstCut ? d1 : d2);
    }

    void addPoint(const MappingContext& mapping, const PrimitiveCurve& pc, double d) {
        addNewPoint(s_.newPoints, pc.curve.pointAt(parameterOfU(mapping, d)), pc.firstVertex, settings_.stop);
    }

    void emitBetween(const EmitContext& emit, const WorkCurve& c, double a, double b, bool keep) {
        // Empty ranges are skipped, so a cut at either end of the curve, or two equal cuts, leave
        // no degenerate piece.
        if (keep && b > a) {
            emitCurve(emit, c.extract(a, b), false);
        }
    }

    // With one cut, the inside lies after the first cut but before the second. On a range of 0 to
    // 1, a first cut at 0.25 makes 0.25 to 1 the inside, while a second cut there makes it 0 to
    // 0.25.
    void cutOpen(const EmitContext& emit, const PrimitiveCurve& pc, double t1, double t2) {
        const bool in = settings_.keepInside;
        const bool out = settings_.keepOutside;
        if (settings_.firstCut && settings_.secondCut) {
            emitBetween(emit, pc.curve, pc.start, t1, out);
            emitBetween(emit, pc.curve, t1, t2, in);
            emitBetween(emit, pc.curve, t2, pc.end, out);
        } else if (settings_.firstCut) {
            emitBetween(emit, pc.curve, pc.start, t1, out);
            emitBetween(emit, pc.curve, t1, pc.end, in);
        } else {
            emitBetween(emit, pc.curve, pc.start, t2, in);
            emitBetween(emit, pc.curve, t2, pc.end, out);
        }
    }

    WorkCurve extended(const PrimitiveCurve& pc) const {
        return WorkCurve::extendOnePeriod(pc.curve, pc.periodic, pc.period, pc.end - pc.start);
    }

    // The whole closed curve, opened at t.
    void cutClosedOnce(const EmitContext& emit, const PrimitiveCurve& pc, double t) {
        const WorkCurve u = extended(pc);
        // The end of a closed curve is the same place as its start, so a cut there opens at the
        // start. On a range of 0 to 1, a cut at 0.75 extracts 0.75 to 1.75.
        const double s = t < pc.end ? t : pc.start;
        emitCurve(emit, u.extract(s, s + (pc.end - pc.start)), true);
    }

    void cutClosedTwice(const EmitContext& emit, const PrimitiveCurve& pc, double t1, double t2) {
        const WorkCurve u = extended(pc);
        emitBetween(emit, u, t1, t2, settings_.keepInside);
        if (!settings_.keepOutside) {
            return;
        }
        // The outside crosses the seam, so its two parts become one piece: cuts at 0.25 and 0.75
        // give 0.75 to 1 followed by 0 to 0.25. When one part is empty the other is emitted alone.
        if (pc.end > t2 && t1 > pc.start) {
            WorkCurve a = u.extract(t2, pc.end);
            a.appendBridged(u.extract(pc.start, t1));
            emitCurve(emit, a, false);
        } else if (pc.end > t2) {
            emitCurve(emit, u.extract(t2, pc.end), false);
        } else if (t1 > pc.start) {
            emitCurve(emit, u.extract(pc.start, t1), false);
        }
    }

    // Held by reference, so the input, settings and scratch must outlive the planner.
    const InputCurves& input_;
    const CarveSettings& settings_;
    CarveScratch& s_;
};

}  // namespace

bool tooManyCarvePoints(const Detail& in, const ElementGroup* selection, const CarveSettings& settings) {
    if (in.pointCount() >= kMaxCarvePoints || in.vertexCount() >= kMaxCarvePoints) {
        return true;
    }
    if (!settings.extract || !(settings.firstCut || settings.secondCut)) {
        return false;
    }
    const int64_t perPrimitive = settings.firstCut && settings.secondCut ? settings.divisions : 1;
    int64_t worked = 0;
    forEachIndexLooking(in.primitiveCount(), settings.stop, [&](int64_t p) {
        // Kind is not looked at, so primitives that planning later keeps whole count as well and
        // the estimate can only be too high.
        if (selected(selection, p) && in.primitiveInfo(p).vertexCount >= 2) {
            ++worked;
        }
    });
    const int64_t room = kMaxCarvePoints - in.pointCount();
    // Rounding the division up tests perPrimitive * worked >= room without a product that could
    // overflow. With room 10 and 3 primitives the bound is 4: 3 points each make 9 and fit, 4 make
    // 12 and do not.
    return worked > 0 && perPrimitive >= (room + worked - 1) / worked;
}

void planCarve(const Detail& in, const ElementGroup* selection, const CarveSettings& settings,
               CarveScratch& s) {
    // Planning only appends to these lists, so anything left from an earlier cook would end up in
    // the output.
    s.curves.clear();
    s.newPoints.sources.clear();
    s.newPoints.positions.clear();
    s.curveVertexSources.clear();
    s.curveVertexPoints.clear();
    s.knots.clear();
    // P must exist and hold floats, otherwise std::get throws.
    InputCurves input{in, &std::get<PageAttribute<float>>(in.P()->values), nullptr};
    const Attribute* pw = in.findAttribute(AttributeOwner::Point, "Pw");
    if (pw && pw->storage != Storage::String) {
        input.pw = pw;
    }
    Planner planner(input, settings, s);
    // A primitive's curve, cuts and pieces take microseconds.
    StopCounter primitives(settings.stop, kTestsPerLook);
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        primitives.add(1);
        planner.primitive(p, selected(selection, p));
    }
}

}  // namespace zv::geo::carve
