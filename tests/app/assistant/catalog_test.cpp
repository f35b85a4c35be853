// The operator catalogue on its scratch session and the network view of a real session.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <ostream>
#include <string>

#include "app/assistant/assistant_session.h"
#include "assistant/network_nodes.h"
#include "assistant/operator_catalog.h"
#include "assistant/parm_records.h"

namespace {

using graphassistant::ParmKind;

// Checks four functions against answers obtained another way: catalogue entries against literal
// JSON read by parseArray, parmKind against a table of cases, networkNodes against the session's
// own document and node walk, and fitsMemberLimit against the length of the text QJsonDocument
// writes. The network tests first change a live session, then call view and compare its entries
// with documentNode, which parses the document anew. Records of spare parameters come back through
// an array the caller passes in, so several tests look at that array as well as the returned one.
// The limit of 6000 bytes is tested both through networkNodes and on bare values, and a change to
// it has to reach both places.
QJsonArray parseArray(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

TEST(OperatorCatalog, DescribesBoxParametersAndPorts) {
    const QJsonObject catalog = graphassistant::operatorCatalog({"box"});
    const QJsonObject box = catalog.value("box").toObject();
    // QJsonObject keeps its keys sorted, so the expected list is alphabetical, and comparing the
    // whole list also catches an extra member.
    EXPECT_EQ(box.keys(), (QStringList{"inputs", "outputs", "params"}));
    EXPECT_EQ(box.value("inputs").toArray(), parseArray(R"(["Bounding Source"])"));
    EXPECT_EQ(box.value("outputs").toArray(), parseArray(R"(["Output 1"])"));
    const QJsonObject params = box.value("params").toObject();
    // A plain parameter is [type, label], with its size as a third item when there is more than
    // one component: "size" has 3, while the single-valued "scale" below has none.
    EXPECT_EQ(params.value("size").toArray(), parseArray(R"(["float", "Size", 3])"));
    EXPECT_EQ(params.value("scale").toArray(), parseArray(R"(["float", "Uniform Scale"])"));
    EXPECT_EQ(params.value("divrate").toArray(), parseArray(R"(["int", "Axis Divisions", 3])"));
    EXPECT_EQ(params.value("vertexnormals").toArray(), parseArray(R"(["toggle", "Add Vertex Normals"])"));
    // A menu has no type word; it is an array of [token, label] pairs. The outer brackets stay
    // even with a single choice, so that one pair is not mistaken for [type, label].
    EXPECT_EQ(params.value("type").toArray(), parseArray(R"([["polymesh", "Polygon Mesh"]])"));
    EXPECT_EQ(params.value("surftype").toArray(),
              parseArray(R"([["rows", "Rows"], ["cols", "Columns"], ["rowcol", "Rows and Columns"],
                             ["triangles", "Triangles"], ["quads", "Quadrilaterals"],
                             ["alttriangles", "Alternating Triangles"], ["revtriangles", "Reverse Triangles"]])"));
}

TEST(OperatorCatalog, NamesEveryInputOfSwitch) {
    const QJsonObject catalog = graphassistant::operatorCatalog({"switch"});
    // Input labels count from 1, so the ten entries run from "Input 1" to "Input 10", and the
    // array comparison fixes both their number and their order.
    QJsonArray expected;
    for (int i = 1; i <= 10; ++i) {
        expected.append(QStringLiteral("Input %1").arg(i));
    }
    EXPECT_EQ(catalog.value("switch").toObject().value("inputs").toArray(), expected);
    EXPECT_EQ(catalog.value("switch").toObject().value("params").toObject().value("input").toArray(),
              parseArray(R"(["int", "Select Input"])"));
}

TEST(OperatorCatalog, ListsOnlySettableParameters) {
    const QJsonObject params =
        graphassistant::operatorCatalog({"xform"}).value("xform").toObject().value("params").toObject();
    // These names must be missing altogether rather than present with an empty entry; the streamed
    // name tells which one failed.
    for (const char* absent : {"movecentroid", "movepivot", "parmgroup_pivotxform", "parmgroup_prexform"}) {
        EXPECT_FALSE(params.contains(absent)) << absent;
    }
    EXPECT_EQ(params.value("group").toArray(), parseArray(R"(["string", "Group"])"));
    EXPECT_EQ(params.value("t").toArray(), parseArray(R"(["float", "Translate", 3])"));
    EXPECT_EQ(graphassistant::operatorCatalog({"attribrandomize"})
                  .value("attribrandomize")
                  .toObject()
                  .value("params")
                  .toObject()
                  .value("max")
                  .toArray(),
              parseArray(R"(["float", "Max Value", 4])"));
}

TEST(OperatorCatalog, LeavesOutExcludedAndUnknownTypes) {
    // One list mixes types that must be dropped with "box" given twice. The exact key comparison
    // shows that a dropped type leaves no empty entry, and the last check that the repeat does not
    // alter the entry.
    const QJsonObject catalog = graphassistant::operatorCatalog(
        {"file", "object_merge", "attribwrangle", "geo", "subnetinput", "nosuchtype", "box", "box"});
    EXPECT_EQ(catalog.keys(), QStringList{"box"});
    EXPECT_EQ(catalog.value("box"), graphassistant::operatorCatalog({"box"}).value("box"));
}

TEST(OperatorCatalog, EmptyListGivesEmptyCatalogue) {
    EXPECT_TRUE(graphassistant::operatorCatalog({}).isEmpty());
}

// One row of input and expected result for parmKind. The three start fields are indexes into the
// node's values of that storage, with -1 for none, since 0 is a valid index.
struct KindCase {
    const char* name;
    int type;
    int size;
    int choiceCount;
    int intStart;
    int floatStart;
    int stringStart;
    ParmKind kind;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KindCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class ParmKindTable : public ::testing::TestWithParam<KindCase> {};

TEST_P(ParmKindTable, FollowsTheFirstRuleThatHolds) {
    const KindCase& c = GetParam();
    // Value initialisation zeroes the members that the table does not cover. All three starts are
    // then set from the row, because a start left at zero would read as "has values".
    ZV_ParmInfo parm{};
    parm.type = static_cast<ZV_ParmType>(c.type);
    parm.size = c.size;
    parm.choiceCount = c.choiceCount;
    parm.intValueStart = c.intStart;
    parm.floatValueStart = c.floatStart;
    parm.stringValueStart = c.stringStart;
    EXPECT_EQ(graphassistant::parmKind(parm), c.kind);
}

// Rows come in contrasting pairs that pin down the order of the rules. Size 16 is accepted while 0
// and 17 are not; three choices turn an integer into a menu but leave a string a string; a float
// with start -1 has no kind. Button, FolderSet and Multiparm have an integer start and still give
// None, so there the type decides, whereas the switcher with an integer gives Int.
const KindCase kKinds[] = {
    {"SizeZero", ZV_PARMTYPE_FLOAT, 0, 0, -1, 0, -1, ParmKind::None},
    {"SizeSeventeen", ZV_PARMTYPE_FLOAT, 17, 0, -1, 0, -1, ParmKind::None},
    {"SizeSixteen", ZV_PARMTYPE_FLOAT, 16, 0, -1, 0, -1, ParmKind::Float},
    {"IntMenu", ZV_PARMTYPE_INT, 1, 3, 0, -1, -1, ParmKind::Menu},
    {"StringWithSuggestions", ZV_PARMTYPE_STRING, 1, 3, -1, -1, 0, ParmKind::String},
    {"Float", ZV_PARMTYPE_FLOAT, 3, 0, -1, 4, -1, ParmKind::Float},
    {"Colour", ZV_PARMTYPE_COLOR, 4, 0, -1, 4, -1, ParmKind::Float},
    {"FloatWithoutValues", ZV_PARMTYPE_FLOAT, 1, 0, -1, -1, -1, ParmKind::None},
    {"Toggle", ZV_PARMTYPE_TOGGLE, 1, 0, 2, -1, -1, ParmKind::Toggle},
    {"Int", ZV_PARMTYPE_INT, 2, 0, 2, -1, -1, ParmKind::Int},
    {"FolderListWithInteger", ZV_PARMTYPE_SWITCHER, 1, 0, 2, -1, -1, ParmKind::Int},
    {"String", ZV_PARMTYPE_STRING, 1, 0, -1, -1, 0, ParmKind::String},
    {"FilePath", ZV_PARMTYPE_PATH_FILE, 1, 0, -1, -1, 0, ParmKind::None},
    {"DirectoryPath", ZV_PARMTYPE_PATH_FILE_DIR, 1, 0, -1, -1, 0, ParmKind::None},
    {"Button", ZV_PARMTYPE_BUTTON, 1, 0, 3, -1, -1, ParmKind::None},
    {"Folder", ZV_PARMTYPE_FOLDER, 2, 0, -1, -1, -1, ParmKind::None},
    {"FolderSet", ZV_PARMTYPE_FOLDERSET, 2, 0, 1, -1, -1, ParmKind::None},
    {"Multiparm", ZV_PARMTYPE_MULTIPARMLIST, 1, 0, 5, -1, -1, ParmKind::None},
    {"Label", ZV_PARMTYPE_LABEL, 1, 0, -1, -1, -1, ParmKind::None},
};

INSTANTIATE_TEST_SUITE_P(Rules, ParmKindTable, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             // GoogleTest allows only letters, digits and underscores here and
                             // needs each name to be unique, so new rows must keep to that.
                             return std::string(info.param.name);
                         });

// Fixture whose helpers work on the engine, session and starting nodes (geo, box) inherited from
// AssistantSession.
class NetworkNodes : public AssistantSession {
protected:
    // spareTargets is passed on by reference and may already hold entries; the tests below rely on
    // networkNodes adding to it and not clearing it.
    QJsonArray view(const QString& network, QJsonArray& spareTargets) {
        return graphassistant::networkNodes(engine, network, spareTargets);
    }

    // The document's record of the node at path.
    QJsonObject documentNode(const QString& path) {
        // Reads the document on every call, so a test that changes a parameter and calls again
        // compares against the new state.
        const QJsonDocument parsed = QJsonDocument::fromJson(QByteArray::fromStdString(document()));
        for (const QJsonValue& node : parsed.object().value("nodes").toArray()) {
            if (node.toObject().value("path").toString() == path) {
                return node.toObject();
            }
        }
        // ADD_FAILURE records the failure and carries on, which a function returning a value
        // needs: the ASSERT macros contain a plain return. The empty object then makes the
        // caller's comparison fail too.
        ADD_FAILURE() << "no node " << path.toStdString();
        return {};
    }

    // Adds a spare parameter of size 1 whose label equals its name. A failed ASSERT leaves only
    // this helper, so the calling test continues with its next statement.
    void addSpare(int node, ZV_ParmType type, const char* name) {
        ZV_SpareParmTemplate spare{};
        spare.type = type;
        spare.name = name;
        spare.label = name;
        spare.size = 1;
        if (type == ZV_PARMTYPE_FOLDER) {
            spare.folderType = ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE;
        }
        ASSERT_EQ(zvAddSpareParm(session(), node, &spare, -1, nullptr), ZV_RESULT_SUCCESS) << name;
    }

    // Writes a single float at the parameter's start index, which for a vector parameter means the
    // first component only.
    void setFloat(int node, const char* name, float value) {
        const ZV_ParmInfo parm = parmNamed(node, name);
        ASSERT_EQ(zvSetParmFloatValues(session(), node, &value, parm.floatValueStart, 1), ZV_RESULT_SUCCESS);
    }
};

TEST_F(NetworkNodes, CopiesTheDocumentMembersOfDirectChildren) {
    const int xform = make(geo, "xform", "xform1");
    ASSERT_EQ(zvConnectNodeInput(session(), xform, 0, box, 0), ZV_RESULT_SUCCESS);
    setFloat(box, "scale", 2.5f);
    addSpare(box, ZV_PARMTYPE_FLOAT, "amp");
    // A node two levels down, which must not show up among the three entries expected for
    // /obj/geo1.
    const int inner = make(make(geo, "subnet", "net"), "box", "deep");
    ASSERT_GE(inner, 0);
    QJsonArray spareTargets;
    const QJsonArray nodes = view("/obj/geo1", spareTargets);
    ASSERT_EQ(nodes.size(), 3);
    // Children are expected in the order they were made, with the fixture's box first.
    const char* paths[] = {"/obj/geo1/box1", "/obj/geo1/xform1", "/obj/geo1/net"};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject source = documentNode(paths[i]);
        QJsonObject expected;
        // Only these members are copied. One that the document lacks must be missing from the
        // entry as well, hence the contains test instead of inserting an undefined value.
        for (const char* member : {"path", "type", "inputs", "flags", "parms"}) {
            if (source.contains(member)) {
                expected.insert(member, source.value(member));
            }
        }
        EXPECT_EQ(nodes[i].toObject(), expected) << paths[i];
    }
    EXPECT_TRUE(nodes[1].toObject().contains("inputs"));
    // The box did get a spare parameter above, so its absence here shows that spare records are
    // kept out of the node entries.
    EXPECT_FALSE(nodes[0].toObject().contains("spare"));
    // 2.5 is exact in binary, so it survives the step from float to double and can be compared for
    // equality.
    EXPECT_EQ(nodes[0].toObject().value("parms").toObject().value("scale").toDouble(), 2.5);
}

TEST_F(NetworkNodes, LeavesOutMembersOfSixThousandBytes) {
    const int create = make(geo, "attribcreate", "create1");
    // The letter g needs no escaping and takes one byte in UTF-8, so each extra character
    // lengthens the written JSON by exactly one byte.
    const auto setText = [this, create](qsizetype length) {
        const ZV_ParmInfo parm = parmNamed(create, "string1");
        const QByteArray text(length, 'g');
        ASSERT_EQ(zvSetParmStringValue(session(), create, text.constData(), parm.id, 0), ZV_RESULT_SUCCESS);
    };
    // QJsonDocument holds only an object or an array at the top, so the value is wrapped in an
    // array; its two brackets count towards the measured size.
    const auto parmsBytes = [this]() {
        const QJsonValue parms = documentNode("/obj/geo1/create1").value("parms");
        return QJsonDocument(QJsonArray{parms}).toJson(QJsonDocument::Compact).size();
    };
    setText(100);
    // Everything in the written member except the text itself. If it were 40 bytes, a text of 5959
    // characters would give a member of 5999.
    const qsizetype overhead = parmsBytes() - 100;
    for (const qsizetype bytes : {qsizetype{5999}, qsizetype{6000}}) {
        setText(bytes - overhead);
        // Confirms that the overhead did not change with the text length; otherwise the check
        // below would not sit exactly on the limit.
        ASSERT_EQ(parmsBytes(), bytes);
        QJsonArray spareTargets;
        const QJsonArray nodes = view("/obj/geo1", spareTargets);
        ASSERT_EQ(nodes.size(), 2);
        const QJsonObject entry = nodes[1].toObject();
        // At 5999 bytes the member stays and at 6000 it goes, while path and type remain in both
        // cases.
        EXPECT_EQ(entry.contains("parms"), bytes < 6000) << bytes;
        EXPECT_EQ(entry.value("path").toString(), QStringLiteral("/obj/geo1/create1"));
        EXPECT_EQ(entry.value("type").toString(), QStringLiteral("attribcreate"));
    }
}

TEST_F(NetworkNodes, GathersSpareTargetsWithTheirValues) {
    addSpare(box, ZV_PARMTYPE_FLOAT, "amp");
    addSpare(box, ZV_PARMTYPE_FLOAT, "untouched");
    addSpare(box, ZV_PARMTYPE_LABEL, "note");
    setFloat(box, "amp", 3.5f);
    make(geo, "box", "plain");
    // An entry from before the call, to show that new targets are appended behind it.
    QJsonArray spareTargets{QJsonObject{{"path", "earlier"}}};
    view("/obj/geo1", spareTargets);
    ASSERT_EQ(spareTargets.size(), 2);
    EXPECT_EQ(spareTargets[0].toObject().value("path").toString(), QStringLiteral("earlier"));
    const QJsonObject target = spareTargets[1].toObject();
    const QJsonObject source = documentNode("/obj/geo1/box1");
    // All three spare parameters appear under "spare", but "values" holds only amp, the one that
    // was set: untouched was never written and note is a label. The node "plain" has no spare
    // parameters and adds no target, which keeps the count at two.
    EXPECT_EQ(target.keys(), (QStringList{"path", "spare", "values"}));
    EXPECT_EQ(target.value("path").toString(), QStringLiteral("/obj/geo1/box1"));
    EXPECT_EQ(target.value("spare").toArray(), source.value("spare").toArray());
    EXPECT_EQ(target.value("spare").toArray().size(), 3);
    EXPECT_EQ(target.value("values").toObject(), (QJsonObject{{"amp", 3.5}}));
}

TEST_F(NetworkNodes, SubnetworkAddsItsOwnTargetAndItsInputs) {
    const int net = make(geo, "subnet", "net");
    addSpare(net, ZV_PARMTYPE_FLOAT, "level");
    make(net, "box", "inside");
    QJsonArray spareTargets;
    const QJsonArray nodes = view("/obj/geo1/net", spareTargets);
    const std::vector<int> inputs = engine.subnetInputs(net);
    // Without any inputs the loop below would check nothing and the test would pass emptily.
    ASSERT_FALSE(inputs.empty());
    ASSERT_EQ(nodes.size(), 1 + static_cast<qsizetype>(inputs.size()));
    EXPECT_EQ(nodes[0].toObject().value("path").toString(), QStringLiteral("/obj/geo1/net/inside"));
    for (size_t i = 0; i < inputs.size(); ++i) {
        // Whole-object equality: a subnet input carries its path and this fixed type text and
        // nothing else.
        const QJsonObject expected{{"path", QString::fromStdString(engine.getNodePath(inputs[i]))},
                                   {"type", "subnet input"}};
        EXPECT_EQ(nodes[1 + static_cast<qsizetype>(i)].toObject(), expected);
    }
    ASSERT_EQ(spareTargets.size(), 1);
    EXPECT_EQ(spareTargets[0].toObject().value("path").toString(), QStringLiteral("/obj/geo1/net"));

    // Seen from /obj the same subnet is a grandchild, so its spare parameter must not be gathered;
    // targets come from the network itself and its direct children.
    QJsonArray rootTargets;
    const QJsonArray root = view("/obj", rootTargets);
    ASSERT_EQ(root.size(), 1);
    EXPECT_EQ(root[0].toObject().value("path").toString(), QStringLiteral("/obj/geo1"));
    EXPECT_TRUE(rootTargets.isEmpty());
}

TEST_F(NetworkNodes, UnreadableDocumentGivesNothing) {
    // Gives the box something that would be reported if the document could still be read, so the
    // unchanged array below means something.
    addSpare(box, ZV_PARMTYPE_FLOAT, "amp");
    engine.freeEngine();
    // The marker entry shows that a failed read neither clears the caller's array nor adds to it.
    QJsonArray spareTargets{1};
    EXPECT_TRUE(view("/obj/geo1", spareTargets).isEmpty());
    EXPECT_EQ(spareTargets, QJsonArray{1});
}

// The subnet inputs that follow the document's nodes, against the first node of allNodes with the
// network's path and its subnetInputs, in a session whose ids do not follow the tree's levels.
TEST_F(NetworkNodes, SubnetInputsMatchTheWalkOfAllNodes) {
    const int net = make(geo, "subnet", "net");
    // Made after the deeper "net", and a node is deleted before "late" is made, so the order of
    // creation differs from the order of depth.
    const int geo2 = make(0, "geo", "geo2");
    const int inner = make(net, "subnet", "inner");
    make(inner, "box", "leaf");
    const int gone = make(geo2, "box", "gone");
    ASSERT_EQ(zvDeleteNode(session(), gone), ZV_RESULT_SUCCESS);
    const int late = make(geo2, "subnet", "late");
    ASSERT_GE(late, 0);
    // The reference answer, built by brute force: the inputs of the first node whose path matches,
    // or an empty array when no node matches or the match has none.
    const auto walked = [this](const QString& network) {
        QJsonArray entries;
        for (const int node : engine.allNodes()) {
            if (engine.getNodePath(node) == network.toStdString()) {
                for (const int input : engine.subnetInputs(node)) {
                    entries.append(QJsonObject{{"path", QString::fromStdString(engine.getNodePath(input))},
                                               {"type", "subnet input"}});
                }
                break;
            }
        }
        return entries;
    };
    // Covers networks with subnet inputs, plain geometry networks, a path that does not exist and
    // a node that is not a network.
    for (const char* network : {"/obj/geo1", "/obj/geo1/net", "/obj/geo1/net/inner", "/obj/geo2/late",
                                "/obj/geo2", "/obj/geo1/missing", "/obj/geo1/box1"}) {
        // Shown and not shown, and with another network shown.
        for (const int current : {-1, nodeAt(network), inner}) {
            // Which network is current must not influence the result, so each path is compared
            // under three settings; for "inner" the last two coincide.
            engine.setCurrentNetwork(current);
            QJsonArray spareTargets;
            const QJsonArray nodes = view(network, spareTargets);
            QJsonArray inputs;
            for (const QJsonValue& entry : nodes) {
                if (entry.toObject().value("type") == QStringLiteral("subnet input")) {
                    inputs.append(entry);
                }
            }
            EXPECT_EQ(inputs, walked(network)) << network << " shown " << current;
        }
    }
    // Guards against both sides agreeing merely because they are always empty.
    EXPECT_FALSE(walked("/obj/geo1/net/inner").isEmpty());
}

// One family of values grown one unit at a time across the limit.
struct LimitFamily {
    const char* name;
    // Builds the value for a given number of units. The written size has to grow with the units,
    // since the test steps upwards until it passes the limit. A plain function pointer accepts
    // only lambdas without captures.
    QJsonValue (*make)(int units);
};

QString repeated(const QString& unit, int units) {
    return unit.repeated(units);
}

QJsonArray filled(const QJsonValue& item, int units) {
    QJsonArray array;
    for (int i = 0; i < units; ++i) {
        array.append(item);
    }
    return array;
}

const LimitFamily kLimitFamilies[] = {
    {"ascii",
     [](int n) {
         return QJsonValue(repeated("g", n));
     }},
    {"quote",
     [](int n) {
         return QJsonValue(repeated("\"", n));
     }},
    {"backslash",
     [](int n) {
         return QJsonValue(repeated("\\", n));
     }},
    {"line feed",
     [](int n) {
         return QJsonValue(repeated("\n", n));
     }},
    {"control",
     [](int n) {
         return QJsonValue(repeated(QString(QChar(1)), n));
     }},
    {"two-byte",
     [](int n) {
         return QJsonValue(repeated(QString(QChar(0xe9)), n));
     }},
    {"three-byte",
     [](int n) {
         return QJsonValue(repeated(QString(QChar(0x20ac)), n));
     }},
    {"surrogate pair",
     [](int n) {
         return QJsonValue(repeated(QString::fromUcs4(U"\U0001F600"), n));
     }},
    {"lone surrogate",
     [](int n) {
         return QJsonValue(repeated(QString(QChar(0xd800)), n));
     }},
    {"mixed text",
     [](int n) {
         return QJsonValue(repeated(QString::fromUtf8("a\"\t\xc3\xa9"), n));
     }},
    {"small integers",
     [](int n) {
         return QJsonValue(filled(7, n));
     }},
    {"long integers",
     [](int n) {
         // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit
         // literal, and the minus sign would be applied only afterwards.
         return QJsonValue(filled(qint64(-9223372036854775807LL - 1), n));
     }},
    {"long doubles",
     [](int n) {
         return QJsonValue(filled(-2.2250738585072014e-308, n));
     }},
    {"short doubles",
     [](int n) {
         return QJsonValue(filled(0.5, n));
     }},
    {"literals",
     [](int n) {
         // The parity of n picks one literal for the whole array, so neighbouring steps switch
         // between all true and all null. Both take four bytes, which keeps the growth even.
         return QJsonValue(filled(n % 2 ? QJsonValue(true) : QJsonValue(), n));
     }},
    {"empty containers",
     [](int n) {
         // Same alternation by parity, here between arrays of [] and arrays of {}, two bytes each.
         return QJsonValue(filled(n % 2 ? QJsonValue(QJsonArray()) : QJsonObject(), n));
     }},
    {"object",
     [](int n) {
         QJsonObject object;
         for (int i = 0; i < n; ++i) {
             // Padding to five digits gives every member the same length, so growth stays linear,
             // and the running number keeps the keys distinct; a repeated key would overwrite
             // instead of adding.
             object.insert(QStringLiteral("k%1").arg(i, 5, 10, QLatin1Char('0')), 1.25);
         }
         return QJsonValue(object);
     }},
    {"nested",
     [](int n) {
         return QJsonValue(filled(QJsonObject{{"t", QJsonArray{0, 0.1, false}}, {"\xc3\xa9", "x\"y"}}, n));
     }},
};

class MemberLimitTable : public ::testing::TestWithParam<LimitFamily> {};

TEST_P(MemberLimitTable, AgreesWithTheWrittenTextOnBothSidesOfTheLimit) {
    const auto bytesOf = [](const QJsonValue& value) {
        return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).size();
    };
    // Compares the prediction with the real length for one size and returns that length, which
    // steers the walk below.
    const auto check = [&](int units) {
        const QJsonValue value = GetParam().make(units);
        const qsizetype bytes = bytesOf(value);
        EXPECT_EQ(graphassistant::fitsMemberLimit(value), bytes < 6000)
            << units << " units, " << bytes << " bytes";
        return bytes;
    };
    // Empty and tiny values, where there are no commas yet or only one.
    for (int units = 0; units < 3; ++units) {
        check(units);
    }
    // From about 100 bytes below the limit, one unit at a time to 50 bytes past it.
    const qsizetype perHundred = bytesOf(GetParam().make(100)) - bytesOf(GetParam().make(0));
    // Taking the difference of two sizes cancels the fixed brackets and quotes. For "ascii" it is
    // 104 - 4 = 100, so the walk starts at 5900 units and 5904 bytes; 5995 units give 5999 bytes
    // and fit, 5996 give 6000 and do not.
    int units = static_cast<int>(5900 * 100 / perHundred);
    // The start must lie below the limit, or the walk would miss the crossing.
    ASSERT_LT(check(units), 6000);
    // The check runs in the loop condition, so each size is tested once and the body stays empty.
    while (check(++units) < 6050) {
    }
}

INSTANTIATE_TEST_SUITE_P(Families, MemberLimitTable, ::testing::ValuesIn(kLimitFamilies),
                         [](const ::testing::TestParamInfo<LimitFamily>& info) {
                             std::string name = info.param.name;
                             // Test names may not contain spaces or hyphens, so "two-byte" becomes
                             // "two_byte". Family names must still differ after this replacement.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
