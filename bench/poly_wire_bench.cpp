// PolyWire over zigzag polylines (every inner point a bend ring) against a
// plain parallel loop that builds the same rings into arrays allocated
// once; and over wired grids of quads, where every inner point is a smooth
// joint closed by a hull.

#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/detail.h"
#include "core/math/orient.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "fixed_source.h"
#include "sops/surfaces/poly_wire.h"

namespace zv {
namespace {

using bench::FixedSource;
using Vec = math::Vec3<double>;

// Times wire.cook() on geometry that fixtures build in their constructors, and a hand-written loop
// that sweeps the same zigzags. Both zigzag paths take their centres from zigzagPoint and their
// sizes from the two constants here, which also fix the loop's array offsets and the point count
// expected of the operator. The loop divides its work by line: buildLine fills one line's own
// slice of the shared LoopOutput, so parallel tasks need no locking.
constexpr int64_t kSegmentsPerLine = 100;
constexpr int32_t kDivisions = 8;

Vec zigzagPoint(int64_t line, int64_t j) {
    return {0.1 * static_cast<double>(j), (j % 2) * 0.05, static_cast<double>(line)};
}

void setPoint(geo::Detail& d, int64_t p, const Vec& v) {
    auto& values = std::get<geo::PageAttribute<float>>(d.P()->values);
    values.set(p, 0, static_cast<float>(v.x));
    values.set(p, 1, static_cast<float>(v.y));
    values.set(p, 2, static_cast<float>(v.z));
}

// Open polylines of 100 segments each, segments / 100 of them.
void fillZigzags(geo::Detail& d, int64_t lines) {
    const int64_t n = kSegmentsPerLine + 1;
    d.setPointCount(lines * n);
    d.setVertexAndPrimitiveCounts(lines * n, lines);
    for (int64_t l = 0; l < lines; ++l) {
        for (int64_t j = 0; j < n; ++j) {
            setPoint(d, l * n + j, zigzagPoint(l, j));
            d.setVertexPoint(l * n + j, l * n + j);
        }
        d.setPrimitive(l, l * n, static_cast<int32_t>(n), false);
    }
}

struct Zigzags {
    // segments should be a multiple of 100: the division drops a remainder, while the benchmark
    // counts range(0) items.
    explicit Zigzags(int32_t segments) : lines(segments / kSegmentsPerLine) {
        fillZigzags(*source.output(), lines);
        wire.connect(0, &source, 0);
        wire.findParm("div")->setNumeric(0, kDivisions);
    }

    int64_t lines;
    // Declared before source and wire, which take its address during construction; reverse
    // destruction then lets the table outlive both.
    StringsTable strings;
    FixedSource source{&strings};
    PolyWire wire{2, TrackedString("polywire"), &strings, 0};
};

void BM_PolyWireZigzag(benchmark::State& state) {
    Zigzags& z = bench::fixtureFor<Zigzags>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        z.wire.cook();
        benchmark::DoNotOptimize(z.wire.outputGeo(0)->pointCount());
        // The release is inside the timed loop, so its cost counts. The output is read again after
        // the loop and has to survive it.
        z.wire.releaseCookBuffers();
    }
    // One ring of 8 for each of a line's 101 points, so 100000 segments give 1000 * 101 * 8 =
    // 808000. Caps reuse ring points and add none.
    const int64_t expected = z.lines * (kSegmentsPerLine + 1) * kDivisions;
    if (z.wire.outputGeo(0)->pointCount() != expected) {
        state.SkipWithError("unexpected point count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PolyWireZigzag)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rings, caps and quads of every zigzag as plain arrays.
struct LoopOutput {
    explicit LoopOutput(int64_t lines)
        : positions(static_cast<std::size_t>(lines * pointsPerLine * 3)),
          faceCounts(static_cast<std::size_t>(lines * facesPerLine)),
          vertices(static_cast<std::size_t>(lines * verticesPerLine)),
          uv(static_cast<std::size_t>(lines * verticesPerLine * 2)) {}

    static constexpr int64_t pointsPerLine = (kSegmentsPerLine + 1) * kDivisions;
    static constexpr int64_t facesPerLine = kSegmentsPerLine * kDivisions + 2;
    static constexpr int64_t verticesPerLine = kSegmentsPerLine * kDivisions * 4 + 2 * kDivisions;

    std::vector<float> positions;
    std::vector<int32_t> faceCounts;
    std::vector<int32_t> vertices;
    std::vector<float> uv;
};

void buildLine(int64_t line, const std::vector<Vec>& in, LoopOutput& out) {
    const int64_t n = kSegmentsPerLine + 1;
    const Vec* p = in.data() + line * n;
    float* pos = out.positions.data() + line * LoopOutput::pointsPerLine * 3;
    int32_t* counts = out.faceCounts.data() + line * LoopOutput::facesPerLine;
    int32_t* verts = out.vertices.data() + line * LoopOutput::verticesPerLine;
    float* uv = out.uv.data() + line * LoopOutput::verticesPerLine * 2;
    // Vertices hold point numbers of the whole output in 32 bits, so lines * 808 has to stay below
    // 2^31.
    const auto base = static_cast<int32_t>(line * LoopOutput::pointsPerLine);
    Vec t = math::normalized(p[1] - p[0]);
    // The first segment must not be parallel to y, or this cross product vanishes. For the zigzag,
    // t is about (0.894, 0.447, 0), which gives v1 = (0, 0, -1).
    Vec v1 = math::normalized(math::cross(Vec{0, 1, 0}, t));
    Vec v2 = math::cross(v1, t);
    int64_t written = 0;
    // Appends a ring at the running index written, so calls must follow the line's order for ring
    // i to start at point i * kDivisions. The unit directions a into and b out of the centre must
    // not be opposite, or their sum gives no tangent.
    auto ring = [&](const Vec& centre, const Vec& a, const Vec& b, const Vec& w1, const Vec& w2) {
        const Vec s = a + b;
        const Vec across = math::normalized(b - a);
        const Vec tangent = math::normalized(s);
        const Vec axis = math::cross(tangent, across);
        // When a and b are equal, b - a is zero and across has no meaning; the ring is then a
        // plain circle that uses neither across nor axis.
        const bool bends = math::length(b - a) > 1e-9;
        // The dot product is the cosine of half the turn, so its inverse widens the mitred ring to
        // keep the tube's width through the bend. The zigzag gets 1 / 0.894 = 1.118; the limit of
        // 2 applies once a turn exceeds 120 degrees.
        const double k = bends ? std::min(2.0, 1 / math::dot(a, tangent)) : 1.0;
        const Vec r1 = math::rotateMinimal(w1, a, tangent);
        const Vec r2 = math::rotateMinimal(w2, a, tangent);
        for (int32_t l = 1; l <= kDivisions; ++l) {
            const double phi = 2 * std::numbers::pi * l / kDivisions + std::numbers::pi;
            const Vec L = std::cos(phi) * r1 - std::sin(phi) * r2;
            // The stretch applies to the part in the plane of the bend; the part along axis, about
            // which the line turns, keeps its length.
            const Vec o = bends ? k * math::dot(L, across) * across + math::dot(L, axis) * axis : L;
            const Vec q = centre + 0.1 * o;
            pos[3 * written] = static_cast<float>(q.x);
            pos[3 * written + 1] = static_cast<float>(q.y);
            pos[3 * written + 2] = static_cast<float>(q.z);
            ++written;
        }
    };
    int64_t face = 0;
    int64_t vertex = 0;
    // Rings run the same way round, so the end cap lists its points backwards, 807 down to 800, to
    // face away from the start cap.
    auto cap = [&](int32_t first, bool reversed) {
        counts[face++] = kDivisions;
        for (int32_t l = 0; l < kDivisions; ++l) {
            verts[vertex] = base + first + (reversed ? kDivisions - 1 - l : l);
            uv[2 * vertex] = uv[2 * vertex + 1] = 0;
            ++vertex;
        }
    };
    ring(p[0], t, t, v1, v2);
    cap(0, false);
    for (int64_t i = 0; i + 1 < n; ++i) {
        const Vec d = math::normalized(p[i + 1] - p[i]);
        if (i > 0) {
            // Turns the frame from the old direction to the new one so that point q of successive
            // rings lines up. This must precede t = d, which overwrites the old direction.
            v1 = math::rotateMinimal(v1, t, d);
            v2 = math::rotateMinimal(v2, t, d);
        }
        t = d;
        // The last point has no outgoing segment; repeating t makes its ring a plain circle square
        // to the line.
        const Vec next = i + 2 < n ? math::normalized(p[i + 2] - p[i + 1]) : t;
        ring(p[i + 1], t, next, v1, v2);
        const auto from = static_cast<int32_t>(i * kDivisions);
        const int32_t to = from + kDivisions;
        for (int32_t q = 0; q < kDivisions; ++q) {
            // The wrap closes the tube: for i = 0 and q = 7 the corners are 7, 15, 8 and 0.
            const int32_t q1 = (q + 1) % kDivisions;
            counts[face++] = 4;
            const int32_t corners[4] = {from + q, to + q, to + q1, from + q1};
            for (int32_t c = 0; c < 4; ++c) {
                verts[vertex] = base + corners[c];
                uv[2 * vertex] = static_cast<float>(q) / kDivisions;
                // Corners 1 and 2 lie on the far ring, so this coordinate goes from i / 100 to (i
                // + 1) / 100 and reaches 1 on the last segment.
                uv[2 * vertex + 1] = static_cast<float>(i + (c == 1 || c == 2 ? 1 : 0)) / kSegmentsPerLine;
                ++vertex;
            }
        }
    }
    cap(static_cast<int32_t>(kSegmentsPerLine * kDivisions), true);
}

struct LoopFixture {
    explicit LoopFixture(int32_t segments) : lines(segments / kSegmentsPerLine), out(lines) {
        for (int64_t l = 0; l < lines; ++l) {
            for (int64_t j = 0; j <= kSegmentsPerLine; ++j) {
                const Vec v = zigzagPoint(l, j);
                // Rounded through float because setPoint stores the operator's input as float;
                // both paths then start from identical centres.
                points.push_back({static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)});
            }
        }
    }

    // Must stay above out, whose initialiser reads it.
    int64_t lines;
    std::vector<Vec> points;
    LoopOutput out;
};

void BM_PolyWireZigzagLoop(benchmark::State& state) {
    LoopFixture& f = bench::fixtureFor<LoopFixture>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, f.lines), [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t l = r.begin(); l < r.end(); ++l) {
                buildLine(l, f.points, f.out);
            }
        });
        benchmark::DoNotOptimize(f.out.positions.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PolyWireZigzagLoop)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A grid of side x side unit quads, every edge wired.
struct Grid {
    explicit Grid(int32_t side) {
        geo::Detail& d = *source.output();
        const int64_t w = side + 1;
        d.setPointCount(w * w);
        for (int64_t j = 0; j < w; ++j) {
            for (int64_t i = 0; i < w; ++i) {
                setPoint(d, j * w + i, {static_cast<double>(i), static_cast<double>(j), 0});
            }
        }
        const int64_t quads = int64_t{side} * side;
        d.setVertexAndPrimitiveCounts(4 * quads, quads);
        for (int64_t j = 0; j < side; ++j) {
            for (int64_t i = 0; i < side; ++i) {
                const int64_t q = j * side + i;
                const int64_t p = j * w + i;
                // Neighbouring quads share points and run along their common edge in opposite
                // directions. With side 2, w is 3 and quad 3 has corners 4, 5, 8 and 7.
                const int64_t corners[] = {p, p + 1, p + w + 1, p + w};
                for (int64_t k = 0; k < 4; ++k) {
                    d.setVertexPoint(4 * q + k, corners[k]);
                }
                d.setPrimitive(q, 4 * q, 4, true);
            }
        }
        wire.connect(0, &source, 0);
    }

    StringsTable strings;
    FixedSource source{&strings};
    PolyWire wire{2, TrackedString("polywire"), &strings, 0};
};

void BM_PolyWireGrid(benchmark::State& state) {
    Grid& g = bench::fixtureFor<Grid>(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        g.wire.cook();
        benchmark::DoNotOptimize(g.wire.outputGeo(0)->primitiveCount());
        g.wire.releaseCookBuffers();
    }
    state.counters["primitives"] = static_cast<double>(g.wire.outputGeo(0)->primitiveCount());
    // Items are input quads, 10000 per iteration for side 100, not the faces of the wires.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(0));
}
BENCHMARK(BM_PolyWireGrid)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
