// Applying an edited interface model to its node: the spare parameters rebuilt in tree order
// with their values, expressions, keys and ramp points, renames that references follow, and
// the messages and traces that failures leave.
#include <string>
#include <vector>

#include "params/interface_apply.h"
#include "params/parm_menu.h"
#include "params/parm_reference.h"
#include "params/parm_target.h"
#include "spare_model_fixture.h"

namespace {

using ParamsPanel::ParmKind;

// Each test builds spare parameters directly in the engine, calls open, edits the model, then
// calls apply and checks both the node and the results copied here. The order matters: values set
// on the node after open are not in the model that was read.
class SpareTransactionTest : public SpareModelTest {
protected:
    // Reads node into the model; then apply writes the model back.
    void open(int node) {
        edited = node;
        read(node);
    }

    // Runs the transaction on the node that open read; whether it got past the removal.
    bool apply() {
        // The wrapper and the transaction live only for this call, so the warning, failures and
        // names are copied into members before returning. They are copied when run returns false
        // too, because the failed-removal test reads the warning.
        const ParamsPanel::SpareNode engine(session, edited);
        ParamsPanel::InterfaceApply transaction(engine, model);
        const bool removed = transaction.run();
        warning = transaction.warning();
        failures = transaction.failures();
        finalNames = transaction.finalNames();
        return removed;
    }

    // The node's spare parameters in list order, without folder sets and ramp points.
    Texts spareNames(int node) {
        Texts names;
        for (const ZV_ParmInfo& r : records(node)) {
            // Plain folders stay in the list, so a test sees "tools" next to the parameters it
            // holds; only the containers around folders and the per-point parameters of ramps drop
            // out.
            if (r.spare && !r.isInstanceChild && r.type != ZV_PARMTYPE_FOLDERSET &&
                r.type != ZV_PARMTYPE_SWITCHER) {
                names.push_back(CApi(session).text(r.nameHandle).toStdString());
            }
        }
        return names;
    }

    // The value of the component at time 0 as the engine evaluates it.
    double evaluated(int node, const QString& name, int component = 0) {
        const double time = 0.0;
        // Starts at a value no test expects, so a call that writes nothing cannot pass for 2.5 or
        // 1.5.
        double value = -1.0;
        zvGetAnimCurveValues(session, node, record(node, name).id, component, &time, &value, 1);
        return value;
    }

    // The folder that holds the parameter, past its folder set.
    int folderOf(int node, const QString& name) {
        // The parent id is used as an index into the list, which relies on ids matching list
        // positions. A parameter's parent is its folder, but a folder's parent is its folder set,
        // so for "folder0" inside "tools" the set's own parent is returned. At the top level the
        // result is -1.
        const std::vector<ZV_ParmInfo> list = records(node);
        const int parent = record(node, name).parentId;
        if (parent < 0) {
            return -1;
        }
        const ZV_ParmInfo& holder = list[static_cast<size_t>(parent)];
        return holder.type == ZV_PARMTYPE_FOLDER ? holder.id : holder.parentId;
    }

    // Read through SpareNode, the same wrapper that apply hands to the transaction.
    std::vector<ZV_KeyframeEx> keys(int node, const QString& name, int component = 0) {
        return ParamsPanel::SpareNode(session, node).keys(record(node, name).id, component);
    }

    // The value index is looked up by name on each call, since adding parameters or ramp points
    // shifts where later values start.
    void setFloat(int node, const QString& name, float value, int component = 0) {
        zvSetParmFloatValues(session, node, &value, record(node, name).floatValueStart + component, 1);
    }

    // On a ramp the integer is its point count, so setting it to 3 also creates the parameters of
    // the points.
    void setInt(int node, const QString& name, int32_t value, int component = 0) {
        zvSetParmIntValues(session, node, &value, record(node, name).intValueStart + component, 1);
    }

    QString stringValue(int node, const QString& name, int component = 0) {
        int32_t handle = -1;
        zvGetParmStringValues(session, node, 0, &handle, record(node, name).stringValueStart + component, 1);
        return CApi(session).text(handle);
    }

    // Changes only the model; the node sees the new name at apply. The parameter is found by its
    // current model name, so later lines must use the name given here.
    void rename(const char* from, const char* to) { described(QLatin1String(from)).name = QLatin1String(to); }

    // Set by open and used by apply to address the same node; -1 until then.
    int edited = -1;
    QString warning;
    QStringList failures;
    // Old name to new name, for renames that took effect. A rename the engine refused has no
    // entry.
    QHash<QString, QString> finalNames;
};

// A box with spare parameters of each value kind, and a second box whose spare parameter reads one.
class SpareTransactionValuesTest : public SpareTransactionTest {
protected:
    // Runs before each test of the class, so open always finds the same six parameters on the box,
    // each holding something that could get lost in the rebuild.
    SpareTransactionValuesTest() {
        addSpare(box, spare(ZV_PARMTYPE_FLOAT, "amp", "Amp"));
        // Two components, so that one can hold a plain value and the other an expression; each
        // must come back on its own component.
        addSpare(box, spare(ZV_PARMTYPE_INT, "count", "Count", 2));
        addSpare(box, spare(ZV_PARMTYPE_FLOAT, "wave", "Wave"));
        addSpare(box, spare(ZV_PARMTYPE_STRING, "note", "Note"));
        addSpare(box, spare(ZV_PARMTYPE_TOGGLE, "on", "On"));
        ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "shape", "Shape");
        // The folder type is what makes this multiparm list a float ramp.
        ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
        addSpare(box, ramp);
        setFloat(box, "amp", 2.5f);
        setInt(box, "count", 7, 0);
        zvSetParmExpression(session, box, "3 + 4", record(box, "count").id, 1);
        // Two keys, value 1 at time 0 and value 5 at time 1, so that both times and values can be
        // compared afterwards.
        ZV_KeyframeEx first = zvKeyframeEx_Create();
        first.value = 1.0;
        ZV_KeyframeEx second = zvKeyframeEx_Create();
        second.time = 1.0;
        second.value = 5.0;
        const ZV_KeyframeEx wave[] = {first, second};
        zvSetAnimCurveEx(session, box, record(box, "wave").id, 0, wave, 2);
        zvSetParmStringValue(session, box, "hello", record(box, "note").id, 0);
        setInt(box, "on", 1);
        // The count comes first: "shape3value" below exists only once the ramp has a third point.
        // Point numbers start at 1.
        setInt(box, "shape", 3);
        setFloat(box, "shape2pos", 0.4f);
        zvSetParmExpression(session, box, "0.25 * 2", record(box, "shape3value").id, 0);

        reader = create(geo, "box", "box2");
        addSpare(reader, spare(ZV_PARMTYPE_FLOAT, "follow", "Follow"));
        // Refers to amp by path from another node, so it evaluates to 2.5 only while a parameter
        // of that name exists on the first box.
        zvSetParmExpression(session, reader, "ch(\"../box1/amp\")", record(reader, "follow").id, 0);
    }

    int reader = -1;
};

TEST_F(SpareTransactionValuesTest, KeepsValuesExpressionsKeysAndRampPoints) {
    // Confirms the reference works beforehand, so the same check at the end says something about
    // the transaction.
    ASSERT_DOUBLE_EQ(evaluated(reader, "follow"), 2.5);
    open(box);
    // The one edit is an unrelated new parameter. It must land last, while everything else is
    // removed and added again with its contents.
    addAfter("Float", kRoot);
    ASSERT_TRUE(apply());
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(warning, QString());
    EXPECT_TRUE(finalNames.isEmpty());
    EXPECT_EQ(spareNames(box), (Texts{"amp", "count", "wave", "note", "on", "shape", "newparameter"}));
    EXPECT_FLOAT_EQ(floatValue(box, "amp"), 2.5f);
    EXPECT_EQ(intValue(box, "count", 0), 7);
    EXPECT_EQ(expression(box, "count", 1), QStringLiteral("3 + 4"));
    const std::vector<ZV_KeyframeEx> wave = keys(box, "wave");
    ASSERT_EQ(wave.size(), 2u);
    EXPECT_DOUBLE_EQ(wave[0].value, 1.0);
    EXPECT_DOUBLE_EQ(wave[1].time, 1.0);
    EXPECT_DOUBLE_EQ(wave[1].value, 5.0);
    // A keyed parameter must come back with keys alone, not with an expression as well.
    EXPECT_FALSE(hasExpression(box, "wave"));
    EXPECT_EQ(stringValue(box, "note"), QStringLiteral("hello"));
    EXPECT_EQ(intValue(box, "on"), 1);
    EXPECT_EQ(intValue(box, "shape"), 3);
    EXPECT_FLOAT_EQ(floatValue(box, "shape2pos"), 0.4f);
    EXPECT_EQ(expression(box, "shape3value"), QStringLiteral("0.25 * 2"));
    EXPECT_DOUBLE_EQ(evaluated(reader, "follow"), 2.5);
}

// With nothing left to add, the transaction only removes. The other node keeps its parameters, but
// its reference to amp has lost its target and can no longer give 2.5.
TEST_F(SpareTransactionValuesTest, RemovingEverySpareParameterEmptiesTheNode) {
    open(box);
    for (const char* name : {"amp", "count", "wave", "note", "on", "shape"}) {
        ASSERT_TRUE(model.removeSpare(idOf(QLatin1String(name))).has_value()) << name;
    }
    ASSERT_TRUE(apply());
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(spareNames(box).empty());
    EXPECT_FALSE(records(reader).empty());
    EXPECT_NE(evaluated(reader, "follow"), 2.5);
}

TEST_F(SpareTransactionTest, ParametersComeBackInTreeOrderInsideTheirFolders) {
    const int folder = addSpare(plain, spare(ZV_PARMTYPE_FOLDER, "tools", "Tools"));
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "inner", "Inner"), folder);
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "outer", "Outer"));
    setFloat(plain, "inner", 4.0f);
    open(plain);
    // Adding after a folder puts the new row inside it, as its last child, so "folder0" follows
    // "inner" and still comes before "outer".
    const int added = addAfter("Folder", idOf("tools"));
    addAfter("Toggle", added);
    ASSERT_TRUE(apply());
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(spareNames(plain), (Texts{"tools", "inner", "folder0", "newparameter", "outer"}));
    EXPECT_EQ(folderOf(plain, "newparameter"), record(plain, "folder0").id);
    EXPECT_EQ(folderOf(plain, "folder0"), record(plain, "tools").id);
    EXPECT_FLOAT_EQ(floatValue(plain, "inner"), 4.0f);
    // Reads the node again, so the rows below come from what the engine now holds and not from the
    // edited model.
    read(plain);
    EXPECT_EQ(texts(idOf("tools")), (Texts{"Inner (inner)", "Folder Name"}));
    EXPECT_EQ(texts(idOf("folder0")), Texts{"Label (newparameter)"});
}

TEST_F(SpareTransactionTest, MovedParameterComesBackInItsNewFolderWithItsValue) {
    const int folder = addSpare(plain, spare(ZV_PARMTYPE_FOLDER, "tools", "Tools"));
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "inner", "Inner"), folder);
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "outer", "Outer"));
    setFloat(plain, "outer", 6.5f);
    open(plain);
    // The root's list is cut down first, which takes "outer" out of it; the next call puts it
    // ahead of "inner". That way it never stands under two parents.
    model.setChildren(kRoot, {idOf("tools")});
    model.setChildren(idOf("tools"), {idOf("outer"), idOf("inner")});
    described("outer").label = QStringLiteral("Moved");
    ASSERT_TRUE(apply());
    EXPECT_EQ(spareNames(plain), (Texts{"tools", "outer", "inner"}));
    EXPECT_EQ(folderOf(plain, "outer"), record(plain, "tools").id);
    EXPECT_FLOAT_EQ(floatValue(plain, "outer"), 6.5f);
    EXPECT_EQ(CApi(session).text(record(plain, "outer").labelHandle), QStringLiteral("Moved"));
}

// Each value belongs to the parameter, not to the name: 1.5 moves from "a" to "b" and the
// expression from "b" to "a". The list order stays, so the first parameter is now called "b".
TEST_F(SpareTransactionTest, SwappedNamesTakeTheirValuesExpressionsAndReferences) {
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "a", "A"));
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "b", "B"));
    setFloat(box, "a", 1.5f);
    zvSetParmExpression(session, box, "5 * 2", record(box, "b").id, 0);
    const int reader = create(geo, "box", "box2");
    addSpare(reader, spare(ZV_PARMTYPE_FLOAT, "follow", "Follow"));
    zvSetParmExpression(session, reader, "ch(\"../box1/a\")", record(reader, "follow").id, 0);
    open(box);
    // The third name keeps the two apart inside the model, where parameters are found by name. It
    // is gone before apply, so finalNames holds just a to b and b to a.
    rename("a", "b_");
    rename("b", "a");
    rename("b_", "b");
    ASSERT_TRUE(apply());
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(finalNames, (QHash<QString, QString>{{"a", "b"}, {"b", "a"}}));
    EXPECT_EQ(spareNames(box), (Texts{"b", "a"}));
    EXPECT_FLOAT_EQ(floatValue(box, "b"), 1.5f);
    EXPECT_FALSE(hasExpression(box, "b"));
    EXPECT_EQ(expression(box, "a"), QStringLiteral("5 * 2"));
    // The text of the reference is rewritten to the new name. Left alone, it would read the other
    // parameter, which now evaluates to 10.
    EXPECT_EQ(expression(reader, "follow"), QStringLiteral("ch(\"../box1/b\")"));
    EXPECT_DOUBLE_EQ(evaluated(reader, "follow"), 1.5);
}

TEST_F(SpareTransactionTest, TypeChangesKeepValuesOnlyWithinTheirKind) {
    addSpare(plain, spare(ZV_PARMTYPE_STRING, "note", "Note"));
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "amount", "Amount"));
    ZV_SpareParmTemplate menu = spare(ZV_PARMTYPE_INT, "mode", "Mode");
    // The templates hold a pointer to this array, and the copy made for "style" shares it, so it
    // must outlive both addSpare calls.
    const char* tokens[] = {"a", "b", "c"};
    menu.menuItemCount = 3;
    menu.menuItems = tokens;
    addSpare(plain, menu);
    ZV_SpareParmTemplate keep = menu;
    keep.name = "style";
    keep.label = "Style";
    addSpare(plain, keep);
    zvSetParmStringValue(session, plain, "some text", record(plain, "note").id, 0);
    setFloat(plain, "amount", 3.75f);
    setInt(plain, "mode", 2);
    setInt(plain, "style", 1);
    open(plain);
    // String to file stays within text, so the text is kept. Float to integer changes the kind:
    // the result is the new default 2, not 3.75 cut down to 3.
    ParamsPanel::retype(described("note"), row("File"));
    described("amount").defaults[0] = 2;
    ParamsPanel::retype(described("amount"), row("Integer"));
    // Two entries remain, with values 0 and 1. The 2 in "mode" no longer fits and falls back to 0,
    // while the 1 in "style" is kept.
    for (const char* name : {"mode", "style"}) {
        described(QLatin1String(name)).menu.removeLast();
    }
    ASSERT_TRUE(apply());
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(record(plain, "note").type, ZV_PARMTYPE_PATH_FILE);
    EXPECT_EQ(stringValue(plain, "note"), QStringLiteral("some text"));
    EXPECT_EQ(record(plain, "amount").type, ZV_PARMTYPE_INT);
    EXPECT_EQ(intValue(plain, "amount"), 2);
    EXPECT_EQ(record(plain, "mode").choiceCount, 2);
    EXPECT_EQ(intValue(plain, "mode"), 0);
    EXPECT_EQ(intValue(plain, "style"), 1);
}

TEST_F(SpareTransactionTest, RenamedRampKeepsItsPoints) {
    ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "shape", "Shape");
    ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    addSpare(plain, ramp);
    setInt(plain, "shape", 3);
    setFloat(plain, "shape2pos", 0.3f);
    setFloat(plain, "shape3value", 0.8f);
    zvSetParmExpression(session, plain, "0.5", record(plain, "shape1value").id, 0);
    // Puts a reference to one of the ramp's points on the clipboard before the rename, to be
    // checked at the end.
    ParamsPanel::copyParameter(
        *ParamsPanel::copyOnlyTarget(session, plain, QStringLiteral("/obj/geo1/null1"),
                                     QStringLiteral("shape2pos"), 1, ParamsPanel::ParmRef::Kind::Numeric),
        -1);
    open(plain);
    rename("shape", "profile");
    ASSERT_TRUE(apply());
    EXPECT_EQ(finalNames, (QHash<QString, QString>{{"shape", "profile"}}));
    EXPECT_EQ(spareNames(plain), Texts{"profile"});
    EXPECT_EQ(intValue(plain, "profile"), 3);
    EXPECT_FLOAT_EQ(floatValue(plain, "profile2pos"), 0.3f);
    EXPECT_FLOAT_EQ(floatValue(plain, "profile3value"), 0.8f);
    EXPECT_EQ(expression(plain, "profile1value"), QStringLiteral("0.5"));
    // finalNames lists only shape to profile, so the new point name has to be derived from the
    // ramp's: "shape2pos" becomes "profile2pos". This needs the names that apply returned, hence
    // the order.
    ParamsPanel::spareParmsRenamed(session, plain, finalNames);
    ASSERT_TRUE(ParamsPanel::clipboardParmRef().has_value());
    EXPECT_EQ(ParamsPanel::clipboardParmRef()->parmName, QStringLiteral("profile2pos"));
}

// A ramp's points, created when its point count comes back, move the values of what follows it.
TEST_F(SpareTransactionTest, ValuesAfterRampsLandOnTheirOwnParameters) {
    ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "first", "First");
    ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    addSpare(plain, ramp);
    addSpare(plain, spare(ZV_PARMTYPE_INT, "count", "Count"));
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "gain", "Gain"));
    ramp.name = "second";
    ramp.label = "Second";
    addSpare(plain, ramp);
    addSpare(plain, spare(ZV_PARMTYPE_FLOAT, "last", "Last"));
    // Growing a ramp shifts the values stored after it, so an index taken before the points exist
    // would hit another parameter. The differing counts, 3 and 2, and the distinct values make any
    // mix-up show.
    setInt(plain, "first", 3);
    setFloat(plain, "first3pos", 0.75f);
    setInt(plain, "count", 9);
    setFloat(plain, "gain", 2.5f);
    setInt(plain, "second", 2);
    setFloat(plain, "second2value", 0.25f);
    setFloat(plain, "last", 4.5f);
    open(plain);
    // One parameter after a ramp is renamed as well, so the rename has to find its value among the
    // shifted ones.
    rename("gain", "level");
    ASSERT_TRUE(apply());
    EXPECT_EQ(intValue(plain, "first"), 3);
    EXPECT_FLOAT_EQ(floatValue(plain, "first3pos"), 0.75f);
    EXPECT_EQ(intValue(plain, "count"), 9);
    EXPECT_FLOAT_EQ(floatValue(plain, "level"), 2.5f);
    EXPECT_EQ(intValue(plain, "second"), 2);
    EXPECT_FLOAT_EQ(floatValue(plain, "second2value"), 0.25f);
    EXPECT_FLOAT_EQ(floatValue(plain, "last"), 4.5f);
}

// A final name the engine refuses leaves the parameter under its temporary name, which skips
// names the node already has.
TEST_F(SpareTransactionTest, RefusedFinalNameLeavesTheTemporaryName) {
    // A temporary name is skipped even if an existing name merely starts with it:
    // "zv_rename_tmp0x" rules out number 0 just as "zv_rename_tmp0" does. "zv_x" shares too little
    // to matter.
    const struct {
        const char* existing;
        const char* temporary;
    } cases[] = {{"zv_rename_tmp0", "zv_rename_tmp1"},
                 {"zv_rename_tmp0x", "zv_rename_tmp1"},
                 {"zv_x", "zv_rename_tmp0"}};
    for (const auto& c : cases) {
        // The cases share one box, so the spare parameters of the previous case go first.
        zvRemoveSpareParms(session, box);
        addSpare(box, spare(ZV_PARMTYPE_FLOAT, c.existing, "Existing"));
        addSpare(box, spare(ZV_PARMTYPE_FLOAT, "gain", "Gain"));
        setFloat(box, "gain", 0.5f);
        open(box);
        // The model accepts this name, but the box already has a parameter called "scale", so the
        // refusal comes from the engine at the final rename.
        rename("gain", "scale");
        ASSERT_TRUE(apply()) << c.existing;
        EXPECT_EQ(spareNames(box), (Texts{c.existing, c.temporary})) << c.existing;
        EXPECT_FLOAT_EQ(floatValue(box, QLatin1String(c.temporary)), 0.5f) << c.existing;
        // No entry, although the parameter is no longer called "gain": references are not to
        // follow it to a temporary name. The failure names the wanted name instead.
        EXPECT_TRUE(finalNames.isEmpty()) << c.existing;
        EXPECT_EQ(failures,
                  QStringList{QStringLiteral(
                      "scale: cannot rename: Parameter name \"scale\" is already used by the node.")})
            << c.existing;
        EXPECT_EQ(warning, QStringLiteral("Some parameters were not created:\n") + failures.front())
            << c.existing;
    }
}

TEST_F(SpareTransactionTest, RefusedParametersAreReportedAndTheirContentsSkipped) {
    open(plain);
    const int folder = addAfter("Folder", kRoot);
    addAfter("Float", folder);
    // A name starting with a digit is refused by the engine. The float inside has no folder to go
    // into and is skipped without a message of its own, so there are two failures for three
    // parameters not created.
    model.description(folder)->name = QStringLiteral("1f");
    // This kind cannot be turned into an engine parameter, so it is reported; the string after it
    // is still created, since one failure does not end the run.
    model.description(addAfter("Toggle", kRoot))->kind = ParmKind::Other;
    const int kept = addAfter("String", kRoot);
    ASSERT_TRUE(apply());
    EXPECT_EQ(failures,
              (QStringList{"1f: Invalid parameter name.", "newparameter2: unsupported parameter type."}));
    EXPECT_EQ(warning, QStringLiteral("Some parameters were not created:\n1f: Invalid parameter name.\n"
                                      "newparameter2: unsupported parameter type."));
    EXPECT_EQ(spareNames(plain), Texts{model.description(kept)->name.toStdString()});
}

TEST_F(SpareTransactionTest, NodeWithoutSpareParametersReportsEachOne) {
    const int subnet = create(geo, "subnet", "subnet1");
    int32_t count = 0;
    // The list has to be composed before it can be fetched below; this call also gives the count.
    zvComposeChildNodeList(session, subnet, -1, ZV_NODEFLAGS_SUBNET_INPUT, 0, &count);
    ASSERT_GE(count, 1);
    int32_t input = -1;
    zvGetComposedChildNodeList(session, subnet, &input, 1);
    open(input);
    addAfter("Float", kRoot);
    // The removal passes on such a node, so apply returns true and the problem shows up per
    // parameter instead.
    ASSERT_TRUE(apply());
    EXPECT_EQ(
        warning,
        QStringLiteral(
            "Some parameters were not created:\nnewparameter: This node cannot have spare parameters."));
}

TEST_F(SpareTransactionTest, FailedRemovalStopsBeforeAnythingIsAdded) {
    // An id that no node is expected to have, so the removal itself fails. The reason is then in
    // the warning alone, and failures and finalNames stay empty.
    open(9999);
    addAfter("Float", kRoot);
    EXPECT_FALSE(apply());
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Cannot remove spare parameters: ")))
        << warning.toStdString();
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(finalNames.isEmpty());
}

}  // namespace
