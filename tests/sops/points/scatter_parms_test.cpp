/*
 * Pins the interface the Scatter node shows to its users rather than any scattered result. One
 * test walks the node's parameter list and compares the names, in order, with a fixed list. The
 * other looks up single templates by name and checks the type, layout flags and condition texts
 * that the order test cannot see. Neither test cooks, so both read what the node has declared once
 * it is built and connected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/params/type_codes.h"
#include "scatter_fixture.h"

namespace zv::scatter_test {
namespace {

// Adding, dropping, renaming or moving a parameter fails this test, so the list here must change
// together with the node's declarations.
TEST_F(ScatterTest, ParametersInDeclarationOrder) {
    const std::vector<std::string> names = {"group",
                                            "stdswitcher",
                                            "generateby",
                                            "indepvoxel",
                                            "forcetotal",
                                            "npts",
                                            "densityscale",
                                            "usedensityattrib",
                                            "densityattrib",
                                            "useareaattrib",
                                            "areaattrib",
                                            "useareaforvolumes",
                                            "usedensitytexture",
                                            "densitytexture",
                                            "uvattrib",
                                            "primcountattrib",
                                            "useemergencylimit",
                                            "emergencylimit",
                                            "seed",
                                            "overrideprimseed",
                                            "primseedattrib",
                                            "randomizeorder",
                                            "relaxpoints",
                                            "relaxiterations",
                                            "usegeometricnormals",
                                            "scaleradiiby",
                                            "usemaxradius",
                                            "maxradius",
                                            "stdswitcher_1",
                                            "useprimnumattrib",
                                            "primnumattrib",
                                            "useprimuvwattrib",
                                            "primuvwattrib",
                                            "useoutputdensityattrib",
                                            "outputdensityattrib",
                                            "useoutputradiusattrib",
                                            "outputradiusattrib",
                                            "useoutputidattrib",
                                            "outputidattrib",
                                            "radiusintexturespace",
                                            "pointattribs",
                                            "vertattribs",
                                            "primattribs",
                                            "detailattribs",
                                            "detailattribsasdetail"};
    // The list is read by position, which is what lets the loop recover the declaration order.
    const params::ParmsList& list = node.parms();
    std::vector<std::string> declared;
    for (int32_t i = 0; i < list.count(); ++i) {
        const std::string name(list.templateAt(i)->name);
        // Entries of this name are left out of the comparison, so neither their presence nor their
        // place is checked here.
        if (name != "stdswitcher_folders") {
            declared.push_back(name);
        }
    }
    // Comparing whole vectors checks count, spelling and order at once, and a failure prints both
    // lists.
    EXPECT_EQ(declared, names);
    EXPECT_EQ(std::string(node.inputLabel(0)), "Geometry to scatter points onto");
}

TEST_F(ScatterTest, TemplatesOfNote) {
    const params::ParmsList& list = node.parms();
    const params::Template* texture = sop_test::templateNamed(list, "densitytexture");
    // A lookup that fails gives null, so each template is asserted before it is dereferenced; an
    // EXPECT would go on and crash.
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->type, params::kTypeString);
    // The kind is compared as a bare number, so renumbering the file kinds would also fail here.
    EXPECT_EQ(texture->fileKind, 3);
    const params::Template* first = sop_test::templateNamed(list, "stdswitcher");
    // The second folder set has a suffixed name, which keeps lookup by name able to tell the two
    // apart.
    const params::Template* second = sop_test::templateNamed(list, "stdswitcher_1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->folderKind, params::kFolderTabs);
    EXPECT_EQ(second->folderKind, params::kFolderTabs);
    const params::Template* force = sop_test::templateNamed(list, "forcetotal");
    ASSERT_NE(force, nullptr);
    EXPECT_TRUE(force->joinNext);
    EXPECT_TRUE(force->labelNone);
    // Building a std::string makes this a comparison of characters. The condition is matched as
    // text, so even a change in spacing fails.
    EXPECT_EQ(std::string(force->hideWhen), "{ generateby != bydensity }");
    const params::Template* maxRadius = sop_test::templateNamed(list, "maxradius");
    ASSERT_NE(maxRadius, nullptr);
    // Both brace groups belong to one string, so swapping their order counts as a change even if
    // the meaning stays the same.
    EXPECT_EQ(std::string(maxRadius->disableWhen),
              "{ relaxpoints == 0 useoutputradiusattrib == 0 } { usemaxradius == 0 }");
}

}  // namespace
}  // namespace zv::scatter_test
