// A real engine session behind a MainEngine, published to the node models while the test runs.
#pragma once

#include <gtest/gtest.h>
#include <zorvan.h>

#include "engine/main_engine.h"
#include "engine/model_engine.h"

class EngineSession : public ::testing::Test {
protected:
    void SetUp() override {
        engine.initEngine();
        s_model_engine = &engine;
    }
    void TearDown() override {
        s_model_engine = nullptr;
        s_model_hooks = {};
    }

    unsigned session() { return engine.getSession(); }

    // A node made through the C API inside parent (0 for the root); fails the test when refused.
    int make(int parent, const char* type, const char* name = nullptr) {
        int id = -1;
        EXPECT_EQ(zvCreateNode(session(), parent, type, name, 0, &id), ZV_RESULT_SUCCESS) << type;
        return id;
    }

    MainEngine engine;
};
