/*
 * Checks fitGeometry by running fitPrimitive directly on the same samples and comparing the two
 * results. Most tests build an input whose attributes number its own elements, run the fit on a
 * selection, and walk the output in its fixed order: kept points before new control points, kept
 * primitives before fitted curves. That order lets a test predict each index with a running
 * counter. Further tests cover groups, unusual positions, thread counts and interruption.
 */
#include "geo/fit/fit_geometry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tbb/task_arena.h>

#include "core/cook_stop.h"
#include "core/strings_table.h"
#include "geo/fit/data.h"
#include "geo/fit/fitted.h"
#include "support/stop_requests.h"

namespace zv::geo::fit {
namespace {

// One input polyline: its point numbers in vertex order. Points may repeat or be shared with other
// primitives, and the list may be empty.
struct Prim {
    std::vector<int64_t> points;
    bool closed = false;
};

// Element numbers start at 0, so -1 can't be mistaken for a source. In the output it marks
// elements that were created and not copied.
constexpr double kUnset = -1;

// Points on a space wave, no three collinear, with int attributes that name
// each input element: point "id", vertex "vid" and primitive "pid", all -1
// by default.
void build(Detail& d, int64_t pointCount, const std::vector<Prim>& prims) {
    // Tests rebuild the same Detail in a loop, so the previous case's elements and attributes have
    // to go first.
    d.clear();
    d.setPointCount(pointCount);
    Attribute* id = d.addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, &kUnset);
    for (int64_t i = 0; i < pointCount; ++i) {
        const double t = static_cast<double>(i);
        d.P()->setFromDouble(i, 0, 0.5 * t);
        d.P()->setFromDouble(i, 1, std::sin(0.7 * t));
        d.P()->setFromDouble(i, 2, 0.05 * t * t);
        id->setFromDouble(i, 0, t);
    }
    // The vertex total is needed before any primitive is set, because both counts are given in one
    // call.
    int64_t vertices = 0;
    for (const Prim& p : prims) {
        vertices += static_cast<int64_t>(p.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    Attribute* vid = d.addAttribute(AttributeOwner::Vertex, "vid", Storage::Int, 1, 0, &kUnset);
    Attribute* pid = d.addAttribute(AttributeOwner::Primitive, "pid", Storage::Int, 1, 0, &kUnset);
    // Runs on across primitives, so each one starts where the last ended: after a primitive of 4
    // points the next starts at vertex 4.
    int64_t v = 0;
    for (std::size_t i = 0; i < prims.size(); ++i) {
        const auto prim = static_cast<int64_t>(i);
        d.setPrimitive(prim, v, static_cast<int32_t>(prims[i].points.size()), prims[i].closed);
        pid->setFromDouble(prim, 0, static_cast<double>(prim));
        for (const int64_t point : prims[i].points) {
            vid->setFromDouble(v, 0, static_cast<double>(v));
            d.setVertexPoint(v++, point);
        }
    }
}

// Half open: range(4, 8) is 4, 5, 6, 7, and last <= first gives an empty list.
std::vector<int64_t> range(int64_t first, int64_t last) {
    std::vector<int64_t> r;
    for (int64_t i = first; i < last; ++i) {
        r.push_back(i);
    }
    return r;
}

// A missing attribute reads as NaN, which equals nothing, so an EXPECT_EQ on it fails without
// dereferencing null.
double valueOf(const Detail& d, AttributeOwner owner, const char* name, int64_t i, int64_t k = 0) {
    const Attribute* a = d.findAttribute(owner, name);
    return a ? a->getAsDouble(i, k) : std::numeric_limits<double>::quiet_NaN();
}

// Point numbers in vertex order, with repeats kept, because each vertex is looked up on its own.
std::vector<int64_t> pointsOf(const Detail& d, int64_t prim) {
    const PrimitiveInfo info = d.primitiveInfo(prim);
    std::vector<int64_t> points;
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        points.push_back(d.vertexPoint.get(v, 0));
    }
    return points;
}

// The knots of the primitives share one array; each primitive has a start and a count in it. A
// count of 0 gives an empty list.
std::vector<double> knotsOf(const Detail& d, int64_t prim) {
    std::vector<double> knots;
    const int64_t start = d.primKnotStart.get(prim, 0);
    for (int64_t i = 0; i < d.primKnotCount.get(prim, 0); ++i) {
        knots.push_back(d.knots.get(start + i, 0));
    }
    return knots;
}

// The samples that a fit of prim takes: the first three components of "P"
// (zeros where it has fewer) and then each named attribute's components.
Data samplesOf(const Detail& d, int64_t prim, const std::vector<std::string>& fitted) {
    Data data;
    const Attribute* p = d.P();
    data.dimension = 3;
    for (const std::string& name : fitted) {
        // The named attributes must exist on the points, since the lookup is dereferenced
        // unchecked. One of tuple size 0 adds nothing.
        data.dimension += static_cast<int32_t>(d.findAttribute(AttributeOwner::Point, name)->tupleSize);
    }
    for (const int64_t point : pointsOf(d, prim)) {
        for (int64_t k = 0; k < 3; ++k) {
            // Values are laid out sample by sample. With "Cd" and "w" a sample takes 3 + 3 + 1 = 7
            // values, and the tests divide by that number to get the control point count.
            data.values.push_back(p && k < p->tupleSize ? p->getAsDouble(point, k) : 0.0);
        }
        for (const std::string& name : fitted) {
            const Attribute* a = d.findAttribute(AttributeOwner::Point, name);
            for (int64_t k = 0; k < a->tupleSize; ++k) {
                data.values.push_back(a->getAsDouble(point, k));
            }
        }
        // Counts vertices, not distinct points: a polyline over 0, 0, 0, 1 gives four samples.
        ++data.count;
    }
    return data;
}

// Fits one primitive outside fitGeometry, with the same settings. An empty result means that the
// fit fails, which the tests take as the sign that fitGeometry must pass the primitive through.
std::optional<Fitted> reference(const Detail& in, int64_t prim, const std::vector<std::string>& fitted,
                                const FitSettings& f) {
    Fitted out;
    if (!fitPrimitive(samplesOf(in, prim, fitted), in.primitiveInfo(prim).closed, f.method, f.output, f.order,
                      f.scheme, f.mode, f.closing, f.corners, f.tolerance, f.smoothness, out)) {
        return std::nullopt;
    }
    return out;
}

// Output primitive prim is the expected curve of samples of dimension 3, its
// control points the new points from first on.
void expectCurve(const Detail& out, int64_t prim, const Fitted& expected, int64_t first) {
    // Dividing by 3 holds only when no attribute was fitted along with the position.
    const auto count = static_cast<int64_t>(expected.values.size()) / 3;
    EXPECT_EQ(out.primitiveKind(prim), static_cast<int32_t>(expected.kind));
    EXPECT_EQ(out.primitiveOrder(prim), expected.order);
    EXPECT_EQ(out.primitiveInfo(prim).closed, expected.closed);
    const std::vector<double> knots = knotsOf(out, prim);
    // Has to stop here on a mismatch, as the loop below indexes both lists by the same i.
    ASSERT_EQ(knots.size(), expected.knots.size());
    for (std::size_t i = 0; i < knots.size(); ++i) {
        // NaN never equals itself, so two NaN knots, which non-finite positions might give, are
        // accepted explicitly.
        EXPECT_TRUE(knots[i] == expected.knots[i] || (std::isnan(knots[i]) && std::isnan(expected.knots[i])))
            << i;
    }
    EXPECT_EQ(pointsOf(out, prim), range(first, first + count));
}

// Holds one input, one output and the settings. The output is not cleared between runs, so a test
// that runs several cases also checks that fitGeometry replaces what the last run left.
class FitGeometryTest : public testing::Test {
protected:
    // Returns the fixture's own output, so the reference shows the new content after the next run.
    // A null selection fits the whole input.
    Detail& run(const ElementGroup* selection) {
        fitGeometry(out, in, selection, settings);
        return out;
    }

    // A selection of the listed primitives of in.
    const ElementGroup* select(const std::vector<int64_t>& prims) {
        // The group is sized by the input's current primitive count, so build() must come before
        // select(). The returned pointer refers to the fixture's single selection and is good
        // until the next call.
        selection.emplace(nullptr, std::string_view(), AttributeOwner::Primitive, in.primitiveCount(), false,
                          false);
        for (const int64_t p : prims) {
            selection->add(p);
        }
        return &*selection;
    }

    // Declared before the two Details that point to it, so it is constructed before them and
    // destroyed after them.
    StringsTable strings;
    Detail in{&strings};
    Detail out{&strings};
    std::optional<ElementGroup> selection;
    // Method 1 interpolates the samples; method 0, used in some tests below, approximates them.
    FitSettings settings = [] {
        FitSettings s;
        s.method = 1;
        return s;
    }();
};

// The cases pin down which points survive: those that a kept primitive uses, and those that no
// primitive uses. In "shared point kept", primitive 0 over points 0 to 3 is fitted while primitive
// 1 still needs point 3. So output points 0 to 3 are the sources 3 to 6, and control points start
// at 4. In "short primitives removed", point 0 goes with its primitive, but point 5 stays because
// primitive 4 uses it too.
TEST_F(FitGeometryTest, KeepsElementsAndNamesTheirSources) {
    const struct {
        const char* what;
        int64_t pointCount;
        std::vector<Prim> prims;
        // No value passes a null selection and fits everything; an empty list passes a group
        // without members and fits nothing.
        std::optional<std::vector<int64_t>> selected;
        // Source numbers in the order in which the output should hold them, as is keptPrims below.
        std::vector<int64_t> keptPoints;
        std::vector<int64_t> keptPrims;
        // The input primitives whose curves should follow the kept ones, in this order.
        std::vector<int64_t> fitted;
    } cases[] = {
        {"nothing to fit", 0, {}, std::nullopt, {}, {}, {}},
        {"free points only", 3, {}, std::nullopt, {0, 1, 2}, {}, {}},
        {"every primitive", 9, {{range(0, 4)}, {range(4, 8), true}}, std::nullopt, {8}, {}, {0, 1}},
        {"empty selection",
         8,
         {{range(0, 4)}, {range(4, 8), true}},
         std::vector<int64_t>{},
         range(0, 8),
         {0, 1},
         {}},
        {"shared point kept",
         7,
         {{range(0, 4)}, {{3, 4, 5, 6}, true}},
         std::vector<int64_t>{0},
         {3, 4, 5, 6},
         {1},
         {0}},
        {"fitted curves follow the kept primitives",
         12,
         {{range(0, 4)}, {range(4, 8)}, {range(8, 12)}},
         std::vector<int64_t>{0, 2},
         range(4, 8),
         {1},
         {0, 2}},
        {"short primitives removed",
         8,
         {{{0}}, {}, {range(1, 5)}, {{5}}, {{5, 6, 7}}},
         std::vector<int64_t>{0, 1, 3},
         range(1, 8),
         {2, 4},
         {}},
        {"a point of a removed primitive only goes", 6, {{{0}}, {range(1, 6)}}, std::nullopt, {}, {}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(in, c.pointCount, c.prims);
        const Detail& d = run(c.selected ? select(*c.selected) : nullptr);

        const auto kept = static_cast<int64_t>(c.keptPoints.size());
        const auto keptPrims = static_cast<int64_t>(c.keptPrims.size());
        ASSERT_EQ(d.primitiveCount(), keptPrims + static_cast<int64_t>(c.fitted.size()));
        for (int64_t p = 0; p < kept; ++p) {
            // build() gives each point its own number as "id", so the value read here is the
            // source point.
            EXPECT_EQ(valueOf(d, AttributeOwner::Point, "id", p), c.keptPoints[static_cast<std::size_t>(p)]);
            for (int64_t k = 0; k < 3; ++k) {
                EXPECT_EQ(d.P()->getAsDouble(p, k),
                          in.P()->getAsDouble(c.keptPoints[static_cast<std::size_t>(p)], k));
            }
        }
        for (int64_t i = 0; i < keptPrims; ++i) {
            const int64_t source = c.keptPrims[static_cast<std::size_t>(i)];
            EXPECT_EQ(valueOf(d, AttributeOwner::Primitive, "pid", i), source);
            EXPECT_EQ(d.primitiveInfo(i).closed, in.primitiveInfo(source).closed);
            const PrimitiveInfo info = d.primitiveInfo(i);
            const PrimitiveInfo from = in.primitiveInfo(source);
            ASSERT_EQ(info.vertexCount, from.vertexCount);
            for (int64_t v = 0; v < info.vertexCount; ++v) {
                EXPECT_EQ(valueOf(d, AttributeOwner::Vertex, "vid", info.start + v), from.start + v);
                // Vertices are renumbered along with the points, so the link is checked through
                // "id": output vertex to output point, back to the input point number.
                EXPECT_EQ(valueOf(d, AttributeOwner::Point, "id", d.vertexPoint.get(info.start + v, 0)),
                          in.vertexPoint.get(from.start + v, 0));
            }
        }
        // First point not yet accounted for. It starts behind the kept points and moves on by each
        // curve's control points.
        int64_t next = kept;
        for (std::size_t j = 0; j < c.fitted.size(); ++j) {
            const auto prim = keptPrims + static_cast<int64_t>(j);
            const std::optional<Fitted> expected = reference(in, c.fitted[j], {}, settings);
            ASSERT_TRUE(expected);
            expectCurve(d, prim, *expected, next);
            // A curve and its vertices and control points have no single source element, so the
            // int attributes keep their default on them.
            EXPECT_EQ(valueOf(d, AttributeOwner::Primitive, "pid", prim), kUnset);
            const PrimitiveInfo info = d.primitiveInfo(prim);
            for (int64_t v = 0; v < info.vertexCount; ++v) {
                EXPECT_EQ(valueOf(d, AttributeOwner::Vertex, "vid", info.start + v), kUnset);
                EXPECT_EQ(valueOf(d, AttributeOwner::Point, "id", next + v), kUnset);
            }
            next += info.vertexCount;
        }
        // Nothing may follow the last control point.
        EXPECT_EQ(d.pointCount(), next);
    }
}

TEST_F(FitGeometryTest, APrimitiveWhoseFitFailsPassesThrough) {
    // Interpolation by chord length through repeated points has no solution.
    build(in, 8, {{{0, 0, 0, 1}}, {range(1, 8)}});
    // Makes sure of the premise: if this fit succeeded, the checks below would test nothing.
    ASSERT_FALSE(reference(in, 0, {}, settings));
    const Detail& d = run(nullptr);
    ASSERT_EQ(d.primitiveCount(), 2);
    EXPECT_EQ(d.primitiveKind(0), 0);
    EXPECT_EQ(valueOf(d, AttributeOwner::Primitive, "pid", 0), 0);
    // Repeated points are neither merged nor dropped on the way through.
    EXPECT_EQ(pointsOf(d, 0), (std::vector<int64_t>{0, 0, 0, 1}));
    // Point 1 is shared with the fitted primitive and stays.
    EXPECT_EQ(valueOf(d, AttributeOwner::Point, "id", 1), 1);
    const std::optional<Fitted> expected = reference(in, 1, {}, settings);
    ASSERT_TRUE(expected);
    // The failed primitive keeps points 0 and 1, so the control points start at 2.
    expectCurve(d, 1, *expected, 2);
}

TEST_F(FitGeometryTest, ControlValuesLandOnTheirCurvesAcrossPages) {
    // 40 polylines of 64 points: their control points span several pages,
    // the unselected ones kept between them.
    constexpr int64_t kLines = 40;
    constexpr int64_t kPoints = 64;
    std::vector<Prim> prims;
    for (int64_t line = 0; line < kLines; ++line) {
        prims.push_back({range(line * kPoints, (line + 1) * kPoints), line % 7 == 3});
    }
    build(in, kLines * kPoints, prims);
    const double zeros[3] = {};
    Attribute* cd = in.addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 0, zeros);
    Attribute* w = in.addAttribute(AttributeOwner::Point, "w", Storage::Double, 1, 0, zeros);
    for (int64_t p = 0; p < in.pointCount(); ++p) {
        const double t = static_cast<double>(p);
        for (int64_t k = 0; k < 3; ++k) {
            cd->setFromDouble(p, k, std::cos(0.01 * t * static_cast<double>(k + 1)));
        }
        // Steps of 1e-9 near 1/3 are finer than a float can tell apart, so a value that took a
        // detour through float would fail the exact comparison below.
        w->setFromDouble(p, 0, 1.0 / 3.0 + 1e-9 * t);
    }
    std::vector<int64_t> selected;
    for (int64_t line = 0; line < kLines; ++line) {
        if (line % 5 != 1) {
            selected.push_back(line);
        }
    }
    const Detail& d = run(select(selected));

    const int64_t keptLines = kLines - static_cast<int64_t>(selected.size());
    ASSERT_EQ(d.primitiveCount(), kLines);
    const Attribute* outCd = d.findAttribute(AttributeOwner::Point, "Cd");
    const Attribute* outW = d.findAttribute(AttributeOwner::Point, "w");
    ASSERT_NE(outCd, nullptr);
    ASSERT_NE(outW, nullptr);
    int64_t next = keptLines * kPoints;
    for (std::size_t j = 0; j < selected.size(); ++j) {
        SCOPED_TRACE(selected[j]);
        const int64_t prim = keptLines + static_cast<int64_t>(j);
        const std::optional<Fitted> fitted = reference(in, selected[j], {"Cd", "w"}, settings);
        ASSERT_TRUE(fitted);
        // Seven values per control point: three of "P", three of "Cd" and one of "w", in the order
        // of the names passed to reference().
        const auto count = static_cast<int64_t>(fitted->values.size()) / 7;
        ASSERT_EQ(d.primitiveInfo(prim).vertexCount, count);
        EXPECT_EQ(pointsOf(d, prim), range(next, next + count));
        EXPECT_EQ(knotsOf(d, prim), std::vector<double>(fitted->knots.begin(), fitted->knots.end()));
        for (int64_t c = 0; c < count; ++c) {
            const double* v = fitted->values.data() + c * 7;
            for (int64_t k = 0; k < 3; ++k) {
                // "P" and "Cd" are stored as floats, so the expected double is rounded the same
                // way before an exact comparison. "w" is a double and compares unrounded.
                ASSERT_EQ(d.P()->getAsDouble(next + c, k), static_cast<float>(v[k])) << c;
                ASSERT_EQ(outCd->getAsDouble(next + c, k), static_cast<float>(v[3 + k])) << c;
            }
            ASSERT_EQ(outW->getAsDouble(next + c, 0), v[6]) << c;
        }
        next += count;
    }
    EXPECT_EQ(d.pointCount(), next);
}

// Every value that the output holds: topology, knots, "P" and "Cd".
std::vector<double> contentsOf(const Detail& d) {
    // Both counts are pushed whatever the Detail holds, so the list is never empty. The thread
    // count test relies on that to recognise its first run.
    std::vector<double> all = {static_cast<double>(d.pointCount()), static_cast<double>(d.primitiveCount())};
    const Attribute* cd = d.findAttribute(AttributeOwner::Point, "Cd");
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            all.push_back(d.P()->getAsDouble(p, k));
            all.push_back(cd ? cd->getAsDouble(p, k) : -1);
        }
    }
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        all.push_back(d.primitiveKind(prim));
        all.push_back(d.primitiveOrder(prim));
        all.push_back(d.primitiveInfo(prim).closed);
        for (const int64_t p : pointsOf(d, prim)) {
            all.push_back(static_cast<double>(p));
        }
        for (const double k : knotsOf(d, prim)) {
            all.push_back(k);
        }
    }
    return all;
}

TEST_F(FitGeometryTest, TheResultDoesNotDependOnTheThreadCount) {
    // Polylines of 2 to 40 points, every third closed, a few too short to fit.
    std::vector<Prim> prims;
    int64_t points = 0;
    for (int64_t line = 0; line < 300; ++line) {
        const int64_t n = line % 13 == 0 ? 1 : 2 + (line * 7) % 39;
        prims.push_back({range(points, points + n), line % 3 == 0});
        points += n;
    }
    // Five extra points belong to no primitive and have to survive as well.
    build(in, points + 5, prims);
    const double zeros[3] = {};
    Attribute* cd = in.addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 0, zeros);
    for (int64_t p = 0; p < in.pointCount(); ++p) {
        for (int64_t k = 0; k < 3; ++k) {
            cd->setFromDouble(p, k, std::sin(0.3 * static_cast<double>(p + k)));
        }
    }
    std::vector<int64_t> selected;
    for (int64_t line = 0; line < 300; ++line) {
        if (line % 4 != 2) {
            selected.push_back(line);
        }
    }
    const ElementGroup* group = select(selected);
    for (const int32_t method : {0, 1}) {
        settings.method = method;
        std::vector<double> first;
        // The run on one thread comes first and sets the result that 2 and 8 threads must
        // reproduce exactly.
        for (const int threads : {1, 2, 8}) {
            SCOPED_TRACE(threads);
            tbb::task_arena arena(threads);
            // The arena caps how many threads the parallel work inside fitGeometry can use.
            arena.execute([&] { fitGeometry(out, in, group, settings); });
            if (first.empty()) {
                first = contentsOf(out);
                ASSERT_GT(out.primitiveCount(), 0);
                // Curves come after the kept primitives, so a last primitive of a kind other than
                // 0 proves that something was fitted.
                EXPECT_NE(out.primitiveKind(out.primitiveCount() - 1), 0);
            } else {
                EXPECT_EQ(contentsOf(out), first) << method;
            }
        }
    }
}

// "uv" is the attribute expected to follow the curve. "Pw" is a float too, yet its control points
// must show the default, as must those of the integer "count" and the string "name".
TEST_F(FitGeometryTest, OnlyFloatAndDoublePointAttributesAreFitted) {
    build(in, 6, {{range(0, 6)}});
    // The default 7 differs from the 2 written to "Pw" and from the 0 to 5 written to "count", so
    // a fitted or copied value can't pass for it.
    const double defaults[2] = {7, 7};
    Attribute* pw = in.addAttribute(AttributeOwner::Point, "Pw", Storage::Float, 1, 0, defaults);
    Attribute* count = in.addAttribute(AttributeOwner::Point, "count", Storage::Int64, 1, 0, defaults);
    Attribute* name = in.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
    // Tuple size 0: a float attribute that takes part in the fit without adding a component, and
    // that must still exist in the output.
    in.attributes(AttributeOwner::Point).create("none", Storage::Float, 0, 0, nullptr);
    Attribute* uv = in.addAttribute(AttributeOwner::Point, "uv", Storage::Float, 2, 0, defaults);
    for (int64_t p = 0; p < 6; ++p) {
        pw->setFromDouble(p, 0, 2);
        count->setFromDouble(p, 0, static_cast<double>(p));
        name->setFromDouble(p, 0, name->addString("n"));
        uv->setFromDouble(p, 0, static_cast<double>(p) * 0.25);
        uv->setFromDouble(p, 1, 1.0 - static_cast<double>(p) * 0.125);
    }
    ASSERT_EQ(in.findAttribute(AttributeOwner::Point, "none")->tupleSize, 0);
    const Detail& d = run(nullptr);
    const std::optional<Fitted> fitted = reference(in, 0, {"none", "uv"}, settings);
    ASSERT_TRUE(fitted);
    ASSERT_EQ(d.primitiveCount(), 1);
    // Three position components and two of "uv"; "none" adds zero.
    const auto controlPoints = static_cast<int64_t>(fitted->values.size()) / 5;
    ASSERT_EQ(d.pointCount(), controlPoints);
    const Attribute* outName = d.findAttribute(AttributeOwner::Point, "name");
    ASSERT_NE(outName, nullptr);
    ASSERT_NE(d.findAttribute(AttributeOwner::Point, "none"), nullptr);
    for (int64_t c = 0; c < controlPoints; ++c) {
        EXPECT_EQ(valueOf(d, AttributeOwner::Point, "Pw", c), 7);
        EXPECT_EQ(valueOf(d, AttributeOwner::Point, "count", c), 7);
        // Starts as a text other than the expected one, so a lookup that wrote nothing would be
        // noticed.
        std::string text = "unread";
        d.strings()->get(static_cast<int32_t>(outName->getAsDouble(c, 0)), text);
        EXPECT_EQ(text, "");
        for (int64_t k = 0; k < 2; ++k) {
            // Skips the three position values of each control point: c = 2 and k = 1 reads value 2
            // * 5 + 3 + 1 = 14.
            EXPECT_EQ(valueOf(d, AttributeOwner::Point, "uv", c, k),
                      static_cast<float>(fitted->values[static_cast<std::size_t>(c * 5 + 3 + k)]));
        }
    }
}

// The output's "P" is three floats whatever the input's: the samples take
// the first three components (zeros where there are fewer), and the control
// points get the fitted positions.
TEST_F(FitGeometryTest, PositionsOfOtherThanThreeComponents) {
    const struct {
        const char* what;
        // Storage and tuple size of the "P" to create; no value leaves the input without one.
        std::optional<std::pair<Storage, int64_t>> position;
    } cases[] = {
        {"no P", std::nullopt},
        {"two floats", std::pair{Storage::Float, int64_t{2}}},
        {"three doubles", std::pair{Storage::Double, int64_t{3}}},
        {"four doubles", std::pair{Storage::Double, int64_t{4}}},
    };
    const double defaults[4] = {9, 9, 9, 9};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(in, 5, {{range(0, 5)}});
        // build() has filled the usual "P", which must go before another one can take its name.
        in.attributes(AttributeOwner::Point).remove("P");
        if (c.position) {
            Attribute* p = in.attributes(AttributeOwner::Point)
                               .create("P", c.position->first, c.position->second, 0, defaults);
            ASSERT_NE(p, nullptr);
            for (int64_t i = 0; i < 5; ++i) {
                const double t = static_cast<double>(i);
                for (int64_t k = 0; k < c.position->second; ++k) {
                    // Differs per component and bends with t, so the samples are distinct: t = 2
                    // and k = 1 gives 2 * 3 / 3 + 0.1 = 2.1.
                    p->setFromDouble(i, k,
                                     t * (t + static_cast<double>(k)) / 3.0 + 0.1 * static_cast<double>(k));
                }
            }
        }
        const Detail& d = run(nullptr);
        ASSERT_EQ(d.primitiveCount(), 1);
        const std::optional<Fitted> fitted = reference(in, 0, {}, settings);
        if (!fitted) {
            // All samples at the origin: nothing to interpolate by chord length.
            EXPECT_EQ(d.primitiveKind(0), 0);
            // Only the case without "P" may end up here; a failed fit in another case is an error.
            EXPECT_FALSE(c.position);
            continue;
        }
        expectCurve(d, 0, *fitted, 0);
        const Attribute* p = d.P();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->storage, Storage::Float);
        ASSERT_EQ(p->tupleSize, 3);
        for (int64_t i = 0; i < d.pointCount(); ++i) {
            for (int64_t k = 0; k < 3; ++k) {
                EXPECT_EQ(p->getAsDouble(i, k),
                          static_cast<float>(fitted->values[static_cast<std::size_t>(i * 3 + k)]))
                    << i << " " << k;
            }
        }
    }
}

// Kept points take the first three components of a "P" of any size (zeros
// where it has fewer), as the samples do: points 5 and 6 are used by no
// primitive and stay, and so does the polyline over 7 to 9 that is not
// selected.
TEST_F(FitGeometryTest, KeptPointsKeepPositionsOfOtherThanThreeComponents) {
    for (const int64_t size : {1, 2, 4}) {
        SCOPED_TRACE(size);
        build(in, 10, {{range(0, 5)}, {range(7, 10)}});
        in.attributes(AttributeOwner::Point).remove("P");
        Attribute* p = in.attributes(AttributeOwner::Point).create("P", Storage::Float, size, 0, nullptr);
        ASSERT_NE(p, nullptr);
        const auto value = [](int64_t point, int64_t k) {
            // Point 6 and component 1 give 36 / 4 + 1 = 10. The value depends on both, so a
            // mixed-up point or component shows.
            return static_cast<double>(point * point) / 4 + 0.5 * static_cast<double>(k + 1);
        };
        for (int64_t i = 0; i < 10; ++i) {
            for (int64_t k = 0; k < size; ++k) {
                p->setFromDouble(i, k, value(i, k));
            }
        }
        // Only the first polyline is fitted, which takes points 0 to 4 away.
        const Detail& d = run(select({0}));
        ASSERT_EQ(d.primitiveCount(), 2);
        // The kept polyline is primitive 0, so the curve is primitive 1.
        ASSERT_EQ(d.primitiveKind(1), 1);
        const std::vector<int64_t> kept = {5, 6, 7, 8, 9};
        for (size_t i = 0; i < kept.size(); ++i) {
            ASSERT_EQ(valueOf(d, AttributeOwner::Point, "id", static_cast<int64_t>(i)),
                      static_cast<double>(kept[i]));
            for (int64_t k = 0; k < 3; ++k) {
                // Components that the input lacks must be 0. With size 4 the fourth component is
                // never looked for, as the output has three.
                const double expected = k < size ? static_cast<float>(value(kept[i], k)) : 0.0;
                EXPECT_EQ(d.P()->getAsDouble(static_cast<int64_t>(i), k), expected) << kept[i] << " " << k;
            }
        }
    }
}

TEST_F(FitGeometryTest, NonFinitePositionsFitOrPassThrough) {
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), 1e300};
    // Runs once with the default settings and once with the fixture's interpolation.
    for (const FitSettings f : {FitSettings{}, settings}) {
        for (const double value : values) {
            SCOPED_TRACE(value);
            build(in, 10, {{range(0, 5)}, {range(5, 10), true}});
            // One bad coordinate in each primitive: point 2 lies in the open one, point 7 in the
            // closed one.
            in.P()->setFromDouble(2, 1, value);
            in.P()->setFromDouble(7, 0, value);
            fitGeometry(out, in, nullptr, f);
            // The failed fits have to be counted first, because their primitives and points
            // precede the curves. If primitive 0 fails and primitive 1 fits, the curve is output
            // primitive 1 and its control points start at 5.
            int64_t kept = 0;
            int64_t next = 0;
            for (int64_t prim = 0; prim < 2; ++prim) {
                if (!reference(in, prim, {}, f)) {
                    ++kept;
                    next += 5;
                }
            }
            ASSERT_EQ(out.primitiveCount(), 2);
            for (int64_t prim = 0; prim < 2; ++prim) {
                const std::optional<Fitted> fitted = reference(in, prim, {}, f);
                if (!fitted) {
                    continue;
                }
                // From here on kept counts output primitives: it is the place of this curve, then
                // moves on to the next.
                const int64_t at = kept++;
                expectCurve(out, at, *fitted, next);
                next += out.primitiveInfo(at).vertexCount;
            }
            EXPECT_EQ(out.pointCount(), next);
        }
    }
}

TEST_F(FitGeometryTest, EdgeGroupsKeepEdgesBetweenKeptPoints) {
    build(in, 10, {{range(0, 5)}, {range(5, 9), true}});
    EdgeGroup* edges = in.edgeGroups.create("edges", true);
    edges->add(5, 6);
    edges->add(4, 5);
    // Point 9 belongs to no primitive, so this pair is not a side of the closed polyline. It
    // survives because both its points do.
    edges->add(8, 9);
    edges->add(2, 3);
    // The input has ten points, so point 40 doesn't exist and the edge must be dropped.
    edges->add(9, 40);
    edges->add(7, 8);
    // An edge that was added and then removed must not come back in the output.
    edges->remove(7, 8);
    // Neither this group nor the one with the empty name reaches the output, where "edges" must be
    // the sole group.
    in.edgeGroups.create("9lives", false)->add(5, 6);
    in.edgeGroups.create("", false);
    const Detail& d = run(select({0}));
    const EdgeGroup* kept = d.edgeGroups.find("edges");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->internal());
    std::vector<std::pair<int64_t, int64_t>> got;
    kept->forEachEdge([&](int64_t a, int64_t b) { got.emplace_back(a, b); });
    // Points 5..9 are 0..4.
    EXPECT_EQ(got, (std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {3, 4}}));
    EXPECT_EQ(d.edgeGroups.find("9lives"), nullptr);
    EXPECT_EQ(d.edgeGroups.live.size(), 1u);
}

// Fitting primitive 0 leaves points 5 to 9 and vertices 5 to 9, both renumbered from 0. Point 6
// becomes 1, vertices 7 and 5 become 2 and 0, and primitive 1 becomes 0. Point 2 and vertex 1 go
// with the fitted primitive, and the new curve doesn't inherit its membership in "prs".
TEST_F(FitGeometryTest, GroupsKeepTheirKeptMembers) {
    build(in, 10, {{range(0, 5)}, {range(5, 10)}});
    ElementGroup* points = in.addGroup(AttributeOwner::Point, "pts", false, false);
    points->add(2);
    points->add(6);
    ElementGroup* vertices = in.addGroup(AttributeOwner::Vertex, "vts", true, false);
    // Not in index order, so that the output shows whether the order of adding is kept.
    vertices->add(7);
    vertices->add(1);
    vertices->add(5);
    ElementGroup* prims = in.addGroup(AttributeOwner::Primitive, "prs", false, false);
    prims->add(0);
    prims->add(1);
    const Detail& d = run(select({0}));
    const ElementGroup* outPoints = d.groupTables[0].find("pts");
    const ElementGroup* outVertices = d.groupTables[1].find("vts");
    const ElementGroup* outPrims = d.groupTables[2].find("prs");
    ASSERT_NE(outPoints, nullptr);
    ASSERT_NE(outVertices, nullptr);
    ASSERT_NE(outPrims, nullptr);
    std::vector<int64_t> members[3];
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        if (outPoints->contains(p)) {
            members[0].push_back(p);
        }
    }
    for (const int64_t v : outVertices->order) {
        // Negative entries in the order list don't stand for a vertex.
        if (v >= 0) {
            members[1].push_back(v);
        }
    }
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        if (outPrims->contains(p)) {
            members[2].push_back(p);
        }
    }
    EXPECT_EQ(members[0], std::vector<int64_t>{1});
    EXPECT_EQ(members[1], (std::vector<int64_t>{2, 0}));
    EXPECT_EQ(members[2], std::vector<int64_t>{0});
}

// A stop source that never asks and counts its polls.
struct CountedPolls {
    bool cookInterrupted() const {
        // Relaxed is enough, because the total is read only after the fit has returned.
        polls.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Mutable because polling is a const call.
    mutable std::atomic<int64_t> polls{0};
};

// Many short primitives, interpolated; and one polyline of 60,000 points,
// approximated in one pass (a tolerance nothing exceeds), looked at along
// its samples, its fit and its solve.
struct StopInput {
    const char* what;
    int64_t primitives;
    int64_t pointsEach;
    int32_t method;
    double tolerance;
    // The count of polls must exceed this. At 10 or more it also keeps the step looks / 10 in the
    // test from being 0.
    int64_t fewestLooks;
};

const StopInput kStopInputs[] = {
    {"40,000 triangles", 40000, 3, 1, 0.01, 20},
    {"a polyline of 60,000 points", 1, 60000, 0, 1e300, 10},
};

// Counts the polls of an undisturbed fit, then repeats the fit with stops that come after a
// growing number of polls, each of which must interrupt it. Last, a stop that is watched but never
// comes must give the same counts and positions as the undisturbed fit.
TEST(FitGeometryStop, EveryLookOfTheFitStopsItAndANeverComingStopChangesNothing) {
    for (const StopInput& input : kStopInputs) {
        SCOPED_TRACE(input.what);
        StringsTable strings;
        Detail in(&strings);
        std::vector<Prim> prims;
        for (int64_t k = 0; k < input.primitives; ++k) {
            prims.push_back({range(k * input.pointsEach, (k + 1) * input.pointsEach)});
        }
        build(in, input.primitives * input.pointsEach, prims);
        FitSettings f;
        f.method = input.method;
        f.tolerance = input.tolerance;
        // On one thread the blocks of primitives, and so the looks, are the
        // same from one fit to the next. The stop is current too, for the
        // passes over pages.
        tbb::task_arena arena(1);
        // Takes f by reference, so each call uses the stop that was assigned last. The scope is
        // opened inside the arena, on the thread that runs the fit.
        const auto fit = [&](Detail& out) {
            arena.execute([&] {
                const CookStopScope current(f.stop);
                fitGeometry(out, in, nullptr, f);
            });
        };
        Detail plain(&strings);
        const CountedPolls counted;
        f.stop = CookStop(&counted);
        fit(plain);
        const int64_t looks = counted.polls.load();
        ASSERT_GT(looks, input.fewestLooks);
        // Samples about ten places over the whole fit: 25 looks give a step of 2 and stops after
        // 0, 2, 4 and so on up to 24 polls. Staying below looks ensures that the fit still has a
        // poll left to notice the stop.
        for (int64_t polls = 0; polls < looks; polls += looks / 10) {
            const test::StopAfterPolls asked(polls);
            f.stop = asked.stop();
            // A new output for each interrupted fit, so nothing half written carries over to the
            // next.
            Detail out(&strings);
            EXPECT_TRUE(test::stopsInterrupted([&] { fit(out); })) << polls;
        }
        // 2 to the power of 40 polls, far more than the fit makes.
        const test::StopAfterPolls never(int64_t{1} << 40);
        f.stop = never.stop();
        Detail watched(&strings);
        fit(watched);
        // Equal counts come first, since the loop reads both outputs with the same indices.
        ASSERT_EQ(watched.pointCount(), plain.pointCount());
        ASSERT_EQ(watched.vertexCount(), plain.vertexCount());
        ASSERT_EQ(watched.primitiveCount(), plain.primitiveCount());
        for (int64_t p = 0; p < plain.pointCount(); ++p) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(watched.P()->getAsDouble(p, c), plain.P()->getAsDouble(p, c)) << p;
            }
        }
    }
}

}  // namespace
}  // namespace zv::geo::fit
