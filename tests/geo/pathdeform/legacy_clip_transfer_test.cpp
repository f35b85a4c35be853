/*
 * Checks what happens to attributes and groups when geometry is clipped. The fixture builds two
 * triangles and a loose point; a test first adds attributes or groups to the input, then calls
 * run() and reads the output by element number. Float values are blended along the cut edge,
 * integers and strings come from the nearer end, and cut elements join no group. The last test
 * clips a large grid on one thread and on the default number, and compares the results bit by bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tbb/global_control.h>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/pathdeform/legacy_clip.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using geo::pathdeform::LegacyClip;

// 2^53 + 1 is the first whole number a double cannot hold. The values kBig + 2p are all odd and
// above 2^53, so a 64-bit integer that passes through a double on its way would come out changed.
constexpr long long kBig = (1LL << 53) + 1;

// A masked triangle over points 0 to 2 cut at x = 0 keeping x >= 0, an
// unmasked triangle over points 3 to 5 and an unused point 6. The output
// points are p0, p3, p4, p5, p6, then the cut on the edge from p2 to p0
// (t = 1/3, nearer p2) and the cut on the edge from p0 to p1 (t = 2/3,
// nearer p1). Output vertices 0 to 2 are p0's, the cut from vertex 0 to
// vertex 1 and the cut from vertex 2 to vertex 0.
class LegacyClipTransferTest : public testing::Test {
protected:
    void SetUp() override {
        curve_test::build(in,
                          {{2, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {-5, 0, 0}},
                          {{0, true, {0, 1, 2}}, {0, true, {3, 4, 5}}});
    }

    // Adds a one-component attribute and fills it for each element of its owner. It writes to the
    // input, so it has to be called before run().
    template <class Value>
    void setEach(AttributeOwner owner, const char* name, Storage storage, int32_t typeInfo, Value valueOf) {
        geo::Attribute* a = in.addAttribute(owner, name, storage, 1, typeInfo, nullptr);
        for (int64_t e = 0; e < in.attributes(owner).elementCount; ++e) {
            a->setFromDouble(e, 0, valueOf(e));
        }
    }

    void run() {
        // The first triangle is open to cutting, the second is copied.
        clip.primMask = {1, 0};
        clip.run(out, in, {0, 0, 0}, {1, 0, 0}, true);
    }

    // Reads through a double, which is why the test with kBig goes to the typed store instead.
    double value(AttributeOwner owner, const char* name, int64_t element) const {
        return out.findAttribute(owner, name)->getAsDouble(element, 0);
    }

    // Lists the members in ascending element order, whatever order an ordered group holds. A
    // missing group is reported and gives an empty list.
    std::vector<int64_t> members(AttributeOwner owner, const char* name) const {
        std::vector<int64_t> result;
        const geo::ElementGroup* group = out.groupTables[static_cast<size_t>(owner)].find(name);
        EXPECT_NE(group, nullptr) << name;
        if (group) {
            for (int64_t i = 0; i < group->bits.size(); ++i) {
                if (group->contains(i)) {
                    result.push_back(i);
                }
            }
        }
        return result;
    }

    // Input and output share this table, because string attributes hold indices into it; it is
    // declared first so that it exists before both details and outlives them.
    StringsTable strings;
    geo::Detail in{&strings};
    geo::Detail out{&strings};
    LegacyClip clip;
};

TEST_F(LegacyClipTransferTest, PointValuesBlendOrComeFromTheNearerEnd) {
    setEach(AttributeOwner::Point, "f", Storage::Float, geo::kTypeInfoNone,
            [](int64_t p) { return 10.0 * p; });
    setEach(AttributeOwner::Point, "d", Storage::Double, geo::kTypeInfoNone,
            [](int64_t p) { return 10.0 * p; });
    setEach(AttributeOwner::Point, "i", Storage::Int, geo::kTypeInfoNone,
            [](int64_t p) { return 10.0 * p + 1; });
    geo::Attribute* big = in.addAttribute(AttributeOwner::Point, "big", Storage::Int64, 1, 0, nullptr);
    auto& bigValues = std::get<geo::PageAttribute<long long>>(big->values);
    for (int64_t p = 0; p < 7; ++p) {
        bigValues.set(p, 0, kBig + 2 * p);
    }
    // A string attribute stores one int per point, the index returned by addString().
    geo::Attribute* text = in.addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
    for (int64_t p = 0; p < 7; ++p) {
        std::get<geo::PageAttribute<int>>(text->values).set(p, 0, text->addString("s" + std::to_string(p)));
    }
    run();
    ASSERT_EQ(out.pointCount(), 7);
    // Output points 0 to 4 come from these input points. Points 1 and 2 are cut away, and the
    // unused point 6 stays although x = -5 is on the discarded side.
    const int64_t sources[] = {0, 3, 4, 5, 6};
    const auto& outBig =
        std::get<geo::PageAttribute<long long>>(out.findAttribute(AttributeOwner::Point, "big")->values);
    for (int64_t i = 0; i < 5; ++i) {
        // Surviving points are copied, not blended, so their values must match exactly.
        EXPECT_EQ(value(AttributeOwner::Point, "f", i), 10.0 * sources[i]) << i;
        EXPECT_EQ(value(AttributeOwner::Point, "i", i), 10.0 * sources[i] + 1) << i;
        EXPECT_EQ(outBig.get(i, 0), kBig + 2 * sources[i]) << i;
    }
    // Cut 5 runs from p2 (weight 2/3) to p0; cut 6 from p0 to p1 (weight 2/3).
    EXPECT_NEAR(value(AttributeOwner::Point, "f", 5), 20.0 * 2 / 3, 1e-5);
    EXPECT_NEAR(value(AttributeOwner::Point, "d", 5), 20.0 * 2 / 3, 1e-6);
    EXPECT_NEAR(value(AttributeOwner::Point, "f", 6), 10.0 * 2 / 3, 1e-5);
    // Integers are not blended: a mix would give about 14.3 for cut 5 and 7.7 for cut 6. Cut 5 is
    // a third of the way from p2 and takes its 21; cut 6 is two thirds of the way to p1 and takes
    // its 11.
    EXPECT_EQ(value(AttributeOwner::Point, "i", 5), 21);
    EXPECT_EQ(value(AttributeOwner::Point, "i", 6), 11);
    EXPECT_EQ(outBig.get(5, 0), kBig + 4);
    EXPECT_EQ(outBig.get(6, 0), kBig + 2);
    const geo::Attribute* outText = out.findAttribute(AttributeOwner::Point, "s");
    std::string got;
    // The output holds an index, so the text is looked up before comparing; the index alone would
    // not show which string arrived.
    ASSERT_TRUE(strings.get(std::get<geo::PageAttribute<int>>(outText->values).get(5, 0), got));
    EXPECT_EQ(got, "s2");
    ASSERT_TRUE(strings.get(std::get<geo::PageAttribute<int>>(outText->values).get(6, 0), got));
    EXPECT_EQ(got, "s1");
}

TEST_F(LegacyClipTransferTest, HalfwayCutsCopyFromTheFirstPoint) {
    // Moving p0 from x = 2 to x = 1 puts the plane exactly halfway along both cut edges, whose
    // other ends lie at x = -1.
    in.P()->setFromDouble(0, 0, 1.0);
    setEach(AttributeOwner::Point, "i", Storage::Int, geo::kTypeInfoNone, [](int64_t p) { return p; });
    run();
    ASSERT_EQ(clip.cutPoints.size(), 2u);
    EXPECT_EQ(clip.cutPoints[0].t, 0.5f);
    // On a tie the value comes from the point the cut starts from: p2 for cut 5 and p0 for cut 6.
    EXPECT_EQ(value(AttributeOwner::Point, "i", 5), 2);
    EXPECT_EQ(value(AttributeOwner::Point, "i", 6), 0);
}

TEST_F(LegacyClipTransferTest, VertexValuesFollowTheirEdgeFromTheFirstVertex) {
    setEach(AttributeOwner::Vertex, "f", Storage::Float, geo::kTypeInfoNone,
            [](int64_t v) { return 10.0 * v; });
    setEach(AttributeOwner::Vertex, "i", Storage::Int, geo::kTypeInfoNone,
            [](int64_t v) { return 10.0 * v + 1; });
    run();
    ASSERT_EQ(out.vertexCount(), 6);
    EXPECT_EQ(value(AttributeOwner::Vertex, "f", 0), 0);
    // Output vertex 1 lies two thirds of the way from vertex 0 (value 0) to vertex 1 (value 10).
    EXPECT_NEAR(value(AttributeOwner::Vertex, "f", 1), 10.0 * 2 / 3, 1e-5);
    // Output vertex 2 lies a third of the way from vertex 2 (value 20) to vertex 0 (value 0), so
    // two thirds of the 20 remain.
    EXPECT_NEAR(value(AttributeOwner::Vertex, "f", 2), 20.0 * 2 / 3, 1e-5);
    EXPECT_EQ(value(AttributeOwner::Vertex, "i", 1), 11);
    EXPECT_EQ(value(AttributeOwner::Vertex, "i", 2), 21);
    // The cut triangle has three vertices before and after, so the vertices of the copied triangle
    // keep their numbers 3 to 5.
    for (int64_t v = 3; v < 6; ++v) {
        EXPECT_EQ(value(AttributeOwner::Vertex, "f", v), 10.0 * v) << v;
    }
}

TEST_F(LegacyClipTransferTest, PrimitiveAndDetailValuesAreCopied) {
    setEach(AttributeOwner::Primitive, "p", Storage::Int64, geo::kTypeInfoNone,
            [](int64_t p) { return 100 * p + 7; });
    // The detail owner has a single element, so the loop in setEach() runs once.
    setEach(AttributeOwner::Detail, "d", Storage::Double, geo::kTypeInfoNone, [](int64_t) { return 42.5; });
    run();
    ASSERT_EQ(out.primitiveCount(), 2);
    EXPECT_EQ(value(AttributeOwner::Primitive, "p", 0), 7);
    EXPECT_EQ(value(AttributeOwner::Primitive, "p", 1), 107);
    EXPECT_EQ(value(AttributeOwner::Detail, "d", 0), 42.5);
}

// Both ends of each cut edge are in the groups, yet the cut points 5 and 6 and the cut vertices 1
// and 2 must stay outside.
TEST_F(LegacyClipTransferTest, CutElementsJoinNoGroup) {
    geo::ElementGroup* points = in.addGroup(AttributeOwner::Point, "all", false, false);
    points->setRange(0, 7, true);
    geo::ElementGroup* vertices = in.addGroup(AttributeOwner::Vertex, "allv", false, false);
    vertices->setRange(0, 6, true);
    geo::ElementGroup* prims = in.addGroup(AttributeOwner::Primitive, "second", false, false);
    prims->add(1);
    run();
    EXPECT_EQ(members(AttributeOwner::Point, "all"), (std::vector<int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(members(AttributeOwner::Vertex, "allv"), (std::vector<int64_t>{0, 3, 4, 5}));
    EXPECT_EQ(members(AttributeOwner::Primitive, "second"), (std::vector<int64_t>{1}));
}

TEST_F(LegacyClipTransferTest, OrderedGroupsKeepTheirOrder) {
    geo::ElementGroup* ordered = in.addGroup(AttributeOwner::Point, "ord", true, false);
    // Point 1 is cut away; 5, 0 and 3 become output points 3, 0 and 1, and must appear in that
    // order, not sorted.
    for (const int64_t p : {5, 1, 0, 3}) {
        ordered->add(p);
    }
    run();
    const geo::ElementGroup* got = out.groupTables[0].find("ord");
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->ordered);
    std::vector<int64_t> order;
    for (const int64_t e : got->order) {
        // Negative entries in the order list stand for no element and are skipped.
        if (e >= 0) {
            order.push_back(e);
        }
    }
    EXPECT_EQ(order, (std::vector<int64_t>{3, 0, 1}));
}

TEST_F(LegacyClipTransferTest, EdgeGroupsLoseRemovedPointsAndBadNames) {
    geo::EdgeGroup* edges = in.edgeGroups.create("e", false);
    // Edge (0, 1) goes because point 1 is removed. Edge (3, 4) becomes (1, 2), and (6, 0) becomes
    // (4, 0) in output numbers.
    edges->add(0, 1);
    edges->add(3, 4);
    edges->add(6, 0);
    // Both points of this edge survive, so only the name, which starts with a digit, can keep the
    // group out of the output.
    in.edgeGroups.create("9bad", false)->add(3, 4);
    run();
    EXPECT_EQ(out.edgeGroups.find("9bad"), nullptr);
    const geo::EdgeGroup* got = out.edgeGroups.find("e");
    ASSERT_NE(got, nullptr);
    std::vector<std::pair<int64_t, int64_t>> found;
    // The smaller point is put first, so the comparison does not depend on the direction in which
    // an edge is reported.
    got->forEachEdge([&](int64_t a, int64_t b) { found.emplace_back(std::min(a, b), std::max(a, b)); });
    EXPECT_EQ(found, (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {0, 4}}));
}

// A grid of quads cut by a slanted plane, on one thread and on all.
TEST(LegacyClipThreads, SameBitsOnOneThreadAndOnAll) {
    std::vector<uint64_t> results[2];
    for (const size_t slot : {size_t{0}, size_t{1}}) {
        // The limit holds for as long as this object lives. Declared inside the loop, it is gone
        // before the second pass, which runs with the default number of threads.
        std::optional<tbb::global_control> limit;
        if (slot == 0) {
            limit.emplace(tbb::global_control::max_allowed_parallelism, 1);
        }
        StringsTable strings;
        geo::Detail in(&strings);
        const int n = 150;
        std::vector<math::Vec3d> points;
        std::vector<curve_test::Prim> prims;
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n; ++c) {
                // Heights repeat the pattern of (r * c) % 5, so the grid is not flat.
                points.push_back({c * 0.37, r * 0.29, 0.01 * ((r * c) % 5)});
                if (r + 1 < n && c + 1 < n) {
                    const int64_t p = int64_t{r} * n + c;
                    prims.push_back({0, true, {p, p + 1, p + n + 1, p + n}});
                }
            }
        }
        curve_test::build(in, points, prims);
        geo::Attribute* f = in.addAttribute(AttributeOwner::Point, "f", Storage::Float, 1, 0, nullptr);
        geo::Attribute* uv = in.addAttribute(AttributeOwner::Vertex, "uv", Storage::Double, 2, 0, nullptr);
        for (int64_t p = 0; p < in.pointCount(); ++p) {
            f->setFromDouble(p, 0, std::sin(0.01 * static_cast<double>(p)));
        }
        for (int64_t v = 0; v < in.vertexCount(); ++v) {
            uv->setFromDouble(v, 0, 0.001 * static_cast<double>(v));
            // The remainder makes this component jump back every 1001 vertices, so it is not a
            // straight multiple of the first one.
            uv->setFromDouble(v, 1, 0.002 * static_cast<double>(v % 1001));
        }
        in.addGroup(AttributeOwner::Point, "low", false, false)->setRange(0, in.pointCount() / 3, true);
        geo::Detail out(&strings);
        LegacyClip clip;
        clip.primMask.assign(static_cast<size_t>(in.primitiveCount()), 1);
        // The plane leans against both grid directions, so it crosses the cells at many different
        // fractions of their edges.
        clip.run(out, in, {20, 20, 0}, {1, 0.7f, 0.2f}, false);
        for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Vertex}) {
            for (const auto& a : out.attributes(owner).live) {
                for (int64_t e = 0; e < out.attributes(owner).elementCount; ++e) {
                    for (int64_t c = 0; c < a->tupleSize; ++c) {
                        const double value = a->getAsDouble(e, c);
                        uint64_t word = 0;
                        // Copying the bytes compares exact bits: 0.0 and -0.0 count as different,
                        // and two equal NaN patterns as the same. A float widens to a double
                        // without loss, so float attributes are compared exactly too.
                        std::memcpy(&word, &value, sizeof word);
                        results[slot].push_back(word);
                    }
                }
            }
        }
        const geo::ElementGroup* low = out.groupTables[0].find("low");
        ASSERT_NE(low, nullptr);
        for (int64_t p = 0; p < out.pointCount(); ++p) {
            // Group membership goes into the same list, so a group that differs between the two
            // runs also fails the final comparison.
            results[slot].push_back(low->contains(p) ? 1 : 0);
        }
        // Guards against a plane that misses the grid, which would make the comparison pass
        // without any cut being tested.
        EXPECT_GT(clip.cutPoints.size(), 100u);
    }
    EXPECT_EQ(results[0], results[1]);
}

}  // namespace
}  // namespace zv
