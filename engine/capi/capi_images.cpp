// The image calls: the planes a baking node holds, described, listed and
// taken out encoded, to a file or through a memory buffer.
#include <cctype>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>

#include "capi/capi_call.h"
#include "core/replace_file.h"
#include "nodes/baked_images.h"

using namespace zv;
using namespace zv::capi;

namespace {

// "PNG", "EXR" or "RAW" for a format name of the calls, null when refused.
const char* canonicalFormat(const char* name) {
    // No name, or an empty one, selects PNG as the default.
    if (!name || !*name) {
        return "PNG";
    }
    // The longest accepted name, OPENEXR, has 7 characters. Names of 8 or more are refused before
    // the copy, so the loop below stays within the array.
    char upper[8] = {};
    const size_t n = std::strlen(name);
    if (n >= sizeof upper) {
        return nullptr;
    }
    for (size_t i = 0; i < n; ++i) {
        // The cast to unsigned char is required: toupper is undefined for the negative values a
        // plain char may hold.
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    }
    // Matching ignores case, so "openexr" gives "EXR". The returned pointers are string literals,
    // never the local array, and stay valid after the return.
    const std::string_view text(upper, n);
    if (text == "PNG") {
        return "PNG";
    }
    if (text == "EXR" || text == "OPENEXR") {
        return "EXR";
    }
    if (text == "RAW" || text == "ZV_RAW") {
        return "RAW";
    }
    return nullptr;
}

// A file name that stays inside the folder.
bool plainFileName(const char* name) {
    const std::string_view text(name);
    return text.find('/') == std::string_view::npos && text != "." && text != "..";
}

// Expects one of the three names canonicalFormat returns; anything other than EXR or RAW gets
// .png.
const char* extensionOf(const char* format) {
    return std::strcmp(format, "EXR") == 0 ? ".exr" : std::strcmp(format, "RAW") == 0 ? ".raw" : ".png";
}

// The baked images of the node of that id under the session's API lock: 210
// for no node, 6 for a node that bakes none.
template <class Body>
ZV_Result withBaker(uint32_t sessionId, ZV_NodeId nodeId, Body&& body) noexcept {
    return withLockedSession(sessionId, [&](Session& session) -> ZV_Result {
        NodeBase* node = session.getNode(nodeId);
        if (!node) {
            return ZV_RESULT_INVALID_NODE;
        }
        // The node is tested for the image interface at run time, so any node type that implements
        // BakedImages works with these calls.
        auto* baker = dynamic_cast<BakedImages*>(node);
        if (!baker) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        return static_cast<ZV_Result>(body(session, *baker));
    });
}

}  // namespace

ZV_EXPORT ZV_Result zvRenderTextureToImage(uint32_t session, ZV_NodeId node, int32_t mapParmIndex) {
    return withBaker(session, node, [&](Session& s, BakedImages& baker) {
        // The inputs are cooked before the channel mutex is taken. The block below then holds that
        // mutex for the rendering alone and releases it before a message is stored.
        s.cookNodeInputs(node);
        TrackedString message;
        bool rendered = false;
        {
            std::lock_guard lock(s.channels().mutex());
            rendered = baker.renderImages(mapParmIndex, message);
        }
        if (!rendered) {
            s.setLastApiMessage(message);
            return ZV_RESULT_FAILURE;
        }
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetImageInfo(uint32_t session, ZV_NodeId node, ZV_ImageInfo* info) {
    if (!info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withBaker(session, node, [&](Session& s, BakedImages& baker) {
        // A width below 1 means there is no baked image to describe, which is a failure rather
        // than a bad argument.
        if (baker.bakedWidth() < 1) {
            return ZV_RESULT_FAILURE;
        }
        // One plane that is not integer is enough to name OpenEXR. PNG is named when all planes
        // are integer, and also when no planes are left, since the loop then leaves the flag true.
        bool integer = true;
        for (const ImagePlane& plane : baker.planes()) {
            integer = integer && plane.integer;
        }
        const image::PlaneEncoding& e = baker.encoding();
        info->formatNameHandle =
            s.issueString(node, issueKey(IssuePurpose::ImageFormatName, 0), integer ? "PNG" : "OpenEXR");
        info->width = baker.bakedWidth();
        info->height = baker.bakedHeight();
        info->dataFormat = e.dataFormat;
        info->interleaved = static_cast<uint8_t>(e.interleaved);
        info->packing = e.packing;
        info->reserved = 1.0;
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvSetImageInfo(uint32_t session, ZV_NodeId node, const ZV_ImageInfo* info) {
    if (!info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withBaker(session, node, [&](Session&, BakedImages& baker) {
        if (baker.bakedWidth() <= 0) {
            return ZV_RESULT_FAILURE;
        }
        // Formats 0, 1 and 4 are the accepted ones; 2 and 3 are refused along with everything
        // else.
        const bool dataFormat = info->dataFormat == 0 || info->dataFormat == 1 || info->dataFormat == 4;
        // The size cannot be changed through this call: width and height must repeat the baked
        // values. Casting packing to unsigned lets one comparison check 0 to 5, since -1 becomes
        // 4294967295.
        if (info->width != baker.bakedWidth() || info->height != baker.bakedHeight() || !dataFormat ||
            static_cast<uint32_t>(info->packing) > 5) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        // All checks are done by now, so a refused call changes nothing. The name handle in info
        // is not read; the format is chosen when a plane is extracted.
        image::PlaneEncoding& e = baker.encoding();
        e.dataFormat = info->dataFormat;
        e.packing = info->packing;
        e.interleaved = info->interleaved;
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetImagePlaneCount(uint32_t session, ZV_NodeId node, int32_t* count) {
    if (!count) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withBaker(session, node, [&](Session&, BakedImages& baker) {
        *count = static_cast<int32_t>(baker.planes().size());
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetImagePlanes(uint32_t session, ZV_NodeId node, int32_t* nameHandles, int32_t count) {
    if (!nameHandles || count < 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withBaker(session, node, [&](Session& s, BakedImages& baker) {
        // Asking for more planes than exist is an error here, not clamped, so count should come
        // from zvGetImagePlaneCount. A smaller count returns the first planes.
        if (static_cast<size_t>(count) > baker.planes().size()) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        for (int32_t i = 0; i < count; ++i) {
            // The plane's index is part of the issue key, which gives each plane's name a key of
            // its own.
            nameHandles[i] =
                s.issueString(node, issueKey(IssuePurpose::ImagePlaneName, static_cast<uint64_t>(i)),
                              baker.planes()[static_cast<size_t>(i)].name);
        }
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvExtractImageToFile(uint32_t session, ZV_NodeId node, const char* formatName,
                                         const char* planeName, const char* folder, const char* fileName,
                                         int32_t* pathHandle) {
    if (!planeName || !folder || !pathHandle) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    const char* format = canonicalFormat(formatName);
    const bool named = fileName && *fileName;
    // Without a file name the plane name becomes the file name, so whichever of the two is used
    // has to pass the check.
    if (!format || !plainFileName(named ? fileName : planeName)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withBaker(session, node, [&](Session& s, BakedImages& baker) {
        image::Bytes bytes;
        TrackedString message;
        // Encoding leaves the plane in place and returns its index, which is negative on failure.
        // The index is still right at removePlane because the API lock is held throughout.
        const int64_t index = baker.encodePlane(planeName, format, bytes, message);
        if (index < 0) {
            s.setLastApiMessage(message);
            return ZV_RESULT_FAILURE;
        }
        TrackedString path(folder);
        // A separator is added only where it is missing: "out" becomes "out/", "out/" stays as it
        // is, and an empty folder leaves the bare file name.
        if (!path.empty() && path.back() != '/' && path.back() != '\\') {
            path += '/';
        }
        // A given file name is used exactly as passed, with no extension added. Otherwise plane
        // "depth" in RAW format becomes "depth.raw".
        if (named) {
            path += fileName;
        } else {
            path += planeName;
            path += extensionOf(format);
        }
        // When writing fails the plane has not been removed yet, so the caller can extract it
        // again, for instance to another folder.
        if (!replaceFile(path.c_str(), bytes.data(), bytes.size())) {
            TrackedString text("Cannot write ");
            text += path;
            s.setLastApiMessage(text);
            return ZV_RESULT_FAILURE;
        }
        baker.removePlane(index);
        *pathHandle = s.issueString(node, issueKey(IssuePurpose::ImageFilePath, 0), path);
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvExtractImageToMemory(uint32_t session, ZV_NodeId node, const char* formatName,
                                           const char* planeName, int32_t* byteCount) {
    if (!planeName || !byteCount) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    const char* format = canonicalFormat(formatName);
    if (!format) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withBaker(session, node, [&](Session& s, BakedImages& baker) {
        // First of two steps: the encoded bytes stay in a buffer on the node until
        // zvGetImageMemoryBuffer collects them. There is one buffer per node, so each image should
        // be fetched before the next is extracted.
        image::Bytes& buffer = baker.memoryBuffer();
        TrackedString message;
        if (!baker.extractPlane(planeName, format, buffer, message)) {
            // Swapping with an empty temporary gives the memory back at once, where clear() could
            // keep the capacity allocated.
            image::Bytes().swap(buffer);
            s.setLastApiMessage(message);
            return ZV_RESULT_FAILURE;
        }
        // The size is returned as an int32_t, so 2147483647 bytes is the largest that can be
        // reported. A larger buffer is dropped before *byteCount is written.
        if (buffer.size() >= (uint64_t{1} << 31)) {
            image::Bytes().swap(buffer);
            s.setLastApiMessage("The image is too large for a memory buffer.");
            return ZV_RESULT_FAILURE;
        }
        *byteCount = static_cast<int32_t>(buffer.size());
        return ZV_RESULT_SUCCESS;
    });
}

ZV_EXPORT ZV_Result zvGetImageMemoryBuffer(uint32_t session, ZV_NodeId node, void* buffer, int32_t length) {
    if (!buffer || length < 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withBaker(session, node, [&](Session&, BakedImages& baker) {
        image::Bytes& kept = baker.memoryBuffer();
        // A length beyond the kept bytes is refused and leaves the buffer for another try. A
        // shorter length is allowed and copies just the beginning.
        if (static_cast<size_t>(length) > kept.size()) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        // An empty buffer may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (length > 0) {
            std::memcpy(buffer, kept.data(), static_cast<size_t>(length));
        }
        // The buffer is released after any successful call, even one that copied part of it or
        // nothing, so the bytes can be fetched once per extraction.
        image::Bytes().swap(kept);
        return ZV_RESULT_SUCCESS;
    });
}
