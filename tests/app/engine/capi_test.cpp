#include <dlfcn.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <string>

#include "engine/capi.h"
#include "engine_session.h"

namespace {

// The part index that zvGetPartInfo refuses to describe; -1 refuses none.
int refusedPart = -1;

}  // namespace

// Stands in front of the engine's zvGetPartInfo, so that one part of a cooked geometry
// can fail to be read while the others can.
extern "C" ZV_Result zvGetPartInfo(uint32_t session, ZV_NodeId node, int32_t part, ZV_PartInfo* info) {
    using Read = ZV_Result (*)(uint32_t, ZV_NodeId, int32_t, ZV_PartInfo*);
    static const auto engineRead = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "zvGetPartInfo"));
    if (part == refusedPart) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return engineRead(session, node, part, info);
}

namespace {

class CApiTest : public EngineSession {
protected:
    void SetUp() override {
        EngineSession::SetUp();
        geo = make(0, "geo");
        box = make(geo, "box");
        file = make(geo, "file");
    }

    // The record of the node's parameter with that name.
    ZV_ParmInfo record(int node, const QString& name) {
        for (const ZV_ParmInfo& parm : api().parmRecords(node)) {
            if (api().text(parm.nameHandle) == name) {
                return parm;
            }
        }
        ADD_FAILURE() << "no parameter " << name.toStdString();
        return ZV_ParmInfo{};
    }

    CApi api() { return CApi(session()); }

    int geo = -1;
    int box = -1;
    int file = -1;
};

TEST_F(CApiTest, TextsReadEmptyForEveryFailedHandle) {
    const std::optional<ZV_NodeInfo> info = api().nodeInfo(box);
    ASSERT_TRUE(info);
    EXPECT_EQ(api().text(info->nameHandle), QStringLiteral("box1"));
    // A negative handle, one that names no string and one read on a closed session.
    EXPECT_TRUE(api().text(-1).isNull());
    EXPECT_TRUE(api().text(0x7ffffff0).isEmpty());
    const unsigned closed = session();
    engine.freeEngine();
    EXPECT_TRUE(CApi(closed).text(info->nameHandle).isEmpty());
    EXPECT_TRUE(CApi(closed).nodePath(box).isEmpty());
    EXPECT_TRUE(CApi(closed).graphDocument().isEmpty());
    EXPECT_TRUE(CApi(closed).callResultMessage().isEmpty());
    EXPECT_FALSE(CApi(closed).nodeInfo(box));
    EXPECT_TRUE(CApi(closed).parmRecords(box).empty());
    EXPECT_FALSE(CApi(closed).floatValue(box, 0));
}

TEST_F(CApiTest, StringValuesKeepTheirBytesAndTheirEmptiness) {
    const ZV_ParmInfo path = record(file, QStringLiteral("file"));
    const QString text = QStringLiteral("B\u00e4ume/\u00fcber \u2713.obj");
    ASSERT_EQ(zvSetParmStringValue(session(), file, text.toUtf8().constData(), path.id, 0),
              ZV_RESULT_SUCCESS);
    EXPECT_EQ(api().stringValue(file, path.stringValueStart), text);
    ASSERT_EQ(zvSetParmStringValue(session(), file, "", path.id, 0), ZV_RESULT_SUCCESS);
    const QString empty = api().stringValue(file, path.stringValueStart);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(api().stringValue(file, -1).isEmpty());
    EXPECT_TRUE(api().stringValue(file, 1 << 20).isEmpty());
}

TEST_F(CApiTest, NodesPathsAndChildren) {
    EXPECT_EQ(api().nodePath(box), QStringLiteral("/obj/geo1/box1"));
    EXPECT_TRUE(api().nodeInfo(0));
    EXPECT_EQ(api().children(geo, -1), (std::vector<int>{box, file}));
    EXPECT_EQ(api().children(0, ZV_NODEFLAGS_NETWORK), std::vector<int>{geo});
    EXPECT_EQ(api().children(0, -1, true), (std::vector<int>{geo, box, file}));
    EXPECT_EQ(api().inputName(box, 0), QStringLiteral("Bounding Source"));
    EXPECT_EQ(api().outputName(box, 0), QStringLiteral("Output 1"));
    EXPECT_TRUE(api().inputName(box, 5).isEmpty());
    ASSERT_EQ(zvDeleteNode(session(), file), ZV_RESULT_SUCCESS);
    EXPECT_TRUE(api().nodePath(file).isEmpty());
    EXPECT_FALSE(api().nodeInfo(file));
    EXPECT_TRUE(api().children(file, -1).empty());
    EXPECT_EQ(api().children(geo, -1), std::vector<int>{box});
}

TEST_F(CApiTest, ParameterRecordsWholeAndInWindows) {
    const std::optional<ZV_NodeInfo> info = api().nodeInfo(box);
    ASSERT_TRUE(info);
    const std::vector<ZV_ParmInfo> all = api().parmRecords(box);
    ASSERT_EQ(static_cast<int>(all.size()), info->parmCount);
    ASSERT_GE(all.size(), 4u);
    const std::vector<ZV_ParmInfo> window = api().parmRecords(box, 1, 2);
    ASSERT_EQ(window.size(), 2u);
    EXPECT_EQ(window[0].id, all[1].id);
    EXPECT_EQ(window[1].id, all[2].id);
    // A window past the end is cut there; one that starts beyond it reads nothing.
    EXPECT_EQ(api().parmRecords(box, info->parmCount - 1, 10).size(), 1u);
    EXPECT_TRUE(api().parmRecords(box, info->parmCount, 1).empty());
    EXPECT_TRUE(api().parmRecords(box, -1, 1).empty());
    EXPECT_TRUE(api().parmRecords(box, 0, 0).empty());
    EXPECT_TRUE(api().parmRecords(12345).empty());
}

TEST_F(CApiTest, MenusTagsAndExpressions) {
    const ZV_ParmInfo connectivity = record(box, QStringLiteral("surftype"));
    const std::vector<CApi::MenuItem> items = api().menuItems(box, connectivity);
    ASSERT_EQ(static_cast<int>(items.size()), connectivity.choiceCount);
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const CApi::MenuItem& item) {
        return item.label == QStringLiteral("Quadrilaterals");
    }));
    EXPECT_TRUE(api().menuItems(box, record(box, QStringLiteral("size"))).empty());
    EXPECT_TRUE(api().tagValue(box, connectivity.id, "nosuchtag").isEmpty());

    EXPECT_FALSE(api().hasExpression(box, "scale", 0));
    EXPECT_TRUE(api().expression(box, "scale", 0).isEmpty());
    const ZV_ParmInfo scale = record(box, QStringLiteral("scale"));
    ASSERT_EQ(zvSetParmExpression(session(), box, "1 + 1", scale.id, 0), ZV_RESULT_SUCCESS);
    EXPECT_TRUE(api().hasExpression(box, "scale", 0));
    EXPECT_EQ(api().expression(box, "scale", 0), QStringLiteral("1 + 1"));
    EXPECT_EQ(api().floatValue(box, scale.floatValueStart), 2.0f);
}

TEST_F(CApiTest, ValuesReadNoneWhenTheyCannotBeRead) {
    const ZV_ParmInfo size = record(box, QStringLiteral("size"));
    const ZV_ParmInfo divisions = record(box, QStringLiteral("divrate"));
    EXPECT_EQ(api().floatValues(box, size.floatValueStart, 3), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(api().floatValue(box, size.floatValueStart + 2), 1.0f);
    EXPECT_TRUE(api().intValue(box, divisions.intValueStart));
    EXPECT_TRUE(api().intValues(box, divisions.intValueStart, 3));
    const std::optional<ZV_NodeInfo> info = api().nodeInfo(box);
    ASSERT_TRUE(info);
    EXPECT_FALSE(api().floatValue(box, -1));
    EXPECT_FALSE(api().floatValue(box, info->floatValueCount));
    EXPECT_FALSE(api().intValue(box, info->intValueCount));
    EXPECT_FALSE(api().floatValues(box, info->floatValueCount, 2));
    EXPECT_FALSE(api().intValue(12345, 0));
}

TEST_F(CApiTest, StringHandlesKeysAndParts) {
    const ZV_ParmInfo path = record(file, QStringLiteral("file"));
    ASSERT_EQ(zvSetParmStringValue(session(), file, "a.obj", path.id, 0), ZV_RESULT_SUCCESS);
    const std::optional<std::vector<int>> handles = api().stringHandles(file, path.stringValueStart, 1);
    ASSERT_TRUE(handles);
    ASSERT_EQ(handles->size(), 1u);
    EXPECT_EQ(api().text(handles->front()), QStringLiteral("a.obj"));
    EXPECT_FALSE(api().stringHandles(file, -1, 1));
    EXPECT_FALSE(api().stringHandles(12345, 0, 1));

    const ZV_ParmInfo size = record(box, QStringLiteral("size"));
    EXPECT_TRUE(api().keys(box, size.id, 0).empty());
    ZV_KeyframeEx late{};
    late.time = 2.0;
    late.value = 3.0;
    ZV_KeyframeEx early = late;
    early.time = 1.0;
    const ZV_KeyframeEx given[] = {late, early};
    ASSERT_EQ(zvSetAnimCurveEx(session(), box, size.id, 0, given, 2), ZV_RESULT_SUCCESS);
    const std::vector<ZV_KeyframeEx> keys = api().keys(box, size.id, 0);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].time, 1.0) << "in time order";
    EXPECT_EQ(keys[1].value, 3.0);
    EXPECT_TRUE(api().keys(box, size.id, 7).empty());
    EXPECT_TRUE(api().keys(12345, size.id, 0).empty());

    EXPECT_TRUE(api().parts(box).empty()) << "not cooked yet";
    engine.cookNode(box);
    const std::vector<ZV_PartInfo> parts = api().parts(box);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_GT(parts[0].pointCount, 0);
    EXPECT_TRUE(api().parts(12345).empty());
}

TEST_F(CApiTest, PartsThatCannotBeReadAreLeftOut) {
    // A mesh part and a curve part.
    const int circle = make(geo, "circle");
    const int32_t nurbs = 1;
    ASSERT_EQ(zvSetParmIntValues(session(), circle, &nurbs, record(circle, "type").intValueStart, 1),
              ZV_RESULT_SUCCESS);
    const int merge = make(geo, "merge");
    ASSERT_EQ(engine.connect(box, 0, merge, 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(engine.connect(circle, 0, merge, 1), ZV_RESULT_SUCCESS);
    engine.cookNode(merge);
    struct Case {
        int refused;
        std::vector<int> ids;
    };
    for (const Case& c : {Case{-1, {0, 1}}, Case{0, {1}}, Case{1, {0}}, Case{2, {0, 1}}}) {
        refusedPart = c.refused;
        std::vector<int> ids;
        for (const ZV_PartInfo& part : api().parts(merge)) {
            ids.push_back(part.id);
        }
        refusedPart = -1;
        EXPECT_EQ(ids, c.ids) << "refused part " << c.refused;
    }
    const std::vector<ZV_PartInfo> parts = api().parts(merge);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].type, ZV_PARTTYPE_MESH);
    EXPECT_EQ(parts[1].type, ZV_PARTTYPE_CURVE);
}

TEST_F(CApiTest, StatusTextsAndDocuments) {
    EXPECT_TRUE(api().cookMessages(box, ZV_STATUSVERBOSITY_WARNINGS).isEmpty());
    ASSERT_EQ(zvSetParmStringValue(session(), file, "/no/such/file.obj",
                                   record(file, QStringLiteral("file")).id, 0),
              ZV_RESULT_SUCCESS);
    engine.cookNode(file);
    const QString errors = api().cookMessages(file, ZV_STATUSVERBOSITY_ERRORS);
    EXPECT_TRUE(errors.startsWith(QStringLiteral("Error: "))) << errors.toStdString();
    EXPECT_EQ(errors, errors.trimmed());
    EXPECT_TRUE(api().cookMessages(12345, ZV_STATUSVERBOSITY_ERRORS).isEmpty());

    EXPECT_NE(zvLoadGraphString(session(), "{ not a graph", 0), ZV_RESULT_SUCCESS);
    EXPECT_FALSE(api().callResultMessage().isEmpty());

    const QJsonDocument graph = QJsonDocument::fromJson(api().graphDocument());
    EXPECT_EQ(graph.object().value(QStringLiteral("format")).toString(), QStringLiteral("zorvan.graph"));
    EXPECT_TRUE(api().assetDocument(box).isEmpty());
    const int subnet = make(geo, "subnet");
    const QJsonDocument asset = QJsonDocument::fromJson(api().assetDocument(subnet));
    EXPECT_EQ(asset.object().value(QStringLiteral("format")).toString(), QStringLiteral("zorvan.asset"));
}

}  // namespace
