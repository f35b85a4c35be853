/*
 * Checks the helpers that turn an asset's relative paths and saved positions into those of the
 * network it is imported to, and that complete the file name.
 */
#include "mainwindow/asset_file.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

// A path maps only if it equals the root or goes on with a slash: subnet1/box1 keeps its tail,
// while subnet10 gives an empty string.
TEST(AssetFilePaths, MapsTheAssetRootAndWhatLiesBelowIt) {
    struct Case {
        const char* path;
        const char* mapped;
    };
    const Case cases[] = {
        {"subnet1/box1", "/obj/geo2/subnet3/box1"},
        {"subnet1", "/obj/geo2/subnet3"},
        {"subnet1/inner/1", "/obj/geo2/subnet3/inner/1"},
        {"subnet10/box1", ""},
        {"subnet10", ""},
        {"box1", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mapAssetPath("subnet1", "/obj/geo2/subnet3", c.path), QString(c.mapped)) << c.path;
    }
}

TEST(AssetFilePaths, PositionsMoveUnderTheNewRootWhichSitsAtTheGivenPoint) {
    const QJsonObject saved{{"subnet1", QJsonArray{5, 5}},
                            {"subnet1/box1", QJsonArray{10, 20}},
                            {"subnet1/1", QJsonArray{-90, -160}},
                            {"subnet10/box1", QJsonArray{1, 1}},
                            {"other", QJsonArray{2, 2}}};
    // The root's saved 5, 5 gives way to the passed point; inner positions stay unchanged and
    // foreign keys are dropped.
    const QJsonObject expected{{"/obj/geo2/subnet3", QJsonArray{40.5, -7}},
                               {"/obj/geo2/subnet3/box1", QJsonArray{10, 20}},
                               {"/obj/geo2/subnet3/1", QJsonArray{-90, -160}}};
    EXPECT_EQ(mapAssetPositions(saved, "subnet1", "/obj/geo2/subnet3", QPointF(40.5, -7)), expected);
    // Even without saved positions the root gets its entry.
    EXPECT_EQ(mapAssetPositions({}, "subnet1", "/obj/geo2/subnet3", QPointF(1, 2)),
              (QJsonObject{{"/obj/geo2/subnet3", QJsonArray{1, 2}}}));
}

TEST(AssetFileNames, TheEndingIsAddedOnlyWhenMissing) {
    EXPECT_EQ(withAssetEnding("/tmp/a/Rock.ZVA"), "/tmp/a/Rock.ZVA");
    EXPECT_EQ(withAssetEnding("/tmp/a/rock.zva"), "/tmp/a/rock.zva");
    EXPECT_EQ(withAssetEnding("/tmp/a/rock"), "/tmp/a/rock.zva");
    // Another ending counts as part of the name.
    EXPECT_EQ(withAssetEnding("/tmp/a/rock.zvg"), "/tmp/a/rock.zvg.zva");
}

}  // namespace
