/*
 * Checks what the Mountain node declares, without connecting or cooking it. One table lists the
 * expected parameters in declaration order, and the first test walks it side by side with the
 * node's own list, comparing names, types, defaults, nesting, ranges and conditions. The second
 * test compares the entries of the two menus. A parameter added, removed or moved in the node
 * needs the same change in the table, including the parent numbers that follow from row positions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/deform/mountain.h"
#include "sops/parm_type_names.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

// Expected declaration of one parameter. The row's place in the table matters as much as its
// content, because it is compared with the template at the same index.
struct MountainDeclaredParm {
    const char* name;
    const char* label;
    int32_t type;
    // One value for each component. Empty for strings, which are checked against "" instead, and
    // for folders, whose values are not checked. Menus hold the index of the chosen entry.
    std::vector<double> defaults;
    // Index in kMountainParms of the enclosing folder, or -1 at the top level. A folder's parent
    // is its folder set: "basis" has parent 9, which is "folder0", and that has parent 8, which is
    // "folder0_folders".
    int32_t parent;
    // Slider range; none for toggles, menus, strings and folders.
    double min;
    double max;
    // Set on "dogain" and "dobias", the toggles placed just before the value they enable.
    bool joinNext;
    bool labelNone;
    // Compared as plain text, so spacing and the order of the conditions count. Menu conditions
    // name tokens, such as "flow", not indices.
    const char* disableWhen;
    // Folders: the kind.
    int32_t folderKind = -1;
};

// Inserting a row moves all later ones down, so parent numbers that point past it have to grow by
// one. The clipping folders show nesting: "folder2_folders" in row 24 lies inside "folder1" in row
// 17, "folder2" has parent 24, and "clipmin" and "clipmax" have parent 25.
const MountainDeclaredParm kMountainParms[] = {
    {"group", "Group", kString, {}, -1, 0, 0, false, false, ""},
    {"centernoise", "Center Noise", kToggle, {1}, -1, 0, 0, false, false, ""},
    {"height", "Height", kFloat, {1}, -1, 0, 10, false, false, ""},
    {"elementsize", "Element Size", kFloat, {1}, -1, 0, 10, false, false, ""},
    {"elementscale", "Scale", kFloat, {1, 1, 1}, -1, 0, 10, false, false, ""},
    {"offset", "Offset", kFloat, {0, 0, 0}, -1, 0, 10, false, false, ""},
    {"pulselength", "Pulse Length", kFloat, {1}, -1, 0, 1, false, false, ""},
    {"time", "Time", kFloat, {0}, -1, 0, 1, false, false, ""},
    {"folder0_folders", "", kFolderSet, {}, -1, 0, 0, false, false, "", params::kFolderCollapsible},
    {"folder0", "Noise Settings", kFolder, {}, 8, 0, 0, false, false, "", params::kFolderCollapsible},
    {"basis", "Noise Type", kMenu, {3}, 9, 0, 0, false, false, ""},
    {"fractal", "Fractal Type", kMenu, {3}, 9, 0, 0, false, false, ""},
    {"oct", "Max Octaves", kInt, {8}, 9, 0, 16, false, false, ""},
    {"lac", "Lacunarity", kFloat, {1.841}, 9, 0, 4, false, false, ""},
    {"rough", "Roughness", kFloat, {0.5}, 9, 0, 1, false, false, ""},
    {"flowrot", "Flow Rotation", kFloat, {0}, 9, 0, 1, false, false, "{ basis != flow basis != pflow }"},
    {"folder1_folders", "", kFolderSet, {}, -1, 0, 0, false, false, "", params::kFolderSimple},
    {"folder1", "Post Processing", kFolder, {}, 16, 0, 0, false, false, "", params::kFolderSimple},
    {"fold", "Fold", kToggle, {0}, 17, 0, 0, false, false, ""},
    {"complement", "Complement", kToggle, {0}, 17, 0, 0, false, false, ""},
    {"dogain", "Do Gain", kToggle, {0}, 17, 0, 0, true, true, ""},
    {"gain", "Gain", kFloat, {0.5}, 17, 0, 1, false, false, "{ dogain == 0 }"},
    {"dobias", "Do Bias", kToggle, {0}, 17, 0, 0, true, true, ""},
    {"bias", "Bias", kFloat, {0.5}, 17, 0, 1, false, false, "{ dobias == 0 }"},
    {"folder2_folders", "", kFolderSet, {}, 17, 0, 0, false, false, "", params::kFolderCollapsible},
    {"folder2", "Clipping", kFolder, {}, 24, 0, 0, false, false, "", params::kFolderCollapsible},
    {"clipmin", "Clipping Minimum", kFloat, {0}, 25, 0, 1, false, false, ""},
    {"clipmax", "Clipping Maximum", kFloat, {1}, 25, 0, 1, false, false, ""},
    {"folder3_folders", "", kFolderSet, {}, -1, 0, 0, false, false, "", params::kFolderSimple},
    {"folder3", "Distortion", kFolder, {}, 28, 0, 0, false, false, "", params::kFolderSimple},
    {"folder4_folders", "", kFolderSet, {}, 29, 0, 0, false, false, "", params::kFolderCollapsible},
    {"folder4", "Lattice Warp", kFolder, {}, 30, 0, 0, false, false, "", params::kFolderCollapsible},
    {"dolwarp", "Enable Lattice Warp", kToggle, {0}, 31, 0, 0, false, false, ""},
    {"accuml", "Accumulate Lattice Warp", kToggle, {1}, 31, 0, 0, false, false, "{ dolwarp == 0 }"},
    {"dispfreq", "Freq", kFloat, {1}, 31, 0, 1, false, false, "{ dolwarp == 0 }"},
    {"disp", "Lattice Warp", kFloat, {0.1}, 31, -0.5, 0.5, false, false, "{ dolwarp == 0 }"},
    {"folder5_folders", "", kFolderSet, {}, 29, 0, 0, false, false, "", params::kFolderCollapsible},
    {"folder5", "Gradient Warp", kFolder, {}, 36, 0, 0, false, false, "", params::kFolderCollapsible},
    {"dogwarp", "Enable Gradient Warp", kToggle, {0}, 37, 0, 0, false, false, ""},
    {"accumg", "Accumulate Gradient Warp", kToggle, {0}, 37, 0, 0, false, false, "{ dogwarp == 0 }"},
    {"gflow", "Gradient Warp", kFloat, {0.1}, 37, -0.5, 0.5, false, false, "{ dogwarp == 0 }"},
    {"updatenmls", "Recompute Normals", kToggle, {1}, -1, 0, 0, false, false, ""},
};

// Holds a node with untouched defaults. The string table is declared before it because the node is
// given its address.
class MountainParmsTest : public testing::Test {
protected:
    const params::Template* templateOf(const char* name) const {
        return sop_test::templateNamed(node.parms(), name);
    }

    StringsTable strings;
    Mountain node{1, TrackedString("mountain1"), &strings, 0};
};

TEST_F(MountainParmsTest, DeclaresItsParametersInOrder) {
    const params::ParmsList& list = node.parms();
    // Fatal, since the loop runs over the node's count and would otherwise read past the end of
    // the table.
    ASSERT_EQ(list.count(), static_cast<int32_t>(std::size(kMountainParms)));
    for (int32_t i = 0; i < list.count(); ++i) {
        const MountainDeclaredParm& e = kMountainParms[i];
        const params::Template* t = list.templateAt(i);
        // The template carries the declaration, while the parm carries the current values, which
        // still equal the defaults because nothing has set them.
        const params::Parm* p = list.parmAt(i);
        EXPECT_EQ(t->name, e.name) << i;
        EXPECT_EQ(t->label, e.label) << e.name;
        EXPECT_EQ(t->type, e.type) << e.name;
        if (e.type == kString) {
            EXPECT_EQ(p->getString(0), "") << e.name;
        } else if (e.type != kFolder && e.type != kFolderSet) {
            // Fatal, as the loop below indexes both lists by the expected size.
            ASSERT_EQ(p->values.size(), e.defaults.size()) << e.name;
            for (size_t k = 0; k < e.defaults.size(); ++k) {
                // Both sides are narrowed to float, so a default such as 1.841 matches whether it
                // was kept in single or double precision.
                EXPECT_FLOAT_EQ(static_cast<float>(p->values[k]), static_cast<float>(e.defaults[k]))
                    << e.name;
            }
        }
        EXPECT_EQ(t->parent, e.parent) << e.name;
        EXPECT_EQ(t->joinNext, e.joinNext) << e.name;
        EXPECT_EQ(t->labelNone, e.labelNone) << e.name;
        EXPECT_EQ(t->disableWhen, e.disableWhen) << e.name;
        EXPECT_EQ(t->hideWhen, "") << e.name;
        // Only floats and integers carry a slider; the others have to report no range, and the
        // zeros in their rows are not compared.
        const bool ranged = e.type == kFloat || e.type == kInt;
        EXPECT_EQ(t->hasRange, ranged) << e.name;
        if (ranged) {
            EXPECT_EQ(t->min, e.min) << e.name;
            EXPECT_EQ(t->max, e.max) << e.name;
            // The ends are not strict. The displacement tests, for example, set a height of 3e38
            // although its slider ends at 10.
            EXPECT_EQ(t->minStrict, 0) << e.name;
            EXPECT_EQ(t->maxStrict, 0) << e.name;
        }
        if (e.type == kFolder || e.type == kFolderSet) {
            EXPECT_EQ(t->folderKind, e.folderKind) << e.name;
        }
    }
    EXPECT_EQ(node.inputCount(), 1);
    EXPECT_EQ(node.outputCount(), 1);
    EXPECT_EQ(node.inputLabel(0), "Sub-Network Input #1");
}

TEST_F(MountainParmsTest, MenusStoreTheirValues) {
    const struct {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<std::string> labels;
    } menus[] = {
        {"basis",
         {"sine", "perlin", "pperlin", "simplex", "sparse", "flow", "pflow", "worleyFA", "worleyFB",
          "mworleyFA", "mworleyFB", "cworleyFA", "cworleyFB", "alligator"},
         {"Sinusoid", "Perlin", "Periodic Perlin", "Simplex", "Sparse Convolution", "Perlin Flow",
          "Periodic Perlin Flow", "Worley Cellular F1", "Worley Cellular F2-F1", "Manhattan Cellular F1",
          "Manhattan Cellular F2-F1", "Chebyshev Cellular F1", "Chebyshev Cellular F2-F1", "Alligator"}},
        {"fractal", {"none", "fBm", "mfT", "hmfT"}, {"None", "Standard (fBm)", "Terrain", "Hybrid Terrain"}},
    };
    for (const auto& m : menus) {
        const params::Template* t = templateOf(m.name);
        // Fatal, because the template is dereferenced next.
        ASSERT_NE(t, nullptr) << m.name;
        ASSERT_EQ(t->menu.size(), m.tokens.size()) << m.name;
        for (size_t i = 0; i < m.tokens.size(); ++i) {
            // The stored value is the entry's position, so reordering a menu changes what a number
            // means: 2 and 6 are the periodic bases "pperlin" and "pflow", and the default basis 3
            // is "simplex".
            EXPECT_EQ(t->menu[i].value, static_cast<int32_t>(i)) << m.name;
            EXPECT_EQ(t->menu[i].token, m.tokens[i].c_str()) << m.name;
            EXPECT_EQ(t->menu[i].label, m.labels[i].c_str()) << m.name;
        }
    }
}

}  // namespace
}  // namespace zv
