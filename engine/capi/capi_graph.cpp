// Graph documents: saved to and loaded from files, and loaded from a text.
#include <cstdint>
#include <string_view>

#include "capi/capi_call.h"
#include "capi/kept_text.h"
#include "session/graph_load.h"
#include "session/graph_save.h"

using namespace zv;
using namespace zv::capi;

namespace {

// An empty path is refused like a null one, before any session is looked up.
bool missingGraphPath(const char* path) {
    return !path || !*path;
}

}  // namespace

ZV_EXPORT ZV_Result zvSaveGraph(uint32_t session, const char* path) {
    if (missingGraphPath(path)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) { return saveGraphFile(s, path); });
}

ZV_EXPORT ZV_Result zvLoadGraph(uint32_t session, const char* path, uint8_t cook) {
    if (missingGraphPath(path)) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // Any nonzero cook value counts as true. The lock is held for the whole load, so other calls
    // that take it wait until the graph is complete.
    return withLockedSession(session, [&](Session& s) { return loadGraphFile(s, path, cook != 0); });
}

ZV_EXPORT ZV_Result zvLoadGraphString(uint32_t session, const char* text, uint8_t cook) {
    if (!text) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // The view reads up to the terminating zero and refers to the caller's memory, which must stay
    // unchanged until the call returns.
    return withLockedSession(session,
                             [&](Session& s) { return loadGraph(s, std::string_view(text), cook != 0); });
}

// First of two steps: the graph is written into a text kept in the session, and its size is
// returned with the terminating zero counted, so 10 characters give 11. When saving fails, *length
// is not written.
ZV_EXPORT ZV_Result zvGetGraphStringBufLength(uint32_t session, int32_t* length) {
    if (!length) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    return withLockedSession(session, [&](Session& s) {
        TrackedString& text = s.graphText();
        const Result result = saveGraph(s, text, geo::kLongestDocumentText);
        if (result == Result::Success) {
            *length = static_cast<int32_t>(text.size() + 1);
        }
        return result;
    });
}

ZV_EXPORT ZV_Result zvGetGraphString(uint32_t session, char* buffer, int32_t bufferSize) {
    if (!buffer || bufferSize <= 0) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // This copies the text kept by the last zvGetGraphStringBufLength call and does not save
    // again, so graph changes made between the two calls do not show in it.
    return withLockedSession(session,
                             [&](Session& s) { return copyKeptText(s.graphText(), buffer, bufferSize); });
}
