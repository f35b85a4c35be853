/*
 * Checks that compact() gives memory back without changing what a reader can see. The tests fill a
 * container through build(), cut it down with shrink() or to nothing, and compact it. Where values
 * matter, readBack() and signatureOf() record the state after the cut and before compacting, since
 * the cut itself changes both, and the same state must come out afterwards. Further checks hold
 * the capacities to the smaller counts and make sure that the container can still grow, take
 * members and share pages with a copy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "detail_test_support.h"

namespace zv::geo {
namespace {

using testing::ContainerTest;

class CompactTest : public ContainerTest {
protected:
    // 20000 points fill 19 pages of 1024 and part of a twentieth, so cutting down to 700 points
    // leaves 19 pages to give back.
    static constexpr int64_t kPoints = 20000;
    static constexpr int64_t kPrimitives = 20000;

    // A container of kPoints points with distinct "P" and attributes of every
    // owner, one triangle or curve per primitive, ordered and unordered
    // groups with scattered members and an edge group of kPoints edges.
    void build(Detail& d) {
        d.setPointCount(kPoints);
        Attribute* p = d.P();
        Attribute* id = d.addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, nullptr);
        // Each point gets its own x, y and z, so a value read from the wrong point or page shows
        // up in a comparison.
        for (int64_t i = 0; i < kPoints; ++i) {
            p->setFromDouble(i, 0, static_cast<double>(i));
            p->setFromDouble(i, 1, 0.5 * static_cast<double>(i));
            p->setFromDouble(i, 2, -static_cast<double>(i));
            id->setFromDouble(i, 0, static_cast<double>(i % 97));
        }

        d.setVertexAndPrimitiveCounts(3 * kPrimitives, kPrimitives);
        Attribute* uv = d.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 2, 0, nullptr);
        Attribute* weight =
            d.addAttribute(AttributeOwner::Primitive, "weight", Storage::Double, 1, 0, nullptr);
        d.addAttribute(AttributeOwner::Detail, "scale", Storage::Double, 1, 0, nullptr)
            ->setFromDouble(0, 0, 2.5);
        const double knots[6] = {0, 0, 0, 1, 1, 1};
        for (int64_t v = 0; v < 3 * kPrimitives; ++v) {
            d.setVertexPoint(v, (v * 13) % kPoints);
            uv->setFromDouble(v, 1, static_cast<double>(v) / 7);
        }
        for (int64_t q = 0; q < kPrimitives; ++q) {
            // One primitive in a hundred is a curve, 200 in all, of which 3, 103, 203, 303 and 403
            // remain after shrink(). Three vertices with order 3 take six knots.
            if (q % 100 == 3) {
                d.setCurvePrimitive(q, 1, 3 * q, 3, false, 3, knots, 6);
            } else {
                d.setPrimitive(q, 3 * q, 3, q % 2 == 0);
            }
            weight->setFromDouble(q, 0, static_cast<double>(q) * 0.25);
        }

        ElementGroup* picked = d.addGroup(AttributeOwner::Point, "picked", true, false);
        ElementGroup* corners = d.addGroup(AttributeOwner::Vertex, "corners", false, false);
        ElementGroup* faces = d.addGroup(AttributeOwner::Primitive, "faces", true, true);
        // The factors share no divisor with the counts they wrap around, so the 8000 members of
        // each group are distinct and come in scattered order; "picked" starts with 0, 7919,
        // 15838, 3757.
        for (int64_t i = 0; i < 8000; ++i) {
            picked->add((i * 7919) % kPoints);
            corners->add((i * 31) % (3 * kPrimitives));
            faces->add((i * 4001) % kPrimitives);
        }
        picked->remove(7919);  // a hole left in the order

        EdgeGroup* seams = d.edgeGroups.create("seams", false);
        // Modulo 20000, 17 * i + 5 never equals i and never gives an earlier pair the other way
        // round, so each step adds a new edge: 0-5, 1-22, 2-39 and so on.
        for (int64_t i = 0; i + 1 < kPoints; ++i) {
            seams->add(i, (i * 17 + 5) % kPoints);
        }
    }

    // The 1500 vertices left are exactly those of the first 500 primitives, since primitive q
    // starts at vertex 3 * q. The capacity checks rest on these counts: points and primitives need
    // one page of 1024, vertices two.
    void shrink(Detail& d) {
        d.setPointCount(700);
        d.setVertexAndPrimitiveCounts(1500, 500);
    }

    // Everything a reader can see: values of every live attribute and
    // topology table, group members, order and positions, edges.
    static std::vector<double> readBack(const Detail& d) {
        // Everything goes into one flat list of doubles, so two states compare with a single ==.
        // Name ids, holes and table sizes are included, so a moved or missing item changes the
        // list even where its values are equal.
        std::vector<double> out;
        for (const AttributeSet& set : d.attributeSets) {
            for (const TrackedPtr<Attribute>& a : set.live) {
                out.push_back(a->nameId);
                for (int64_t e = 0; e < set.elementCount; ++e) {
                    for (int64_t c = 0; c < a->tupleSize; ++c) {
                        out.push_back(a->getAsDouble(e, c));
                    }
                }
            }
        }
        for (const PageAttribute<long long>* table :
             {&d.vertexPoint, &d.primStart, &d.primVertexCount, &d.primClosed, &d.primKind, &d.primOrder,
              &d.primKnotStart, &d.primKnotCount}) {
            out.push_back(static_cast<double>(table->size()));
            for (int64_t i = 0; i < table->size(); ++i) {
                out.push_back(static_cast<double>(table->get(i, 0)));
            }
        }
        for (int64_t i = 0; i < d.knots.size(); ++i) {
            out.push_back(d.knots.get(i, 0));
        }
        for (const GroupTable& table : d.groupTables) {
            for (const TrackedPtr<ElementGroup>& g : table.live) {
                out.push_back(g->nameId);
                for (int64_t i = 0; i < g->bits.size(); ++i) {
                    out.push_back(g->contains(i) ? 1 : 0);
                }
                out.push_back(static_cast<double>(g->holes));
                out.insert(out.end(), g->order.begin(), g->order.end());
                // Testing ordered in the loop condition makes an unordered group add no positions.
                for (int64_t i = 0; g->ordered && i < g->positions.size(); ++i) {
                    out.push_back(static_cast<double>(g->positions.get(i, 0)));
                }
            }
        }
        for (const TrackedPtr<EdgeGroup>& g : d.edgeGroups.live) {
            out.push_back(g->nameId());
            for (const EdgeGroup::Edge& e : g->edges()) {
                out.push_back(static_cast<double>(e.a));
                out.push_back(static_cast<double>(e.b));
            }
        }
        return out;
    }

    // The words include data ids, so an equal signature also shows that compacting did not mark a
    // table as changed.
    static Signature signatureOf(const Detail& d) {
        Signature words;
        d.signature(words);
        return words;
    }
};

TEST_F(CompactTest, ShrunkContainerGivesBackCapacityAndReadsTheSame) {
    Detail d(&strings);
    build(d);
    shrink(d);
    const std::vector<double> before = readBack(d);
    const Signature signature = signatureOf(d);
    // Read after both snapshots exist, so the memory they hold does not enter the difference.
    const uint64_t live = MemoryTracker::liveBytes();

    d.compact();

    // "P" alone gives back 19 data pages of 1024 float triples.
    EXPECT_GE(live - MemoryTracker::liveBytes(), 19 * 1024 * 3 * sizeof(float));
    EXPECT_TRUE(readBack(d) == before) << "a value, member, order or edge changed";
    EXPECT_EQ(signatureOf(d), signature);

    // Capacities round up to whole pages: 700 points take 1024, 1500 vertices take 2048 and 500
    // primitives take 1024.
    EXPECT_EQ(std::get<PageAttribute<float>>(d.P()->values).capacity(), 1024);
    EXPECT_EQ(d.vertexPoint.capacity(), 2048);
    EXPECT_EQ(d.primKnotCount.capacity(), 1024);
    for (const GroupTable& table : d.groupTables) {
        for (const TrackedPtr<ElementGroup>& g : table.live) {
            // The capacity is counted in units larger than one bit, since the 1500 vertices of
            // "corners" must fit in 32 of them.
            EXPECT_LE(g->bits.capacity(), 2 * 16) << g->nameId;
            // The order may keep some slack, up to its own length and 1024 entries more, whereas
            // the edge list below must fit exactly.
            EXPECT_LE(g->order.capacity(), 2 * g->order.size() + 1024) << g->nameId;
            if (g->ordered) {
                EXPECT_LE(g->positions.capacity(), 2048) << g->nameId;
            }
        }
    }
    const EdgeGroup& seams = *d.edgeGroups.live[0];
    EXPECT_EQ(seams.edges().capacity(), seams.edges().size());
}

TEST_F(CompactTest, CompactedContainerKeepsWorking) {
    Detail d(&strings);
    build(d);
    shrink(d);
    d.compact();

    ElementGroup* picked = d.groupTables[0].find("picked");
    ASSERT_NE(picked, nullptr);
    const std::size_t length = picked->order.size();
    // Point 699 is the last one kept and may already be a member. Adding a member again must not
    // lengthen the order, so the expected length depends on this.
    const bool member = picked->contains(699);
    picked->add(699);
    EXPECT_EQ(picked->order.size(), length + (member ? 0 : 1));
    // The two tables must agree: a member's position is its index in order.
    EXPECT_EQ(picked->order[static_cast<std::size_t>(picked->positions.get(699, 0))], 699);

    // Grows back over the points that were cut. Point 699 keeps its z, while later points must
    // read zero and not the 700 or 9999.5 that build() once wrote there.
    d.setPointCount(kPoints);
    EXPECT_EQ(d.P()->getAsDouble(699, 2), -699.0);
    EXPECT_EQ(d.P()->getAsDouble(700, 0), 0.0);
    EXPECT_EQ(d.P()->getAsDouble(kPoints - 1, 1), 0.0);
    EXPECT_FALSE(picked->contains(kPoints - 1));
    picked->add(kPoints - 1);
    EXPECT_EQ(picked->positions.get(kPoints - 1, 0), static_cast<long long>(picked->order.size()) - 1);

    EdgeGroup& seams = *d.edgeGroups.live[0];
    EXPECT_TRUE(seams.contains(1, 22));
    // An edge has no direction: build() made 1-22 from 17 * 1 + 5, and removing 22-1 takes the
    // same edge away.
    EXPECT_TRUE(seams.remove(22, 1));
    EXPECT_FALSE(seams.contains(1, 22));
    EXPECT_TRUE(seams.add(5000, 6000));
    EXPECT_TRUE(seams.contains(6000, 5000));
}

TEST_F(CompactTest, CompactedCopyLeavesItsSourceAlone) {
    Detail source(&strings);
    build(source);
    const std::vector<double> sourceValues = readBack(source);
    {
        Detail output(&strings);
        // After the assignment both containers share pages, so compacting the copy may let go of a
        // page but must not free or change it for the source.
        output = source;
        shrink(output);
        const std::vector<double> before = readBack(output);
        const Signature signature = signatureOf(output);

        output.compact();

        EXPECT_TRUE(readBack(output) == before);
        EXPECT_EQ(signatureOf(output), signature);
    }
    // Compared after the copy is destroyed, so its release of the shared pages is covered as well.
    EXPECT_TRUE(readBack(source) == sourceValues) << "the source lost pages it shared";
}

TEST_F(CompactTest, EmptiedContainerDropsItsTables) {
    Detail d(&strings);
    build(d);
    d.setVertexAndPrimitiveCounts(0, 0);
    d.setPointCount(0);
    const Signature signature = signatureOf(d);

    d.compact();

    EXPECT_EQ(signatureOf(d), signature);
    // A null table means that the page table itself is gone, not just the pages it pointed to.
    EXPECT_EQ(d.vertexPoint.table(), nullptr);
    EXPECT_EQ(d.primStart.table(), nullptr);
    for (const GroupTable& table : d.groupTables) {
        for (const TrackedPtr<ElementGroup>& g : table.live) {
            // The groups stay live without storage, so "picked" can be found again below and take
            // a new member.
            EXPECT_EQ(g->bits.capacity(), 0);
            EXPECT_EQ(g->memberCount(), 0);
        }
    }
    // The single element of the Detail owner does not depend on the counts set to zero, so its
    // value outlives the emptying.
    EXPECT_EQ(d.attributes(AttributeOwner::Detail).find("scale")->getAsDouble(0, 0), 2.5);

    d.setPointCount(3);
    d.setVertexAndPrimitiveCounts(3, 1);
    d.setPrimitive(0, 0, 3, true);
    EXPECT_EQ(d.primitiveInfo(0).vertexCount, 3);
    // build() gave vertex 2 the point 26, so reading 0 shows that the regrown table starts from
    // defaults.
    EXPECT_EQ(d.vertexPoint.get(2, 0), 0);
    d.groupTables[0].find("picked")->add(2);
    EXPECT_TRUE(d.groupTables[0].find("picked")->contains(2));
}

}  // namespace
}  // namespace zv::geo
