/*
 * Checks the functions that turn working attributes into named integer outputs and those that
 * strip working attributes and groups from a geometry. The table-driven output tests rebuild the
 * fixture's detail for each case, add the working data, call one function and read the result
 * through values. They rely on the rebuild to discard the previous case's attributes, because some
 * cases expect no source to be present. The last test uses a separate library for each case and
 * checks which groups survive for bending and fusing.
 */
#include "geo/deform/chain_outputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "geo/deform/chain_test_geometry.h"

namespace zv::geo::deform {
namespace {

using chain_test::buildPolygons;
using chain_test::setNumbers;

class ChainOutputsTest : public testing::Test {
protected:
    // Returns an empty vector when the attribute is missing, so an expected {} means it was not
    // created, whereas a row of zeros means it was created and filled.
    std::vector<double> values(const char* name) {
        std::vector<double> out;
        if (const Attribute* a = d.findAttribute(AttributeOwner::Point, name)) {
            for (int64_t p = 0; p < d.pointCount(); ++p) {
                out.push_back(a->getAsDouble(p, 0));
            }
        }
        return out;
    }

    StringsTable strings;
    Detail d{&strings};
};

TEST_F(ChainOutputsTest, CurveNumbersOfTheInput) {
    struct Case {
        const char* label;
        bool withCurves;
        std::vector<double> curves;
        const char* name;
        std::vector<double> expected;
    };
    // The working value is truncated and used as an index into numbers: 2.7 becomes 2 and yields
    // 9. The values -1 and 3 fall outside the three entries and yield 0, and without the working
    // attribute the output still exists with 0 for each point.
    const Case cases[] = {
        {"second curve is primitive 5", true, {0, 1, 1, 2.7}, "curvenum", {2, 5, 5, 9}},
        {"outside the list", true, {-1, 3, 1, 0}, "curvenum", {0, 0, 5, 2}},
        {"no curve numbers", false, {}, "curvenum", {0, 0, 0, 0}},
        {"empty name", true, {0, 1, 1, 1}, "", {}},
    };
    const TrackedVector<int64_t> numbers = {2, 5, 9};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        buildPolygons(d, 4, {});
        if (c.withCurves) {
            setNumbers(d, AttributeOwner::Point, "__curve_num_chain", Storage::Float, c.curves);
        }
        writeCurveNumbers(d, c.name, numbers);
        EXPECT_EQ(values(c.name), c.expected);
        if (*c.name) {
            EXPECT_EQ(d.findAttribute(AttributeOwner::Point, c.name)->storage, Storage::Int);
        }
    }
}

TEST_F(ChainOutputsTest, SpotIndices) {
    struct Case {
        const char* label;
        bool withIndex;
        const char* name;
        std::vector<double> expected;
    };
    // Conversion goes toward zero, so 0.5, 1.9 and -2.2 become 0, 1 and -2; rounding down would
    // give -3. Unlike the curve numbers, a missing source here creates no output attribute.
    const Case cases[] = {
        {"copied and truncated", true, "spot", {0, 1, -2}},
        {"no index", false, "spot", {}},
        {"empty name", true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        buildPolygons(d, 3, {});
        if (c.withIndex) {
            setNumbers(d, AttributeOwner::Point, "__index", Storage::Float, {0.5, 1.9, -2.2});
        }
        writeSpotIndices(d, c.name);
        EXPECT_EQ(values(c.name), c.expected);
    }
    // The output name equals the source name here. Storage must remain Float, which shows that the
    // source is not replaced by an integer attribute of the same name.
    buildPolygons(d, 3, {});
    setNumbers(d, AttributeOwner::Point, "__index", Storage::Float, {0.5, 1.9, -2.2});
    writeSpotIndices(d, "__index");
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "__index")->storage, Storage::Float);
}

TEST_F(ChainOutputsTest, WorkingNamesAreRemovedAndOthersKept) {
    buildPolygons(d, 2, {{0, 1}});
    const std::vector<std::string> points = {"__class",       "__chunklen",  "__fuse_match_attrib",
                                             "__guide_geo",   "__modfactor", "__tangent",
                                             "__type",        "__curvelen",  "__upos",
                                             "__rigid_piece", "__index",     "__curve_num_chain"};
    const std::vector<std::string> prims = {"__class",          "__class_str_unique", "__class_bbox_width",
                                            "__class_raw",      "__weight",           "__class_bbox_offset",
                                            "__curve_num_chain"};
    const std::vector<std::string> groups = {"__pts",        "__prims",    "__tmp_group",  "__rigid_group",
                                             "__fuse_group", "__fuse_end", "__fuse_start", "__bounds_group"};
    for (const std::string& name : points) {
        setNumbers(d, AttributeOwner::Point, name.c_str(), Storage::Int, {1, 2});
    }
    for (const std::string& name : prims) {
        setNumbers(d, AttributeOwner::Primitive, name.c_str(), Storage::Int, {1});
    }
    setNumbers(d, AttributeOwner::Point, "keep", Storage::Int, {1, 2});
    // Same name as a removed one but on vertices: the cleanup covers points and primitives, so
    // this attribute must survive.
    setNumbers(d, AttributeOwner::Vertex, "__class", Storage::Int, {1, 2});
    for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Primitive}) {
        for (const std::string& name : groups) {
            ASSERT_NE(d.addGroup(owner, name, false, false), nullptr) << name;
        }
        ASSERT_NE(d.addGroup(owner, "mine", false, false), nullptr);
    }
    removeWorkingNames(d);
    for (const std::string& name : points) {
        EXPECT_EQ(d.findAttribute(AttributeOwner::Point, name), nullptr) << name;
    }
    for (const std::string& name : prims) {
        EXPECT_EQ(d.findAttribute(AttributeOwner::Primitive, name), nullptr) << name;
    }
    // Point groups are in table 0 and primitive groups in table 2, matching the two owners filled
    // above.
    for (const size_t table : {size_t{0}, size_t{2}}) {
        for (const std::string& name : groups) {
            EXPECT_EQ(d.groupTables[table].find(name), nullptr) << name;
        }
        EXPECT_NE(d.groupTables[table].find("mine"), nullptr);
    }
    EXPECT_NE(d.findAttribute(AttributeOwner::Point, "keep"), nullptr);
    EXPECT_NE(d.findAttribute(AttributeOwner::Vertex, "__class"), nullptr);
}

TEST_F(ChainOutputsTest, UnreadWorkingGroupsLeaveBeforeTheCopy) {
    struct Case {
        const char* label;
        bool bending;
        bool fusing;
        std::vector<std::string> kept;
    };
    // The kept lists apply to both owners. Bending holds back __rigid_group and fusing holds back
    // __fuse_group; the two flags act independently, so with both set both groups stay.
    const Case cases[] = {
        {"neither", false, false, {}},
        {"bending", true, false, {"__rigid_group"}},
        {"fusing", false, true, {"__fuse_group"}},
        {"both", true, true, {"__rigid_group", "__fuse_group"}},
    };
    const std::vector<std::string> groups = {"__pts",        "__prims",    "__tmp_group",  "__rigid_group",
                                             "__fuse_group", "__fuse_end", "__fuse_start", "__bounds_group"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new library for each case, since the call removes groups that the next case needs to
        // start with.
        Detail library(&strings);
        buildPolygons(library, 3, {{0, 1, 2}});
        for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Primitive}) {
            for (const std::string& name : groups) {
                ASSERT_NE(library.addGroup(owner, name, false, false), nullptr) << name;
            }
            ASSERT_NE(library.addGroup(owner, "mine", false, false), nullptr);
        }
        removeUnreadWorkingGroups(library, c.bending, c.fusing);
        for (const size_t table : {size_t{0}, size_t{2}}) {
            for (const std::string& name : groups) {
                const bool kept = std::find(c.kept.begin(), c.kept.end(), name) != c.kept.end();
                // Comparing presence with the flag checks both directions at once: a group that
                // should go but is still there fails, and so does a kept one that vanished.
                EXPECT_EQ(library.groupTables[table].find(name) != nullptr, kept) << name;
            }
            EXPECT_NE(library.groupTables[table].find("mine"), nullptr);
        }
    }
}

}  // namespace
}  // namespace zv::geo::deform
