// A real engine session for the window's tests, closed when the fixture goes.
#pragma once

#include <zorvan.h>

#include <string>
#include <vector>

// Owns one engine session for the lifetime of the object and gives tests short calls to make,
// cook, load and find nodes in it. The constructor opens the session and the destructor closes it,
// so node ids from create() and find() are of use only while the object lives.
class EngineSession {
public:
    EngineSession() {
        int32_t id = -1;
        zvCreateSession(&id);
        session_ = static_cast<unsigned>(id);
    }
    ~EngineSession() { zvCloseSession(session_); }
    // A copy would hold the same session id, and the session would be closed twice.
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    unsigned id() const { return session_; }

    int create(int parent, const char* type, const char* name = nullptr) {
        int32_t node = -1;
        zvCreateNode(session_, parent, type, name, false, &node);
        return node;
    }
    // Cooks and waits; part views keep faces of any size.
    void cook(int node) {
        ZV_CookOptions options = zvCookOptions_Create();
        options.maxFaceSize = 0;
        zvCookNode(session_, node, &options);
        zvWaitCook(session_, node, -1);
    }
    bool load(const std::string& text) { return zvLoadGraphString(session_, text.c_str(), false) == 0; }
    // The id of the node at path, or -1.
    int find(const std::string& path) {
        // The engine first composes the list and reports its size, then fills a buffer of that
        // size. Each node's path is compared in turn, so the cost grows with the number of nodes.
        int32_t count = 0;
        if (zvComposeChildNodeList(session_, 0, 0, 0, 1, &count) != 0) {
            return -1;
        }
        std::vector<int32_t> ids(static_cast<size_t>(count));
        zvGetComposedChildNodeList(session_, 0, ids.data(), count);
        for (int32_t id : ids) {
            int32_t handle = -1;
            int32_t length = 0;
            if (zvGetNodePath(session_, id, -1, &handle) == 0 &&
                zvGetStringBufLength(session_, handle, &length) == 0) {
                std::string text(static_cast<size_t>(length), '\0');
                zvGetString(session_, handle, text.data(), length);
                // The reported length includes the closing null. "/obj/geo1" has length 10 and is
                // cut to 9 characters; with the null left in, no path would compare equal.
                text.resize(static_cast<size_t>(length - 1));
                if (text == path) {
                    return id;
                }
            }
        }
        return -1;
    }

private:
    unsigned session_ = 0;
};
