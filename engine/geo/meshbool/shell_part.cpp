/*
 * Builds one part of a Boolean in which a surface takes part, by picking cut triangles and giving
 * each surface two walls at the same positions. shellPart selects the faces of each operand that
 * lie inside or outside the other, emits them once per wall, and adds strips that join the two
 * walls along seams. ShellBuilder turns shared vertices into per-wall result vertices on first
 * use, so triangles that name the same copy share a vertex. Its finish must come last, since it
 * pairs halfedges over the complete triangle list and then sets epsilon and status.
 */
#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/cook_stop_work.h"
#include "geo/meshbool/corefined.h"
#include "geo/meshbool/result_mesh.h"

namespace zv::geo::meshbool {
namespace {

constexpr double kEpsilonScale = 1.1920928955078125e-7;

// The difference that keeps the given operand's outside: A - B for side 0. Called with 1 - x, it
// names the part in which operand x is the one subtracted.
Part minusOther(int side) {
    return side == 0 ? Part::AMinusB : Part::BMinusA;
}

// Result vertices are the shared vertices copied per wall: copy (sA, sB)
// holds the wall of A (0 front, 1 back) and of B that it lies on or beside.
class ShellBuilder {
public:
    // Four slots per shared vertex, one for each pair of walls; -1 means that copy has no result
    // vertex yet.
    ShellBuilder(const Corefined& cut, ResultMesh& out, const CookStop& stop)
        : cut_(cut), out_(out), stop_(stop), vertex_(4 * static_cast<size_t>(cut.vertexCount()), -1) {}

    // Operand x's triangle over shared vertices g with x's wall w and the
    // other operand's wall copies s; left out when two corners coincide.
    void triangle(int x, const int g[3], int w, const uint8_t s[3], bool reverse, int number) {
        int v[3];
        for (int k = 0; k < 3; ++k) {
            v[k] = x == 0 ? vertex(g[k], w, s[k]) : vertex(g[k], s[k], w);
        }
        // The corners are compared after the lookup, because two different wall copies of one
        // shared vertex can resolve to the same result vertex. That is how a strip narrows to a
        // single triangle, or to nothing, where the walls meet.
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) {
            return;
        }
        if (reverse) {
            std::swap(v[1], v[2]);
        }
        out_.startVertex.insert(out_.startVertex.end(), v, v + 3);
        out_.triNumbers.push_back(number);
    }

    void finish(double tolerance) {
        pairHalfedges();
        double m = 0;
        bool finite = true;
        for (double c : out_.positions) {
            finite = finite && std::isfinite(c);
            m = std::max(m, std::abs(c));
        }
        out_.epsilon = std::max(tolerance, m * kEpsilonScale);
        out_.status = finite ? 0 : 1;
    }

private:
    int vertex(int g, int sA, int sB) {
        const size_t shared = static_cast<size_t>(g);
        // A border value of 2 folds the operand's back copy onto its front copy, which welds its
        // two walls at this vertex.
        if (cut_.border[0][shared] == 2) {
            sA = 0;
        }
        if (cut_.border[1][shared] == 2) {
            sB = 0;
        }
        // The slot is 4 * shared + 2 * sA + sB: shared vertex 5 on A's back and B's front wall
        // uses slot 22.
        int& v = vertex_[4 * shared + static_cast<size_t>(2 * sA + sB)];
        if (v < 0) {
            v = out_.vertexCount();
            out_.positions.insert(out_.positions.end(), &cut_.positions[3 * shared],
                                  &cut_.positions[3 * shared] + 3);
            out_.fixed.push_back(cut_.border[0][shared] || cut_.border[1][shared] ? 1 : 0);
        }
        return v;
    }

    // Halfedges pair with their one reverse; edges used otherwise stay open.
    void pairHalfedges() {
        // Sorting (from, to, halfedge) puts equal directed edges side by side, so one look at both
        // neighbours tells whether an edge is unique. If 3-7 and 7-3 each occur once they are
        // paired; if 7-3 occurs twice, all three halfedges keep -1.
        const size_t n = out_.startVertex.size();
        TrackedVector<std::tuple<int, int, int>> edges(n);
        for (size_t h = 0; h < n; ++h) {
            checkStretch(stop_, static_cast<int64_t>(h));
            const size_t next = h % 3 == 2 ? h - 2 : h + 1;
            edges[h] = {out_.startVertex[h], out_.startVertex[next], static_cast<int>(h)};
        }
        StopCounter steps(stop_, kStepsPerLook);
        std::sort(edges.begin(), edges.end(), [&](const auto& x, const auto& y) {
            steps.add(1);
            return x < y;
        });
        auto range = [&](int from, int to) {
            // Halfedge numbers start at 0, so the -1 sorts before every entry with these two ends
            // and the search lands on the first of them.
            const auto first = std::lower_bound(edges.begin(), edges.end(), std::make_tuple(from, to, -1));
            auto last = first;
            while (last != edges.end() && std::get<0>(*last) == from && std::get<1>(*last) == to) {
                ++last;
            }
            return std::make_pair(first, last);
        };
        out_.pairedHalfedge.assign(n, -1);
        for (size_t i = 0; i < n; ++i) {
            checkStretch(stop_, static_cast<int64_t>(i));
            const auto& [from, to, h] = edges[i];
            const bool single =
                (i == 0 || std::get<0>(edges[i - 1]) != from || std::get<1>(edges[i - 1]) != to) &&
                (i + 1 == n || std::get<0>(edges[i + 1]) != from || std::get<1>(edges[i + 1]) != to);
            if (!single) {
                continue;
            }
            const auto [first, last] = range(to, from);
            if (last - first == 1) {
                out_.pairedHalfedge[static_cast<size_t>(h)] = std::get<2>(*first);
            }
        }
    }

    const Corefined& cut_;
    ResultMesh& out_;
    CookStop stop_;
    TrackedVector<int> vertex_;
};

}  // namespace

void shellPart(const Mesh& a, const Mesh& b, const Corefined& cut, Part part, double tolerance,
               ResultMesh& out, const CookStop& stop) {
    ShellBuilder builder(cut, out, stop);
    const Mesh* meshes[2] = {&a, &b};
    for (int x = 0; x < 2; ++x) {
        const Mesh& mx = *meshes[x];
        const bool otherSurface = meshes[1 - x]->surface;
        const CorefinedOperand& op = cut.operand[x];
        const int front = static_cast<int>(mx.triPrims.size());
        // A solid has only wall 0, so its faces are emitted once; a surface's faces come out
        // twice, the second time as the back wall.
        const int walls = mx.surface ? 2 : 1;
        // Inside the other operand: its volume, or the zero-width slab of a surface.
        const bool inner = part == Part::Intersect || part == minusOther(1 - x);
        // For operand A, A - B keeps outside faces as they are, the intersection keeps inside
        // faces as they are, and B - A keeps inside faces reversed, since they then bound the
        // removed volume from the other side.
        const bool flip = part == minusOther(1 - x);
        for (size_t f = 0; f < op.numbers.size(); ++f) {
            checkStretch(stop, static_cast<int64_t>(f));
            if ((op.inside[f] != 0) != inner) {
                continue;
            }
            for (int w = 0; w < walls; ++w) {
                // The back wall runs opposite to the front, and a flipped part swaps both, hence
                // the inequality. Adding front to the number tells back triangles from front ones.
                builder.triangle(x, &op.faces[3 * f], w, &op.sides[3 * f], (w == 1) != flip,
                                 op.numbers[f] + (w == 1 ? front : 0));
            }
        }
        if (!otherSurface || !inner) {
            continue;
        }
        // Along a seam with a surface, the strip of this operand's face that
        // lies between the surface's two walls.
        for (size_t j = 0; j < op.seams.size(); ++j) {
            checkStretch(stop, static_cast<int64_t>(j));
            const SeamEdge& e = op.seams[j];
            // The strip is a quad split along the diagonal from to on side to from on otherSide.
            // With to = 5, from = 4 and sides 0 and 1, the triangles are 5/0, 4/0, 4/1 and 5/0,
            // 4/1, 5/1. If the walls are welded at 4, the first has two equal corners and is left
            // out.
            const int quad[2][3] = {{e.to, e.from, e.from}, {e.to, e.from, e.to}};
            const uint8_t sides[2][3] = {{e.side, e.side, e.otherSide}, {e.side, e.otherSide, e.otherSide}};
            for (int w = 0; w < walls; ++w) {
                for (int k = 0; k < 2; ++k) {
                    builder.triangle(x, quad[k], w, sides[k], (w == 1) != flip,
                                     op.numbers[static_cast<size_t>(e.face)] + (w == 1 ? front : 0));
                }
            }
        }
    }
    builder.finish(tolerance);
}

}  // namespace zv::geo::meshbool
