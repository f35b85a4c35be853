#include "geo/curve/join_polyline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace zv::geo::curve {
namespace {

using Position = std::array<double, 4>;

// The key group of entry i's own points is 4·i + 1.
int64_t ownGroup(std::size_t entry) {
    return 4 * static_cast<int64_t>(entry) + 1;
}

int64_t vertexOf(const JoinPolylinePiece& piece, int32_t j) {
    const int32_t along = piece.reversed ? piece.size - 1 - j : j;
    return piece.start + along % piece.vertexCount;
}

// The position of vertex v's point, weight 1.
Position positionOf(const Detail& in, const PageAttribute<float>& positions, int64_t v) {
    const int64_t p = in.vertexPoint.get(v, 0);
    return {static_cast<double>(positions.get(p, 0)), static_cast<double>(positions.get(p, 1)),
            static_cast<double>(positions.get(p, 2)), 1.0};
}

JoinPolylinePiece pieceOf(const Detail& in, const PageAttribute<float>& positions, int32_t p, bool reversed) {
    const PrimitiveInfo info = in.primitiveInfo(p);
    JoinPolylinePiece piece;
    piece.start = info.start;
    piece.vertexCount = info.vertexCount;
    piece.size = info.vertexCount + (info.closed ? 1 : 0);
    piece.reversed = reversed;
    piece.front = positionOf(in, positions, vertexOf(piece, 0));
    piece.back = positionOf(in, positions, vertexOf(piece, piece.size - 1));
    return piece;
}

void reverse(JoinPolylinePiece& piece) {
    piece.reversed = !piece.reversed;
    std::swap(piece.front, piece.back);
}

double distance(const Position& p, const Position& q) {
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

// The closest-end rule of the general joining on the first piece, the end
// of the joined run and piece b.
void orientClosestEnds(JoinPolylinePiece& first, const Position& aLast, JoinPolylinePiece& b,
                       std::size_t entry) {
    const double lastFirst = distance(aLast, b.front);
    const double lastLast = distance(aLast, b.back);
    if (entry >= 2) {
        if (lastFirst > lastLast) {
            reverse(b);
        }
        return;
    }
    const double firstFirst = distance(first.front, b.front);
    const double firstLast = distance(first.front, b.back);
    const double m = std::min({lastFirst, lastLast, firstFirst, firstLast});
    if (lastFirst == m) {
        return;
    }
    if (lastLast == m) {
        reverse(b);
    } else if (firstFirst == m) {
        reverse(first);
    } else {
        reverse(first);
        reverse(b);
    }
}

// The source of a point blended from vertices u (weight a) and v (weight b),
// as the general joining's sources reduce to it.
ElementSource blendedSource(int64_t u, double a, int64_t v, double b) {
    ElementSource s;
    s.indices[0] = s.indices[1] = s.indices[2] = s.indices[3] = -1;
    if (u == v) {
        s.indices[0] = u;
        s.weights[0] = static_cast<float>(a + b);
        s.count = 1;
        return s;
    }
    const bool swap = std::fabs(a) < std::fabs(b);
    s.indices[0] = swap ? v : u;
    s.weights[0] = static_cast<float>(swap ? b : a);
    s.indices[1] = swap ? u : v;
    s.weights[1] = static_cast<float>(swap ? a : b);
    s.count = 2;
    return s;
}

// Orients the pieces and places their control points: a blended joint is
// written by the piece after it, in place of the last point before it.
std::size_t placePieces(const Detail& in, const PageAttribute<float>& positions,
                        std::span<const int32_t> primitives, std::span<const uint8_t> reversed,
                        const JoinSettings& settings, std::size_t first,
                        TrackedVector<JoinPolylinePiece>& pieces) {
    pieces.resize(primitives.size());
    parallelForPages(static_cast<int64_t>(primitives.size()), [&](int64_t b, int64_t e) {
        for (auto i = static_cast<std::size_t>(b); i < static_cast<std::size_t>(e); ++i) {
            pieces[i] = pieceOf(in, positions, primitives[i], reversed[i] != 0);
        }
    });
    if (settings.closestEnds()) {
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            orientClosestEnds(pieces[0], pieces[i - 1].back, pieces[i], i);
        }
    }
    std::size_t next = first;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool joint = i > 0 && settings.blending();
        pieces[i].firstControlPoint = joint ? next - 1 : next;
        next = pieces[i].firstControlPoint + static_cast<std::size_t>(pieces[i].size);
    }
    return next;
}

void writePiece(const Detail& in, const PageAttribute<float>& positions, const JoinSettings& settings,
                const TrackedVector<JoinPolylinePiece>& pieces, std::size_t i, JoinControlPoints& out) {
    const JoinPolylinePiece& piece = pieces[i];
    const bool blendedNext = i + 1 < pieces.size() && settings.blending();
    const int32_t end = blendedNext ? piece.size - 1 : piece.size;
    int32_t j = 0;
    if (i > 0 && settings.blending()) {
        const JoinPolylinePiece& before = pieces[i - 1];
        JoinControlPoint& joint = out[piece.firstControlPoint];
        const double a = settings.bias;
        const double b = 1.0 - settings.bias;
        for (std::size_t c = 0; c < 4; ++c) {
            joint.position[c] = a * before.back[c] + b * piece.front[c];
        }
        joint.key = joinKey(ownGroup(i - 1), before.size - 1);
        joint.source = blendedSource(vertexOf(before, before.size - 1), a, vertexOf(piece, 0), b);
        j = 1;
    }
    for (; j < end; ++j) {
        const int64_t v = vertexOf(piece, j);
        const Position p =
            j == 0 ? piece.front : (j == piece.size - 1 ? piece.back : positionOf(in, positions, v));
        out[piece.firstControlPoint + static_cast<std::size_t>(j)] = {p, joinKey(ownGroup(i), j),
                                                                      singleSource(v)};
    }
}

}  // namespace

bool joinsAsPolyline(const Detail& in, std::span<const int32_t> primitives, const JoinSettings& settings) {
    if (settings.loop || (settings.blending() && settings.tolerance < 1.0)) {
        return false;
    }
    if (!in.hasCurveData()) {
        return true;
    }
    return std::all_of(primitives.begin(), primitives.end(),
                       [&](int32_t p) { return in.primitiveKind(p) == 0; });
}

void appendPolylineChain(const Detail& in, std::span<const int32_t> primitives,
                         std::span<const uint8_t> reversed, const JoinSettings& settings,
                         TrackedVector<JoinPolylinePiece>& pieces, JoinControlPoints& controlPoints,
                         JoinOutputPrim& record) {
    const PageAttribute<float>& positions = std::get<PageAttribute<float>>(in.P()->values);
    const std::size_t end =
        placePieces(in, positions, primitives, reversed, settings, controlPoints.size(), pieces);
    controlPoints.resize(end);
    parallelForPages(static_cast<int64_t>(pieces.size()), [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            writePiece(in, positions, settings, pieces, static_cast<std::size_t>(i), controlPoints);
        }
    });
    record.closed = 0;
    record.joined = 1;
    record.kind = 0;
    record.order = 2;
}

}  // namespace zv::geo::curve
