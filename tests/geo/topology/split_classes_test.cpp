/*
 * Checks the splitting of points by attribute values: the order of attribute names, the compare
 * list made from a name pattern, the vertex lists per point, and the split itself. The first tests
 * compare with results written out by hand. The last fills one crowded point with random values
 * and holds splitByAttributes against referenceSplit, a plain quadratic version of the same rule.
 * Both sides must agree on the point of each vertex and on the source of each new point, so the
 * numbering of new points counts too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/topology/split_classes.h"
#include "geo/topology/split_selection.h"

namespace zv::geo::topology {
namespace {

TEST(SplitPointsNames, AttributeNameOrder) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Letters are compared without case first, so "cE" comes after "Cd"; names equal that way put
    // the capital first, as "Cd" before "cd". The underscore sorts before "a", which holds for
    // lower-case folding but not for upper-case, where "A" would precede it.
    const Case cases[] = {
        {"Cd", "cd", true}, {"cd", "Cd", false}, {"Cd", "Ce", true}, {"cE", "Cd", false}, {"N", "Na", true},
        {"na", "N", false}, {"_a", "a", true},   {"a", "a", false},  {"B", "a", false},   {"a", "B", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attributeNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    }
}

TEST(SplitPointsNames, CompareListSortsVertexThenPrimitiveNames) {
    StringsTable strings;
    Detail d(&strings);
    d.setPointCount(1);
    d.setVertexAndPrimitiveCounts(1, 1);
    for (const char* name : {"cd", "uv", "Cd", "N", "skip"}) {
        d.addAttribute(AttributeOwner::Vertex, name, Storage::Float, 1, 0, nullptr);
    }
    for (const char* name : {"N", "Alpha", "cd"}) {
        d.addAttribute(AttributeOwner::Primitive, name, Storage::Float, 1, 0, nullptr);
    }
    SplitPointsScratch s;
    // Commas and spaces both separate names. "N" and "cd" exist on both owners and give two
    // entries each, while "skip" is not listed and stays out.
    buildCompareList(d, "N,cd Cd uv,Alpha", s);
    std::vector<std::string> names;
    for (const SplitAttribute& e : s.compareList) {
        names.push_back(std::string(e.attributeName.data(), e.attributeName.size()) +
                        (e.isPrimitive ? "/p" : "/v"));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Cd/v", "cd/v", "N/v", "uv/v", "Alpha/p", "cd/p", "N/p"}));
}

TEST(SplitPointsLists, PointVerticesAscendWithinEachPoint) {
    SplitPointsScratch s;
    // Vertices 3 and 5 refer to points 5 and -1, outside the three points, and are left out. Point
    // p owns the slots from starts[p] up to starts[p + 1]: point 0 has vertices 1 and 4, point 1
    // has 6, point 2 has 0 and 2.
    s.vertexPoints = {2, 0, 2, 5, 0, -1, 1};
    buildPointVertices(s, 3, {});
    EXPECT_EQ(s.pointVertexStarts, (TrackedVector<int32_t>{0, 2, 3, 5}));
    EXPECT_EQ(s.pointVertices, (TrackedVector<int32_t>{1, 4, 6, 0, 2}));
}

// The split by attribute classes as first principles state it: every vertex
// compared with the first vertex of each class in turn.
void referenceSplit(const Detail& d, const Attribute& a, double tol, const std::vector<uint8_t>& selected,
                    std::vector<int32_t>& vertexPoints, std::vector<int32_t>& sources) {
    const int64_t points = d.pointCount();
    vertexPoints.clear();
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        vertexPoints.push_back(static_cast<int32_t>(d.vertexPoint.get(v, 0)));
    }
    sources.clear();
    // The test is written as not (difference <= tol) so that NaN counts as different, even from
    // itself. Infinity minus infinity is NaN too, so such a vertex always founds a class of its
    // own.
    const auto equal = [&](int32_t x, int32_t y) {
        for (int64_t k = 0; k < a.tupleSize; ++k) {
            if (!(std::fabs(a.getAsDouble(x, k) - a.getAsDouble(y, k)) <= tol)) {
                return false;
            }
        }
        return true;
    };
    for (int64_t p = 0; p < points; ++p) {
        std::vector<int32_t> run;
        // The run goes from the highest vertex down. This order decides which vertex founds a
        // class and how new points are numbered, so turning it round would change the expected
        // result.
        for (int32_t v = static_cast<int32_t>(d.vertexCount()) - 1; v >= 0; --v) {
            if (vertexPoints[static_cast<size_t>(v)] == p) {
                run.push_back(v);
            }
        }
        std::vector<int32_t> firsts;
        std::vector<int32_t> classes;
        bool all = true;
        for (const int32_t v : run) {
            all = all && selected[static_cast<size_t>(v)];
            // The earliest class within tolerance wins, even if a later one is closer. With tol
            // 0.1 and first values 0 and 0.15, a value of 0.08 joins class 0.
            size_t c = 0;
            while (c < firsts.size() && !equal(v, firsts[c])) {
                ++c;
            }
            if (c == firsts.size()) {
                firsts.push_back(v);
            }
            classes.push_back(static_cast<int32_t>(c));
        }
        // A point with one class, or with no vertices, stays whole.
        if (firsts.size() < 2) {
            continue;
        }
        // When all vertices of the point are selected, the last class keeps the original point,
        // which would otherwise be left without vertices. When some are not selected, those hold
        // the point and each class may move.
        const size_t moving = all ? firsts.size() - 1 : firsts.size();
        for (size_t c = 0; c < moving; ++c) {
            int32_t point = -1;
            for (size_t i = 0; i < run.size(); ++i) {
                if (classes[i] == static_cast<int32_t>(c) && selected[static_cast<size_t>(run[i])]) {
                    // The new point is made at the first selected vertex of the class, so a class
                    // without one adds nothing. With 9 points and 2 sources so far, the next new
                    // point is 11.
                    if (point < 0) {
                        point = static_cast<int32_t>(points + static_cast<int64_t>(sources.size()));
                        sources.push_back(static_cast<int32_t>(p));
                    }
                    vertexPoints[static_cast<size_t>(run[i])] = point;
                }
            }
        }
    }
}

// A fan of n triangles around point 0 whose centre vertices hold values
// drawn from a few clusters with jitter, some of them NaN or infinite.
TEST(SplitPointsClasses, ManyVerticesOfOnePointMatchTheFirstPrinciples) {
    struct Case {
        int32_t triangles;
        int64_t tupleSize;
        double tol;
        double jitter;
        bool special;
    };
    const Case cases[] = {
        {8, 1, 0.1, 0.3, false},  {200, 1, 0.1, 0.3, false}, {200, 3, 0.25, 0.4, true}, {300, 2, 0, 0, true},
        {300, 4, 0.5, 1.0, true}, {150, 1, 1e-300, 0, true}, {150, 3, 0, 0.5, false},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.triangles) + " triangles, tuple " +
                                 std::to_string(c.tupleSize) + ", tol " + std::to_string(c.tol);
        StringsTable strings;
        Detail d(&strings);
        d.setPointCount(c.triangles + 1);
        d.setVertexAndPrimitiveCounts(3 * c.triangles, c.triangles);
        Attribute* a = d.addAttribute(AttributeOwner::Vertex, "N", Storage::Double, c.tupleSize, 0, nullptr);
        std::uniform_int_distribution<int> cluster(0, 4);
        std::uniform_real_distribution<double> jitter(-c.jitter, c.jitter);
        std::uniform_int_distribution<int> rare(0, 19);
        for (int32_t t = 0; t < c.triangles; ++t) {
            d.setPrimitive(t, 3 * t, 3, true);
            d.setVertexPoint(3 * t, 0);
            d.setVertexPoint(3 * t + 1, t + 1);
            // The remainder closes the fan: with 8 triangles, the last one (t = 7) ends at point 1
            // again.
            d.setVertexPoint(3 * t + 2, (t + 1) % c.triangles + 1);
            for (int64_t k = 0; k < c.tupleSize; ++k) {
                double value = cluster(random) + jitter(random);
                const int r = rare(random);
                if (c.special && r == 0) {
                    value = std::numeric_limits<double>::quiet_NaN();
                } else if (c.special && r == 1) {
                    value = std::numeric_limits<double>::infinity();
                } else if (c.special && r == 2) {
                    // Negative zero must fall in the class of 0.0 even at tolerance 0, since their
                    // difference is zero.
                    value = -0.0;
                }
                a->setFromDouble(3 * t, k, value);
            }
        }
        SplitPointsScratch s;
        s.vertexSelected.assign(static_cast<size_t>(d.vertexCount()), 1);
        std::vector<uint8_t> selected(static_cast<size_t>(d.vertexCount()), 1);
        // Vertex 0 is among those left out, so the centre point always has an unselected vertex
        // and none of its classes is exempt from moving.
        for (int32_t t = 0; t < c.triangles; t += 7) {
            s.vertexSelected[static_cast<size_t>(3 * t)] = 0;
            selected[static_cast<size_t>(3 * t)] = 0;
        }
        // The selection and the compare list are set by hand here; both must be in place before
        // prepareSplit and splitByAttributes run.
        s.compareList.push_back(SplitAttribute{TrackedString("N"), 0});
        prepareSplit(d, s, {});
        ASSERT_TRUE(splitByAttributes(d, c.tol, s, {})) << what;
        std::vector<int32_t> points;
        std::vector<int32_t> sources;
        referenceSplit(d, *a, c.tol, selected, points, sources);
        EXPECT_EQ(std::vector<int32_t>(s.vertexPoints.begin(), s.vertexPoints.end()), points) << what;
        EXPECT_EQ(std::vector<int32_t>(s.sourcePoints.begin(), s.sourcePoints.end()), sources) << what;
    }
}

}  // namespace
}  // namespace zv::geo::topology
