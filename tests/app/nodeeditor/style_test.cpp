// Reading and writing the editor's styles.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "nodeeditor/connection_style.h"
#include "nodeeditor/graphics_view_style.h"
#include "nodeeditor/node_style.h"
#include "nodeeditor/style_collection.h"

namespace nodegraph {
namespace {

// Builds styles from their defaults, from JSON text and from their own written JSON, then compares
// single fields. The types treat gaps differently: a node or view style read from text starts out
// empty, while a connection style falls back to its defaults. Values of the wrong kind are dropped
// rather than converted. These tests work on local objects except the last, which replaces the
// shared node style and must put it back.
TEST(StyleTest, DefaultsComeFromTheResource) {
    NodeStyle const node;
    EXPECT_EQ(node.normalBoundaryColor, QColor(255, 255, 255));
    EXPECT_EQ(node.gradientColor0, QColor("gray"));
    EXPECT_TRUE(node.shadowEnabled);
    EXPECT_FLOAT_EQ(node.hoveredPenWidth, 1.5f);
    EXPECT_FLOAT_EQ(node.opacity, 0.8f);
    EXPECT_FALSE(node.statusFailed.isNull());
    EXPECT_EQ(node.processingIconStyle.resolution, 64);

    ConnectionStyle const connection;
    EXPECT_EQ(connection.normalColor(), QColor("darkcyan"));
    EXPECT_FLOAT_EQ(connection.pointDiameter(), 10.0f);
    EXPECT_FALSE(connection.useDataDefinedColors());

    EXPECT_EQ(GraphicsViewStyle().backgroundColor, QColor(53, 53, 53));
}

TEST(StyleTest, ColourValues) {
    // The value is pasted into the JSON as it stands, so strings carry their own quotes. An
    // expected QColor() means the value has to be rejected: 300 spoils the whole colour, while a
    // fourth component is ignored and not taken as alpha.
    struct Case {
        char const* what;
        char const* value;
        QColor expected;
    } const cases[] = {
        {"component out of range", "[10, 20, 300]", QColor()},
        {"extra component ignored", "[10, 20, 30, 40]", QColor(10, 20, 30)},
        {"too few components", "[10, 20]", QColor()},
        {"colour name", "\"darkcyan\"", QColor(0, 139, 139)},
        {"hex", "\"#102030\"", QColor(16, 32, 48)},
        {"unparsable", "\"notacolour\"", QColor()},
        {"number", "7", QColor()},
    };
    for (Case const& tc : cases) {
        GraphicsViewStyle const style(
            QString(R"({"GraphicsViewStyle": {"BackgroundColor": %1}})").arg(tc.value));
        // Validity is compared for each row, components only where a colour is expected.
        EXPECT_EQ(style.backgroundColor.isValid(), tc.expected.isValid()) << tc.what;
        if (tc.expected.isValid()) {
            EXPECT_EQ(style.backgroundColor, tc.expected) << tc.what;
        }
    }
}

TEST(StyleTest, NodeAndViewStylesFromTextHaveNoDefaults) {
    // The strings "yes" and "2" are not converted: the flag stays false and the width 0, while the
    // real number 0.5 is read.
    NodeStyle const node(
        QString(R"({"NodeStyle": {"ShadowEnabled": "yes", "PenWidth": "2", "Opacity": 0.5}})"));
    EXPECT_FALSE(node.shadowEnabled);
    EXPECT_FLOAT_EQ(node.penWidth, 0.0f);
    EXPECT_FLOAT_EQ(node.opacity, 0.5f);
    EXPECT_FALSE(node.fontColor.isValid());
    EXPECT_TRUE(node.statusUpdated.isNull());

    GraphicsViewStyle const view(QString(R"({"GraphicsViewStyle": {"FineGridColor": [1, 2, 3]}})"));
    EXPECT_FALSE(view.backgroundColor.isValid());
    EXPECT_EQ(view.fineGridColor, QColor(1, 2, 3));

    // Text that is not JSON behaves like an empty style and raises no error.
    NodeStyle const broken(QString("not json"));
    EXPECT_FALSE(broken.normalBoundaryColor.isValid());
}

TEST(StyleTest, ConnectionStyleKeepsDefaultsForMissingKeys) {
    // A null value counts as a missing key, so the colour keeps its default.
    ConnectionStyle const style(QString(R"({"ConnectionStyle": {"LineWidth": 1.5, "NormalColor": null}})"));
    EXPECT_FLOAT_EQ(style.lineWidth(), 1.5f);
    EXPECT_EQ(style.normalColor(), QColor("darkcyan"));
    EXPECT_FLOAT_EQ(style.constructionLineWidth(), 2.0f);
    EXPECT_EQ(style.selectedHaloColor(), QColor("orange"));
}

TEST(StyleTest, ToJsonRoundTrip) {
    NodeStyle const node;
    QJsonObject const json = node.toJson().value("NodeStyle").toObject();
    EXPECT_EQ(json.value("NormalBoundaryColor").toString(), "#ffffff");
    // This key is not written, so its value does not survive a round trip.
    EXPECT_FALSE(json.contains("ToolTipIconColor"));

    NodeStyle const back(node.toJson());
    EXPECT_EQ(back.selectedBoundaryColor, node.selectedBoundaryColor);
    EXPECT_FLOAT_EQ(back.connectionPointDiameter, node.connectionPointDiameter);
    EXPECT_EQ(back.shadowEnabled, node.shadowEnabled);

    // An invalid QColor is written under the name "#000000", so it comes back as valid black and
    // no longer as unset.
    NodeStyle invalid(QString("{}"));
    EXPECT_EQ(NodeStyle(invalid.toJson()).errorColor, QColor(0, 0, 0));
}

TEST(StyleTest, DataTypeColoursAreStable) {
    ConnectionStyle const style;
    for (QString const id : {"number", "text", "geometry", ""}) {
        QColor const color = style.normalColor(id);
        // The colour must depend on the id alone, so that asking twice gives the same answer.
        EXPECT_EQ(color, style.normalColor(id));
        EXPECT_GE(color.hslSaturation(), 120) << id.toStdString();
        // Lightness is the same for all ids; they may differ only in hue and saturation.
        EXPECT_EQ(color.lightness(), 160) << id.toStdString();
    }
}

TEST(StyleTest, InstalledNodeStyleHasNoStatusPictures) {
    // Has to be a copy, because the next call replaces the shared style.
    NodeStyle const saved = StyleCollection::nodeStyle();
    NodeStyle::setNodeStyle(R"({"NodeStyle": {"Opacity": 1.0}})");
    EXPECT_TRUE(StyleCollection::nodeStyle().statusPending.isNull());
    EXPECT_FLOAT_EQ(StyleCollection::nodeStyle().opacity, 1.0f);
    // The checks above are EXPECTs, which let the test run on after a failure, so the shared style
    // is restored either way. Installing the saved object also brings its pictures back.
    StyleCollection::setNodeStyle(saved);
    EXPECT_FALSE(StyleCollection::nodeStyle().statusPending.isNull());
}

}  // namespace
}  // namespace nodegraph
