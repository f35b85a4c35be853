/*
 * Checks how a path is reduced to a bare material name, and that map slots, file keys and labels
 * share one index order.
 */
#include "viewport/material.h"

#include <gtest/gtest.h>

using namespace zorvan3DView;

TEST(MaterialNameFromPath, DropsBlanksAndTheMatPrefix) {
    struct Case {
        const char* path;
        const char* name;
    };
    // Blanks are dropped on both sides of the prefix, so "/mat/ wood" gives "wood". The prefix
    // must match exactly, case and leading slash included, and later slashes stay in the name.
    for (const Case& c : {Case{"/mat/wood", "wood"}, Case{"  wood\t", "wood"}, Case{"/mat/ wood", "wood"},
                          Case{" /mat/wood ", "wood"}, Case{"/MAT/wood", "/MAT/wood"}, Case{"/mat/", ""},
                          Case{"", ""}, Case{"/mat/a/b", "a/b"}, Case{"mat/wood", "mat/wood"}}) {
        EXPECT_EQ(materialNameFromPath(c.path), QString(c.name)) << c.path;
    }
}

TEST(Material, MapsAreIndexedByTheirKind) {
    Material m;
    m.map(MaterialMap::Opacity) = "/tex/alpha.png";
    EXPECT_EQ(m.maps[7], "/tex/alpha.png");
    EXPECT_TRUE(m.map(MaterialMap::BaseColor).isEmpty());
    EXPECT_STREQ(kMaterialMaps[static_cast<int>(MaterialMap::AO)].key, "ao");
    EXPECT_STREQ(kMaterialMaps[static_cast<int>(MaterialMap::BaseColor)].label, "Albedo / Base Color");
    EXPECT_STREQ(kMaterialMaps[static_cast<int>(MaterialMap::Opacity)].key, "opacity");
}
