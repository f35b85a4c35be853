// A real engine session for the parameter tests: /obj/geo1 with nodes made by
// type, parameter lookups by name, and the session closed with the fixture.
#pragma once

#include <zorvan.h>

#include <QString>
#include <vector>

#include "engine/capi.h"

class ParmTestSession {
public:
    ParmTestSession() {
        int32_t id = -1;
        zvCreateSession(&id);
        session_ = static_cast<unsigned>(id);
        geo_ = create(0, "geo", "geo1");
    }
    ~ParmTestSession() { zvCloseSession(session_); }
    ParmTestSession(const ParmTestSession&) = delete;
    ParmTestSession& operator=(const ParmTestSession&) = delete;

    unsigned id() const { return session_; }
    int geo() const { return geo_; }

    int create(int parent, const char* type, const char* name = nullptr) {
        int32_t node = -1;
        zvCreateNode(session_, parent, type, name, false, &node);
        return node;
    }
    int sop(const char* type, const char* name = nullptr) { return create(geo_, type, name); }

    QString text(int32_t handle) const { return CApi(session_).text(handle); }

    std::vector<ZV_ParmInfo> parms(int node) const {
        ZV_NodeInfo info{};
        if (zvGetNodeInfo(session_, node, &info) != 0 || info.parmCount <= 0) {
            return {};
        }
        std::vector<ZV_ParmInfo> records(static_cast<size_t>(info.parmCount));
        zvGetParameters(session_, node, records.data(), 0, info.parmCount);
        return records;
    }
    // The record of the first parameter named name; id -1 when there is none.
    ZV_ParmInfo parm(int node, const QString& name) const {
        for (const ZV_ParmInfo& record : parms(node)) {
            if (text(record.nameHandle) == name) {
                return record;
            }
        }
        ZV_ParmInfo none{};
        none.id = -1;
        return none;
    }
    int parmCount(int node) const {
        ZV_NodeInfo info{};
        zvGetNodeInfo(session_, node, &info);
        return info.parmCount;
    }
    float floatValue(int node, int index) const {
        float value = 0;
        zvGetParmFloatValues(session_, node, &value, index, 1);
        return value;
    }
    int intValue(int node, int index) const {
        int32_t value = 0;
        zvGetParmIntValues(session_, node, &value, index, 1);
        return value;
    }
    QString expression(int node, const QString& name, int component) const {
        int32_t handle = -1;
        if (zvGetParmExpression(session_, node, name.toUtf8().constData(), component, &handle) != 0) {
            return {};
        }
        return text(handle);
    }
    void setFps(double fps) {
        const ZV_TimelineOptions options{fps, 0.0, 4.0};
        zvSetTimelineOptions(session_, &options);
    }
    void setTime(double seconds) { zvSetTime(session_, seconds); }
    // Adds a spare parameter at the root of node's list and returns its index, -1 when refused.
    int addSpare(int node, ZV_ParmType type, const char* name, int size = 1,
                 ZV_PrmScriptType folderType = ZV_PRM_SCRIPT_TYPE_INT) {
        ZV_SpareParmTemplate spare{};
        spare.type = type;
        spare.name = name;
        spare.size = size;
        spare.folderType = folderType;
        int32_t index = -1;
        return zvAddSpareParm(session_, node, &spare, -1, &index) == 0 ? index : -1;
    }

private:
    unsigned session_ = 0;
    int geo_ = -1;
};

// A ramp-editor state key that no other fixture of the process shares: the editors keep
// their selected key and pending drag per key for the whole process, and a fixture made
// later can sit at an earlier one's address.
inline QString uniqueRampStatePrefix() {
    static int made = 0;
    return QStringLiteral("/obj/geo1/box1@fixture%1/").arg(++made);
}
