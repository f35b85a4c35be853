/*
 * Checks how baked image planes are taken out of a MapsBaker by name and encoded as file bytes.
 * The fixture puts two planes straight into the node, so no bake runs. A successful extractPlane
 * removes its plane, and the baked size lasts until the last one is gone.
 */
#include <gtest/gtest.h>

#include "core/strings_table.h"
#include "sops/bake/maps_baker.h"

namespace zv {
namespace {

struct BakerPlanes : testing::Test {
    void SetUp() override {
        for (const char* name : {"a", "b"}) {
            ImagePlane plane;
            plane.name = name;
            // 2 x 2 pixels with three values each, 12 floats in all, matching the baked size set
            // below.
            plane.pixels.assign(2 * 2 * 3, 0.5f);
            baker.planes().push_back(std::move(plane));
        }
        baker.setBakedSize(2, 2);
    }

    StringsTable strings;
    MapsBaker baker{1, TrackedString("baker"), &strings, 0};
    // Starts non-empty so that a refused extraction can be seen to clear it.
    image::Bytes out{1, 2, 3};
    TrackedString message;
};

TEST_F(BakerPlanes, StartsWithTheDefaultEncoding) {
    MapsBaker fresh{2, TrackedString("fresh"), &strings, 0};
    EXPECT_EQ(fresh.encoding().dataFormat, 1);
    EXPECT_EQ(fresh.encoding().interleaved, 1);
    EXPECT_EQ(fresh.encoding().packing, 2);
    EXPECT_EQ(fresh.bakedWidth(), 0);
    EXPECT_TRUE(fresh.planes().empty());
    EXPECT_EQ(fresh.inputCount(), 3);
}

TEST_F(BakerPlanes, RefusalsKeepThePlanes) {
    EXPECT_FALSE(baker.extractPlane(nullptr, "PNG", out, message));
    EXPECT_EQ(message, "No such image plane.");
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(baker.extractPlane("a", "tiff", out, message));
    EXPECT_EQ(message, "Unsupported image file format (RAW, PNG or EXR).");
    EXPECT_FALSE(baker.extractPlane("a", "OPENEXR", out, message)) << "the C API's long names are its own";
    // The plane and format are valid here, so the packing alone causes the refusal.
    baker.encoding().packing = 6;
    EXPECT_FALSE(baker.extractPlane("a", "raw", out, message));
    EXPECT_EQ(message, "Unsupported image packing.");
    EXPECT_EQ(baker.planes().size(), 2u);
}

TEST_F(BakerPlanes, TheLastExtractionClearsTheSize) {
    // A null format falls back to PNG, whose signature has the letters PNG in bytes 1 to 3.
    ASSERT_TRUE(baker.extractPlane("b", nullptr, out, message)) << message;
    EXPECT_EQ(std::string(out.begin() + 1, out.begin() + 4), "PNG");
    EXPECT_EQ(baker.bakedWidth(), 2);
    ASSERT_TRUE(baker.extractPlane("a", "exr", out, message)) << message;
    EXPECT_EQ(baker.bakedWidth(), 0);
    EXPECT_EQ(baker.bakedHeight(), 0);
    // Plane "a" existed until the previous extraction removed it, so asking again finds nothing.
    EXPECT_FALSE(baker.extractPlane("a", "raw", out, message));
    EXPECT_EQ(message, "No such image plane.");
}

}  // namespace
}  // namespace zv
