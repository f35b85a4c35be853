// A fixture for the graph document tests: a session with helpers to build a
// small network, compose its document and read the call-result message.
#pragma once

#include <string>

#include "session/graph_load.h"
#include "session/graph_save.h"
#include "session/session_test_support.h"

namespace zv::test {

class GraphTest : public SessionTest {
protected:
    static std::string document(Session& s) {
        TrackedString out("left over");
        EXPECT_EQ(saveGraph(s, out), 0);
        return std::string(out);
    }
    std::string document() { return document(session); }

    static std::string message(Session& s) {
        return std::string(s.composeStatusString(ZV_STATUSTYPE_CALL_RESULT, 0));
    }
    std::string message() { return message(session); }

    params::Parm& parm(int32_t id, const char* name) {
        params::Parm* p = session.getNode(id)->findParm(name);
        if (!p) {
            throw std::logic_error("no such parameter");
        }
        return *p;
    }
};

inline constexpr const char* kEmptyGraph =
    "{\n  \"format\": \"zorvan.graph\",\n  \"version\": 1,\n  \"time\": 0,\n"
    "  \"timeline\": {\"fps\": 60, \"start\": 0, \"end\": 4},\n  \"nodes\": []\n}\n";

}  // namespace zv::test
