// Asset documents of geometry subnets: saved to and loaded from files, and
// handed out and taken in as texts.
#include <cstdint>
#include <string_view>

#include "capi/capi_call.h"
#include "capi/kept_text.h"
#include "session/document_file.h"

using namespace zv;
using namespace zv::capi;

namespace {

// Moves asset documents between a session and files or caller text. Each entry point rejects bad
// pointers before it locks the session, then works inside the lock. Handing out a text takes two
// calls: the length call saves the subnet into a text kept by the session, and zvGetAssetString
// then copies that text, so the length call must come first.
bool missingPath(const char* path) {
    return !path || !*path;
}

}  // namespace

ZV_EXPORT ZV_Result zvSaveAsset(uint32_t session, ZV_NodeId subnet, const char* path) {
    if (missingPath(path)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        TrackedString text;
        const Result result = s.saveAsset(subnet, text, kLargestDocumentFile);
        if (result != Result::Success) {
            return result;
        }
        // Reached only after a successful save, so a failed one leaves an existing file untouched.
        return replaceDocumentFile(path, text);
    });
}

ZV_EXPORT ZV_Result zvLoadAsset(uint32_t session, ZV_NodeId parent, const char* path, uint8_t cook,
                                ZV_NodeId* newId) {
    if (missingPath(path)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        TrackedString text;
        const Result read = readDocumentFile(s, path, text);
        if (read != Result::Success) {
            return read;
        }
        return s.loadAsset(text, parent, cook != 0, newId);
    });
}

ZV_EXPORT ZV_Result zvLoadAssetString(uint32_t session, ZV_NodeId parent, const char* text, uint8_t cook,
                                      ZV_NodeId* newId) {
    // Only null is refused; an empty text goes on to loadAsset, which decides the result.
    if (!text) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(
        session, [&](Session& s) { return s.loadAsset(std::string_view(text), parent, cook != 0, newId); });
}

ZV_EXPORT ZV_Result zvGetAssetStringBufLength(uint32_t session, ZV_NodeId subnet, int32_t* length) {
    if (!length) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        TrackedString& text = s.assetText();
        const Result result = s.saveAsset(subnet, text, geo::kLongestDocumentText);
        if (result != Result::Success) {
            // Drops whatever the failed save left, so the length reported is 1, the terminator
            // alone.
            text.clear();
        }
        *length = static_cast<int32_t>(text.size() + 1);
        return result;
    });
}

ZV_EXPORT ZV_Result zvGetAssetString(uint32_t session, char* buffer, int32_t bufferSize) {
    if (!buffer || bufferSize <= 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // Saves nothing anew: edits made to the subnet since the length call don't show.
    return withLockedSession(session,
                             [&](Session& s) { return copyKeptText(s.assetText(), buffer, bufferSize); });
}
