/*
 * Turns the curves of a part into line vertices, index pairs and centroids. fetchCurves reads the
 * curve counts and the optional vertex list, then sends NURBS and Bezier curves to fetchSplines
 * and the rest to buildPolylines. Both walk the curves in order with running offsets into shared
 * arrays, so a curve is found only by adding up the sizes of those before it. Polylines keep their
 * control vertices, while splines are sampled into a separate vertex and index list. Both append
 * one centroid per curve they build to m_primitiveCentroids.
 */
#include <algorithm>

#include "viewport/gl_object.h"
#include "viewport/spline_samples.h"

namespace zorvan3DView {

namespace {

// The point of control vertex (or curve vertex) index: from the list when it reaches that far, else the
// index itself; point 0 when outside the points.
int pointOf(const std::vector<int>& vertexList, int64_t vertex, int64_t pointCount) {
    // With the list {4, 7}, vertex 1 gives point 7 and vertex 2, past the end, gives point 2.
    int64_t p =
        vertex < static_cast<int64_t>(vertexList.size()) ? vertexList[static_cast<size_t>(vertex)] : vertex;
    // fetchCurves stops on empty positions, so point 0 exists whenever this fallback is taken.
    if (p < 0 || p >= pointCount) {
        p = 0;
    }
    return static_cast<int>(p);
}

}  // namespace

void GLObject::fetchCurves(int node, const ZV_PartInfo& part, const std::vector<float>& positions,
                           const Attr& cd, const Attr& alpha, PartData& data) {
    if (positions.empty()) {
        return;
    }
    ZV_CurveInfo curves{};
    if (zvGetCurveInfo(m_sessionId, node, part.id, &curves) != ZV_RESULT_SUCCESS) {
        return;
    }
    // A curve count below 1 falls back to the face count of the part.
    const int curveCount = curves.curveCount >= 1 ? curves.curveCount : part.faceCount;
    if (curveCount < 1) {
        return;
    }
    std::vector<int> counts(static_cast<size_t>(curveCount));
    if (zvGetCurveCounts(m_sessionId, node, part.id, counts.data(), 0, curveCount) != ZV_RESULT_SUCCESS) {
        return;
    }
    std::vector<int> vertexList;
    if (part.vertexCount > 0) {
        vertexList.resize(static_cast<size_t>(part.vertexCount));
        if (zvGetVertexList(m_sessionId, node, part.id, vertexList.data(), 0, part.vertexCount) !=
            ZV_RESULT_SUCCESS) {
            // An empty list makes pointOf use the vertex numbers themselves, so a failed read does
            // not send the curves to half-filled entries.
            vertexList.clear();
        }
    }
    if (curves.curveType == ZV_CURVETYPE_NURBS || curves.curveType == ZV_CURVETYPE_BEZIER) {
        fetchSplines(node, part, curves, counts, vertexList, positions, cd, alpha, data);
        return;
    }

    buildPolylines(counts, vertexList, curves.isPeriodic || curves.isClosed, positions, cd, alpha, data);
}

void GLObject::buildPolylines(const std::vector<int>& curveCounts, const std::vector<int>& vertexList,
                              bool closed, const std::vector<float>& positions, const Attr& cd,
                              const Attr& alpha, PartData& data) {
    const int64_t pointCount = static_cast<int64_t>(positions.size() / 3);
    int64_t v = 0;
    for (size_t curve = 0; curve < curveCounts.size(); ++curve) {
        const int count = curveCounts[curve];
        if (count <= 0) {
            continue;
        }
        // Indices count from the start of data.vertices, which already holds the earlier curves.
        // After a curve of 4 vertices, a curve of 3 has base 4 and the segments 4-5 and 5-6, plus
        // 6-4 when closed.
        const unsigned base = static_cast<unsigned>(data.vertices.size());
        double sum[3] = {0.0, 0.0, 0.0};
        for (int j = 0; j < count; ++j) {
            const int64_t vertex = v + j;
            const int p = pointOf(vertexList, vertex, pointCount);
            Vertex out{};
            std::copy(&positions[3 * static_cast<size_t>(p)], &positions[3 * static_cast<size_t>(p)] + 3,
                      out.position);
            fillColor(out.color, cd, alpha, static_cast<int>(vertex), p, static_cast<int>(curve));
            for (int k = 0; k < 3; ++k) {
                sum[k] += out.position[k];
            }
            data.vertices.push_back(out);
        }
        if (count == 1) {
            data.pointIndices.push_back(base);
        } else {
            for (int k = 1; k < count; ++k) {
                data.lines.push_back(base + static_cast<unsigned>(k - 1));
                data.lines.push_back(base + static_cast<unsigned>(k));
            }
            // With two vertices the closing segment would only repeat the one already drawn.
            if (closed && count > 2) {
                data.lines.push_back(base + static_cast<unsigned>(count - 1));
                data.lines.push_back(base);
            }
        }
        // Empty curves were skipped above, so count is at least 1 in this division.
        for (double s : sum) {
            m_primitiveCentroids.push_back(static_cast<float>(s / count));
        }
        v += count;
    }
    // The draw code shows the bare points of a part when this is false.
    data.hasVertices = !data.vertices.empty();
}

void GLObject::fetchSplines(int node, const ZV_PartInfo& part, const ZV_CurveInfo& curves,
                            const std::vector<int>& curveCounts, const std::vector<int>& vertexList,
                            const std::vector<float>& positions, const Attr& cd, const Attr& alpha,
                            PartData& data) {
    const size_t curveCount = curveCounts.size();
    std::vector<int> orders(curveCount, curves.order);
    // A common order below 1 means the orders differ by curve, so the prefilled values are
    // replaced by one order per curve.
    if (curves.order < 1 && curveCount > 0) {
        if (zvGetCurveOrders(m_sessionId, node, part.id, orders.data(), 0, static_cast<int>(curveCount)) !=
            ZV_RESULT_SUCCESS) {
            return;
        }
    }
    std::vector<float> knots;
    if (curves.hasKnots && curves.knotCount > 0) {
        knots.resize(static_cast<size_t>(curves.knotCount));
        if (zvGetCurveKnots(m_sessionId, node, part.id, knots.data(), 0, curves.knotCount) !=
            ZV_RESULT_SUCCESS) {
            return;
        }
    } else {
        knots = splines::bezierKnots(curveCounts, orders);
    }
    // The weights of the control vertices; without the attribute each weight is 1.
    const Attr pw = readAttr(node, part, "Pw", ZV_ATTROWNER_POINT);
    const int64_t pointCount = static_cast<int64_t>(positions.size() / 3);

    int64_t v = 0;
    int64_t t = 0;
    std::vector<double> u;
    std::vector<double> params;
    splines::Record controls[splines::kMaxOrder];
    splines::Record blend[splines::kMaxOrder];
    for (size_t curve = 0; curve < curveCount; ++curve) {
        // A curve needs at least as many vertices as its order, an order that fits the fixed
        // controls and blend arrays, and n + k knots from offset t on.
        const int n = curveCounts[curve];
        const int k = orders[curve];
        if (n < 1 || k < 2 || k > splines::kMaxOrder || n < k ||
            static_cast<int64_t>(knots.size()) < t + n + k) {
            // A skipped curve still owns its share of the arrays, so both offsets move on. With n
            // = 3 and k = 4, t grows by 7 and v by 3; negative sizes count as 0 so that the
            // offsets never run backwards.
            t += std::max(n, 0) + std::max(k, 0);
            v += std::max(n, 0);
            continue;
        }
        u.assign(knots.begin() + t, knots.begin() + t + n + k);
        splines::sampleParameters(u.data(), n, k, params);

        const unsigned base = static_cast<unsigned>(data.splineVertices.size());
        double sum[3] = {0.0, 0.0, 0.0};
        int span = -1;
        for (double x : params) {
            const int l = splines::spanAt(u.data(), n, k, x);
            // Samples within one span share the same k control vertices, so these are gathered
            // again only when the span changes.
            if (l != span) {
                // The weighted records of the span's control vertices.
                span = l;
                for (int i = 0; i < k; ++i) {
                    // Span l is governed by the k vertices ending at l. For k = 4 and l = 5 these
                    // are v + 2 to v + 5.
                    const int vertex = static_cast<int>(v + l - k + 1 + i);
                    const int point = pointOf(vertexList, vertex, pointCount);
                    const int wi = pw.index(vertex, point, static_cast<int>(curve));
                    const double w = wi >= 0 ? pw.data[static_cast<size_t>(wi) * pw.tupleSize] : 1.0;
                    float colour[4];
                    fillColor(colour, cd, alpha, vertex, point, static_cast<int>(curve));
                    const float* p = &positions[3 * static_cast<size_t>(point)];
                    // Position and colour are multiplied by the weight, which itself goes last, so
                    // that both are blended as rational values.
                    controls[i] = {{w * p[0], w * p[1], w * p[2], w * colour[0], w * colour[1], w * colour[2],
                                    w * colour[3], w}};
                }
            }
            // evaluate works on a copy, which leaves controls intact for the next sample of the
            // span.
            std::copy(controls, controls + k, blend);
            const splines::Record at = splines::evaluate(u.data(), k, l, x, blend);
            PointVertex sample;
            for (int c = 0; c < 3; ++c) {
                sample.position[c] = static_cast<float>(at.v[c]);
                sum[c] += sample.position[c];
            }
            for (int c = 0; c < 4; ++c) {
                sample.color[c] = static_cast<float>(at.v[3 + c]);
            }
            data.splineVertices.push_back(sample);
        }
        const size_t samples = params.size();
        // Written as i + 1 < samples because samples - 1 would wrap around for an empty list. Five
        // samples give four segments.
        for (size_t i = 0; i + 1 < samples; ++i) {
            data.splineIndices.push_back(base + static_cast<unsigned>(i));
            data.splineIndices.push_back(base + static_cast<unsigned>(i + 1));
        }
        // The centroid is the mean of the samples on the curve, not of its control vertices.
        for (double s : sum) {
            m_primitiveCentroids.push_back(static_cast<float>(s / static_cast<double>(samples)));
        }
        t += n + k;
        v += n;
    }
    data.hasVertices = !data.splineVertices.empty();
}

}  // namespace zorvan3DView
