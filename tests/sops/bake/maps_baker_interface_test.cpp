/*
 * Pins down what MapsBaker declares to its users: input labels, parameter names and order, folder
 * nesting, layout flags, conditions, ranges, menus and defaults. The node is built fresh for each
 * test and is never connected or cooked. Tests read either the templates, which describe a
 * parameter, or the parameters themselves, which hold its current value. Scenes and scripts
 * address parameters by name and menus by value, so a mismatch here can mean that saved work no
 * longer loads as before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "sops/bake/maps_baker.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::templateNamed;

struct BakerInterface : testing::Test {
    // Must stay above node, which is given its address: members are built in the order of
    // declaration and destroyed in reverse.
    StringsTable strings;
    MapsBaker node{1, TrackedString("maps_baker1"), &strings, 0};

    const params::Template* named(const char* name) const { return templateNamed(node.parms(), name); }
    // The name of the template that holds t, or "" at the root.
    std::string parentName(const params::Template* t) const {
        // parent is an index into the template list, and a negative one means the template sits at
        // the root.
        return t->parent < 0 ? "" : std::string(node.parms().templateAt(t->parent)->name);
    }
};

TEST_F(BakerInterface, LabelsItsInputsAndOutput) {
    // The positions matter as much as the labels, because sources are connected by number: 0 is
    // LOW, 1 is HIGH and 2 is the cage.
    EXPECT_EQ(node.inputCount(), 3);
    EXPECT_EQ(node.inputLabel(0), "LOW Resolution Geometry");
    EXPECT_EQ(node.inputLabel(1), "HIGH Resolution Geometry");
    EXPECT_EQ(node.inputLabel(2), "CAGE Geometry");
    EXPECT_EQ(node.outputLabel(0), "Baked Map");
}

TEST_F(BakerInterface, DeclaresEveryParameterInOrder) {
    // The order is part of the check: a parameter that is added, removed, renamed or moved fails
    // the comparison. A folder comes before its contents, but the position alone does not tell the
    // parent: materialmapping follows fd_materialid and yet belongs to fd_advanced. The templates
    // inside folder3 are missing on purpose, as they live in its children and not in this list.
    const std::vector<std::string> expected = {"intensity",
                                               "gamma",
                                               "pdg_logoutput",
                                               "execute",
                                               "bManualMode",
                                               "fd_bakesettings",
                                               "sCurAttr",
                                               "sCurAttrName",
                                               "vop_forcecompile",
                                               "udimsuffix",
                                               "sOutputFile",
                                               "outputudims",
                                               "i2Resolution",
                                               "parm",
                                               "mBakeMode",
                                               "fMaxTraceDist",
                                               "visualize",
                                               "preview_channel",
                                               "fRayDistance",
                                               "fd_frames",
                                               "framemode",
                                               "framerange",
                                               "fd_bakeoptions",
                                               "fd_transfer",
                                               "bDiffuse",
                                               "sDiffuse",
                                               "fDiffuseGamma",
                                               "sDiffuseFormat",
                                               "bNormal",
                                               "sNormal",
                                               "fNormalGamma",
                                               "sNormalFormat",
                                               "bOpacity",
                                               "sOpacity",
                                               "sOpacityFormat",
                                               "bRoughness",
                                               "sRoughness",
                                               "fRoughnessGamma",
                                               "sRoughnessFormat",
                                               "bMetallic",
                                               "sMetallic",
                                               "fMetallicGamma",
                                               "sMetallicFormat",
                                               "fd_generate",
                                               "bVertexCd",
                                               "sVertexColor",
                                               "fVertexColorGamma",
                                               "sVertexColorFormat",
                                               "bAO",
                                               "sAO",
                                               "fAOGamma",
                                               "bThickness",
                                               "sThickness",
                                               "fThicknessGamma",
                                               "sAOFormat",
                                               "bCurvature",
                                               "sCurvature",
                                               "sCurvatureFormat",
                                               "bWorldNormal",
                                               "sWorldNormal",
                                               "sWorldNormalFormat",
                                               "bHeight",
                                               "sHeight",
                                               "sHeightFormat",
                                               "maxheightdistance",
                                               "bAlpha",
                                               "sAlpha",
                                               "uvfill",
                                               "sAlphaFormat",
                                               "bPos",
                                               "sPos",
                                               "usematerialid",
                                               "materialid",
                                               "sPositionFormat",
                                               "exportlow",
                                               "sopoutputlow",
                                               "exporthigh",
                                               "sopoutputhigh",
                                               "fd_attributes",
                                               "folder3",
                                               "fd_advanced",
                                               "fd_padding",
                                               "blendmethod",
                                               "edgepadding",
                                               "addbckcolor",
                                               "bckcolor",
                                               "fd_sampling",
                                               "bakename",
                                               "opacitytracing",
                                               "maxtranslayers",
                                               "samplesscalar",
                                               "downfilter",
                                               "labelparm",
                                               "fd_normalmap",
                                               "bFlipTangentX",
                                               "bFlipTangentY",
                                               "fd_roundededgenormals",
                                               "roundededgesamples",
                                               "roundededgecuspangle",
                                               "fd_aomap",
                                               "numrays",
                                               "maxdist",
                                               "bias",
                                               "conewidth",
                                               "raybias",
                                               "fd_thicknessmap",
                                               "raybias2",
                                               "normalizedthickness",
                                               "numrays2",
                                               "minthicknessdist",
                                               "maxthicknessdist",
                                               "conewidth2",
                                               "fd_curvaturemap",
                                               "iNumRaysCurvature",
                                               "fMaxRayDistCurvature",
                                               "fCurvatureBias",
                                               "fConeWidthCurvature",
                                               "fCurvaturescale",
                                               "fFlatbias",
                                               "fd_materialid",
                                               "materialidseed",
                                               "materialmapping"};
    std::vector<std::string> declared;
    for (int32_t i = 0; i < node.parms().count(); ++i) {
        const params::Template* t = node.parms().templateAt(i);
        // Folder sets are the holders placed around the folders. They are left out here and
        // checked, together with their names, in the test on folders below.
        if (t->type != params::kTypeFolderSet) {
            declared.emplace_back(t->name);
        }
    }
    EXPECT_EQ(declared, expected);
}

// Each folder is wrapped in a folder set of its own, named after it, and that set sits in the
// surrounding folder. For fd_frames the chain upwards is fd_frames, fd_frames_folders,
// fd_bakesettings.
TEST_F(BakerInterface, FoldersStandBehindTheirOwnSets) {
    struct Case {
        const char* folder;
        const char* label;
        int kind;
        // The folder that holds the set, or an empty name when the set is at the root.
        const char* inside;
    };
    const Case cases[] = {
        {"fd_bakesettings", "Bake Settings", params::kFolderCollapsible, ""},
        {"fd_frames", "Frames", params::kFolderSimple, "fd_bakesettings"},
        {"fd_bakeoptions", "Bake Options", params::kFolderCollapsible, ""},
        {"fd_transfer", "Transfer", params::kFolderCollapsible, "fd_bakeoptions"},
        {"fd_generate", "Generate", params::kFolderCollapsible, "fd_bakeoptions"},
        {"fd_attributes", "Attributes", params::kFolderCollapsible, ""},
        {"fd_advanced", "Advanced", params::kFolderSimple, ""},
        {"fd_padding", "Padding", params::kFolderCollapsible, "fd_advanced"},
        {"fd_materialid", "Material ID", params::kFolderCollapsible, "fd_advanced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const params::Template* folder = named(c.folder);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->label, c.label);
        EXPECT_EQ(folder->folderKind, c.kind);
        // Stops the test before a negative parent is used as an index.
        ASSERT_GE(folder->parent, 0);
        const params::Template* set = node.parms().templateAt(folder->parent);
        EXPECT_EQ(std::string(set->name), std::string(c.folder) + "_folders");
        EXPECT_EQ(set->type, params::kTypeFolderSet);
        EXPECT_EQ(parentName(set), c.inside);
    }
    // Ordinary parameters and the multiparm name the folder itself as their parent, not the folder
    // set around it.
    EXPECT_EQ(parentName(named("folder3")), "fd_attributes");
    EXPECT_EQ(parentName(named("materialmapping")), "fd_advanced");
    EXPECT_EQ(parentName(named("exporthigh")), "fd_bakeoptions");
    EXPECT_EQ(parentName(named("bManualMode")), "");
}

// Most map rows follow one pattern, and the table samples both the pattern and its exceptions. In
// the normal row the toggle, the name and the gamma are each joined to what follows, and the
// hidden format ends the row.
TEST_F(BakerInterface, IrregularRowsCarryTheirOwnFlags) {
    struct Case {
        const char* name;
        bool join, noLabel, invisible, color;
    };
    // The exceptions are easy to lose when the rows are built by shared code. fAOGamma ends its
    // line, since the thickness toggle comes next and not a format. sHeightFormat is visible and
    // joined to maxheightdistance, while the normal and ao formats are hidden. sCurvature and sPos
    // end their lines straight after the name, having no gamma.
    const Case cases[] = {
        {"execute", true, false, false, false},      {"bNormal", true, true, false, false},
        {"sNormal", true, false, false, false},      {"fNormalGamma", true, false, false, false},
        {"fAOGamma", false, false, false, false},    {"fThicknessGamma", false, false, false, false},
        {"sCurvature", false, false, false, false},  {"sPos", false, false, false, false},
        {"sNormalFormat", false, true, true, false}, {"sAOFormat", false, true, true, false},
        {"sHeightFormat", true, true, false, false}, {"uvfill", true, false, false, false},
        {"bckcolor", false, false, false, true},     {"labelparm", false, true, false, false},
        {"intensity", false, false, true, false},    {"udimsuffix", false, false, true, false},
        {"exportlow", true, true, false, false},     {"samplesscalar", true, false, false, false},
        {"raybias2", false, false, true, false},     {"i2Resolution", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const params::Template* t = named(c.name);
        // A missing template ends the whole test here, so the cases after it are not reached; the
        // trace names the one that failed.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->joinNext, c.join);
        EXPECT_EQ(t->labelNone, c.noLabel);
        EXPECT_EQ(t->invisible, c.invisible);
        EXPECT_EQ(t->isColor, c.color);
    }
    EXPECT_EQ(named("labelparm")->label, "This will render a");
    // The image path and the geometry path carry different file kinds, so one must not be copied
    // from the other.
    EXPECT_EQ(named("sOutputFile")->fileKind, 4);
    EXPECT_EQ(named("sopoutputhigh")->fileKind, 1);
}

TEST_F(BakerInterface, ConditionsAndRanges) {
    // Each pair of braces is an alternative, and one that holds is enough. The distance is
    // therefore hidden for mode 0, Nearest Surface, and for mode 3, Copy Lowpoly, and shown for
    // modes 1 and 2.
    EXPECT_EQ(named("fMaxTraceDist")->hideWhen, "{ mBakeMode == 0 } { mBakeMode == 3 }");
    // In this menu 1 is EXR, so the distance range is greyed out for EXR output as well as when
    // the height map is off. The conditions are compared as text, so spacing and the order of the
    // groups count.
    EXPECT_EQ(named("maxheightdistance")->disableWhen, "{ sHeightFormat == 1 } { bHeight == 0 }");
    EXPECT_EQ(named("sHeightFormat")->disableWhen, "{ bHeight == 0 }");
    EXPECT_EQ(named("fAOGamma")->disableWhen, "{ bAO == 0 }");
    EXPECT_EQ(named("materialid")->disableWhen, "{ usematerialid == 0 }");
    EXPECT_EQ(named("bckcolor")->hideWhen, "{ addbckcolor == 0 }");
    EXPECT_EQ(named("sopoutputlow")->disableWhen, "{ exportlow == 0 }");

    struct Case {
        const char* name;
        double min, max;
        // A strict end is a hard limit; an end that is not strict only bounds the slider, and
        // values beyond it can still be entered.
        int minStrict, maxStrict;
    };
    // i2Resolution shows why the two ends are separate: its range stops at 1000 but its default is
    // 1024, so the upper end cannot be strict, while a size below 1 must be refused. conewidth is
    // strict at both ends and conewidth2 at neither, so the two cone settings do not share a
    // declaration.
    const Case cases[] = {
        {"i2Resolution", 1, 1000, 1, 0}, {"conewidth", 1, 90, 1, 1},      {"maxtranslayers", 0, 200, 1, 0},
        {"fNormalGamma", 1, 2.2, 0, 0},  {"fFlatbias", 0.001, 0.1, 1, 0}, {"conewidth2", 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const params::Template* t = named(c.name);
        ASSERT_TRUE(t->hasRange);
        EXPECT_DOUBLE_EQ(t->min, c.min);
        EXPECT_DOUBLE_EQ(t->max, c.max);
        EXPECT_EQ(t->minStrict, c.minStrict);
        EXPECT_EQ(t->maxStrict, c.maxStrict);
    }
}

// Flattens each entry to "value token label", so a whole menu can be compared at once and a
// mismatch prints readably. The preset 3 becomes "3 2048 2048 x 2048". The value is printed
// because it need not equal the entry's position.
std::vector<std::string> tokens(const params::Template& t) {
    std::vector<std::string> out;
    for (const params::MenuItem& item : t.menu) {
        out.push_back(std::to_string(item.value) + " " + std::string(item.token) + " " +
                      std::string(item.label));
    }
    return out;
}

TEST_F(BakerInterface, MenusOfferTheirEntries) {
    using List = std::vector<std::string>;
    // The values 0 to 5 are what the preset action turns into a size, so entries cannot be
    // reordered without changing what a stored preset means.
    EXPECT_EQ(tokens(*named("parm")),
              (List{"0 256 256 256 x 256", "1 512 512 512 x 512", "2 1024 1024 1024 x 1024",
                    "3 2048 2048 2048 x 2048", "4 4096 4096 4096 x 4096", "5 8192 8192 8192 x 8192"}));
    // These values are used elsewhere as bare numbers, in the hide condition of fMaxTraceDist for
    // one, so renumbering the modes would break it without a compile error.
    EXPECT_EQ(tokens(*named("mBakeMode")),
              (List{"0 0 Nearest Surface", "1 1 Surface Normal", "2 2 Cage Input", "3 3 Copy Lowpoly"}));
    EXPECT_EQ(tokens(*named("blendmethod")),
              (List{"0 fillaverage Fill Average", "1 floodfill Flood Fill", "2 diffusefill Diffuse Fill"}));
    // Height offers two formats only, and its 1 means EXR. In the longer list below 1 is JPG and
    // EXR is 4, so a format value has meaning only together with its own menu.
    EXPECT_EQ(tokens(*named("sHeightFormat")), (List{"0 0 Default", "1 1 EXR"}));
    const List formats{"0 0 Default", "1 1 JPG", "2 2 PNG", "3 3 TGA", "4 4 EXR"};
    for (const char* name : {"sDiffuseFormat", "sAOFormat", "sAlphaFormat", "sPositionFormat"}) {
        EXPECT_EQ(tokens(*named(name)), formats) << name;
    }
    // The defaults are menu values as well: 2 is Diffuse Fill and 1 is Surface Normal.
    EXPECT_EQ(node.findParm("blendmethod")->evalNumeric(0), 2);
    EXPECT_EQ(node.findParm("mBakeMode")->evalNumeric(0), 1);
}

// A multiparm keeps templates for one instance in children, with # standing for the instance
// number. Numbering starts at firstInstance, here 1, so the first instance creates
// sCustomAttribute1 and depth1. Until an instance is added those parameters do not exist, and
// looking one up gives null.
TEST_F(BakerInterface, CustomAttributesStartWithoutInstances) {
    const params::Template* multiparm = named("folder3");
    ASSERT_EQ(multiparm->type, params::kTypeMultiparm);
    EXPECT_EQ(node.findParm("folder3")->evalNumeric(0), 0);
    EXPECT_EQ(multiparm->firstInstance, 1);
    ASSERT_EQ(multiparm->children.size(), 2u);
    EXPECT_EQ(multiparm->children[0].name, "sCustomAttribute#");
    EXPECT_EQ(multiparm->children[1].name, "depth#");
    // The values skip from 0 to 2, 6 and 7, so the third entry has the value 6. Code that reads a
    // depth must compare values, not positions.
    EXPECT_EQ(tokens(multiparm->children[1]),
              (std::vector<std::string>{"0 0 8 Bit Integer", "2 2 16 Bit Integer",
                                        "6 6 16 Bit Floating Point", "7 7 32 Bit Floating Point"}));
    EXPECT_EQ(node.findParm("sCustomAttribute1"), nullptr);
}

TEST_F(BakerInterface, DefaultsOfTheReadParameters) {
    struct Case {
        const char* name;
        int component;
        double value;
    };
    // Other tests lean on these numbers. Only bVertexCd and bAO of the toggles listed here are
    // maps that start switched on, which is why an untouched node bakes colour and ao. The -1 and
    // 1 of maxheightdistance put a height of 0 at 0.5 in the image. The component matters for
    // tuples: index 1 of i2Resolution is the height in pixels and index 2 of bckcolor is its third
    // channel.
    const Case cases[] = {{"i2Resolution", 1, 1024},   {"bVertexCd", 0, 1},     {"bAO", 0, 1},
                          {"bNormal", 0, 0},           {"fAOGamma", 0, 2.2},    {"fMaxTraceDist", 0, 1},
                          {"numrays", 0, 50},          {"maxdist", 0, 10},      {"conewidth", 0, 90},
                          {"maxthicknessdist", 0, 1},  {"fFlatbias", 0, 0.02},  {"maxheightdistance", 0, -1},
                          {"maxheightdistance", 1, 1}, {"bckcolor", 2, 1},      {"samplesscalar", 0, 1},
                          {"materialidseed", 0, 46},   {"fRayDistance", 0, -1}, {"bManualMode", 0, 1}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(node.findParm(c.name)->evalNumeric(c.component), c.value) << c.name;
    }
    // strings[0] is the text as typed, with nothing expanded. On evaluation the $ variables and
    // the backquoted expression are replaced, and $(CHANNEL) is filled in once for each map.
    EXPECT_EQ(node.findParm("sOutputFile")->strings[0],
              "$HIP/render/${HIPNAME}_$(CHANNEL)`chs(\"udimsuffix\")`.png");
    // With outputudims on, the expression yields .%(UDIM)d, and the tile number takes the place of
    // that mark. For the colour map in tile 1002 the file name then ends in color.1002.png.
    EXPECT_EQ(node.findParm("udimsuffix")->strings[0], "`ifs(ch(\"outputudims\"), \".%(UDIM)d\", \"\")`");
    EXPECT_EQ(node.findParm("sThickness")->strings[0], "thickness");
    EXPECT_EQ(node.findParm("downfilter")->strings[0], "sinc");
}

}  // namespace
}  // namespace zv
