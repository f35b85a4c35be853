// Parameter values of the graph document: numbers, toggles, strings, expressions and keyframes.
#pragma once

#include <string>
#include <vector>

#include "codegen/json_reader.h"

namespace codegen {

struct ModelKey {
    std::string time;
    std::string value;
    std::string inValue;
    std::string slope;
    std::string inSlope;
    std::string accel;
    std::string inAccel;
    bool autoSlope = false;
    // Upper-case key function; empty for bezier.
    std::string function;
    // The function's parameter when it is not 1.
    std::string functionParm;
};

struct ModelValue {
    enum Kind : int { Number = 0, Toggle = 1, String = 2, Expression = 3, Keys = 4 };

    Kind kind = Number;
    std::string text;
    std::vector<ModelKey> keys;
};

struct ModelParm {
    std::string name;
    std::vector<ModelValue> values;
    bool isArray = false;
};

// Reads one parameter value (or one component of an array); false when it is not understood.
bool readParmValue(const JsonValue& value, ModelValue& out);

}  // namespace codegen
