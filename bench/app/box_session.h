// A session of its own holding /obj/geo1/box1, closed with the object: the scene that the
// parameter panel's and the animation editor's benchmarks work on.
#pragma once

#include <zorvan.h>

class BoxSession {
public:
    BoxSession() {
        int32_t id = -1;
        zvCreateSession(&id);
        session = static_cast<unsigned>(id);
        int32_t geo = -1;
        zvCreateNode(session, 0, "geo", "geo1", false, &geo);
        zvCreateNode(session, geo, "box", "box1", false, &box);
    }
    ~BoxSession() { zvCloseSession(session); }
    BoxSession(const BoxSession&) = delete;
    BoxSession& operator=(const BoxSession&) = delete;

    void cook() {
        zvCookNode(session, box, nullptr);
        zvWaitCook(session, box, -1);
    }

    unsigned session = 0;
    int32_t box = -1;
};
