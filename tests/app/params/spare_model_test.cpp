// The interface editor's model: new parameters, their names and places, the order of node and
// spare parameters, removal, and the checks with their first message.
#include <string>
#include <utility>
#include <vector>

#include "spare_model_fixture.h"

namespace {

using ParamsPanel::ParmDescription;
using ParamsPanel::ParmKind;

// These tests drive the interface editor's model directly, with no dialog. Spare parameters that a
// test wants on the node are created first with addSpare or loadNull, then read() fills the
// fixture's shared model from that node. From there addAfter picks a place from the current id and
// adds a parameter, and the tests look at ids, descriptions, child order and the result of
// check(). The later tests call helpers that work on a single description or on words from a saved
// graph, so they need no node at all.
TEST_F(SpareModelTest, NewParametersAreNamedAfterTheirKind) {
    read(plain);
    const int first = addAfter("Float", kRoot);
    addAfter("Float", first);
    // With the root as current the new parameter goes to the end of the top level, so this one
    // lands behind both floats.
    addAfter("Float Vector 3", kRoot);
    addAfter("Separator", kRoot);
    addAfter("Label", kRoot);
    const int folder = addAfter("Folder", kRoot);
    const int inside = addAfter("Toggle", folder);
    const int second = addAfter("Folder", kRoot);
    // Separators show dashes instead of their label and folders show the label alone, so the two
    // folders look the same here and are told apart by name below.
    EXPECT_EQ(texts(kRoot),
              (Texts{"Label (newparameter)", "Label (newparameter2)", "Label (newparameter3)",
                     "\u2014\u2014 (sepparm)", "Label (labelparm)", "Folder Name", "Folder Name"}));
    // A selected folder takes the new parameter as its child, not as its next sibling.
    EXPECT_EQ(model.children(folder), QList<int>{inside});
    // Numbers run over the whole tree, not per folder: two floats and the vector hold newparameter
    // to newparameter3, so the toggle inside the folder gets 4.
    EXPECT_EQ(model.description(inside)->name, QStringLiteral("newparameter4"));
    EXPECT_EQ(itemToolTip(*model.description(first)), QStringLiteral("Spare parameter: newparameter"));
    // Folder names count from 0 and carry a number from the start, while the other kinds leave the
    // first name without one.
    EXPECT_EQ(model.description(folder)->name, QStringLiteral("folder0"));
    EXPECT_EQ(model.description(second)->name, QStringLiteral("folder1"));
    EXPECT_EQ(model.description(first)->label, QStringLiteral("Label"));
    EXPECT_TRUE(model.description(first)->spare);
    // A parameter added in the model has no name on the node yet, so engineName is empty.
    EXPECT_TRUE(model.description(first)->engineName.isEmpty());

    // After a selected parameter the new one goes right behind it.
    const int string = addAfter("String", first);
    EXPECT_EQ(model.children(kRoot).indexOf(string), 1);
    // The number follows the names in use, not the position: this one stands second but is the
    // fifth to take the base name.
    EXPECT_EQ(model.description(string)->name, QStringLiteral("newparameter5"));
    EXPECT_EQ(model.description(string)->kind, ParmKind::String);
}

TEST_F(SpareModelTest, VectorsTakeTheirComponentNames) {
    read(plain);
    const int vector = addAfter("Float Vector 3", kRoot);
    // A vector occupies its own name and one name per component, and all of them count when names
    // are compared.
    EXPECT_EQ(namesOf(*model.description(vector)),
              (QStringList{"newparameter", "newparameterx", "newparametery", "newparameterz"}));
    addAfter("Integer Vector 2", kRoot);
    EXPECT_EQ(texts(kRoot), (Texts{"Label (newparameter)", "Label (newparameter2)"}));
    // The name is held only by a component of the first vector, yet that is enough to make it
    // taken.
    EXPECT_EQ(model.uniqueName(QStringLiteral("newparameterx"), false), QStringLiteral("newparameterx2"));
    const int folder = addAfter("Folder", kRoot);
    // A folder also occupies a second name, its own with _folders behind it.
    EXPECT_EQ(namesOf(*model.description(folder)), (QStringList{"folder0", "folder0_folders"}));
    // Names are compared whole, so being the beginning of folder0_folders does not make this one
    // taken.
    EXPECT_EQ(model.uniqueName(QStringLiteral("folder0_"), false), QStringLiteral("folder0_"));
    // A taken name gets 2 put behind it as it stands, so the result is folder02 and not folder1.
    EXPECT_EQ(model.uniqueName(QStringLiteral("folder0"), false), QStringLiteral("folder02"));
}

TEST_F(SpareModelTest, NewParametersFollowTheNodeParameters) {
    // Spare parameters have to be on the node before read(), because the model only knows what it
    // read or was given afterwards.
    const int folder = addSpare(box, spare(ZV_PARMTYPE_FOLDER, "tools", "Tools"));
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "amount", "Amount"), folder);
    read(box);
    const int added = addAfter("Float", idOf("t"));
    // The node has nine parameters of its own at 0 to 8. Although t is selected at 4, the new
    // float may not stand between them and goes to 9, which pushes Tools to 10.
    EXPECT_EQ(model.children(kRoot).indexOf(added), 9);
    EXPECT_EQ(model.description(model.children(kRoot)[8])->name, QStringLiteral("vertexnormals"));
    addAfter("Toggle", idOf("tools"));
    EXPECT_EQ(texts(idOf("tools")), (Texts{"Amount (amount)", "Label (newparameter2)"}));
}

TEST_F(SpareModelTest, AddingNeedsTheTopOrAFolderAndATableRow) {
    read(box);
    const int amount = addAfter("Float", kRoot);
    // Row 4 is valid, so the first three cases fail by their parent: a spare float, a node
    // parameter and an unknown id. The last two have a valid parent and fail by the row, as the
    // table runs from 0 to 19.
    const struct {
        int type;
        int parent;
    } refused[] = {{4, amount}, {4, idOf("t")}, {4, 9999}, {-1, kRoot}, {20, kRoot}};
    for (const auto& c : refused) {
        EXPECT_EQ(model.addParameter(c.type, c.parent, -1), -1) << c.type << " " << c.parent;
    }
    // The nine node parameters plus the one float added above: a refused call leaves nothing
    // behind.
    EXPECT_EQ(model.children(kRoot).size(), 10);
    EXPECT_TRUE(model.children(amount).isEmpty());
}

TEST_F(SpareModelTest, NormalizePutsNodeParametersFirstAtEveryLevel) {
    const int folder = addSpare(box, spare(ZV_PARMTYPE_FOLDER, "tools", "Tools"));
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "inner", "Inner"), folder);
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "outer", "Outer"));
    read(box);
    // The result tells whether anything had to move. What was just read is already in order.
    EXPECT_FALSE(model.normalize(kRoot));
    // A move puts outer between two node parameters and t into the folder's front.
    QList<int> top = model.children(kRoot);
    // setChildren takes the lists as they are, so t has to leave the top list before it is given
    // to the folder, or it would stand in both.
    top.removeOne(idOf("outer"));
    top.insert(1, idOf("outer"));
    top.removeOne(idOf("t"));
    model.setChildren(kRoot, top);
    // t is handed in behind inner on purpose, so that normalize has something to do inside the
    // folder too.
    model.setChildren(idOf("tools"), {idOf("inner"), idOf("t")});
    EXPECT_TRUE(model.normalize(kRoot));
    EXPECT_EQ(model.children(kRoot).size(), 10);
    // Eight node parameters remain at the top after t has left, so outer comes to 8. It stays in
    // front of Tools because the moved list had it there: the order among spare parameters is
    // kept.
    EXPECT_EQ(model.children(kRoot).indexOf(idOf("outer")), 8);
    EXPECT_EQ(texts(kRoot).back(), "Tools");
    EXPECT_EQ(texts(idOf("tools")), (Texts{"Center (t)", "Inner (inner)"}));
    // A second run finds nothing to move.
    EXPECT_FALSE(model.normalize(kRoot));
}

TEST_F(SpareModelTest, RemovalSelectsNextPreviousOrParent) {
    const int tools = addSpare(box, spare(ZV_PARMTYPE_FOLDER, "tools", "Tools"));
    addSpare(box, spare(ZV_PARMTYPE_FLOAT, "amount", "Amount", 3), tools);
    ZV_SpareParmTemplate ramp = spare(ZV_PARMTYPE_MULTIPARMLIST, "shape", "Shape");
    // The template is a multiparm list; this folder type is what makes it a float ramp.
    ramp.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    addSpare(box, ramp);
    read(box);
    // With the folder selected, the new float goes inside it, behind amount.
    addAfter("Float", idOf("tools"));
    // Tools holds amount and newparameter; the top level ends with Tools and Shape.
    const struct {
        const char* remove;
        const char* selected;  // null: nothing is removed
    } cases[] = {
        {"amount", "newparameter"}, {"shape", "tools"}, {"newparameter", "tools"}, {"t", nullptr},
        {"tools", "vertexnormals"},
    };
    // The cases share one model and depend on their order. Amount has a next sibling; shape is
    // last, so the previous one, tools, is chosen; newparameter is by then alone in its folder, so
    // the parent is chosen. Tools is last once shape is gone and gives vertexnormals.
    for (const auto& c : cases) {
        const int id = idOf(QLatin1String(c.remove));
        const std::optional<int> next = model.removeSpare(id);
        if (c.selected == nullptr) {
            // A node parameter cannot be removed. The empty result means refusal, and the
            // description has to survive it.
            EXPECT_FALSE(next.has_value()) << c.remove;
            EXPECT_NE(model.description(id), nullptr) << c.remove;
            continue;
        }
        ASSERT_TRUE(next.has_value()) << c.remove;
        EXPECT_EQ(model.description(*next)->name, QLatin1String(c.selected)) << c.remove;
        EXPECT_EQ(model.description(id), nullptr) << c.remove;
    }
    EXPECT_FALSE(model.removeSpare(kRoot).has_value());
    EXPECT_EQ(model.children(kRoot).size(), 9);
    // Nine descriptions for nine node parameters: the root has none, and the removed folder left
    // none of its contents behind.
    EXPECT_EQ(model.descriptions().size(), 9);
}

TEST_F(SpareModelTest, RemovedFolderTakesItsContentsAndFreesTheirNames) {
    read(plain);
    const int folder = addAfter("Folder", kRoot);
    const int inner = addAfter("Float", folder);
    const int last = addAfter("Toggle", kRoot);
    // The toggle is the next sibling of the folder, so it is the one to select, not anything from
    // inside the folder.
    EXPECT_EQ(model.removeSpare(folder), last);
    EXPECT_EQ(model.description(inner), nullptr);
    EXPECT_EQ(model.children(kRoot), QList<int>{last});
    // With no sibling left the parent is returned, which here is the root.
    EXPECT_EQ(model.removeSpare(last), kRoot);
    const int again = addAfter("Folder", kRoot);
    addAfter("Float", again);
    // Had the removed folder or its float kept their names, the new ones would be folder1 and
    // newparameter2.
    EXPECT_EQ(model.description(again)->name, QStringLiteral("folder0"));
    EXPECT_EQ(texts(again), Texts{"Label (newparameter)"});
}

TEST_F(SpareModelTest, NameChecksGiveTheFirstMessageInTreeOrder) {
    // Each case lists its parameters in tree order, since they are all appended to the root. Where
    // a name clashes with the node's own parameter only the added one fails; where two added ones
    // clash both do. The tz case meets a component of t, and the second ramp case has the clashing
    // float in front of its ramp.
    const struct {
        std::vector<std::pair<const char*, const char*>> added;  // type row, name
        const char* message;
        std::vector<int> failing;  // indexes into added
    } cases[] = {
        {{{"Float", "1abc"}},
         "Invalid parameter name \"1abc\": use Latin letters, digits and '_', not starting with a digit.",
         {0}},
        {{{"Float", "_a1"}}, "", {}},
        {{{"Float", "scale"}}, "Name \"scale\" is already used by a parameter of the node.", {0}},
        {{{"Float", "tz"}}, "Name \"tz\" is already used by a parameter of the node.", {0}},
        {{{"Float", "a"}, {"Toggle", "a"}}, "Name \"a\" is used by more than one parameter.", {0, 1}},
        {{{"Float Vector 3", "pos"}, {"Float", "posx"}},
         "Name \"posx\" is used by more than one parameter.",
         {0, 1}},
        {{{"Folder", "f"}, {"Float", "f_folders"}},
         "Name \"f_folders\" is used by more than one parameter.",
         {0, 1}},
        {{{"Ramp (Float)", "k"}, {"Float", "k2cb"}}, "Name \"k2cb\" is a key name of ramp \"k\".", {0, 1}},
        {{{"Float", "k10interp"}, {"Ramp (Color)", "k"}},
         "Name \"k10interp\" is a key name of ramp \"k\".",
         {0, 1}},
        {{{"Ramp (Float)", "k"}, {"Float", "k2cbx"}}, "", {}},
        {{{"Ramp (Float)", "r"}}, "Name \"r\" is already used by a parameter of the node.", {0}},
        {{{"Float", "1st"}, {"Float", "1st"}},
         "Invalid parameter name \"1st\": use Latin letters, digits and '_', not starting with a digit.",
         {0, 1}},
    };
    for (const auto& c : cases) {
        // Reading again replaces the model's contents, so a case does not see the names of the one
        // before. Several cases use k and would clash otherwise.
        read(box);
        std::vector<int> ids;
        for (const auto& [type, name] : c.added) {
            ids.push_back(addAfter(type, kRoot));
            // The name is written straight into the description, past the numbering that addAfter
            // applies. Only so can two parameters end up with the same name.
            model.description(ids.back())->name = QLatin1String(name);
        }
        const std::string first = c.added.front().second;
        // The message covers one problem only, while failing collects every parameter with one.
        // Two parameters named 1st are both invalid and equal, and the message is about the
        // invalid name.
        const Model::Check check = model.check();
        EXPECT_EQ(check.message.toStdString(), c.message) << first;
        QSet<int> failing;
        for (const int index : c.failing) {
            failing.insert(ids[static_cast<size_t>(index)]);
        }
        EXPECT_EQ(check.failing, failing) << first;
    }
}

TEST_F(SpareModelTest, RampKeyNamesFollowTheKeySuffixes) {
    const int node = loadNull(
        R"({"name": "r", "type": "rampfloat", "label": "R"}, {"name": "r1posx", "type": "float", "label": "X"})");
    ASSERT_GE(node, 0);
    read(node);
    // r1posx begins like a key name of ramp r but goes on after the suffix, so the two may stand
    // side by side.
    EXPECT_EQ(model.check().message, QString());
    // A key name is the ramp's name, a number of one or more digits and a known suffix. The
    // refused ones below have an unknown suffix, no number, an empty ramp name and a different
    // letter case.
    EXPECT_TRUE(ParamsPanel::isRampKeyName(QStringLiteral("r"), QStringLiteral("r12cg")));
    EXPECT_FALSE(ParamsPanel::isRampKeyName(QStringLiteral("r"), QStringLiteral("r12cw")));
    EXPECT_FALSE(ParamsPanel::isRampKeyName(QStringLiteral("r"), QStringLiteral("rpos")));
    EXPECT_FALSE(ParamsPanel::isRampKeyName(QString(), QStringLiteral("1pos")));
    EXPECT_FALSE(ParamsPanel::isRampKeyName(QStringLiteral("R"), QStringLiteral("r1pos")));
}

TEST_F(SpareModelTest, RangeMinimumAboveMaximumOnlyWhileTheRangeIsOn) {
    read(plain);
    // d refers to the description inside the model, so check() sees each change below without a
    // setter call.
    ParmDescription& d = *model.description(addAfter("Float", kRoot));
    d.min = 5;
    d.max = 1;
    EXPECT_EQ(model.check().message, QString());
    d.hasRange = true;
    EXPECT_EQ(model.check().message,
              QStringLiteral("\"newparameter\": the range minimum is greater than the maximum."));
    // hasRange is still on and 5 is still above 1, but a toggle's range is not checked.
    d.kind = ParmKind::Toggle;
    EXPECT_EQ(model.check().message, QString());
    d.kind = ParmKind::Int;
    // Now the minimum is -1000 and the maximum 1, so the integer passes with its range on.
    d.min = -1e3;
    EXPECT_EQ(model.check().message, QString());
}

TEST_F(SpareModelTest, MenuItemsAndTheirTokens) {
    read(plain);
    ParmDescription& d = *model.description(addAfter("Ordered Menu", kRoot));
    EXPECT_EQ(model.check().message,
              QStringLiteral("\"newparameter\": an ordered menu needs at least one item (Menu tab)."));
    for (int item = 0; item < 3; ++item) {
        // The result is the index of the new item.
        EXPECT_EQ(ParamsPanel::appendMenuItem(d), item);
    }
    EXPECT_EQ(d.menu[0].token, QStringLiteral("item1"));
    EXPECT_EQ(d.menu[0].label, QStringLiteral("Item 1"));
    EXPECT_EQ(d.menu[2].token, QStringLiteral("item3"));
    EXPECT_EQ(model.check().message, QString());
    const QString unique =
        QStringLiteral("\"newparameter\": menu tokens must be non-empty and unique (Menu tab).");
    // The last item already has this token, so two of the three are now equal.
    d.menu[0].token = QStringLiteral("item3");
    EXPECT_EQ(model.check().message, unique);
    d.menu[0].token.clear();
    EXPECT_EQ(model.check().message, unique);
    // An empty label is allowed; only the token has to be there and be unique.
    d.menu[0] = {QStringLiteral("first"), QString()};
    EXPECT_EQ(model.check().message, QString());
    // The next number skips tokens in use.
    d.menu[0].token = QStringLiteral("item4");
    // Three items would make the next number 4, but item4 is taken, so 5 is used for the token and
    // the label alike. The index is still 3.
    EXPECT_EQ(ParamsPanel::appendMenuItem(d), 3);
    EXPECT_EQ(d.menu[3].token, QStringLiteral("item5"));
    EXPECT_EQ(d.menu[3].label, QStringLiteral("Item 5"));
}

TEST_F(SpareModelTest, RetypeKeepsDefaultsAndNeverGivesAFolder) {
    ParmDescription d;
    d.size = 3;
    d.defaults[0] = 2.5;
    // A fresh description counts as a float, so with size 3 it matches the row Float Vector 3.
    EXPECT_EQ(ParamsPanel::typeRowOf(d), 6);
    EXPECT_TRUE(ParamsPanel::retype(d, 9));
    EXPECT_EQ(d.kind, ParmKind::Int);
    EXPECT_EQ(d.size, 1);
    // The default is neither reset nor rounded when the kind becomes an integer.
    EXPECT_EQ(d.defaults[0], 2.5);
    EXPECT_EQ(ParamsPanel::typeRowOf(d), 9);
    // Row 8 is Folder, and the other two lie just outside the table. A refused call leaves the
    // description as it was.
    for (const int refused : {8, -1, 20}) {
        EXPECT_FALSE(ParamsPanel::retype(d, refused)) << refused;
        EXPECT_EQ(d.kind, ParmKind::Int) << refused;
    }
    EXPECT_TRUE(ParamsPanel::retype(d, 19));
    EXPECT_EQ(ParamsPanel::typeRowOf(d), 19);
    d.kind = ParmKind::Other;
    // A kind without a row of its own gives -1, so callers must not use the result as an index
    // unchecked.
    EXPECT_EQ(ParamsPanel::typeRowOf(d), -1);
}

TEST_F(SpareModelTest, TreeTextsAndToolTips) {
    ParmDescription d;
    d.name = QStringLiteral("size");
    d.label = QStringLiteral("Size");
    d.typeLabel = QStringLiteral("Float Vector 3");
    EXPECT_EQ(itemText(d), QStringLiteral("Size (size)"));
    // A node parameter's tooltip ends with its type label; the one for a spare parameter, checked
    // last, leaves it out.
    EXPECT_EQ(itemToolTip(d), QStringLiteral("Node parameter: size (Float Vector 3)"));
    d.label.clear();
    // Without a label the name stands alone, with no parentheses.
    EXPECT_EQ(itemText(d), QStringLiteral("size"));
    d.kind = ParmKind::Separator;
    EXPECT_EQ(itemText(d), QStringLiteral("\u2014\u2014 (size)"));
    d.kind = ParmKind::Folder;
    d.label = QStringLiteral("Tools");
    d.spare = true;
    EXPECT_EQ(itemText(d), QStringLiteral("Tools"));
    EXPECT_EQ(itemToolTip(d), QStringLiteral("Spare parameter: size"));
}

TEST_F(SpareModelTest, DocumentWordsNameKinds) {
    using ParamsPanel::kindOfWords;
    EXPECT_EQ(kindOfWords(QStringLiteral("rampcolor"), {}), ParmKind::RampColor);
    EXPECT_EQ(kindOfWords(QStringLiteral("string"), QStringLiteral("directory")), ParmKind::FileDirectory);
    // The second word refines a string only when it is a known file word; otherwise the parameter
    // stays a plain string.
    EXPECT_EQ(kindOfWords(QStringLiteral("string"), QStringLiteral("movie")), ParmKind::String);
    // For other types the second word is ignored.
    EXPECT_EQ(kindOfWords(QStringLiteral("float"), QStringLiteral("image")), ParmKind::Float);
    EXPECT_FALSE(kindOfWords(QStringLiteral("button"), {}).has_value());
    EXPECT_EQ(ParamsPanel::folderTypeOfWord(QStringLiteral("collapsible")), 2);
    // Words are compared with their case, and -1 stands for an unknown one.
    EXPECT_EQ(ParamsPanel::folderTypeOfWord(QStringLiteral("Tabs")), -1);
    EXPECT_TRUE(ParamsPanel::isFileWord(QStringLiteral("geometry")));
    EXPECT_FALSE(ParamsPanel::isFileWord(QStringLiteral("string")));
}

}  // namespace
