// Rendering a real maps baker into planes through the C API.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>

#include "../capi/capi_test_support.h"
#include "capi/session_table.h"
#include "core/memory_tracker.h"
#include "session/session.h"
#include "sops/bake/maps_baker.h"
#include "support/address_space_cap.h"
#include "support/scratch_files.h"

namespace zv::test {
namespace {

// Renders a maps baker into image planes through the C API and checks the planes, the error
// messages and the memory left behind. The fixture builds one network for each test, a grid
// feeding a texture node feeding the baker, with the resolution lowered to 8 by 8. Parameters are
// written straight into the session's node under its API mutex, because s bypasses the C API
// calls. Planes belong to the baker node: a render replaces them and an extraction takes one out,
// so the order of calls within a test matters.
class RenderTexture : public CapiSession {
protected:
    void SetUp() override {
        CapiSession::SetUp();
        geo = create(0, "geo", "geo1");
        grid = create(geo, "grid", "grid1");
        texture = create(geo, "texture", "texture1");
        baker = create(geo, "maps_baker", "baker1");
        ASSERT_EQ(zvConnectNodeInput(session, texture, 0, grid, 0), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvConnectNodeInput(session, baker, 0, texture, 0), ZV_RESULT_SUCCESS);
        // Holds a raw pointer that owns nothing, so s may be used only while the session is open.
        s = capi::sessionTable().find(session).get();
        ASSERT_NE(s, nullptr);
        setNumber("i2Resolution", 0, 8);
        setNumber("i2Resolution", 1, 8);
    }

    // Setting a component needs the lock, since the node is reached without an API call. A failed
    // assertion returns from this helper only, and the calling test goes on.
    void setNumber(const char* name, int component, double value) {
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        params::Parm* parm = s->getNode(baker)->findParm(name);
        ASSERT_NE(parm, nullptr) << name;
        parm->setNumeric(component, value);
    }

    // Starting at -1 keeps a call that writes nothing from passing for zero planes.
    int32_t planeCount() {
        int32_t count = -1;
        EXPECT_EQ(zvGetImagePlaneCount(session, baker, &count), ZV_RESULT_SUCCESS);
        return count;
    }

    // Composing comes first because it yields the length that the second call needs. That length
    // counts the terminator, so 5 gives a text of 4 characters and 1 gives an empty one. The
    // buffer holds at least one byte even when the length is 0.
    std::string cookResult() {
        int32_t length = 0;
        EXPECT_EQ(zvComposeNodeCookResult(session, baker, ZV_STATUSVERBOSITY_ALL, &length),
                  ZV_RESULT_SUCCESS);
        std::string out(static_cast<size_t>(std::max(length, 1)), '\0');
        EXPECT_EQ(zvGetComposedNodeCookResult(session, out.data(), length), ZV_RESULT_SUCCESS);
        out.resize(static_cast<size_t>(std::max(length - 1, 0)));
        return out;
    }

    ZV_NodeId geo = -1, grid = -1, texture = -1, baker = -1;
    Session* s = nullptr;
};

TEST_F(RenderTexture, RendersTheEnabledMapsIntoPlanes) {
    ASSERT_EQ(zvRenderTextureToImage(session, baker, -1), ZV_RESULT_SUCCESS) << callResult();
    EXPECT_EQ(planeCount(), 2);
    ZV_ImageInfo info{};
    ASSERT_EQ(zvGetImageInfo(session, baker, &info), ZV_RESULT_SUCCESS);
    EXPECT_EQ(info.width, 8);
    EXPECT_EQ(info.height, 8);
    int32_t bytes = 0;
    ASSERT_EQ(zvExtractImageToMemory(session, baker, "PNG", "ao", &bytes), ZV_RESULT_SUCCESS);
    // A PNG begins with a signature of eight bytes, so a larger size shows that data follows it.
    EXPECT_GT(bytes, 8);
    // Extracting "ao" removed it from the node, which leaves one plane of two.
    EXPECT_EQ(planeCount(), 1);

    // One plane of the first render is still there, so a count of 0 proves that rendering without
    // maps clears it.
    setNumber("bAO", 0, 0);
    setNumber("bVertexCd", 0, 0);
    ASSERT_EQ(zvRenderTextureToImage(session, baker, -1), ZV_RESULT_SUCCESS);
    EXPECT_EQ(planeCount(), 0) << "the earlier planes are discarded";
    ASSERT_EQ(zvGetImageInfo(session, baker, &info), ZV_RESULT_SUCCESS) << "the size stays without maps";
}

TEST_F(RenderTexture, FailuresLeaveNoPlanesAndTheirReason) {
    // A successful render first gives the failing one planes to discard.
    ASSERT_EQ(zvRenderTextureToImage(session, baker, -1), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvDisconnectNodeInput(session, baker, 0), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvRenderTextureToImage(session, baker, -1), ZV_RESULT_FAILURE);
    EXPECT_EQ(callResult(), "Not enough sources specified.");
    EXPECT_EQ(planeCount(), 0);
    ZV_ImageInfo info{};
    EXPECT_EQ(zvGetImageInfo(session, baker, &info), ZV_RESULT_FAILURE);

    ASSERT_EQ(zvConnectNodeInput(session, baker, 0, texture, 0), ZV_RESULT_SUCCESS);
    setNumber("i2Resolution", 0, 16384);
    // One row more than 16384 by 16384 is refused by the size check. The square itself passes that
    // check and fails only for lack of memory in the last test.
    setNumber("i2Resolution", 1, 16385);
    EXPECT_EQ(zvRenderTextureToImage(session, baker, -1), ZV_RESULT_FAILURE);
    EXPECT_EQ(callResult(), "The resolution is too large.");
    // The resolution is still too large here, so this message shows that the bad third argument is
    // noticed first.
    EXPECT_EQ(zvRenderTextureToImage(session, baker, 100000), ZV_RESULT_FAILURE);
    EXPECT_EQ(callResult(), "Invalid parameter.");

    EXPECT_EQ(zvRenderTextureToImage(session, grid, -1), ZV_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(zvRenderTextureToImage(session, 9999, -1), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvRenderTextureToImage(session + 1000, baker, -1), ZV_RESULT_INVALID_SESSION);
}

TEST_F(RenderTexture, LiveBytesComeBackAfterABake) {
    // A render whose planes are all taken out leaves nothing behind.
    const auto cycle = [&] {
        ASSERT_EQ(zvRenderTextureToImage(session, baker, -1), ZV_RESULT_SUCCESS);
        for (const char* plane : {"ao", "color"}) {
            int32_t bytes = 0;
            ASSERT_EQ(zvExtractImageToMemory(session, baker, "RAW", plane, &bytes), ZV_RESULT_SUCCESS);
            std::string buffer(static_cast<size_t>(bytes), '\0');
            ASSERT_EQ(zvGetImageMemoryBuffer(session, baker, buffer.data(), bytes), ZV_RESULT_SUCCESS);
        }
    };
    // The first cycle pays for whatever stays allocated after first use, so the baseline is taken
    // after it.
    cycle();
    const uint64_t before = MemoryTracker::liveBytes();
    cycle();
    EXPECT_EQ(MemoryTracker::liveBytes(), before);
}

TEST_F(RenderTexture, AnAllocationFailureFreesWhatTheBakeBuilt) {
#ifdef ZV_SYSTEM_HEAP
    GTEST_SKIP() << "the checkers' heap stops the program on a failed allocation";
#endif
    test::ScratchDir dir;
    {
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        // The channel in the name gives each of the two maps its own file, hence two entries after
        // the first bake.
        s->getNode(baker)->findParm("sOutputFile")->setString(0, dir.file("$(CHANNEL).png").c_str());
    }
    const auto press = [&] {
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        s->pressButton(baker, "execute");
    };
    // A first bake, to files, starts the worker threads and fills the caches
    // a bake uses.
    press();
    ASSERT_EQ(cookResult(), "");
    ASSERT_EQ(dir.entries(), 2u);
    setNumber("i2Resolution", 0, 16384);
    setNumber("i2Resolution", 1, 16384);

    // Both ways to bake must fail alike but report in different places: a render through the call
    // result, the button through the node's cook result, which adds "Error: ".
    const struct {
        const char* name;
        std::function<std::string()> failedBake;
        const char* reason;
    } cases[] = {
        {"render",
         [&] {
             EXPECT_EQ(zvRenderTextureToImage(session, baker, -1), ZV_RESULT_FAILURE);
             return callResult();
         },
         "Out of memory."},
        {"execute",
         [&] {
             press();
             return cookResult();
         },
         "Error: Out of memory."},
    };
    const auto liveBytes = [] {
        uint64_t live = 0;
        EXPECT_EQ(zvGetMemoryStats(nullptr, &live), ZV_RESULT_SUCCESS);
        return live;
    };
    // The first failure leaves its message behind; a second must leave
    // nothing more.
    for (const auto& c : cases) {
        for (int run = 0; run < 2; ++run) {
            const uint64_t start = liveBytes();
            std::string reason;
            {
                // The cap covers the failing bake alone. 256 << 20 is 268435456 bytes, exactly the
                // pixel count of 16384 by 16384, so an image with more than one byte per pixel
                // cannot fit.
                AddressSpaceCap cap(256ull << 20);
                ASSERT_TRUE(cap.applied()) << c.name;
                reason = c.failedBake();
            }
            EXPECT_EQ(reason, c.reason) << c.name;
            if (run == 1) {
                EXPECT_EQ(liveBytes(), start) << c.name;
            }
        }
    }
    EXPECT_EQ(planeCount(), 0);
    // Still two entries: the failed bakes added no file beside those of the first bake.
    EXPECT_EQ(dir.entries(), 2u);
}

}  // namespace
}  // namespace zv::test
