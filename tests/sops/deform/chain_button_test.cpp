/*
 * Presses buttons on a Chain node and checks the list of per-class weights that results. The
 * fixture wires a source node into input 0; a table row then shapes that source, picks how classes
 * are found and states the piece names and weights expected afterwards. One node serves the whole
 * table, so the loop restores connection, geometry, class method and instances before a row's own
 * setup runs. With geometry to read, the button makes the instance count match the classes found;
 * without it, the list stays as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "geo/deform/chain_test_geometry.h"
#include "nodes/params/parm_reads.h"
#include "sops/deform/chain.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;

// Members are public because the table's lambdas reach them through a ChainButtonTest reference,
// which protected access from the derived test class would not permit.
class ChainButtonTest : public testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    params::ParmsList& list() { return node.parms(); }
    geo::Detail& geometry() { return *source.output(); }

    // Weight n becomes 0.1 n, so weight2 is 0.2. That differs from the 1 a newly added instance
    // gets, which lets the table tell kept weights from new ones. A count of 0 just empties the
    // list.
    void setInstances(int32_t count) {
        for (int32_t i = 0; i < list().count(); ++i) {
            if (list().templateAt(i)->name == "numweights") {
                ASSERT_TRUE(list().setInstanceCount(i, count));
            }
        }
        for (int32_t n = 1; n <= count; ++n) {
            sop_test::setParm(node, ("weight" + std::to_string(n)).c_str(), 0, 0.1 * n);
        }
    }

    void byAttribute(const char* name) {
        sop_test::setParm(node, "geoclassmethod", 0, 1);
        sop_test::setText(node, "classattrib", name);
    }

    int64_t instanceCount() { return params::readInt(list(), "numweights"); }

    StringsTable strings;
    sop_test::SourceSop source{&strings, 7};
    Chain node{1, TrackedString("chain1"), &strings, 0};
};

TEST_F(ChainButtonTest, FillsOneWeightPerClass) {
    const struct {
        const char* what;
        std::function<void(ChainButtonTest&)> setup;
        int32_t before;
        const char* button;
        // Expected piece names in instance order; the size is also the expected instance count.
        std::vector<std::string> pieces;
        // Existing instances keep 0.1 n, new ones have 1.
        std::vector<double> weights;
    } cases[] = {
        {"unconnected input",
         [](ChainButtonTest& t) { t.node.disconnect(0); },
         2,
         "initpieceweights",
         {"1", "2"},
         {0.1, 0.2}},
        {"input without geometry",
         [](ChainButtonTest& t) { t.source.setHasGeometry(false); },
         2,
         "initpieceweights",
         {"1", "2"},
         {0.1, 0.2}},
        {"another button",
         [](ChainButtonTest& t) {
             // This triangle would give one class, so two untouched instances prove that the
             // button name, one letter short, matched nothing.
             chain_test::buildPolygons(t.geometry(), 3, {{0, 1, 2}});
         },
         2,
         "initpieceweight",
         {"1", "2"},
         {0.1, 0.2}},
        {"three pieces by connectivity",
         [](ChainButtonTest& t) {
             chain_test::buildPolygons(t.geometry(), 9, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
         },
         1,
         "initpieceweights",
         {"0", "1", "2"},
         {0.1, 1, 1}},
        {"loose points before the pieces count as classes",
         [](ChainButtonTest& t) {
             // Points 0 and 1 belong to no polygon, so they make two classes and the triangle a
             // third.
             chain_test::buildPolygons(t.geometry(), 5, {{2, 3, 4}});
         },
         0,
         "initpieceweights",
         {"0", "1", "2"},
         {1, 1, 1}},
        {"no primitives",
         [](ChainButtonTest& t) { chain_test::buildPolygons(t.geometry(), 4, {}); },
         2,
         "initpieceweights",
         {},
         {}},
        {"integer point attribute in numeric order",
         [](ChainButtonTest& t) {
             chain_test::buildPolygons(t.geometry(), 4, {{0, 1, 2, 3}});
             // The repeated 3 yields one class, and 10 comes after 3, where text order would put
             // it before.
             chain_test::setNumbers(t.geometry(), AttributeOwner::Point, "cls", Storage::Int, {3, 1, 3, 10});
             t.byAttribute("cls");
         },
         0,
         "initpieceweights",
         {"1", "3", "10"},
         {1, 1, 1}},
        {"string primitive attribute in byte order",
         [](ChainButtonTest& t) {
             chain_test::buildPolygons(t.geometry(), 3, {{0}, {1}, {2}, {0, 1}});
             chain_test::setTexts(t.geometry(), AttributeOwner::Primitive, "cls", {"b", "a", "b", "ab"});
             t.byAttribute("cls");
         },
         0,
         "initpieceweights",
         {"a", "ab", "b"},
         {1, 1, 1}},
        {"float attribute truncated",
         [](ChainButtonTest& t) {
             chain_test::buildPolygons(t.geometry(), 2, {{0, 1}});
             // Truncation goes toward zero: 1.7 gives 1 and -0.5 gives 0, where rounding down
             // would give -1.
             chain_test::setNumbers(t.geometry(), AttributeOwner::Point, "cls", Storage::Float, {1.7, -0.5});
             t.byAttribute("cls");
         },
         0,
         "initpieceweights",
         {"0", "1"},
         {1, 1}},
        {"point attribute before primitive attribute",
         [](ChainButtonTest& t) {
             chain_test::buildPolygons(t.geometry(), 2, {{0, 1}});
             chain_test::setNumbers(t.geometry(), AttributeOwner::Point, "cls", Storage::Int, {4, 5});
             chain_test::setNumbers(t.geometry(), AttributeOwner::Primitive, "cls", Storage::Int, {9});
             t.byAttribute("cls");
         },
         0,
         "initpieceweights",
         {"4", "5"},
         {1, 1}},
        {"missing attribute",
         [](ChainButtonTest& t) {
             chain_test::buildPolygons(t.geometry(), 3, {{0, 1, 2}});
             t.byAttribute("nothing");
         },
         3,
         "initpieceweights",
         {},
         {}},
        {"five instances cut to two keep their weights",
         [](ChainButtonTest& t) {
             // Two classes remain, so instances 3 to 5 go while 1 and 2 keep 0.1 and 0.2 and take
             // the sorted names.
             chain_test::buildPolygons(t.geometry(), 2, {{0}, {1}});
             chain_test::setTexts(t.geometry(), AttributeOwner::Primitive, "cls", {"stud", "link"});
             t.byAttribute("cls");
         },
         5,
         "initpieceweights",
         {"link", "stud"},
         {0.1, 0.2}},
    };
    for (const auto& c : cases) {
        ChainButtonTest& t = *this;
        // Undo what earlier rows may have changed. The attribute name can stay, since the rows
        // that switch to method 1 set it themselves.
        t.node.connect(0, &t.source, 0);
        t.source.setHasGeometry(true);
        sop_test::setParm(node, "geoclassmethod", 0, 0);
        chain_test::buildPolygons(geometry(), 0, {});
        // Dropping to 0 first discards piece names written by the previous row, so recreated
        // instances start with their defaults, "1" and "2" for two.
        setInstances(0);
        setInstances(c.before);
        c.setup(t);
        // The second press must change nothing: weights set to 1 by the first now count as
        // existing and are kept.
        for (int pass = 0; pass < 2; ++pass) {
            node.pressButton(c.button);
            ASSERT_EQ(instanceCount(), static_cast<int64_t>(c.pieces.size())) << c.what;
            for (size_t n = 1; n <= c.pieces.size(); ++n) {
                const std::string suffix = std::to_string(n);
                EXPECT_EQ(params::readText(list(), ("piece" + suffix).c_str()), c.pieces[n - 1].c_str())
                    << c.what << " " << n;
                EXPECT_DOUBLE_EQ(params::readFloat(list(), ("weight" + suffix).c_str()), c.weights[n - 1])
                    << c.what << " " << n;
            }
            // With two pieces expected, "piece3" must not exist, so the surplus parameters are
            // gone and not merely left out of the count.
            EXPECT_EQ(list().findParm(("piece" + std::to_string(c.pieces.size() + 1)).c_str()), nullptr)
                << c.what;
        }
    }
}

TEST_F(ChainButtonTest, NullNameDoesNothing) {
    chain_test::buildPolygons(geometry(), 3, {{0, 1, 2}});
    node.pressButton(nullptr);
    EXPECT_EQ(instanceCount(), 0);
}

}  // namespace
}  // namespace zv
