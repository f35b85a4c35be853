/*
 * Checks how attributes of cell points are copied onto the points of pieces. A list with one cell
 * index per piece point drives the copy, and a name pattern chooses the attributes. The first test
 * covers the pattern and the choice of values, the second what happens when the pieces already
 * carry attributes of the same names. Both details share one strings table, so a string index
 * means the same text in either.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "detail_fixtures.h"
#include "geo/fracture/cell_point_attributes.h"

namespace zv::geo::fracture {
namespace {

// Two cell points with "Cd", "id", "pscale" and "tag".
void setCellPoints(Detail& cells) {
    test::setGeometry(cells, {{1, 2, 3}, {4, 5, 6}}, {});
    Attribute* cd = cells.addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 0, nullptr);
    Attribute* id = cells.addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, nullptr);
    Attribute* scale = cells.addAttribute(AttributeOwner::Point, "pscale", Storage::Double, 1, 0, nullptr);
    Attribute* tag = cells.addAttribute(AttributeOwner::Point, "tag", Storage::String, 1, 0, nullptr);
    // The values differ between the two points, so a result tells which cell it came from:
    // "pscale" is 2.5 and 5, "id" is 70 and 71, and the last component of "Cd" is 2.1 and 2.2.
    for (int64_t c = 0; c < 2; ++c) {
        for (int k = 0; k < 3; ++k) {
            cd->setFromDouble(c, k, 0.1 * static_cast<double>(c + 1) + k);
        }
        id->setFromDouble(c, 0, static_cast<double>(70 + c));
        scale->setFromDouble(c, 0, 2.5 * static_cast<double>(c + 1));
        std::get<PageAttribute<int>>(tag->values).set(c, 0, tag->addString(c == 0 ? "left" : "right"));
    }
}

// Names come out in the order of the live list, so comparing the result also checks the order in
// which attributes were added.
std::vector<std::string> attributeNames(const Detail& d, AttributeOwner owner) {
    std::vector<std::string> out;
    for (const auto& a : d.attributes(owner).live) {
        std::string name;
        d.strings()->get(a->nameId, name);
        out.push_back(name);
    }
    return out;
}

TEST(CellPointAttributesTest, CopiesMatchingAttributesExceptP) {
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    const Case cases[] = {{"*", {"P", "Cd", "id", "pscale", "tag"}},
                          {"* ^id", {"P", "Cd", "pscale", "tag"}},
                          {"P,pscale", {"P", "pscale"}},
                          {"", {"P"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        StringsTable strings;
        Detail cells(&strings);
        setCellPoints(cells);
        Detail pieces(&strings);
        test::setGeometry(pieces, {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}}, {});
        const CellAttributeSource source{&cells, &strings, 2};
        // Point 0 takes cell 1, point 1 takes cell 0, and -1 means no cell. Hence "pscale" reads
        // 5, 2.5 and 0 below, the last being the value of a newly added attribute.
        copyCellPointAttributes(source, pieces, AttributeOwner::Point, c.pattern, {1, 0, -1});
        EXPECT_EQ(attributeNames(pieces, AttributeOwner::Point), c.names);
        // "P" stays as set even where the pattern matches it; copying it would move the pieces
        // onto the cell points.
        EXPECT_EQ(pieces.P()->getAsDouble(0, 0), 9);
        const Attribute* scale = pieces.findAttribute(AttributeOwner::Point, "pscale");
        if (scale) {
            EXPECT_EQ(scale->getAsDouble(0, 0), 5);
            EXPECT_EQ(scale->getAsDouble(1, 0), 2.5);
            EXPECT_EQ(scale->getAsDouble(2, 0), 0);
        }
        if (const Attribute* tag = pieces.findAttribute(AttributeOwner::Point, "tag")) {
            std::string text;
            // A string attribute stores an index into the strings table, read here as a double and
            // cast back.
            strings.get(static_cast<int32_t>(tag->getAsDouble(0, 0)), text);
            EXPECT_EQ(text, "right");
        }
    }
}

TEST(CellPointAttributesTest, ReplacesMismatchesAndKeepsUnusedElements) {
    StringsTable strings;
    Detail cells(&strings);
    setCellPoints(cells);
    Detail pieces(&strings);
    // Point 2 is used by no primitive.
    test::setGeometry(pieces, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{{0}}, {{1}}});
    // Point 2 gets marker values that show whether an attribute was kept or replaced. "Cd" differs
    // in tuple size and "id" in storage, while "pscale" matches the source in both.
    pieces.addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 4, 0, nullptr)->setFromDouble(2, 0, 0.5);
    pieces.addAttribute(AttributeOwner::Point, "pscale", Storage::Double, 1, 0, nullptr)
        ->setFromDouble(2, 0, 9);
    pieces.addAttribute(AttributeOwner::Point, "id", Storage::Float, 1, 0, nullptr)->setFromDouble(2, 0, 9);
    // Primitive 0 lies in cell 1 and primitive 1 in cell 0; each point takes the cell of the
    // primitive using it, and the unused point 2 gets -1.
    const TrackedVector<int32_t> pointCellList = pointCells(pieces, {1, 0});
    EXPECT_EQ(std::vector<int32_t>(pointCellList.begin(), pointCellList.end()),
              (std::vector<int32_t>{1, 0, -1}));
    copyCellPointAttributes({&cells, &strings, 2}, pieces, AttributeOwner::Point, "Cd pscale id",
                            pointCellList);
    const Attribute* cd = pieces.findAttribute(AttributeOwner::Point, "Cd");
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->tupleSize, 3);
    // The replaced attribute starts from zero, so the marker 0.5 is gone.
    EXPECT_EQ(cd->getAsDouble(2, 0), 0);
    EXPECT_NEAR(cd->getAsDouble(0, 2), 2.2, 1e-6);
    // A matching attribute is written in place, so a point without a cell keeps its 9.
    EXPECT_EQ(pieces.findAttribute(AttributeOwner::Point, "pscale")->getAsDouble(2, 0), 9);
    const Attribute* id = pieces.findAttribute(AttributeOwner::Point, "id");
    EXPECT_EQ(id->storage, Storage::Int);
    EXPECT_EQ(id->getAsDouble(0, 0), 71);
    EXPECT_EQ(id->getAsDouble(2, 0), 0);
}

}  // namespace
}  // namespace zv::geo::fracture
