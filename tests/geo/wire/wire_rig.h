/*
 * Holds the input, settings and scratch of one wire build together, so that a test can describe
 * wires in a line or two. A test calls polylines() first, then changes settings or adds point
 * attributes, and then calls graph(), which fills the scratch that chain() and chainCount() read.
 * Input for the builders is put together anew by each call of input().
 */
#pragma once

// A small wire cook for the builder tests: input geometry of points and
// polylines, settings as the node's defaults, and the scratch.

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/wire/poly_wire_scratch.h"
#include "geo/wire/wire_graph.h"
#include "geo/wire/wire_input.h"
#include "geo/wire/wire_settings.h"

namespace zv::geo::wire::test {

// Tests count on these numbers: four divisions give four points to a ring, and a smoothing of 1
// lets chains run through the inner points of a polyline.
inline WireSettings defaultSettings() {
    WireSettings w;
    w.radius = 0.1;
    w.jointCorrection = true;
    w.maxJointScale = 2;
    w.maxValence = 25;
    w.texture = true;
    w.uEnd = 1;
    w.vEnd = 1;
    w.smoothing = 1;
    w.divisionCount = 4;
    w.segmentCount = 1;
    return w;
}

struct WireRig {
    void polylines(const std::vector<std::array<double, 3>>& points,
                   const std::vector<std::vector<int64_t>>& curves, bool closed = false) {
        // Clearing comes first so that a rig can be given new wires. Attributes added earlier have
        // to be added again.
        detail.clear();
        detail.setPointCount(static_cast<int64_t>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                detail.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][k]);
            }
        }
        int64_t vertices = 0;
        for (const auto& c : curves) {
            vertices += static_cast<int64_t>(c.size());
        }
        // The totals are set before the primitives because each primitive is then given its own
        // stretch of vertices, starting at the running count v.
        detail.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(curves.size()));
        int64_t v = 0;
        for (std::size_t prim = 0; prim < curves.size(); ++prim) {
            detail.setPrimitive(static_cast<int64_t>(prim), v, static_cast<int32_t>(curves[prim].size()),
                                closed);
            for (const int64_t point : curves[prim]) {
                detail.setVertexPoint(v++, point);
            }
        }
    }

    // A point attribute of one component holding values.
    Attribute* pointValues(const char* name, const std::vector<double>& values) {
        Attribute* a = detail.addAttribute(AttributeOwner::Point, name, Storage::Double, 1, 0, nullptr);
        for (std::size_t i = 0; i < values.size(); ++i) {
            a->setFromDouble(static_cast<int64_t>(i), 0, values[i]);
        }
        return a;
    }

    // The positions must be stored as float: std::get throws for another storage.
    WireInput input() const { return {detail, std::get<PageAttribute<float>>(detail.P()->values), settings}; }

    // The graph, the point passes and the chains.
    void graph() {
        // A failed assertion returns from this function only, so the test that called it carries
        // on with a scratch that has no chains from this call.
        ASSERT_TRUE(buildWireGraph(input(), nullptr, s));
        classifyPoints(input(), s);
        buildChains(s);
    }

    // The points of chain k.
    std::vector<int32_t> chain(int32_t k) const {
        // k must be below chainCount(). With chainStart {0, 5}, chain 0 is the first five entries
        // of chainPoints.
        return {s.chainPoints.begin() + s.chainStart[k], s.chainPoints.begin() + s.chainStart[k + 1]};
    }

    // chainStart has one closing entry more than there are chains, so the count is right only once
    // graph() has run.
    int32_t chainCount() const { return static_cast<int32_t>(s.chainStart.size()) - 1; }

    // Declared before the detail, which is given its address, so the table is built first and
    // destroyed last.
    StringsTable strings;
    Detail detail{&strings};
    WireSettings settings = defaultSettings();
    PolyWireScratch s;
};

}  // namespace zv::geo::wire::test
