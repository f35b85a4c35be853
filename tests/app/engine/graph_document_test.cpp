#include "engine/graph_document.h"

#include <QJsonDocument>

#include "engine_session.h"

namespace {

using Document = EngineSession;

QStringList paths(const QJsonArray& entries) {
    QStringList result;
    for (const QJsonValue& entry : entries) {
        result.append(entry.toObject().value("path").toString());
    }
    return result;
}

TEST_F(Document, UnchangedDocumentsComeBackByteForByte) {
    for (int nodes = 0; nodes < 2; ++nodes) {
        std::string text;
        ASSERT_TRUE(engine.saveGraph(text));
        GraphDocument document;
        ASSERT_TRUE(document.parse(QByteArray::fromStdString(text)));
        EXPECT_EQ(document.text().toStdString(), text);
        make(make(0, "geo"), "box");
    }
}

TEST_F(Document, SubtreesAreTakenByPathSectionsAndReplacedInPlace) {
    const int geo1 = make(0, "geo", "geo1");
    make(geo1, "box");
    const int geo10 = make(0, "geo", "geo10");
    make(geo10, "sphere");
    make(geo1, "grid");
    std::string text;
    ASSERT_TRUE(engine.saveGraph(text));
    GraphDocument document;
    ASSERT_TRUE(document.parse(QByteArray::fromStdString(text)));
    EXPECT_EQ(paths(document.entriesAt("/obj/geo1")),
              QStringList({"/obj/geo1", "/obj/geo1/box1", "/obj/geo1/grid1"}));
    EXPECT_EQ(document.entry("/obj/geo10/sphere1").value("type").toString(), QStringLiteral("sphere"));
    EXPECT_TRUE(document.entry("/obj/nothing").isEmpty());

    QJsonObject merge{{"path", "/obj/geo1/merge1"}, {"type", "merge"}, {"parms", QJsonObject()}};
    QJsonObject geo = document.entry("/obj/geo1");
    ASSERT_TRUE(document.replaceAt("/obj/geo1", QJsonArray({geo, merge})));
    EXPECT_FALSE(document.replaceAt("/obj/nothing", QJsonArray()));
    QStringList order;
    for (const GraphDocument::Entry& entry : document.entries()) {
        order.append(entry.path);
    }
    EXPECT_EQ(order, QStringList({"/obj/geo1", "/obj/geo1/merge1", "/obj/geo10", "/obj/geo10/sphere1"}));
    ASSERT_TRUE(engine.loadGraph(document.text().toStdString()));
    EXPECT_EQ(engine.getNodePath(engine.allNodes().back()), "/obj/geo10/sphere1");
    EXPECT_EQ(engine.allNodes().size(), 4u);
}

TEST_F(Document, AppendedEntriesGoLastAndLoadInsideTheirNetwork) {
    const int geo1 = make(0, "geo", "geo1");
    make(geo1, "box");
    make(0, "geo", "geo2");
    std::string text;
    ASSERT_TRUE(engine.saveGraph(text));
    GraphDocument document;
    ASSERT_TRUE(document.parse(QByteArray::fromStdString(text)));
    const QJsonObject sphere{{"path", "/obj/geo1/sphere1"}, {"type", "sphere"}, {"parms", QJsonObject()}};
    const QJsonObject merge{
        {"path", "/obj/geo1/merge1"},
        {"type", "merge"},
        {"parms", QJsonObject()},
        {"inputs", QJsonArray{QJsonObject{{"input", 0}, {"from", "/obj/geo1/sphere1"}, {"output", 0}}}}};
    document.append(QJsonArray({sphere, merge}));
    QStringList order;
    for (const GraphDocument::Entry& entry : document.entries()) {
        order.append(entry.path);
    }
    EXPECT_EQ(order, QStringList({"/obj/geo1", "/obj/geo1/box1", "/obj/geo2", "/obj/geo1/sphere1",
                                  "/obj/geo1/merge1"}));
    ASSERT_TRUE(engine.loadGraph(document.text().toStdString()));
    ASSERT_TRUE(engine.saveGraph(text));
    ASSERT_TRUE(document.parse(QByteArray::fromStdString(text)));
    EXPECT_EQ(document.entry("/obj/geo1/merge1").value("inputs"), merge.value("inputs"));
    EXPECT_EQ(document.entries().back().path, QStringLiteral("/obj/geo1/merge1"));
}

TEST(GraphDocumentText, OtherTextsAreRefused) {
    GraphDocument document;
    EXPECT_FALSE(document.parse("not a document"));
    EXPECT_FALSE(document.parse("{\"nodes\": [\n    {broken\n  ]\n}\n"));
}

}  // namespace
