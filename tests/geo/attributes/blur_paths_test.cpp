// Attribute blurring with its shortcuts (the mask left unread when every
// point moves freely, the neighbour number check left out when every
// neighbour is a blurred point, the last pass stored straight into the
// attribute, buffers and offsets left unfilled before their writes) against
// the general passes, bit for bit, for each setting that changes what a
// shortcut leaves out.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/attributes/blur_blend.h"
#include "geo/attributes/blur_neighbours.h"
#include "geo/attributes/blur_scratch.h"
#include "geo/attributes/blur_values.h"
#include "geo/generators/grid.h"
#include "geo/normals/normals_test_geometry.h"
#include "support/stop_requests.h"
#include "support/values_digest.h"

namespace zv::geo::attributes {
namespace {

using normals_test::Prim;

// A bumpy grid of nx x ny quads over more than one page of points, then a
// point of no primitive, a one-vertex primitive, an open polygon and a
// two-vertex polygon between two points at one place.
void buildBlurMesh(Detail& d, int nx, int ny) {
    std::vector<std::array<float, 3>> points;
    std::vector<Prim> prims;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            points.push_back({0.5f * static_cast<float>(i),
                              static_cast<float>(0.3 * std::sin(0.4 * i + 0.7 * j)),
                              0.45f * static_cast<float>(j)});
        }
    }
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int64_t a = int64_t{j} * (nx + 1) + i;
            prims.push_back({{a, a + 1, a + nx + 2, a + nx + 1}});
        }
    }
    const auto extra = static_cast<int64_t>(points.size());
    points.push_back({-3, 0, 0});
    points.push_back({-4, 0, 0});
    points.push_back({-5, 1, 0});
    points.push_back({-5, 2, 0});
    points.push_back({-6, 0, 0});
    points.push_back({-6, 0, 0});
    prims.push_back({{extra + 1}});
    prims.push_back({{extra + 1, extra + 2, extra + 3}, false});
    prims.push_back({{extra + 4, extra + 5}});
    normals_test::setPositions(d, points);
    normals_test::setPrims(d, prims);
}

// Values of several storages and tuple sizes, one unrolled size and one
// that is not among them.
void addBlurValues(Detail& d) {
    const int64_t n = d.pointCount();
    Attribute* f1 = d.addAttribute(AttributeOwner::Point, "f1", Storage::Float, 1, 0, nullptr);
    Attribute* f5 = d.addAttribute(AttributeOwner::Point, "f5", Storage::Float, 5, 0, nullptr);
    Attribute* i2 = d.addAttribute(AttributeOwner::Point, "i2", Storage::Int, 2, 0, nullptr);
    Attribute* d4 = d.addAttribute(AttributeOwner::Point, "d4", Storage::Double, 4, 0, nullptr);
    Attribute* alpha = d.addAttribute(AttributeOwner::Point, "alpha", Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < n; ++p) {
        const auto x = static_cast<double>(p);
        f1->setFromDouble(p, 0, std::sin(0.37 * x));
        for (int c = 0; c < 5; ++c) {
            f5->setFromDouble(p, c, std::cos(0.11 * x + c));
        }
        for (int c = 0; c < 2; ++c) {
            i2->setFromDouble(p, c, static_cast<double>((p * 7 + c * 13) % 29));
        }
        for (int c = 0; c < 4; ++c) {
            d4->setFromDouble(p, c, 0.25 * x - c);
        }
        alpha->setFromDouble(p, 0, 0.2 + 0.1 * static_cast<double>(p % 5));
    }
}

struct BlurCase {
    const char* what;
    NeighbourSettings settings;
    // Rest geometry: 0 the blurred one, 1 fewer points, 2 more points.
    int rest = 0;
    // Points 0 .. selected - 1 are selected; all when negative.
    int64_t selected = -1;
    // Mobility weights: 0 none, 1 all ones, 2 varied.
    int weights = 0;
    bool alpha = false;
    int64_t iterations = 3;
    int64_t mode = kBlurVolumePreserving;
};

// The passes as they run without shortcuts: the mask read, every
// neighbour number checked, the values buffered between passes and written
// back at the end.
void smoothInGeneral(Attribute& a, const Attribute* alpha, const BlurRun& run, int64_t n, BlurScratch& s) {
    const int64_t t = a.tupleSize;
    s.neighbourLimit = std::numeric_limits<int64_t>::max();
    std::vector<float> values(static_cast<size_t>(n * t));
    std::vector<float> pass(values.size());
    std::vector<float> weights(static_cast<size_t>(n));
    readFloats(a, n, values.data());
    if (alpha) {
        readFloats(*alpha, n, weights.data());
        for (int64_t i = 0; i < n * t; ++i) {
            values[static_cast<size_t>(i)] *= weights[static_cast<size_t>(i / t)];
        }
    }
    for (int64_t it = 0; it < run.iterations; ++it) {
        smoothPass(s, run.edgeLength, run.steps.first, n, t, values.data(), pass.data());
        smoothPass(s, run.edgeLength, run.steps.second, n, t, pass.data(), values.data());
    }
    if (alpha) {
        for (int64_t i = 0; i < n * t; ++i) {
            values[static_cast<size_t>(i)] /= weights[static_cast<size_t>(i / t)];
        }
    }
    writeFloats(a, n, values.data());
}

// Neighbourhoods by connectivity (free, border pinned, weighted by edge
// lengths) and by proximity within the radius, with maxNeighbours and with none.
struct SettingsKinds {
    NeighbourSettings free;
    NeighbourSettings pinned;
    NeighbourSettings edges;
    NeighbourSettings near;
    NeighbourSettings nearNone;
};

SettingsKinds settingsKinds(int64_t maxNeighbours, float radius) {
    SettingsKinds k;
    k.pinned.pinBorder = true;
    k.edges.edgeLength = true;
    k.near.proximity = true;
    k.near.maxNeighbours = maxNeighbours;
    k.near.radius = radius;
    k.nearNone = k.near;
    k.nearNone.maxNeighbours = 0;
    return k;
}

TEST(BlurPaths, ShortcutsGiveTheGeneralPassesBits) {
    const auto [free, pinned, edges, near, nearNone] = settingsKinds(7, 0.8f);
    NeighbourSettings nearEdges = near;
    nearEdges.edgeLength = true;
    const BlurCase cases[] = {
        {"every point free", free},
        {"one iteration", free, 0, -1, 0, false, 1},
        {"laplacian steps", free, 0, -1, 0, false, 3, kBlurLaplacian},
        {"pinned border", pinned},
        {"part selected", free, 0, 700},
        {"mobility weights of 1", free, 0, -1, 1},
        {"mobility weights", free, 0, -1, 2},
        {"edge lengths", edges},
        {"alpha", free, 0, -1, 0, true},
        {"rest of fewer points", free, 1},
        {"rest of more points", free, 2},
        {"rest of more points, pinned", pinned, 2},
        {"proximity", near},
        {"proximity without neighbours", nearNone},
        {"proximity by edge lengths", nearEdges},
        {"proximity, rest of more points", near, 2},
    };
    const char* const names[] = {"P", "f1", "f5", "i2", "d4"};
    StringsTable strings;
    for (const BlurCase& c : cases) {
        SCOPED_TRACE(c.what);
        Detail shortcut(&strings);
        buildBlurMesh(shortcut, 40, 30);
        addBlurValues(shortcut);
        Detail general(&strings);
        general = shortcut;
        Detail original(&strings);
        original = shortcut;
        Detail rest(&strings);
        if (c.rest == 1) {
            buildBlurMesh(rest, 5, 4);
        } else if (c.rest == 2) {
            buildBlurMesh(rest, 40, 34);
        } else {
            rest = shortcut;
        }
        const int64_t n = shortcut.pointCount();
        BlurScratch s;
        s.selection.resize(rest.pointCount());
        s.selection.setRange(0, c.selected < 0 ? rest.pointCount() : c.selected, true);
        ASSERT_TRUE(buildNeighbourhoods(rest, n, c.settings, s));
        if (c.weights != 0) {
            for (int64_t i = 0; i < n; ++i) {
                s.mask[static_cast<size_t>(i)] *= c.weights == 1 ? 1.0f : 0.25f * static_cast<float>(i % 5);
            }
        }
        const BlurRun run{blurSteps(c.mode, 0.1f, 0.5f, 0.5f, 0.5f), c.iterations, c.settings.edgeLength, {}};
        for (Detail* d : {&shortcut, &general}) {
            Attribute* alpha = c.alpha ? d->findAttribute(AttributeOwner::Point, "alpha") : nullptr;
            if (alpha) {
                liftAlpha(*alpha, n, s);
            }
            for (const char* name : names) {
                Attribute& a = *d->findAttribute(AttributeOwner::Point, name);
                if (d == &shortcut) {
                    smoothAttribute(a, alpha, run, n, s);
                } else {
                    smoothInGeneral(a, alpha, run, n, s);
                }
            }
        }
        int64_t moved = 0;
        for (const char* name : names) {
            const Attribute& a = *shortcut.findAttribute(AttributeOwner::Point, name);
            const Attribute& b = *general.findAttribute(AttributeOwner::Point, name);
            const Attribute& before = *original.findAttribute(AttributeOwner::Point, name);
            for (int64_t p = 0; p < n; ++p) {
                for (int64_t k = 0; k < a.tupleSize; ++k) {
                    ASSERT_EQ(a.getAsDouble(p, k), b.getAsDouble(p, k)) << name << " point " << p << " " << k;
                    moved += a.getAsDouble(p, k) != before.getAsDouble(p, k) ? 1 : 0;
                }
            }
        }
        // Proximity without neighbours leaves every point where it is.
        EXPECT_EQ(moved > 0, !(c.settings.proximity && c.settings.maxNeighbours <= 0));
    }
}

// The builds write every offset, run and weight they leave unfilled when
// sized: a scratch that held the neighbourhoods of a larger mesh builds
// those of a fresh one, the empty runs of points without neighbours
// included.
TEST(BlurPaths, ReusedScratchBuildsTheNeighbourhoodsOfAFreshOne) {
    const auto [connected, pinned, edges, near, nearNone] = settingsKinds(5, 0.6f);
    StringsTable strings;
    Detail large(&strings);
    buildBlurMesh(large, 60, 50);
    Detail mesh(&strings);
    buildBlurMesh(mesh, 40, 30);
    const auto select = [](const Detail& rest, BlurScratch& s) {
        s.selection.resize(rest.pointCount());
        s.selection.setRange(0, rest.pointCount(), true);
    };
    for (const NeighbourSettings& settings : {connected, pinned, edges, near, nearNone}) {
        SCOPED_TRACE(std::string(settings.proximity ? "proximity" : "connectivity") + ", neighbours " +
                     std::to_string(settings.maxNeighbours) + (settings.pinBorder ? ", pinned" : "") +
                     (settings.edgeLength ? ", edge lengths" : ""));
        BlurScratch reused;
        NeighbourSettings dense = settings;
        dense.maxNeighbours = 9;
        dense.radius = 2;
        select(large, reused);
        ASSERT_TRUE(buildNeighbourhoods(large, large.pointCount(), dense, reused));
        select(mesh, reused);
        ASSERT_TRUE(buildNeighbourhoods(mesh, mesh.pointCount(), settings, reused));
        BlurScratch fresh;
        select(mesh, fresh);
        ASSERT_TRUE(buildNeighbourhoods(mesh, mesh.pointCount(), settings, fresh));
        EXPECT_EQ(std::vector<int32_t>(reused.offsets.begin(), reused.offsets.end()),
                  std::vector<int32_t>(fresh.offsets.begin(), fresh.offsets.end()));
        EXPECT_EQ(std::vector<int32_t>(reused.neighbours.begin(), reused.neighbours.end()),
                  std::vector<int32_t>(fresh.neighbours.begin(), fresh.neighbours.end()));
        EXPECT_EQ(reused.weights, fresh.weights);
        EXPECT_EQ(reused.mask, fresh.mask);
        EXPECT_EQ(reused.neighbourLimit, fresh.neighbourLimit);
        // The point of no primitive has no neighbours.
        const int64_t lone = mesh.pointCount() - 6;
        EXPECT_EQ(fresh.offsets[lone + 1] - fresh.offsets[lone],
                  settings.proximity && settings.maxNeighbours > 0 ? 1 : 0);
    }
}

// On a grid of 150 x 150 quads with a point "id", the neighbourhoods (with
// their pinned borders, and tiled over more points), the pairing by id and
// many smoothings of a few points look at the stop, and a stop that never
// comes changes nothing.
TEST(BlurPaths, EachStepStopsAndANeverStopChangesNothing) {
    StringsTable strings;
    Detail grid(&strings);
    generators::GridShape shape;
    shape.rows = 150;
    shape.cols = 150;
    generators::buildGrid(grid, shape, nullptr);
    Attribute* id = grid.addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, nullptr);
    for (int64_t p = 0; p < grid.pointCount(); ++p) {
        id->setFromDouble(p, 0, static_cast<double>(grid.pointCount() - 1 - p));
    }
    const auto neighbourhoods = [&](bool pinBorder, int64_t n) {
        return [&, pinBorder, n](const CookStop& stop) {
            BlurScratch s;
            s.selection.resize(grid.pointCount());
            s.selection.setRange(0, grid.pointCount(), true);
            NeighbourSettings settings;
            settings.pinBorder = pinBorder;
            settings.stop = stop;
            EXPECT_TRUE(buildNeighbourhoods(grid, n, settings, s));
            return test::ValuesDigest().addAll(s.offsets).addAll(s.neighbours).addAll(s.mask).value();
        };
    };
    const struct {
        const char* what;
        std::function<uint64_t(const CookStop& stop)> run;
    } steps[] = {
        {"neighbourhoods with pinned borders", neighbourhoods(true, grid.pointCount())},
        {"neighbourhoods tiled over more points", neighbourhoods(false, 3 * grid.pointCount())},
        {"pairs by id",
         [&](const CookStop& stop) {
             BlurScratch s;
             pairPoints(grid, grid, grid.pointCount(), s, stop);
             return test::ValuesDigest().addAll(s.originalPoint).value();
         }},
        {"many smoothings of a few points",
         [&](const CookStop& stop) {
             Detail d(&strings);
             d.setPointCount(4);
             for (int64_t p = 0; p < 4; ++p) {
                 d.P()->setFromDouble(p, 0, static_cast<double>(p));
             }
             BlurScratch s;
             s.offsets = {0, 1, 3, 5, 6};
             s.neighbours = {1, 0, 2, 1, 3, 2};
             s.mask.assign(4, 1.0f);
             s.neighbourLimit = 4;
             const BlurRun run{{0.5f, 0.5f}, 10000, false, stop};
             smoothAttribute(*d.P(), nullptr, run, 4, s);
             test::ValuesDigest digest;
             for (int64_t p = 0; p < 4; ++p) {
                 digest.add(d.P()->getAsDouble(p, 0));
             }
             return digest.value();
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const test::StopAfterPolls asked(0);
        EXPECT_TRUE(test::stopsInterrupted([&] { step.run(asked.stop()); }));
        const test::StopAfterPolls never(1 << 30);
        EXPECT_EQ(step.run(never.stop()), step.run(CookStop()));
    }
}

}  // namespace
}  // namespace zv::geo::attributes
