// Reading a node into the interface editor's model: the tree of node and spare parameters, the
// names the node reserves, what the graph document adds to spare parameters, and the checks
// of what was read.
#include <string>
#include <vector>

#include "spare_model_fixture.h"

namespace {

using ParamsPanel::ParmDescription;
using ParmKind = ParamsPanel::ParmKind;

// Gives the box node a spare folder "tools" holding the three-component "amount", then a float
// ramp "shape" beside the folder. The tests read this node into the shared model and compare what
// arrives there. addSpare() returns the id that places the next parameter inside the folder.
class SpareReadModelTest : public SpareModelTest {
protected:
    SpareReadModelTest() {
        const int folder = addSpare(box, spare(ZV_PARMTYPE_FOLDER, "tools", "Tools"));
        addSpare(box, spare(ZV_PARMTYPE_FLOAT, "amount", "Amount", 3), folder);
        ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "shape", "Shape");
        // A ramp is declared as a multiparm list, and this script type is what marks it as a float
        // ramp; it is read back as RampFloat.
        ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
        addSpare(box, ramp);
    }
};

TEST_F(SpareReadModelTest, NodeParametersFirstThenSpareOnesInTheirFolders) {
    const ParamsPanel::InterfaceRead result = read(box);
    // A row reads "Label (name)", but a folder shows its label alone, hence "Tools". Amount is
    // missing at this level because it sits inside the folder.
    EXPECT_EQ(texts(kRoot), (Texts{"Primitive Type (type)", "Connectivity (surftype)",
                                   "Consolidate Corner Points (consolidatepts)", "Size (size)", "Center (t)",
                                   "Rotate (r)", "Uniform Scale (scale)", "Axis Divisions (divrate)",
                                   "Add Vertex Normals (vertexnormals)", "Tools", "Shape (shape)"}));
    // The tooltip of a node parameter ends with its type, that of a spare one with its name.
    const struct {
        const char* name;
        const char* toolTip;
        ParmKind kind;
    } cases[] = {
        {"type", "Node parameter: type (Ordered Menu)", ParmKind::Menu},
        {"consolidatepts", "Node parameter: consolidatepts (Toggle)", ParmKind::Toggle},
        {"t", "Node parameter: t (Float Vector 3)", ParmKind::Float},
        {"scale", "Node parameter: scale (Float)", ParmKind::Float},
        {"divrate", "Node parameter: divrate (Integer Vector 3)", ParmKind::Int},
        {"tools", "Spare parameter: tools", ParmKind::Folder},
        {"amount", "Spare parameter: amount", ParmKind::Float},
        {"shape", "Spare parameter: shape", ParmKind::RampFloat},
    };
    for (const auto& c : cases) {
        const ParmDescription& d = described(QLatin1String(c.name));
        EXPECT_EQ(itemToolTip(d), QLatin1String(c.toolTip)) << c.name;
        EXPECT_EQ(d.kind, c.kind) << c.name;
        // Only spare parameters carry an engine name after reading; for node parameters it stays
        // empty.
        EXPECT_EQ(d.engineName, d.spare ? d.name : QString()) << c.name;
    }
    EXPECT_EQ(described("t").size, 3);
    EXPECT_EQ(texts(idOf("tools")), Texts{"Amount (amount)"});
    // No name was asked for, so the root is selected. The root and the one folder start expanded;
    // the ramp is not counted among them.
    EXPECT_EQ(result.selected, kRoot);
    EXPECT_TRUE(result.expanded.contains(kRoot));
    EXPECT_TRUE(result.expanded.contains(idOf("tools")));
    EXPECT_EQ(result.expanded.size(), 2);
}

TEST_F(SpareReadModelTest, SelectsTheSpareParameterOfThatEngineName) {
    // The result is kept before idOf() is called, so that the id is looked up in the model which
    // this very read has filled.
    const int selected = read(box, QStringLiteral("amount")).selected;
    EXPECT_EQ(selected, idOf("amount"));
    // A node parameter, an empty name and an unknown name all fall back to the root: only spare
    // parameters can be preselected.
    for (const char* other : {"t", "", "nothing"}) {
        EXPECT_EQ(read(box, QLatin1String(other)).selected, kRoot) << other;
    }
}

TEST_F(SpareReadModelTest, NodeParametersReserveTheirNamesAndComponents) {
    read(box);
    const QSet<QString>& reserved = model.reservedNames();
    // A vector reserves its own name and one name per component, with both x, y, z and r, g, b as
    // endings. For t that makes tx, ty, tz, tr, tg and tb.
    for (const char* name : {"scale", "t", "tx", "ty", "tz", "tr", "tg", "tb", "divratex", "size", "sizez"}) {
        EXPECT_TRUE(reserved.contains(QLatin1String(name))) << name;
    }
    // scale has a single component, so scalex is free, and t has three, so the fourth endings tw
    // and ta are free. Names of spare parameters are not in this set at all.
    for (const char* name : {"scalex", "tw", "ta", "tools", "amount", "amountx", "shape", "shape1pos"}) {
        EXPECT_FALSE(reserved.contains(QLatin1String(name))) << name;
    }
    EXPECT_EQ(model.uniqueName(QStringLiteral("newparameter"), false), QStringLiteral("newparameter"));
    // A reserved name gets a number starting at 2, so t becomes t2, while the free name above
    // comes back unchanged.
    EXPECT_EQ(model.uniqueName(QStringLiteral("t"), false), QStringLiteral("t2"));
    // A spare ramp's keys are neither shown nor reserved.
    EXPECT_EQ(idOf("shape1pos"), -1);
    EXPECT_TRUE(model.children(idOf("shape")).isEmpty());
}

TEST_F(SpareModelTest, UnreadableNodeStillTakesNewParameters) {
    // No node is read under this id. The model is left with its root only, which is still enough
    // for a parameter to be added below it.
    read(9999);
    EXPECT_TRUE(model.children(kRoot).isEmpty());
    EXPECT_TRUE(model.reservedNames().isEmpty());
    addAfter("Float", kRoot);
    EXPECT_EQ(texts(kRoot), Texts{"Label (newparameter)"});
}

TEST_F(SpareModelTest, TheDocumentDescribesSpareParameters) {
    const int node = loadNull(
        R"({"name": "v", "type": "float", "label": "V", "size": 3, "default": [1, 2, 3]},
           {"name": "one", "type": "int", "label": "One"},
           {"name": "pic", "type": "string", "label": "Pic", "file": "image", "default": ["a.png"]},
           {"name": "odd", "type": "string", "label": "Odd", "file": "movie"},
           {"name": "pick", "type": "menu", "label": "Pick", "menu": [["a", "Alpha"], ["b"]]},
           {"name": "span", "type": "float", "label": "Span", "range": {"min": 0, "max": 10}},
           {"name": "free", "type": "float", "label": "Free"},
           {"name": "box", "type": "folder", "label": "Box", "folder": "simple"},
           {"name": "flags", "type": "toggle", "label": "Flags", "joinNext": true, "labelNone": true,
            "hideWhen": "{ one == 0 }"})");
    // A failed load gives a negative id; stopping here keeps the checks below from reporting a
    // node that was never read.
    ASSERT_GE(node, 0);
    read(node);
    const ParmDescription& v = described("v");
    EXPECT_EQ(v.kind, ParmKind::Float);
    EXPECT_EQ(v.size, 3);
    EXPECT_EQ((std::vector<double>{v.defaults[0], v.defaults[1], v.defaults[2]}),
              (std::vector<double>{1, 2, 3}));
    // Without a "size" entry a parameter has one component.
    EXPECT_EQ(described("one").size, 1);
    EXPECT_EQ(described("pic").kind, ParmKind::FileImage);
    EXPECT_EQ(described("pic").stringDefaults[0], QStringLiteral("a.png"));
    // "movie" is not a known file kind, so the parameter is read as a plain string and not
    // dropped.
    EXPECT_EQ(described("odd").kind, ParmKind::String);
    const ParmDescription& pick = described("pick");
    ASSERT_EQ(pick.menu.size(), 2);
    EXPECT_EQ(pick.menu[0].token, QStringLiteral("a"));
    EXPECT_EQ(pick.menu[0].label, QStringLiteral("Alpha"));
    // An item given as a token alone uses the token as its label too.
    EXPECT_EQ(pick.menu[1].token, QStringLiteral("b"));
    EXPECT_EQ(pick.menu[1].label, QStringLiteral("b"));
    const ParmDescription& span = described("span");
    EXPECT_TRUE(span.hasRange);
    EXPECT_EQ(span.min, 0);
    EXPECT_EQ(span.max, 10);
    // A range read from "min" and "max" alone is not strict at either end. A parameter without a
    // range reads as 0 to 0, so hasRange has to be asked before the limits are used.
    EXPECT_FALSE(span.minStrict || span.maxStrict);
    EXPECT_FALSE(described("free").hasRange);
    EXPECT_EQ(described("free").min, 0);
    EXPECT_EQ(described("free").max, 0);
    EXPECT_EQ(described("box").folderType, 1);
    const ParmDescription& flags = described("flags");
    EXPECT_TRUE(flags.joinNext);
    EXPECT_TRUE(flags.labelNone);
    EXPECT_EQ(flags.hideWhen, QStringLiteral("{ one == 0 }"));
}

TEST_F(SpareModelTest, WithoutTheDocumentRecordsDescribeSpareParameters) {
    ZV_SpareParmTemplate menu = spare(ZV_PARMTYPE_INT, "mode", "Mode");
    // The template only points to these arrays, so they must outlive the addSpare() call. Tokens
    // and labels are matched by index, with menuItemCount giving the length of both.
    const char* tokens[] = {"a", "b"};
    const char* labels[] = {"Alpha", "Beta"};
    menu.menuItemCount = 2;
    menu.menuItems = tokens;
    menu.menuLabels = labels;
    addSpare(plain, menu);
    ZV_SpareParmTemplate path = spare(ZV_PARMTYPE_PATH_FILE_GEO, "mesh", "Mesh");
    addSpare(plain, path);
    // The node is read under another path, so that no document object is found for it.
    const ParamsPanel::SpareNode engine(session, plain);
    ParamsPanel::readInterface(engine, QStringLiteral("/obj/elsewhere"), {}, model);
    const ParmDescription& mode = described("mode");
    // The record is of the integer type; having menu items is what makes it a Menu.
    EXPECT_EQ(mode.kind, ParmKind::Menu);
    ASSERT_EQ(mode.menu.size(), 2);
    EXPECT_EQ(mode.menu[1].token, QStringLiteral("b"));
    EXPECT_EQ(mode.menu[1].label, QStringLiteral("Beta"));
    EXPECT_EQ(described("mesh").kind, ParmKind::FileGeometry);
}

// A key name is the ramp's name, a number and a key ending: r2cb is "r", 2 and "cb". The ramp and
// the parameter are then both marked as failing. shade12value has the same form, but no ramp is
// called shade, so it passes.
TEST_F(SpareModelTest, FirstProblemOfWhatWasRead) {
    const struct {
        const char* spare;
        const char* message;
        std::vector<const char*> failing;
        int items;  // spare parameters the engine kept
    } cases[] = {
        {R"({"name": "r", "type": "rampfloat", "label": "R"}, {"name": "r2cb", "type": "float", "label": "X"})",
         "Name \"r2cb\" is a key name of ramp \"r\".",
         {"r", "r2cb"},
         2},
        {R"({"name": "ok", "type": "toggle", "label": "Ok"}, {"name": "shade12value", "type": "float", "label": "K"})",
         "",
         {},
         2},
    };
    for (const auto& c : cases) {
        const int node = loadNull(c.spare);
        ASSERT_GE(node, 0) << c.spare;
        read(node);
        // Both parameters must have survived loading, as a clash cannot be found when one of the
        // two is gone.
        EXPECT_EQ(model.children(kRoot).size(), c.items) << c.spare;
        const Model::Check check = model.check();
        EXPECT_EQ(check.message, QLatin1String(c.message)) << c.spare;
        // The ids are looked up after the read and compared as a set, since their order means
        // nothing. idOf() gives -1 for a name that is not in the model, so a lost parameter makes
        // the comparison fail.
        QSet<int> failing;
        for (const char* name : c.failing) {
            failing.insert(idOf(QLatin1String(name)));
        }
        EXPECT_EQ(check.failing, failing) << c.spare;
    }
}

}  // namespace
