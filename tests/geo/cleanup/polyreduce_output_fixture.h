#pragma once

// A small reduction set up as the polygon-reduction node does it: closed
// polygons of 3 or more vertices that are not excluded are fan-triangulated
// into the reducer's input, every other primitive is copied and its points
// are locked; then the reducer runs and the output is written.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "geo/cleanup/polyreduce_output.h"
#include "geo/cleanup/polyreduce_scratch.h"
#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::cleanup::test {

class PolyReduceOutputTest : public ::testing::Test {
protected:
    StringsTable strings;
    Detail input{&strings};
    Detail output{&strings};
    PolyReduceScratch scratch;

    // n x n points on a bumpy height field, point j n + i near (i, j); one
    // closed quad per cell, cell (i, j) being primitive j (n - 1) + i.
    void buildGrid(int32_t n) {
        input.setPointCount(n * n);
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t i = 0; i < n; ++i) {
                const int64_t p = j * n + i;
                input.P()->setFromDouble(p, 0, i);
                input.P()->setFromDouble(p, 1, j);
                input.P()->setFromDouble(p, 2, 0.4 * std::sin(1.3 * i) * std::cos(0.9 * j));
            }
        }
        const int32_t cells = (n - 1) * (n - 1);
        input.setVertexAndPrimitiveCounts(4 * cells, cells);
        for (int32_t j = 0; j + 1 < n; ++j) {
            for (int32_t i = 0; i + 1 < n; ++i) {
                const int64_t q = j * (n - 1) + i;
                const int64_t a = j * n + i;
                const int64_t points[4] = {a, a + 1, a + n + 1, a + n};
                input.setPrimitive(q, 4 * q, 4, true);
                for (int64_t k = 0; k < 4; ++k) {
                    input.setVertexPoint(4 * q + k, points[k]);
                }
            }
        }
    }

    // Appends a point at (x, y, z).
    int64_t addPoint(double x, double y, double z) {
        const int64_t p = input.pointCount();
        input.setPointCount(p + 1);
        input.P()->setFromDouble(p, 0, x);
        input.P()->setFromDouble(p, 1, y);
        input.P()->setFromDouble(p, 2, z);
        return p;
    }

    // Appends a polygon through points.
    int64_t addPolygon(const std::vector<int64_t>& points, bool closed) {
        const int64_t q = input.primitiveCount();
        const int64_t v = input.vertexCount();
        const auto n = static_cast<int64_t>(points.size());
        input.setVertexAndPrimitiveCounts(v + n, q + 1);
        input.setPrimitive(q, v, static_cast<int32_t>(n), closed);
        for (int64_t k = 0; k < n; ++k) {
            input.setVertexPoint(v + k, points[static_cast<size_t>(k)]);
        }
        return q;
    }

    // Appends an open curve of the given kind and order through points.
    int64_t addCurve(const std::vector<int64_t>& points, int32_t kind, int32_t order,
                     const std::vector<double>& knots) {
        const int64_t q = addPolygon(points, false);
        input.setCurvePrimitive(q, kind, input.primitiveInfo(q).start, static_cast<int32_t>(points.size()),
                                false, order, knots.data(), static_cast<int64_t>(knots.size()));
        return q;
    }

    // Fills the reducer's input from input; rest, when given, holds the
    // positions to measure.
    void prepare(const std::set<int64_t>& excluded = {}, const std::vector<math::Vec3d>* rest = nullptr) {
        const int64_t points = input.pointCount();
        const int64_t primitives = input.primitiveCount();
        polyreduce::Input& in = scratch.input;
        in = polyreduce::Input{};
        scratch.polySource.clear();
        scratch.cornerVertex.clear();
        scratch.primIncluded.assign(static_cast<size_t>(primitives), 0);
        scratch.pointUsed.assign(static_cast<size_t>(points), 0);
        in.lockedPoints.assign(static_cast<size_t>(points), 0);
        in.polygonStarts.push_back(0);
        for (int64_t q = 0; q < primitives; ++q) {
            const PrimitiveInfo info = input.primitiveInfo(q);
            const bool included =
                !excluded.count(q) && input.primitiveKind(q) == 0 && info.closed && info.vertexCount >= 3;
            if (!included) {
                for (int64_t k = 0; k < info.vertexCount; ++k) {
                    in.lockedPoints[static_cast<size_t>(input.vertexPoint.get(info.start + k, 0))] = 1;
                }
                continue;
            }
            scratch.primIncluded[static_cast<size_t>(q)] = 1;
            for (int64_t l = 1; l + 1 < info.vertexCount; ++l) {
                for (const int64_t v : {info.start, info.start + l, info.start + l + 1}) {
                    const auto point = static_cast<int32_t>(input.vertexPoint.get(v, 0));
                    in.triangles.push_back(point);
                    scratch.cornerVertex.push_back(static_cast<int32_t>(v));
                    scratch.pointUsed[static_cast<size_t>(point)] = 1;
                }
            }
            scratch.polySource.push_back(static_cast<int32_t>(q));
            in.polygonStarts.push_back(static_cast<int32_t>(in.triangles.size() / 3));
        }
        for (int64_t p = 0; p < points; ++p) {
            if (rest) {
                in.points.push_back((*rest)[static_cast<size_t>(p)]);
            } else {
                in.points.push_back({input.P()->getAsDouble(p, 0), input.P()->getAsDouble(p, 1),
                                     input.P()->getAsDouble(p, 2)});
            }
        }
    }

    // Keeps percentage of the included polygons.
    void runReducer(double percentage) {
        polyreduce::Options options;
        options.percentage = percentage;
        scratch.reducer.run(scratch.input, options);
    }

    void write(bool validRest = false) { writeReducedGeometry(input, validRest, scratch, output); }

    polyreduce::Reducer::Impl& state() { return *scratch.reducer.impl; }

    // Input point p moved to q with t as its nearest triangle.
    void moveTo(int32_t p, const math::Vec3d& q, int32_t t) {
        polyreduce::Reducer::Impl& r = state();
        polyreduce::PointData& d = r.pointData[static_cast<size_t>(p)];
        d.state |= polyreduce::kMoved;
        r.nearest[static_cast<size_t>(p)] = t;
        d.position = {static_cast<float>((q.x - r.origin.x) / r.extent),
                      static_cast<float>((q.y - r.origin.y) / r.extent),
                      static_cast<float>((q.z - r.origin.z) / r.extent)};
    }

    math::Vec3d inputP(int64_t p) const {
        return {input.P()->getAsDouble(p, 0), input.P()->getAsDouble(p, 1), input.P()->getAsDouble(p, 2)};
    }
    std::array<float, 3> outputFloats(int64_t p) {
        const PageAttribute<float>& P = output.positions();
        return {P.get(p, 0), P.get(p, 1), P.get(p, 2)};
    }
    math::Vec3d outputP(int64_t p) const {
        return {output.P()->getAsDouble(p, 0), output.P()->getAsDouble(p, 1), output.P()->getAsDouble(p, 2)};
    }
};

}  // namespace zv::geo::cleanup::test
