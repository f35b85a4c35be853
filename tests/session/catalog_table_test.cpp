/*
 * Cooks each available operator type with its default parameters and checks the size of the
 * result, then saves the graph and loads it into a second session to compare the texts. The table
 * kRows drives this: a row names the type, what to connect to it and the expected counts. A
 * separate test compares the table with the operator catalog, so a type added to one and not to
 * the other is noticed. The test body knows no operator by name; special needs belong in the row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "nodes/sop_node.h"
#include "session/graph_test_support.h"
#include "session/operator_catalog.h"

namespace zv::test {
namespace {

// One row per available catalog type. Operators that need geometry get a box
// on input 0; generators give the counts their defaults fix (-1: not checked).
struct CatalogRow {
    // Not unique by itself: null exists at both levels, so type and level together identify a row.
    const char* type;
    OperatorLevel level;
    const char* input;
    // points decides for the three of them. When it is negative the other two are not compared
    // either, so a row should give real counts for all or for none.
    int64_t points, primitives, vertices;
    // The cook of the defaults fails (a file operator without its file).
    bool defaultsFail = false;
    // The type connected to input 1, if any.
    const char* input1 = nullptr;
    // The type that feeds the input node's own input 0, if any.
    const char* inputSource = nullptr;
};

// Many counts follow from the inputs. The default box has 54 quads, hence 54 * 4 = 216 vertices on
// 56 shared points, and the grid has 81 quads on 100 points. copytopoints puts a box on each of
// the 56 points of another: 56 * 56 = 3136 points and 54 * 56 = 3024 primitives. subdivide splits
// each quad in four, giving 216. A changed default of box or grid therefore shifts many other
// rows.
const CatalogRow kRows[] = {
    {"geo", OperatorLevel::Object, nullptr, -1, -1, -1},
    {"null", OperatorLevel::Object, nullptr, -1, -1, -1},
    {"cam", OperatorLevel::Object, nullptr, -1, -1, -1},
    {"hlight", OperatorLevel::Object, nullptr, -1, -1, -1},
    {"add", OperatorLevel::Sop, nullptr, 0, 0, 0},
    {"attribblur", OperatorLevel::Sop, "grid", 100, 81, 324},
    {"attribcreate", OperatorLevel::Sop, "box", 56, 54, 216},
    {"attribdelete", OperatorLevel::Sop, "box", 56, 54, 216, false, "box"},
    {"attribpromote", OperatorLevel::Sop, "box", 56, 54, 216},
    {"attribrandomize", OperatorLevel::Sop, "box", 56, 54, 216},
    {"attribtransfer", OperatorLevel::Sop, "grid", 100, 81, 324, false, "grid"},
    {"attribwrangle", OperatorLevel::Sop, "grid", 100, 81, 324},
    {"bend", OperatorLevel::Sop, "box", 56, 54, 216},
    {"chain", OperatorLevel::Sop, "box", 336, 324, 1296, false, "circle"},
    {"blast", OperatorLevel::Sop, "box", 0, 0, 0},
    {"boolean", OperatorLevel::Sop, "box", 266, 288, 1104, false, "sphere"},
    {"box", OperatorLevel::Sop, nullptr, 56, 54, 216},
    {"carve", OperatorLevel::Sop, "box", 110, 54, 270},
    {"circle", OperatorLevel::Sop, nullptr, 12, 1, 12},
    {"clip", OperatorLevel::Sop, "box", 40, 33, 132},
    {"color", OperatorLevel::Sop, "box", 56, 54, 216},
    {"color_gradient", OperatorLevel::Sop, "box", 56, 54, 216},
    {"connectivity", OperatorLevel::Sop, "box", 56, 54, 216},
    {"convertmeta", OperatorLevel::Sop, "box", 56, 54, 216},
    {"copytopoints", OperatorLevel::Sop, "box", 3136, 3024, 12096, false, "box"},
    {"copyxform", OperatorLevel::Sop, "box", 112, 108, 432},
    {"dissolve", OperatorLevel::Sop, "box", 0, 0, 0},
    {"distancealonggeometry", OperatorLevel::Sop, "grid", 100, 81, 324},
    {"file", OperatorLevel::Sop, nullptr, -1, -1, -1, true},
    {"fit", OperatorLevel::Sop, "box", 216, 54, 216},
    {"fuse", OperatorLevel::Sop, "box", 56, 54, 216},
    {"grid", OperatorLevel::Sop, nullptr, 100, 81, 324},
    {"groupcreate", OperatorLevel::Sop, "box", 56, 54, 216},
    {"groupdelete", OperatorLevel::Sop, "box", 56, 54, 216},
    {"grouprange", OperatorLevel::Sop, "box", 56, 54, 216},
    {"hole", OperatorLevel::Sop, "box", 56, 54, 216},
    {"join", OperatorLevel::Sop, "grid", 325, 1, 325},
    {"maps_baker", OperatorLevel::Sop, "texture", 100, 81, 324, false, nullptr, "grid"},
    {"matchsize", OperatorLevel::Sop, "box", 56, 54, 216},
    {"measure", OperatorLevel::Sop, "box", 56, 54, 216},
    {"merge", OperatorLevel::Sop, nullptr, 0, 0, 0},
    {"metaball", OperatorLevel::Sop, nullptr, 1, 0, 0},
    {"mountain", OperatorLevel::Sop, "grid", 100, 81, 324},
    {"normal", OperatorLevel::Sop, "box", 56, 54, 216},
    {"null", OperatorLevel::Sop, "box", 56, 54, 216},
    {"object_merge", OperatorLevel::Sop, nullptr, 0, 0, 0},
    {"orientalongcurve", OperatorLevel::Sop, "circle", 12, 1, 12},
    {"output", OperatorLevel::Sop, "box", 56, 54, 216},
    {"pathdeform", OperatorLevel::Sop, "box", 56, 54, 216, false, "circle"},
    {"peak", OperatorLevel::Sop, "grid", 100, 81, 324},
    {"pointsfromvolume", OperatorLevel::Sop, "box", 1331, 0, 0},
    {"polybevel", OperatorLevel::Sop, "box", 216, 218, 864},
    {"polyextrude", OperatorLevel::Sop, "box", 56, 54, 216},
    {"polyreduce", OperatorLevel::Sop, "box", 56, 54, 216},
    {"polywire", OperatorLevel::Sop, "box", 864, 1504, 4944},
    {"ray", OperatorLevel::Sop, "grid", 100, 81, 324, false, "grid"},
    {"remesh", OperatorLevel::Sop, "box", 204, 404, 1212},
    {"resample", OperatorLevel::Sop, "grid", 3645, 81, 3645},
    {"reverse", OperatorLevel::Sop, "grid", 100, 81, 324},
    {"revolve", OperatorLevel::Sop, "circle", 144, 144, 576},
    {"scatter", OperatorLevel::Sop, "grid", 1000, 0, 0},
    {"skin", OperatorLevel::Sop, "grid", 324, 320, 1280},
    {"smooth", OperatorLevel::Sop, "box", 56, 54, 216},
    {"sphere", OperatorLevel::Sop, nullptr, 266, 288, 1104},
    {"splitpoints", OperatorLevel::Sop, "grid", 324, 81, 324},
    {"subdivide", OperatorLevel::Sop, "box", 218, 216, 864},
    {"subnet", OperatorLevel::Sop, nullptr, 0, 0, 0},
    {"sweep", OperatorLevel::Sop, "grid", 3888, 3888, 15552, false, "circle"},
    {"switch", OperatorLevel::Sop, "box", 56, 54, 216},
    {"texture", OperatorLevel::Sop, "grid", 100, 81, 324},
    {"thicken", OperatorLevel::Sop, "grid", 200, 198, 792},
    {"torus", OperatorLevel::Sop, nullptr, 288, 288, 1152},
    {"toy", OperatorLevel::Sop, nullptr, 32000, 63976, 191928},
    {"tube", OperatorLevel::Sop, nullptr, 24, 12, 48},
    {"voronoifracture", OperatorLevel::Sop, "box", -1, -1, -1, false, "box"},
    {"xform", OperatorLevel::Sop, "box", 56, 54, 216},
};

// Comparing two sets catches both a type without a row and a row whose type is gone. Catalog
// entries without a factory can't be made and are left out. A row entered twice would vanish in
// the set, but it would clash later, as both copies get the same test name.
TEST(CatalogTable, HasOneRowForEveryAvailableType) {
    std::set<std::pair<std::string, OperatorLevel>> available;
    for (const OperatorType& type : operatorTypes()) {
        if (type.factory) {
            available.emplace(type.name, type.level);
        }
    }
    std::set<std::pair<std::string, OperatorLevel>> rows;
    for (const CatalogRow& row : kRows) {
        rows.emplace(row.type, row.level);
    }
    EXPECT_EQ(rows, available);
}

// WithParamInterface adds GetParam() without a second testing::Test base, which the fixture
// already has through GraphTest.
class CatalogTableTest : public GraphTest, public testing::WithParamInterface<CatalogRow> {};

TEST_P(CatalogTableTest, CooksItsDefaultsAndRoundTripsThroughADocument) {
    const CatalogRow& row = GetParam();
    const bool object = row.level == OperatorLevel::Object;
    // Objects are made directly under id 0, whereas SOPs need a geometry object around them, which
    // also changes the path expected in the saved document.
    const int32_t parent = object ? 0 : geo("geo1");
    const int32_t id = create(parent, row.type, "node1");
    ASSERT_GE(id, 0);
    if (row.input) {
        const int32_t input = create(parent, row.input, "input1");
        ASSERT_EQ(session.connectInput(id, 0, input, 0), Result::Success);
        // The source feeds the input node and not the tested one. For maps_baker this gives the
        // chain grid, texture, maps_baker.
        if (row.inputSource) {
            const int32_t source = create(parent, row.inputSource, "source1");
            ASSERT_EQ(session.connectInput(input, 0, source, 0), Result::Success);
        }
    }
    if (row.input1) {
        const int32_t input = create(parent, row.input1, "input2");
        ASSERT_EQ(session.connectInput(id, 1, input, 0), Result::Success);
    }
    // Waits for the cook to end, as the output read below exists only after it. A type marked
    // defaultsFail has to fail; a success there is an error too.
    EXPECT_EQ(cookAndWait(id), static_cast<int32_t>(row.defaultsFail ? CookState::Failed : CookState::Done));

    if (row.points >= 0) {
        // Rows with counts must be SOPs, since other nodes give a null pointer here and stop the
        // test.
        const auto* sop = dynamic_cast<const SopNode*>(session.getNode(id));
        ASSERT_NE(sop, nullptr);
        const geo::Detail* out = sop->outputGeo(0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->pointCount(), row.points);
        EXPECT_EQ(out->primitiveCount(), row.primitives);
        EXPECT_EQ(out->vertexCount(), row.vertices);
    }

    const std::string saved = document();
    const std::string path = object ? "/obj/node1" : "/obj/geo1/node1";
    // Shows that the node really is in the document. Otherwise two texts that both lack it would
    // compare equal below.
    EXPECT_NE(saved.find("\"path\": \"" + path + "\""), std::string::npos) << saved;
    // The fresh session shares no nodes with the first, so what it saves can come only from the
    // loaded text. Equal texts mean that the load lost or changed nothing that the document
    // records.
    Session other(8);
    ASSERT_EQ(loadGraph(other, saved, false), Result::Success) << saved;
    EXPECT_EQ(document(other), saved);
}

INSTANTIATE_TEST_SUITE_P(Types, CatalogTableTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<CatalogRow>& info) {
                             // The prefix keeps the two null rows apart as obj_null and sop_null.
                             // Test names may hold only letters, digits and underscores, so a type
                             // name with another character would need replacing here.
                             return std::string(info.param.level == OperatorLevel::Object ? "obj_" : "sop_") +
                                    info.param.type;
                         });

}  // namespace
}  // namespace zv::test
