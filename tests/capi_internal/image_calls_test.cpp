// The image calls over a maps baker made with a test catalog row, its planes
// filled by the test.
#include <gtest/gtest.h>
#include <tinyexr.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../capi/capi_test_support.h"
#include "capi/session_table.h"
#include "geo/io/image.h"
#include "nodes/node_factories.h"
#include "session/operator_catalog.h"
#include "session/session.h"
#include "sops/bake/maps_baker.h"
#include "support/scratch_files.h"

namespace zv::test {
namespace {

// Exercises the image calls of the C API on a MapsBaker node without running a bake. The fixture
// opens a session, adds the baker by its own catalog row and plants pixel planes straight into the
// node; the tests then choose an encoding through zvSetImageInfo and take planes out to memory or
// to a file. A successful extraction removes its plane from the node, so a test that extracts
// several times renders several planes and uses them up one by one. A refused or failed extraction
// leaves the planes alone, which many tests check through the plane count. The encoding stays on
// the node between extractions.
const OperatorType kBakerType{"maps_baker", OperatorLevel::Sop, &makeSopNode<MapsBaker>};

class ImageCalls : public CapiSession {
protected:
    void SetUp() override {
        CapiSession::SetUp();
        geo = create(0, "geo", "geo1");
        box = create(geo, "box", "box1");
        // The shared pointer from the table is a temporary, so s is only borrowed: it is usable as
        // long as something else, such as the session table, keeps the session alive.
        s = capi::sessionTable().find(session).get();
        ASSERT_NE(s, nullptr);
        // The type row is handed over directly, so the node does not have to be found by a type
        // name.
        ASSERT_EQ(s->createNodeOfType(geo, &kBakerType, "baker", false, &baker, false), Result::Success);
    }

    // Planes of width x height pixels; pixel k of plane p is (base + k, ..)
    // per the fill function.
    void render(int32_t width, int32_t height, const std::vector<std::string>& names,
                float (*value)(int64_t pixel, int channel) = nullptr, bool integer = true) {
        // The planes are changed behind the C calls, so the session's API mutex is taken here by
        // hand.
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        auto* node = dynamic_cast<MapsBaker*>(s->getNode(baker));
        ASSERT_NE(node, nullptr);
        // A second render in one test replaces the earlier planes instead of adding to them.
        node->planes().clear();
        for (const std::string& name : names) {
            ImagePlane plane;
            plane.name = name.c_str();
            plane.integer = integer;
            // The product is formed in 64 bits, so large sizes do not overflow int32_t.
            for (int64_t k = 0; k < int64_t{width} * height; ++k) {
                for (int c = 0; c < 3; ++c) {
                    // Three samples go in per pixel, interleaved. Without a fill function every
                    // pixel is 0, 0.25, 0.5.
                    plane.pixels.push_back(value ? value(k, c) : 0.25f * static_cast<float>(c));
                }
            }
            node->planes().push_back(std::move(plane));
        }
        // The size has to agree with the pixels above: each plane holds width * height * 3 floats.
        node->setBakedSize(width, height);
    }

    // Both callers hold the API mutex while they use the reference, because they change the node's
    // planes or encoding through it.
    MapsBaker& node() { return *dynamic_cast<MapsBaker*>(s->getNode(baker)); }

    ZV_ImageInfo info() {
        ZV_ImageInfo out{};
        EXPECT_EQ(zvGetImageInfo(session, baker, &out), ZV_RESULT_SUCCESS);
        return out;
    }

    // Reads the current record, changes three fields and writes it back. Width and height must go
    // back as they came, since zvSetImageInfo refuses a record with another size.
    void setEncoding(int32_t dataFormat, uint8_t interleaved, int32_t packing) {
        ZV_ImageInfo record = info();
        record.dataFormat = dataFormat;
        record.interleaved = interleaved;
        record.packing = packing;
        ASSERT_EQ(zvSetImageInfo(session, baker, &record), ZV_RESULT_SUCCESS);
    }

    // The bytes of a plane extracted to memory.
    std::vector<uint8_t> extract(const char* format, const char* plane) {
        int32_t count = -1;
        EXPECT_EQ(zvExtractImageToMemory(session, baker, format, plane, &count), ZV_RESULT_SUCCESS);
        // A failed extraction can leave count at -1, which would become a huge size_t; the clamp
        // turns it into an empty vector, and the expectations report the failure.
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max(count, 0)));
        // The buffer call wants exactly the byte count that the extraction reported.
        EXPECT_EQ(zvGetImageMemoryBuffer(session, baker, bytes.data(), count), ZV_RESULT_SUCCESS);
        return bytes;
    }

    int32_t planeCount() {
        int32_t count = -1;
        EXPECT_EQ(zvGetImagePlaneCount(session, baker, &count), ZV_RESULT_SUCCESS);
        return count;
    }

    // The reader takes a path, so the bytes pass through a scratch file that each call overwrites.
    // A failed read is reported and yields whatever the image then holds.
    image::Image decodePng(const std::vector<uint8_t>& bytes) {
        writeFile(dir.file("decode.png"), std::string(bytes.begin(), bytes.end()));
        image::Image img;
        EXPECT_TRUE(image::readPng(dir.file("decode.png").c_str(), img, nullptr));
        return img;
    }

    ZV_NodeId geo = -1;
    ZV_NodeId box = -1;
    ZV_NodeId baker = -1;
    Session* s = nullptr;
    ScratchDir dir;
};

// Shows the order of the checks: arguments first, then the session, then the node, then the node's
// type. The bad arguments are paired with a session id that is not open, so an INVALID_ARGUMENT
// result proves that the session was not looked up first.
TEST_F(ImageCalls, ArgumentChecksComeBeforeTheSession) {
    const uint32_t closed = 9999;
    int32_t handle = 0;
    int32_t count = 0;
    ZV_ImageInfo record{};
    char buffer[4];
    EXPECT_EQ(zvExtractImageToMemory(closed, baker, "TIFF", "a", &count), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvExtractImageToFile(closed, baker, "TIFF", "a", "", nullptr, &handle),
              ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvExtractImageToFile(closed, baker, "png", "a", "", "..", &handle), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetImageInfo(closed, baker, nullptr), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetImagePlanes(closed, baker, &handle, -1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetImageMemoryBuffer(closed, baker, buffer, -1), ZV_RESULT_INVALID_ARGUMENT);
    // With sound arguments the same id now gives INVALID_SESSION.
    EXPECT_EQ(zvGetImageInfo(closed, baker, &record), ZV_RESULT_INVALID_SESSION);
    EXPECT_EQ(zvGetImageInfo(session, 12345, &record), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvGetImageInfo(session, box, &record), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetImagePlaneCount(session, box, &count), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvExtractImageToMemory(session, box, "png", "a", &count), ZV_RESULT_INVALID_ARGUMENT);
    // A length of 0 does not excuse the wrong node type, although a baker with an empty buffer
    // accepts it.
    EXPECT_EQ(zvGetImageMemoryBuffer(session, box, buffer, 0), ZV_RESULT_INVALID_ARGUMENT);
}

TEST_F(ImageCalls, FormatNamesInAnyCase) {
    render(2, 2, {"a", "b"});
    // The plane "none" does not exist, so an accepted format name gets as far as the plane lookup
    // and fails there, while an unknown name is refused as an argument. This way no plane is used
    // up. Empty and null names count as accepted.
    for (const char* name :
         {"png", "OpenEXR", "exr", "raw", "Zv_Raw", "", static_cast<const char*>(nullptr)}) {
        int32_t count = 0;
        EXPECT_EQ(zvExtractImageToMemory(session, baker, name, "none", &count), ZV_RESULT_FAILURE) << name;
        EXPECT_EQ(callResult(), "No such image plane.");
    }
    int32_t count = 0;
    EXPECT_EQ(zvExtractImageToMemory(session, baker, "tiff", "b", &count), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvExtractImageToMemory(session, baker, "PNGX", "b", &count), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(planeCount(), 2);
    EXPECT_EQ(extract("oPeNeXr", "b").size() > 4, true);
    EXPECT_EQ(planeCount(), 1);
}

TEST_F(ImageCalls, NoImagesBeforeARendering) {
    ZV_ImageInfo record{};
    EXPECT_EQ(zvGetImageInfo(session, baker, &record), ZV_RESULT_FAILURE);
    EXPECT_EQ(zvSetImageInfo(session, baker, &record), ZV_RESULT_FAILURE);
    EXPECT_EQ(planeCount(), 0);
    int32_t handle = 0;
    // Asking for no handles is fine on a node without planes; asking for more than there are is an
    // argument error.
    EXPECT_EQ(zvGetImagePlanes(session, baker, &handle, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvGetImagePlanes(session, baker, &handle, 1), ZV_RESULT_INVALID_ARGUMENT);
}

TEST_F(ImageCalls, InfoDescribesThePlanes) {
    render(4, 2, {"diffuse", "normal"});
    ZV_ImageInfo record = info();
    EXPECT_EQ(text(record.formatNameHandle), "PNG");
    EXPECT_EQ(record.width, 4);
    EXPECT_EQ(record.height, 2);
    EXPECT_EQ(record.dataFormat, 1);
    EXPECT_EQ(record.interleaved, 1);
    EXPECT_EQ(record.packing, 2);
    EXPECT_EQ(record.reserved, 1.0);
    // Planes that are not marked integer switch the reported format from PNG to OpenEXR.
    render(4, 2, {"height"}, nullptr, false);
    EXPECT_EQ(text(info().formatNameHandle), "OpenEXR");
}

TEST_F(ImageCalls, SetInfoChecksEveryField) {
    render(4, 2, {"a"});
    const ZV_ImageInfo good = info();
    struct Bad {
        int32_t width, height, dataFormat, packing;
    } cases[] = {{4, 2, 2, 2}, {4, 2, 3, 2}, {4, 2, 1, 6}, {4, 2, 1, -1}, {5, 2, 1, 2}, {4, 3, 1, 2}};
    // Each row departs from the good record {4, 2, 1, 2} in one field only, so each refusal can be
    // traced to that field.
    for (const Bad& c : cases) {
        ZV_ImageInfo record = good;
        record.width = c.width;
        record.height = c.height;
        record.dataFormat = c.dataFormat;
        record.packing = c.packing;
        // Acts as a marker: had a refused call stored part of its record, interleaved would read 0
        // afterwards instead of 1.
        record.interleaved = 0;
        EXPECT_EQ(zvSetImageInfo(session, baker, &record), ZV_RESULT_INVALID_ARGUMENT);
    }
    EXPECT_EQ(info().interleaved, 1) << "nothing changed";
    // Any nonzero interleaved value is kept as given; 7 comes back as 7 and is not reduced to 1.
    setEncoding(4, 7, 5);
    const ZV_ImageInfo stored = info();
    EXPECT_EQ(stored.dataFormat, 4);
    EXPECT_EQ(stored.interleaved, 7);
    EXPECT_EQ(stored.packing, 5);
}

TEST_F(ImageCalls, PlaneHandlesAndDuplicateNames) {
    render(2, 1, {"ao", "cavity", "ao"}, [](int64_t, int) { return 0.0f; });
    {
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        // Six samples are two pixels of three channels. Making the third plane white tells the two
        // planes named "ao" apart.
        node().planes()[2].pixels.assign(6, 1.0f);
    }
    std::vector<int32_t> handles(3);
    ASSERT_EQ(zvGetImagePlanes(session, baker, handles.data(), 3), ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(handles[0]), "ao");
    EXPECT_EQ(text(handles[1]), "cavity");
    EXPECT_EQ(text(handles[2]), "ao");
    EXPECT_EQ(zvGetImagePlanes(session, baker, handles.data(), 4), ZV_RESULT_INVALID_ARGUMENT);
    // Packing 0 writes one channel, so two pixels at 8 bits make two bytes.
    setEncoding(0, 1, 0);
    EXPECT_EQ(extract("raw", "ao"), (std::vector<uint8_t>{255, 255})) << "the last of that name first";
    EXPECT_EQ(extract("raw", "ao"), (std::vector<uint8_t>{0, 0}));
    int32_t count = 0;
    // Both planes of that name are gone by now, so the third request finds none, while "cavity"
    // remains.
    EXPECT_EQ(zvExtractImageToMemory(session, baker, "raw", "ao", &count), ZV_RESULT_FAILURE);
    EXPECT_EQ(callResult(), "No such image plane.");
    EXPECT_EQ(planeCount(), 1);
}

TEST_F(ImageCalls, RawChannelAfterChannel) {
    // Pixel k of channel c holds c * 8 + k in 16-bit steps. Written channel after channel, the 8
    // pixels give 0 to 7 for red, 8 to 15 for green and 16 to 23 for blue, so each sample equals
    // its index. Interleaved output would begin 0, 8, 16.
    render(4, 2, {"p"}, [](int64_t k, int c) { return static_cast<float>(c * 8 + k) / 65535.0f; });
    setEncoding(1, 0, 2);
    const std::vector<uint8_t> bytes = extract("RAW", "p");
    // 8 pixels * 3 channels * 2 bytes.
    ASSERT_EQ(bytes.size(), 48u);
    std::vector<uint16_t> samples(24);
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    for (uint16_t i = 0; i < 24; ++i) {
        EXPECT_EQ(samples[i], i);
    }
}

TEST_F(ImageCalls, RawInterleavedInPackingOrder) {
    render(2, 1, {"p"}, [](int64_t k, int c) { return static_cast<float>(k * 3 + c + 1) / 255.0f; });
    setEncoding(0, 1, 5);
    // Packing 5 puts alpha first and the colours in reverse: pixel 0 holds 1, 2, 3 and comes out
    // as 255, 3, 2, 1. The plane has no alpha of its own, so it is filled as opaque.
    EXPECT_EQ(extract("raw", "p"), (std::vector<uint8_t>{255, 3, 2, 1, 255, 6, 5, 4}));
}

TEST_F(ImageCalls, QuantisingClampsAndRounds) {
    const auto values = [](int64_t, int c) {
        return std::vector<float>{1.5f, -0.2f, 0.5f}[static_cast<size_t>(c)];
    };
    // Three equal planes, one for each data format tried below.
    render(1, 1, {"a", "b", "c"}, values);
    setEncoding(0, 1, 2);
    // 1.5 clamps to 255, -0.2 clamps to 0, and 0.5 * 255 = 127.5 rounds up to 128.
    EXPECT_EQ(extract("raw", "a"), (std::vector<uint8_t>{255, 0, 128}));
    setEncoding(1, 1, 2);
    std::vector<uint8_t> bytes = extract("raw", "b");
    ASSERT_EQ(bytes.size(), 6u);
    uint16_t wide[3];
    std::memcpy(wide, bytes.data(), 6);
    EXPECT_EQ(wide[0], 65535);
    EXPECT_EQ(wide[1], 0);
    // 0.5 * 65535 = 32767.5 rounds up as well.
    EXPECT_EQ(wide[2], 32768);
    setEncoding(4, 1, 2);
    bytes = extract("raw", "c");
    ASSERT_EQ(bytes.size(), 12u);
    float floats[3];
    std::memcpy(floats, bytes.data(), 12);
    // Float output is neither clamped nor rounded, so exact comparison is right here.
    EXPECT_EQ(floats[0], 1.5f);
    EXPECT_EQ(floats[1], -0.2f);
    EXPECT_EQ(floats[2], 0.5f);
}

TEST_F(ImageCalls, PngKeepsRedGreenBlueOrder) {
    render(2, 1, {"a", "b", "c", "d"},
           [](int64_t k, int c) { return static_cast<float>(k * 3 + c + 1) / 255.0f; });
    // In PNG output the packing decides only which channels are written, not their order. Packing
    // 5, which reverses the channels in raw output, gives red, green, blue, alpha here, and
    // packing 1 gives red and alpha.
    setEncoding(0, 1, 3);
    image::Image img = decodePng(extract("png", "a"));
    EXPECT_EQ(img.channels, 3);
    EXPECT_EQ(std::vector<uint8_t>(img.pixels.begin(), img.pixels.end()),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    setEncoding(0, 1, 5);
    img = decodePng(extract("png", "b"));
    EXPECT_EQ(img.channels, 4);
    EXPECT_EQ(std::vector<uint8_t>(img.pixels.begin(), img.pixels.end()),
              (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    setEncoding(0, 1, 1);
    img = decodePng(extract("png", "c"));
    EXPECT_EQ(img.channels, 2);
    EXPECT_EQ(std::vector<uint8_t>(img.pixels.begin(), img.pixels.end()),
              (std::vector<uint8_t>{1, 255, 4, 255}));
    setEncoding(4, 1, 2);
    img = decodePng(extract("png", "d"));
    EXPECT_EQ(img.sampleFormat, 1) << "float data gives a 16-bit PNG";
}

// Reads only the header and folds two facts into one number, for example 42 for four float
// channels. The first channel's type stands for all of them; -1 means that the bytes do not parse
// as EXR.
int exrChannels(const std::vector<uint8_t>& bytes) {
    EXRVersion version;
    if (ParseEXRVersionFromMemory(&version, bytes.data(), bytes.size()) != TINYEXR_SUCCESS) {
        return -1;
    }
    EXRHeader header;
    InitEXRHeader(&header);
    const char* err = nullptr;
    if (ParseEXRHeaderFromMemory(&header, &version, bytes.data(), bytes.size(), &err) != TINYEXR_SUCCESS) {
        // The message is allocated by tinyexr and has to be released through its own function.
        FreeEXRErrorMessage(err);
        return -1;
    }
    // Both values are copied out before FreeEXRHeader releases the channel array.
    const int channels = header.num_channels;
    const int type = header.channels[0].pixel_type;
    FreeEXRHeader(&header);
    return channels * 10 + type;
}

TEST_F(ImageCalls, ExrChannelCountsByPacking) {
    render(3, 2, {"a", "b", "c", "d", "e", "f"});
    // Channels times ten plus the stored pixel type (1 half, 2 float).
    const struct {
        // Packing 1 stores three channels here, though it gives two in a PNG. Data formats 0 and 1
        // are both stored as half; only format 4 is stored as float.
        int32_t packing, dataFormat, expected;
    } cases[] = {{0, 1, 11}, {1, 1, 31}, {2, 0, 31}, {3, 1, 31}, {4, 4, 42}, {5, 1, 41}};
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (size_t i = 0; i < 6; ++i) {
        setEncoding(cases[i].dataFormat, 1, cases[i].packing);
        EXPECT_EQ(exrChannels(extract("EXR", names[i])), cases[i].expected) << "packing " << cases[i].packing;
    }
}

TEST_F(ImageCalls, MemoryBufferHandOver) {
    render(2, 2, {"a"});
    int32_t count = 0;
    ASSERT_EQ(zvExtractImageToMemory(session, baker, "png", "a", &count), ZV_RESULT_SUCCESS);
    ASSERT_GT(count, 0);
    // One byte more than needed, so that the request for count + 1 names a size the vector really
    // has.
    std::vector<uint8_t> bytes(static_cast<size_t>(count) + 1);
    // A wrong length is refused and keeps the bytes for the next call.
    EXPECT_EQ(zvGetImageMemoryBuffer(session, baker, bytes.data(), count + 1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetImageMemoryBuffer(session, baker, bytes.data(), count), ZV_RESULT_SUCCESS);
    EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG", 4), 0);
    // The successful call above handed the bytes over and emptied the store, so now only a length
    // of 0 matches.
    EXPECT_EQ(zvGetImageMemoryBuffer(session, baker, bytes.data(), count), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvGetImageMemoryBuffer(session, baker, bytes.data(), 0), ZV_RESULT_SUCCESS);
    ZV_ImageInfo record{};
    EXPECT_EQ(zvGetImageInfo(session, baker, &record), ZV_RESULT_FAILURE) << "the last plane is gone";
}

TEST_F(ImageCalls, FilePathsAndPlaneRemoval) {
    render(2, 2, {"normal", "ao", "cd"});
    std::filesystem::create_directories(dir.path / "out");
    const std::string folder = dir.file("out");
    int32_t handle = 0;
    // Without a file name the plane's name and the format's extension make one.
    ASSERT_EQ(zvExtractImageToFile(session, baker, "EXR", "normal", folder.c_str(), nullptr, &handle),
              ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(handle), folder + "/normal.exr");
    EXPECT_EQ(planeCount(), 2);
    // A trailing slash on the folder is not doubled, and an empty file name works like a null one.
    ASSERT_EQ(zvExtractImageToFile(session, baker, "raw", "ao", (folder + "/").c_str(), "", &handle),
              ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(handle), folder + "/ao.raw");
    // 4 pixels * 3 channels * 2 bytes, as the default encoding is 16-bit with three channels.
    EXPECT_EQ(readFile(folder + "/ao.raw").size(), 4u * 3 * 2);
    // A null format falls back to the default PNG; the given name is used as it stands, and its
    // extension does not choose the format.
    ASSERT_EQ(zvExtractImageToFile(session, baker, nullptr, "cd", folder.c_str(), "n.bin", &handle),
              ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(handle), folder + "/n.bin");
    EXPECT_EQ(readFile(folder + "/n.bin").substr(1, 3), "PNG");
    ZV_ImageInfo record{};
    EXPECT_EQ(zvGetImageInfo(session, baker, &record), ZV_RESULT_FAILURE);
    // Only the folder "out" lies in the scratch directory.
    EXPECT_EQ(dir.entries(), 1u);
}

TEST_F(ImageCalls, FileNamesMustStayInTheFolder) {
    render(1, 1, {"ok", "a/b", ".."});
    int32_t handle = 0;
    const std::string folder = dir.path.string();
    for (const char* name : {"x/y.png", ".", "..", "/abs.png"}) {
        EXPECT_EQ(zvExtractImageToFile(session, baker, "png", "ok", folder.c_str(), name, &handle),
                  ZV_RESULT_INVALID_ARGUMENT)
            << name;
    }
    // A plane name that serves as the file name must pass the same check. ".." is refused too,
    // even though an extension would follow it.
    EXPECT_EQ(zvExtractImageToFile(session, baker, "png", "a/b", folder.c_str(), nullptr, &handle),
              ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvExtractImageToFile(session, baker, "png", "..", folder.c_str(), "", &handle),
              ZV_RESULT_INVALID_ARGUMENT);
    // With a file name of its own, the plane's name no longer matters for the path, and the slash
    // in it does no harm.
    EXPECT_EQ(zvExtractImageToFile(session, baker, "png", "a/b", folder.c_str(), "ab.png", &handle),
              ZV_RESULT_SUCCESS);
    EXPECT_EQ(planeCount(), 2);
    EXPECT_EQ(zvExtractImageToFile(session, baker, "png", "ok", nullptr, "a.png", &handle),
              ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvExtractImageToFile(session, baker, "png", nullptr, folder.c_str(), "a.png", &handle),
              ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvExtractImageToFile(session, baker, "png", "ok", folder.c_str(), "a.png", nullptr),
              ZV_RESULT_INVALID_ARGUMENT);
}

TEST_F(ImageCalls, FailedWritesKeepThePlaneAndTheEarlierFile) {
    render(64, 64, {"ao"}, [](int64_t k, int c) { return static_cast<float>((k * 7 + c) % 11) / 10.0f; });
    int32_t handle = 0;
    const std::string missing = dir.file("no/such/folder");
    // Missing folders are not created.
    EXPECT_EQ(zvExtractImageToFile(session, baker, "png", "ao", missing.c_str(), nullptr, &handle),
              ZV_RESULT_FAILURE);
    EXPECT_EQ(callResult(), "Cannot write " + missing + "/ao.png");
    EXPECT_EQ(planeCount(), 1);

    writeFile(dir.file("ao.raw"), "previous");
    // The raw output needs 64 * 64 * 3 * 2 = 24576 bytes, so a limit of 100 makes the write fail
    // part of the way.
    const ZV_Result result = withFileSizeLimit(100, [&] {
        return zvExtractImageToFile(session, baker, "raw", "ao", dir.path.c_str(), nullptr, &handle);
    });
    EXPECT_EQ(result, ZV_RESULT_FAILURE);
    EXPECT_EQ(readFile(dir.file("ao.raw")), "previous");
    // The failed write leaves no partial file beside the earlier one.
    EXPECT_EQ(dir.entries(), 1u);
    EXPECT_EQ(planeCount(), 1);
    // Because the plane was kept, the same call can be repeated, and this time it replaces the
    // earlier file.
    ASSERT_EQ(zvExtractImageToFile(session, baker, "raw", "ao", dir.path.c_str(), nullptr, &handle),
              ZV_RESULT_SUCCESS);
    EXPECT_EQ(readFile(dir.file("ao.raw")).size(), 64u * 64 * 3 * 2);
}

TEST_F(ImageCalls, UnsupportedPackingKeepsThePlane) {
    render(1, 1, {"a"});
    {
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        // Set on the node directly, because zvSetImageInfo refuses a packing of 6 and the
        // extraction's own check would never be reached.
        node().encoding().packing = 6;
    }
    int32_t count = 0;
    EXPECT_EQ(zvExtractImageToMemory(session, baker, "png", "a", &count), ZV_RESULT_FAILURE);
    EXPECT_EQ(callResult(), "Unsupported image packing.");
    EXPECT_EQ(planeCount(), 1);
}

}  // namespace
}  // namespace zv::test
