// Spare parameter templates in C#: the simple managed calls and the full template statement.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codegen/emitter.h"
#include "codegen/spare_kinds.h"

namespace codegen {
namespace {

// Checks the C# text for spare parameters, which takes one of two forms: a short managed call
// chained to the node, starting with a dot, or a separate AddSpare statement that builds a full
// template. The short form serves only what its arguments can carry, and everything else needs the
// template. Cases start from labelled() or ranged(), change a few fields and go through spareItem,
// where the text and two flags are compared. The helpers for type names, menus and ramps are then
// tested directly.
ModelSpare labelled(const char* type) {
    ModelSpare spare;
    spare.name = "n";
    spare.label = "L";
    spare.hasLabel = true;
    spare.type = type;
    return spare;
}

// Bounds are kept as text, as the model holds them. Int spares round them when written, so 0.5 and
// 9.7 come out as 1 and 10, while float spares keep their digits.
ModelSpare ranged(const char* type, const char* min = "0", const char* max = "10") {
    ModelSpare spare = labelled(type);
    spare.hasRange = true;
    spare.min = min;
    spare.max = max;
    return spare;
}

// make is a function, so each spare is built when its case runs, and what is used only in failure
// messages.
struct SpareCase {
    const char* what;
    std::function<ModelSpare()> make;
    const char* text;
};

TEST(CsSpares, FormsOfEachTemplate) {
    // The spare is passed by value, so a change made for one case cannot reach another.
    const auto with = [](ModelSpare spare, const std::function<void(ModelSpare&)>& change) {
        change(spare);
        return spare;
    };
    // The short float and int calls need a label and a range, and a strict bound forces the
    // template because the short calls have no argument for it. A toggle turns to the template
    // once it has a range. Menus are written as INT in the template. A "tabs" folder needs no
    // WithFolder, while a colour ramp in a simple folder gets two, the folder kind first and the
    // ramp kind second.
    const SpareCase cases[] = {
        {"float, one default",
         [&] { return with(ranged("float"), [](ModelSpare& s) { s.defaultNumbers = {"1"}; }); },
         ".AddFloatParm(\"n\", \"L\", 1, 0, 10)"},
        {"float, size 3, agreeing defaults",
         [&] {
             return with(ranged("float"), [](ModelSpare& s) {
                 s.size = 3;
                 s.hasSize = true;
                 // Defaults are compared as numbers, not as text: "0.5" and "0.50" agree, so the
                 // three collapse into the single default 0.5 of the short call, with the size 3
                 // as its last argument.
                 s.defaultNumbers = {"0.5", "0.5", "0.50"};
             });
         },
         ".AddFloatParm(\"n\", \"L\", 0.5, 0, 10, 3)"},
        {"float, size 2", [&] { return with(ranged("float"), [](ModelSpare& s) { s.size = 2; }); },
         ".AddFloatParm(\"n\", \"L\", 0, 0, 10, 2)"},
        {"float, size 4", [&] { return with(ranged("float"), [](ModelSpare& s) { s.size = 4; }); },
         ".AddFloatParm(\"n\", \"L\", 0, 0, 10, 4)"},
        {"float, size 5",
         [&] {
             return with(ranged("float"), [](ModelSpare& s) {
                 // Sizes 2, 3 and 4 fit the short call, as the cases around this one show. Size 5
                 // does not and is written with WithSize.
                 s.size = 5;
                 s.hasSize = true;
             });
         },
         "AddSpare(box1, new Spare(ZV_ParmType.FLOAT, \"n\", \"L\").WithSize(5).WithRange(0, 10));"},
        {"float, differing defaults",
         [&] {
             return with(ranged("float"), [](ModelSpare& s) {
                 s.size = 3;
                 s.hasSize = true;
                 // The short call holds one default for all components, so one differing value is
                 // enough to need WithDefaults with the full list.
                 s.defaultNumbers = {"0.5", "1", "0.5"};
             });
         },
         "AddSpare(box1, new Spare(ZV_ParmType.FLOAT, \"n\", \"L\").WithSize(3).WithDefaults(0.5, 1, "
         "0.5).WithRange(0, 10));"},
        {"float without a range", [&] { return labelled("float"); },
         "AddSpare(box1, new Spare(ZV_ParmType.FLOAT, \"n\", \"L\"));"},
        {"float without a label",
         [&] { return with(ranged("float"), [](ModelSpare& s) { s.hasLabel = false; }); },
         "AddSpare(box1, new Spare(ZV_ParmType.FLOAT, \"n\").WithRange(0, 10));"},
        {"int, rounded range",
         [&] { return with(ranged("int", "0.5", "9.7"), [](ModelSpare& s) { s.defaultNumbers = {"2"}; }); },
         ".AddIntParm(\"n\", \"L\", 2, 1, 10)"},
        {"int, two defaults",
         [&] { return with(ranged("int"), [](ModelSpare& s) {
                   // The size is not set here, and the short call has room for one default, so
                   // only the 3 is written.
                   s.defaultNumbers = {"3", "4"};
               }); },
         ".AddIntParm(\"n\", \"L\", 3, 0, 10)"},
        {"int without a range", [&] { return labelled("int"); },
         "AddSpare(box1, new Spare(ZV_ParmType.INT, \"n\", \"L\"));"},
        {"toggle on",
         [&] { return with(labelled("toggle"), [](ModelSpare& s) { s.defaultNumbers = {"1"}; }); },
         ".AddToggleParm(\"n\", \"L\", true)"},
        {"toggle off",
         [&] { return with(labelled("toggle"), [](ModelSpare& s) { s.defaultNumbers = {"0"}; }); },
         ".AddToggleParm(\"n\", \"L\", false)"},
        {"toggle without a default", [&] { return labelled("toggle"); },
         ".AddToggleParm(\"n\", \"L\", false)"},
        {"toggle with a range", [&] { return ranged("toggle", "0", "1"); },
         "AddSpare(box1, new Spare(ZV_ParmType.TOGGLE, \"n\", \"L\").WithRange(0, 1));"},
        {"menu of tokens",
         [&] { return with(labelled("menu"), [](ModelSpare& s) {
                   // Labels that equal their tokens need not be written, so the short call lists
                   // the tokens alone. The 0 before them is the default when the spare gives none.
                   s.menu = {{"a", "a"}, {"b", "b"}};
               }); },
         ".AddMenuParm(\"n\", \"L\", 0, \"a\", \"b\")"},
        {"menu with a label",
         [&] { return with(labelled("menu"), [](ModelSpare& s) {
                   // One label that differs from its token is enough to need the template, which
                   // then writes both lists in full, including the pair that agrees.
                   s.menu = {{"a", "a"}, {"b", "Bee"}};
               }); },
         "AddSpare(box1, new Spare(ZV_ParmType.INT, \"n\", \"L\").WithMenu(new[] { \"a\", \"b\" }, new[] { "
         "\"a\", "
         "\"Bee\" }));"},
        {"menu without items", [&] { return labelled("menu"); },
         "AddSpare(box1, new Spare(ZV_ParmType.INT, \"n\", \"L\"));"},
        {"colour ramp in a simple folder",
         [&] { return with(labelled("rampcolor"), [](ModelSpare& s) { s.folder = "simple"; }); },
         "AddSpare(box1, new Spare(ZV_ParmType.MULTIPARMLIST, \"n\", "
         "\"L\").WithFolder(ZV_PrmScriptType.GROUPSIMPLE).WithFolder(ZV_PrmScriptType.RAMP_RGB));"},
        {"float ramp", [&] { return labelled("rampfloat"); },
         "AddSpare(box1, new Spare(ZV_ParmType.MULTIPARMLIST, \"n\", "
         "\"L\").WithFolder(ZV_PrmScriptType.RAMP_FLT));"},
        {"collapsible folder",
         [&] { return with(labelled("folder"), [](ModelSpare& s) { s.folder = "collapsible"; }); },
         "AddSpare(box1, new Spare(ZV_ParmType.FOLDER, \"n\", "
         "\"L\").WithFolder(ZV_PrmScriptType.GROUPCOLLAPSIBLE));"},
        {"tab folder", [&] { return with(labelled("folder"), [](ModelSpare& s) { s.folder = "tabs"; }); },
         "AddSpare(box1, new Spare(ZV_ParmType.FOLDER, \"n\", \"L\"));"},
        {"strict minimum", [&] { return with(ranged("float"), [](ModelSpare& s) { s.minStrict = true; }); },
         "AddSpare(box1, new Spare(ZV_ParmType.FLOAT, \"n\", \"L\").WithRange(0, 10, true, false));"},
        {"strict maximum", [&] { return with(ranged("int"), [](ModelSpare& s) { s.maxStrict = true; }); },
         "AddSpare(box1, new Spare(ZV_ParmType.INT, \"n\", \"L\").WithRange(0, 10, false, true));"},
        {"file of any kind", [&] { return with(labelled("string"), [](ModelSpare& s) { s.file = "any"; }); },
         "AddSpare(box1, new Spare(ZV_ParmType.PATH_FILE, \"n\", \"L\"));"},
        {"geometry file",
         [&] { return with(labelled("string"), [](ModelSpare& s) { s.file = "geometry"; }); },
         "AddSpare(box1, new Spare(ZV_ParmType.PATH_FILE_GEO, \"n\", \"L\"));"},
        {"image in a folder",
         [&] {
             return with(labelled("string"), [](ModelSpare& s) {
                 // For a string spare the file word picks the parameter type. A word that is not
                 // known, such as "movie" further down, leaves it as STRING.
                 s.file = "image";
                 // The parent is passed on by name only. Nothing checks here that a folder with
                 // this name exists.
                 s.parent = "look";
             });
         },
         "AddSpare(box1, new Spare(ZV_ParmType.PATH_FILE_IMAGE, \"n\", \"L\").WithParent(\"look\"));"},
        {"directory", [&] { return with(labelled("string"), [](ModelSpare& s) { s.file = "directory"; }); },
         "AddSpare(box1, new Spare(ZV_ParmType.PATH_FILE_DIR, \"n\", \"L\"));"},
        {"another file kind",
         [&] { return with(labelled("string"), [](ModelSpare& s) { s.file = "movie"; }); },
         "AddSpare(box1, new Spare(ZV_ParmType.STRING, \"n\", \"L\"));"},
        {"string defaults",
         [&] { return with(labelled("string"), [](ModelSpare& s) {
                   s.defaultStrings = {"", "x"};
               }); },
         "AddSpare(box1, new Spare(ZV_ParmType.STRING, \"n\", \"L\").WithStringDefaults(\"\", \"x\"));"},
        {"empty string and zero defaults",
         [&] {
             return with(labelled("string"), [](ModelSpare& s) {
                 s.defaultStrings = {"", ""};
                 // Zero defaults are dropped whatever their spelling, so neither "0" nor "0.0"
                 // leads to a WithDefaults call.
                 s.defaultNumbers = {"0", "0.0"};
                 // A size of 1 is left out even though hasSize is set.
                 s.size = 1;
                 s.hasSize = true;
             });
         },
         "AddSpare(box1, new Spare(ZV_ParmType.STRING, \"n\", \"L\"));"},
        {"plain float with layout flags and conditions",
         [&] {
             // The same float without these flags and conditions would fit the short call, which
             // has no arguments for them. The expected text also fixes the order of the template
             // calls: range, JoinNext, LabelNone, then the disable condition before the hide
             // condition.
             return with(ranged("float"), [](ModelSpare& s) {
                 s.joinNext = true;
                 s.labelNone = true;
                 s.disableWhen = "{ a == 1 }";
                 s.hideWhen = "{ b == 0 }";
             });
         },
         "AddSpare(box1, new Spare(ZV_ParmType.FLOAT, \"n\", \"L\").WithRange(0, 10).JoinNext().LabelNone()"
         ".WithDisableWhen(\"{ a == 1 }\").WithHideWhen(\"{ b == 0 }\"));"},
    };
    SceneModel model;
    ModelNode node;
    node.identifier = "box1";
    for (const SpareCase& c : cases) {
        // A new emitter for each case, because needsSpareTemplate is state of the emitter: a flag
        // raised by an earlier template case could otherwise spoil the check of a short one.
        CsEmitter emitter(&model);
        const ChainItem item = emitter.spareItem(node, c.make());
        EXPECT_EQ(item.text, c.text) << c.what;
        // The chained flag must agree with the text: a leading dot means that the item continues
        // the node's call chain, and without it the item is a statement of its own.
        EXPECT_EQ(item.chained, item.text[0] == '.') << c.what;
        // Only the template form may raise this flag, so a short call has to leave it down.
        EXPECT_EQ(emitter.needsSpareTemplate, !item.chained) << c.what;
    }
}

TEST(CsSpares, TypeNamesByTypeThenFileWord) {
    // The type word decides first, and the file word counts only when the type is not one of the
    // listed kinds: "menu" with "image" stays INT, but "double" with "image" becomes
    // PATH_FILE_IMAGE. Both words match by exact case, so "Float" and "Image" are not recognised
    // and end as STRING.
    const struct {
        const char* type;
        const char* file;
        const char* name;
    } cases[] = {
        {"int", "", "INT"},
        {"menu", "image", "INT"},
        {"float", "any", "FLOAT"},
        {"toggle", "", "TOGGLE"},
        {"folder", "", "FOLDER"},
        {"label", "", "LABEL"},
        {"separator", "geometry", "SEPARATOR"},
        {"rampfloat", "", "MULTIPARMLIST"},
        {"rampcolor", "directory", "MULTIPARMLIST"},
        {"string", "any", "PATH_FILE"},
        {"string", "geometry", "PATH_FILE_GEO"},
        {"double", "image", "PATH_FILE_IMAGE"},
        {"", "directory", "PATH_FILE_DIR"},
        {"string", "Image", "STRING"},
        {"Float", "", "STRING"},
        {"ramp", "", "STRING"},
    };
    for (const auto& c : cases) {
        ModelSpare spare = labelled(c.type);
        spare.file = c.file;
        // The names are C strings, so they are compared by their characters and not by address.
        EXPECT_STREQ(spareTypeName(spare), c.name) << '"' << c.type << "\" \"" << c.file << '"';
    }
}

TEST(CsSpares, MenuLabelsAndRamps) {
    // An empty menu counts as equal here, yet the case "menu without items" above expects the
    // template. The emitter therefore has to look for an empty menu separately from this check.
    EXPECT_TRUE(menuLabelsEqualTokens({}));
    EXPECT_TRUE(menuLabelsEqualTokens({{"a", "a"}, {"b", "b"}}));
    // The comparison is case-sensitive: "B" is a label of its own for the token "b".
    EXPECT_FALSE(menuLabelsEqualTokens({{"a", "a"}, {"b", "B"}}));
    EXPECT_TRUE(isRampSpare(labelled("rampfloat")));
    EXPECT_TRUE(isRampSpare(labelled("rampcolor")));
    // Only the two full words count as ramps, not their common beginning.
    EXPECT_FALSE(isRampSpare(labelled("ramp")));
}

}  // namespace
}  // namespace codegen
