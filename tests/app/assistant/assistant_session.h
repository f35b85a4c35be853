// A real engine session with /obj/geo1 holding /obj/geo1/box1, and helpers that read it back.
#pragma once

#include <gtest/gtest.h>
#include <zorvan.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <string>
#include <vector>

#include "engine/main_engine.h"

// Gives each test an engine of its own with a geometry object and a box inside it. The tests build
// on these names: geo1 and box1 are taken, and /obj/geo1/box1 is a ready source for connections.
class AssistantSession : public ::testing::Test {
protected:
    void SetUp() override {
        // The session must exist before make() can use it, and geo must exist before the box can
        // go inside it.
        engine.initEngine();
        geo = make(0, "geo", "geo1");
        box = make(geo, "box", "box1");
    }

    unsigned session() { return engine.getSession(); }

    // A node made through the C API inside parent (0 for the root); fails the test when refused.
    int make(int parent, const char* type, const char* name = nullptr) {
        // A refusal is reported without stopping the test, so the caller goes on with whatever id
        // holds, -1 at the start.
        int id = -1;
        EXPECT_EQ(zvCreateNode(session(), parent, type, name, 0, &id), ZV_RESULT_SUCCESS) << type;
        return id;
    }

    // The saved graph as text. Comparing two of these shows whether anything that is saved has
    // changed in between.
    std::string document() {
        std::string text;
        EXPECT_TRUE(engine.saveGraph(text));
        return text;
    }

    // The id of the node at path, -1 when there is none.
    int nodeAt(const std::string& path) {
        for (const int node : engine.allNodes()) {
            if (engine.getNodePath(node) == path) {
                return node;
            }
        }
        return -1;
    }

    // The record of the parameter with that name; fails the test when the node has none.
    ZV_ParmInfo parmNamed(int node, const char* name) {
        ZV_NodeInfo info{};
        zvGetNodeInfo(session(), node, &info);
        // Room for at least one record, so data() points at a real element even for a node without
        // parameters.
        std::vector<ZV_ParmInfo> parms(static_cast<size_t>(std::max(info.parmCount, 1)));
        zvGetParameters(session(), node, parms.data(), 0, info.parmCount);
        for (const ZV_ParmInfo& parm : parms) {
            if (engine.getStr(parm.nameHandle) == name) {
                return parm;
            }
        }
        ADD_FAILURE() << "no parameter " << name;
        return ZV_ParmInfo{};
    }

    // A node's float values lie in one run; the parameter's record gives where its own begin and
    // how many there are. The filling of -999 makes a read that writes nothing show up as wrong
    // values in the comparison.
    std::vector<float> floats(int node, const char* name) {
        const ZV_ParmInfo parm = parmNamed(node, name);
        std::vector<float> values(static_cast<size_t>(parm.size), -999.0f);
        zvGetParmFloatValues(session(), node, values.data(), parm.floatValueStart, parm.size);
        return values;
    }

    // The same as floats(), on the separate run of integer values with its own start index.
    std::vector<int> ints(int node, const char* name) {
        const ZV_ParmInfo parm = parmNamed(node, name);
        std::vector<int> values(static_cast<size_t>(parm.size), -999);
        zvGetParmIntValues(session(), node, values.data(), parm.intValueStart, parm.size);
        return values;
    }

    // Reads a single handle, so for a parameter with several strings this is the first.
    std::string stringValue(int node, const char* name) {
        const ZV_ParmInfo parm = parmNamed(node, name);
        int32_t handle = -1;
        zvGetParmStringValues(session(), node, 0, &handle, parm.stringValueStart, 1);
        return engine.getStr(handle);
    }

    // Expects the call to succeed for a component without an expression too; the text is then
    // empty.
    std::string expression(int node, const char* name, int component) {
        int32_t handle = -1;
        EXPECT_EQ(zvGetParmExpression(session(), node, name, component, &handle), ZV_RESULT_SUCCESS);
        return engine.getStr(handle);
    }

    MainEngine engine;
    int geo = -1;
    int box = -1;
};

// Text that does not parse fails the test but still returns an empty object. So does valid JSON
// whose top level is an array, in that case without a failure.
inline QJsonObject parseObject(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.object();
}
