// ConvertMeta on a scene of many balls against plain marching cubes over the
// same grid, and the growth from 1000 to 10000 balls at the same density.

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/attribute.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "fixed_source.h"
#include "geo/metaball/case_table.h"
#include "geo/metaball/polygonise.h"
#include "nodes/params/parm.h"
#include "sops/metaballs/convert_meta.h"

namespace zv {
namespace {

// Measures the conversion of balls to a surface in three ways: as a cooked ConvertMeta node, as
// separately timed stages, and as a marching cubes written out here for reference. ballCentres()
// uses a fixed seed, so the runs with 1000 balls in a cube of side 40 all see the same centres,
// each with weight 2. The stages have to be called in their order, because they hand their results
// on through one scratch object. kStep is the grid spacing of the stages and of the marching
// cubes; the node keeps its own parameters.
constexpr double kStep = 0.1;

std::vector<math::Vec3d> ballCentres(int count, double side) {
    // Same count and side, same centres. They lie inside the cube, but a ball reaches 1 further,
    // so the grids extend beyond it.
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> coordinate(0, side);
    std::vector<math::Vec3d> centres;
    for (int i = 0; i < count; ++i) {
        centres.push_back({coordinate(random), coordinate(random), coordinate(random)});
    }
    return centres;
}

void fillBalls(geo::Detail& d, const std::vector<math::Vec3d>& centres) {
    d.setPointCount(static_cast<int64_t>(centres.size()));
    const double two[] = {2};
    d.addAttribute(geo::AttributeOwner::Point, "metaweight", geo::Storage::Float, 1, geo::kTypeInfoNone, two);
    geo::ElementGroup* group = d.addGroup(geo::AttributeOwner::Point, "metaball", false, false);
    group->resize(d.pointCount());
    for (size_t i = 0; i < centres.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, centres[i][k]);
        }
        group->add(static_cast<int64_t>(i));
    }
}

// Member order matters: the source and the node are given the address of strings, and the node is
// connected to the source. Members are built in this order and destroyed in reverse, so what is
// pointed to outlives its user.
struct Scene {
    explicit Scene(int balls, double side)
        : source(&strings), node(2, TrackedString("convertmeta1"), &strings, 0) {
        fillBalls(*source.output(), ballCentres(balls, side));
        node.connect(0, &source, 0);
    }
    StringsTable strings;
    bench::FixedSource source;
    ConvertMeta node;
};

void BM_ConvertMetaScene(benchmark::State& state) {
    const int balls = static_cast<int>(state.range(0));
    // The sides keep the density nearly equal: 1000 / 40^3 is 0.01563 and 10000 / 86^3 is 0.01572
    // balls per unit volume. Every count other than 1000 gets 86, so a new argument needs its own
    // side.
    Scene scene(balls, balls == 1000 ? 40.0 : 86.0);
    int64_t points = 0;
    for (auto _ : state) {
        scene.node.cook();
        // The count is read before the buffers are released. The release is inside the loop, so
        // its time is part of the result.
        points = scene.node.outputGeo(0)->pointCount();
        scene.node.releaseCookBuffers();
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ConvertMetaScene)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stages of the polygonisation, timed one by one in each iteration.
void BM_ConvertMetaStages(benchmark::State& state) {
    const std::vector<math::Vec3d> centres = ballCentres(1000, 40);
    metaball::ConvertMetaScratch s;
    for (const math::Vec3d& c : centres) {
        metaball::Ball b;
        b.center = c;
        b.inverseTransform = math::Mat3<double>();
        b.weight = 2;
        // The bounds are one unit either way, the same reach that the plain marching cubes assumes
        // for a ball.
        b.boundsMin = c - math::Vec3d{1, 1, 1};
        b.boundsMax = c + math::Vec3d{1, 1, 1};
        s.balls.push_back(b);
        s.ballPoints.push_back(0);
    }
    double binning = 0, sweeping = 0, placing = 0, blending = 0;
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    StringsTable strings;
    geo::Detail target(&strings);
    TrackedVector<double> values(s.balls.size() * 3, 0.5);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        math::Vec3d lo, hi;
        metaball::ballBox(s, lo, hi);
        // The grid is set up axis by axis from the box around the balls and finished once all
        // three are known; only then are the balls binned.
        for (int a = 0; a < 3; ++a) {
            metaball::setUpGridAxis(s, a, lo[a], hi[a], true, {false, kStep, 0});
        }
        metaball::finishGrid(s);
        metaball::binBalls(s);
        const auto t1 = Clock::now();
        metaball::sweep(s, 0, static_cast<int64_t>(s.vertexKeys.size()));
        // The release comes before t2, so it counts as part of the sweep.
        metaball::releaseSweepBuffers(s);
        const auto t2 = Clock::now();
        metaball::placeVertices(s, true);
        const auto t3 = Clock::now();
        // The vertex count is known only after the sweep. The target gets that many points before
        // the blend writes to 0 up to v, and this preparation counts as blending.
        const auto v = static_cast<int64_t>(s.vertexKeys.size());
        target.setPointCount(v);
        geo::Attribute* cd = target.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3,
                                                 geo::kTypeInfoColor, nullptr);
        metaball::blendBallAttribute(s, *cd, 0, v, 3, values);
        const auto t4 = Clock::now();
        // Each stage starts at the time stamp that ended the one before, so the four sums leave no
        // gap within an iteration.
        binning += seconds(t0, t1);
        sweeping += seconds(t1, t2);
        placing += seconds(t2, t3);
        blending += seconds(t3, t4);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["binning_ms"] = binning * 1e3 / n;
    state.counters["sweep_ms"] = sweeping * 1e3 / n;
    state.counters["placement_ms"] = placing * 1e3 / n;
    state.counters["blending_ms"] = blending * 1e3 / n;
}
BENCHMARK(BM_ConvertMetaStages)->Unit(benchmark::kMillisecond)->UseRealTime();

// Plain marching cubes: every grid point sampled over the balls a uniform bin
// grid finds, triangles from a fan of each cell polygon, vertices by linear
// interpolation shared per edge through per-slab index arrays.
class PlainMarchingCubes {
public:
    // Does all the work that does not depend on the field: the grid box, the list of balls per bin
    // and the triangles per case. run() can then be repeated on the same object.
    explicit PlainMarchingCubes(const std::vector<math::Vec3d>& centres) : centres_(centres) {
        for (int a = 0; a < 3; ++a) {
            lo_[a] = 1e300;
            double hi = -1e300;
            for (const math::Vec3d& c : centres) {
                lo_[a] = std::min(lo_[a], c[a] - 1);
                hi = std::max(hi, c[a] + 1);
            }
            // Moves the lower bound down to a multiple of kStep: -0.97 becomes -1.0. The 1e-6
            // absorbs rounding, as 0.3 / 0.1 comes out just below 3 and would otherwise drop a
            // whole step.
            lo_[a] = std::floor(lo_[a] / kStep + 1e-6) * kStep;
            // Counts the steps from the lower bound to the upper one rounded up. With -1.0 and
            // 40.95 that is 410 + 10 = 420 cells, which then need 42 / 2 + 1 = 22 bins; the extra
            // bin takes the grid points on the far side.
            cells_[a] =
                static_cast<int64_t>(std::ceil(hi / kStep - 1e-6) - std::floor(lo_[a] / kStep + 1e-6));
            bins_[a] = static_cast<int64_t>(cells_[a] * kStep / kBin) + 1;
        }
        binStart_.assign(static_cast<size_t>(bins_[0] * bins_[1] * bins_[2] + 1), 0);
        std::vector<std::vector<int32_t>> lists(static_cast<size_t>(bins_[0] * bins_[1] * bins_[2]));
        for (size_t b = 0; b < centres.size(); ++b) {
            int64_t first[3], last[3];
            for (int a = 0; a < 3; ++a) {
                // A ball is entered in every bin its reach of 1 touches, usually two per axis.
                // With the lower bound at -1 and a centre at 5, these are bins 2 and 3. This lets
                // sample() look in a single bin per grid point and still find all balls near it.
                first[a] = std::max<int64_t>(0, static_cast<int64_t>((centres[b][a] - 1 - lo_[a]) / kBin));
                last[a] = std::min<int64_t>(bins_[a] - 1,
                                            static_cast<int64_t>((centres[b][a] + 1 - lo_[a]) / kBin));
            }
            for (int64_t x = first[0]; x <= last[0]; ++x) {
                for (int64_t y = first[1]; y <= last[1]; ++y) {
                    for (int64_t z = first[2]; z <= last[2]; ++z) {
                        lists[static_cast<size_t>((x * bins_[1] + y) * bins_[2] + z)].push_back(
                            static_cast<int32_t>(b));
                    }
                }
            }
        }
        for (size_t i = 0; i < lists.size(); ++i) {
            // Flattens the lists into one array, where bin i owns binStart_[i] up to binStart_[i +
            // 1]. Sizes 2, 0, 3 give starts 0, 2, 2, 5, so an empty bin is an empty range.
            binStart_[i + 1] = binStart_[i] + static_cast<int32_t>(lists[i].size());
            binBalls_.insert(binBalls_.end(), lists[i].begin(), lists[i].end());
        }
        for (int code = 0; code < 256; ++code) {
            // A row holds the number of polygons, then for each polygon its corner count followed
            // by that many edge numbers.
            const auto& row = metaball::kCasePolygons[static_cast<size_t>(code)];
            int at = 1;
            for (int p = 0; p < row[0]; ++p) {
                const int n = row[static_cast<size_t>(at)];
                // An n-sided polygon becomes n - 2 triangles around its first corner: five corners
                // give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
                for (int i = 1; i + 1 < n; ++i) {
                    triangles_[static_cast<size_t>(code)].push_back({row[static_cast<size_t>(at + 1)],
                                                                     row[static_cast<size_t>(at + 1 + i)],
                                                                     row[static_cast<size_t>(at + 2 + i)]});
                }
                at += n + 1;
            }
        }
    }

    int64_t run() {
        // There is one more grid point than cells along an axis, so planes are sized by points
        // while the loops below run over cells.
        const int64_t ny = cells_[1] + 1, nz = cells_[2] + 1;
        const auto planeSize = static_cast<size_t>(ny * nz);
        std::vector<float> planes[2] = {std::vector<float>(planeSize), std::vector<float>(planeSize)};
        // Edge indices: x edges of the slab, y and z edges of both planes.
        std::vector<int32_t> xEdges(planeSize), yEdges[2], zEdges[2];
        for (int i = 0; i < 2; ++i) {
            yEdges[i].assign(planeSize, -1);
            zEdges[i].assign(planeSize, -1);
        }
        positions_.clear();
        indices_.clear();
        // Each slab samples only its far plane, so the first near plane has to be filled
        // beforehand.
        sample(0, planes[0]);
        for (int64_t x = 0; x < cells_[0]; ++x) {
            // The two planes swap roles by the parity of x. At x = 3 the near plane is planes[1],
            // filled as the far plane of x = 2, and planes[0] is overwritten.
            std::vector<float>& p0 = planes[x & 1];
            std::vector<float>& p1 = planes[(x + 1) & 1];
            sample(x + 1, p1);
            // The x edges belong to this slab alone and are cleared in full. Of the y and z edges
            // only the far plane's are cleared; the near plane's still hold the vertices made by
            // the previous slab, and clearing them would duplicate those points.
            std::fill(xEdges.begin(), xEdges.end(), -1);
            std::fill(yEdges[(x + 1) & 1].begin(), yEdges[(x + 1) & 1].end(), -1);
            std::fill(zEdges[(x + 1) & 1].begin(), zEdges[(x + 1) & 1].end(), -1);
            for (int64_t y = 0; y < cells_[1]; ++y) {
                for (int64_t z = 0; z < cells_[2]; ++z) {
                    float v[8];
                    int code = 0;
                    for (int c = 0; c < 8; ++c) {
                        const std::vector<float>& plane = (c & 1) ? p1 : p0;
                        // The bits of c give the corner's offset: 1 for x, 2 for y, 4 for z, so
                        // corner 5 is at x + 1, y, z + 1. Its bit in code is set when the field is
                        // above 1; a value of exactly 1 counts as outside.
                        v[c] = plane[static_cast<size_t>((y + ((c >> 1) & 1)) * nz + z + ((c >> 2) & 1))];
                        code |= (v[c] > 1.0f) << c;
                    }
                    for (const auto& tri : triangles_[static_cast<size_t>(code)]) {
                        for (int e : tri) {
                            indices_.push_back(vertex(x, y, z, e, v, xEdges, yEdges, zEdges, nz));
                        }
                    }
                }
            }
        }
        return static_cast<int64_t>(positions_.size() / 3);
    }

private:
    static constexpr double kBin = 2.0;

    void sample(int64_t x, std::vector<float>& plane) const {
        const int64_t nz = cells_[2] + 1;
        // Rows are sampled in parallel without locks, since each y writes only its own stretch of
        // the plane and the bins are only read.
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, cells_[1] + 1), [&](const tbb::blocked_range<int64_t>& r) {
                for (int64_t y = r.begin(); y < r.end(); ++y) {
                    for (int64_t z = 0; z < nz; ++z) {
                        const math::Vec3d p{lo_[0] + kStep * static_cast<double>(x),
                                            lo_[1] + kStep * static_cast<double>(y),
                                            lo_[2] + kStep * static_cast<double>(z)};
                        // The bin index has to use the same order of axes as the constructor. The
                        // minimum keeps points on the far side of the grid within the last bin.
                        const int64_t bin =
                            (std::min<int64_t>(bins_[0] - 1, static_cast<int64_t>((p.x - lo_[0]) / kBin)) *
                                 bins_[1] +
                             std::min<int64_t>(bins_[1] - 1, static_cast<int64_t>((p.y - lo_[1]) / kBin))) *
                                bins_[2] +
                            std::min<int64_t>(bins_[2] - 1, static_cast<int64_t>((p.z - lo_[2]) / kBin));
                        double f = 0;
                        for (int32_t i = binStart_[static_cast<size_t>(bin)];
                             i < binStart_[static_cast<size_t>(bin) + 1]; ++i) {
                            const math::Vec3d d =
                                p - centres_[static_cast<size_t>(binBalls_[static_cast<size_t>(i)])];
                            // A bin also lists balls more than 1 away from this point, and the
                            // kernel is evaluated for them as well.
                            f += 2 * metaball::kernel(metaball::Kernel::Wyvill,
                                                      std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
                        }
                        plane[static_cast<size_t>(y * nz + z)] = static_cast<float>(f);
                    }
                }
            });
    }

    int32_t vertex(int64_t x, int64_t y, int64_t z, int e, const float* v, std::vector<int32_t>& xEdges,
                   std::vector<int32_t>* yEdges, std::vector<int32_t>* zEdges, int64_t nz) {
        const metaball::CubeEdge& edge = metaball::kCubeEdges[static_cast<size_t>(e)];
        const int64_t sx = x + edge.dx, sy = y + edge.dy, sz = z + edge.dz;
        const auto at = static_cast<size_t>(sy * nz + sz);
        // The slot is found from the edge's starting grid point, so neighbouring cells that share
        // an edge reach the same slot. The y and z edges also need the plane, again chosen by
        // parity; x edges have one array for the slab.
        int32_t& slot =
            edge.axis == 0 ? xEdges[at] : (edge.axis == 1 ? yEdges[sx & 1][at] : zEdges[sx & 1][at]);
        if (slot >= 0) {
            return slot;
        }
        // Both ends are named by the corner bits used in run(). An edge along z starting at dx = 1
        // has c0 = 1 and c1 = 1 + 4 = 5.
        const int c0 = edge.dx + 2 * edge.dy + 4 * edge.dz;
        const int c1 = c0 + (1 << edge.axis);
        // Finds where the field reaches 1 between the ends: values 0.5 and 1.5 give t = 0.5. The
        // case table names edges with one end above 1 and the other not, which keeps the divisor
        // from being zero.
        const double t = (1.0 - v[c0]) / (static_cast<double>(v[c1]) - v[c0]);
        const double p[3] = {lo_[0] + kStep * static_cast<double>(sx),
                             lo_[1] + kStep * static_cast<double>(sy),
                             lo_[2] + kStep * static_cast<double>(sz)};
        // slot refers into the edge array, so this also records the vertex for later cells. The
        // index must be taken before the coordinates are added.
        slot = static_cast<int32_t>(positions_.size() / 3);
        for (int a = 0; a < 3; ++a) {
            positions_.push_back(static_cast<float>(p[a] + (a == edge.axis ? t * kStep : 0)));
        }
        return slot;
    }

    // Held by reference, so the centres must outlive this object; sample() reads them on every
    // run.
    const std::vector<math::Vec3d>& centres_;
    double lo_[3];
    int64_t cells_[3];
    int64_t bins_[3];
    std::vector<int32_t> binStart_;
    std::vector<int32_t> binBalls_;
    std::array<std::vector<std::array<int, 3>>, 256> triangles_;
    std::vector<float> positions_;
    std::vector<int32_t> indices_;
};

void BM_PlainMarchingCubes(benchmark::State& state) {
    const std::vector<math::Vec3d> centres = ballCentres(1000, 40);
    // Built outside the loop, so binning and the triangle table are not timed here, while the
    // staged benchmark repeats and times its own binning in each iteration.
    PlainMarchingCubes mc(centres);
    int64_t points = 0;
    for (auto _ : state) {
        points = mc.run();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_PlainMarchingCubes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv
