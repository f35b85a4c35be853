// Long curves are copied, refined, cut and appended a stretch of control
// points at a time with looks at the current stop between stretches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/cook_stop.h"
#include "core/cook_stop_work.h"
#include "geo/curve/work_curve.h"
#include "support/stop_requests.h"

namespace zv::geo::curve {
namespace {

// A clamped curve of that order through n control points on a wave, each
// its own source, its knots spread evenly over 0..1.
WorkCurve longCurve(int32_t order, int64_t n) {
    WorkCurve c;
    c.order = order;
    c.knots.assign(static_cast<std::size_t>(order), 0.0);
    // n - order interior knots between two runs of order knots make n + order in all, the size a
    // curve with n control points needs.
    for (int64_t i = 1; i < n - order + 1; ++i) {
        c.knots.push_back(static_cast<double>(i) / static_cast<double>(n - order + 1));
    }
    c.knots.insert(c.knots.end(), static_cast<std::size_t>(order), 1.0);
    for (int64_t i = 0; i < n; ++i) {
        BlendedCV cv;
        cv.position = {0.001 * static_cast<double>(i), std::sin(0.01 * static_cast<double>(i)), 0.0, 1.0};
        cv.count = 1;
        cv.sources[0] = static_cast<int32_t>(i);
        cv.weights[0] = 1.0;
        // Single sources of weight 1 let the works' blending show up in the flattened sources and
        // weights.
        cv.sourceCV = static_cast<int32_t>(i);
        c.cvs.push_back(cv);
    }
    return c;
}

// Every knot, then every control point's position, sources and weights.
std::vector<double> flat(const WorkCurve& c) {
    // The result is one list of doubles, so whole curves can be compared with a single ==. Orders,
    // sourceCV and tags are not part of it.
    std::vector<double> out(c.knots.begin(), c.knots.end());
    for (const BlendedCV& cv : c.cvs) {
        out.insert(out.end(), cv.position.begin(), cv.position.end());
        for (int32_t j = 0; j < cv.count; ++j) {
            out.push_back(cv.sources[j]);
            out.push_back(cv.weights[j]);
        }
    }
    return out;
}

// Each work returns doubles so that one loop can time a stop in it or compare its result,
// whichever curve type it builds.
struct Work {
    const char* what;
    std::function<std::vector<double>(const WorkCurve&)> run;
};

const Work kWorks[] = {
    {"a piece from the start on",
     [](const WorkCurve& c) {
         // Ends at the clamped domain end, so just the start has to be cut; the next work cuts
         // both ends inside the domain.
         return flat(c.extract(0.1, 1.0));
     }},
    {"a piece between two cuts",
     [](const WorkCurve& c) {
         return flat(c.extract(0.15, 0.85));
     }},
    {"one period more",
     [](const WorkCurve& c) {
         return flat(WorkCurve::extendOnePeriod(c, false, static_cast<int32_t>(c.cvs.size()), 1.0));
     }},
    {"a curve bridged to itself",
     [](const WorkCurve& c) {
         // The curve passed in is shared by the works, so the append goes to a copy.
         WorkCurve twice = c;
         twice.appendBridged(c);
         return flat(twice);
     }},
    {"the bare positions",
     [](const WorkCurve& c) {
         const PositionCurve p(c);
         std::vector<double> out(p.knots.begin(), p.knots.end());
         for (const auto& x : p.cvs) {
             out.insert(out.end(), x.begin(), x.end());
         }
         return out;
     }},
};

int64_t longCount() {
    // Three full stretches and a short rest, so the work has boundaries between stretches where it
    // can look at the stop.
    return 3 * static_cast<int64_t>(fillStretch<TrackedVector<BlendedCV>>()) + 5;
}

TEST(WorkCurveStop, LongCurvesStopWithinTheirStretches) {
    // The two orders differ in the append: a cubic bridge adds two control points, a linear one
    // adds none.
    for (const int32_t order : {2, 4}) {
        const WorkCurve c = longCurve(order, longCount());
        for (const Work& w : kWorks) {
            for (const int64_t polls : {0, 1, 3}) {
                // asked is declared before the scope, so it outlives the scope that uses its stop.
                // Zero polls covers a stop at the first look, 3 one that comes further into the
                // work.
                const test::StopAfterPolls asked(polls);
                const CookStopScope scope(asked.stop());
                EXPECT_TRUE(test::stopsInterrupted([&] { w.run(c); }))
                    << w.what << ", order " << order << ", " << polls << " polls";
            }
        }
    }
}

TEST(WorkCurveStop, AStopThatNeverComesChangesNothing) {
    for (const int32_t order : {2, 4}) {
        const WorkCurve c = longCurve(order, longCount());
        for (const Work& w : kWorks) {
            // The plain run comes before the scope is opened, so it works without this stop. The
            // second run must equal it exactly, which shows that working in stretches under a stop
            // loses or repeats no control point.
            const std::vector<double> plain = w.run(c);
            const test::StopAfterPolls never(int64_t{1} << 40);
            const CookStopScope scope(never.stop());
            EXPECT_TRUE(w.run(c) == plain) << w.what << ", order " << order;
        }
    }
}

}  // namespace
}  // namespace zv::geo::curve
