// The geometry of an input node as one part of one primitive kind, with its attributes and groups.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "codegen/json_reader.h"

namespace codegen {

struct ModelAttribute {
    std::string owner;
    std::string name;
    std::string type = "float";
    std::string typeInfo;
    int tupleSize = 1;
    std::vector<std::string> values;
};

struct ModelGroup {
    std::string groupType;
    std::string name;
    std::vector<std::string> elements;
};

struct ModelGeometry {
    // "mesh", "linear", "bezier" or "nurbs".
    std::string primitiveKind = "mesh";
    int pointCount = 0;
    std::vector<std::string> counts;
    std::vector<std::string> vertices;
    std::vector<std::string> orders;
    std::vector<std::string> knots;
    bool closed = false;
    std::vector<ModelAttribute> attributes;
    std::vector<ModelGroup> groups;
};

// One of the engine's type info names ("none", "point", ... "texture").
bool isKnownTypeInfo(const std::string& text);

// Reads a geometry object; false when the geometry cannot be reproduced (the reason is a warning).
// `defaultBudget` is the number of default values that fills may still add; it shrinks by what they add.
bool readModelGeometry(const JsonValue& geometry, const std::string& path, ModelGeometry& out,
                       std::vector<std::string>& warnings, std::size_t& defaultBudget);

}  // namespace codegen
