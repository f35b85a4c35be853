// The scene that a graph document describes, as far as the engine API can rebuild it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codegen/geometry_model.h"
#include "codegen/parm_values.h"
#include "codegen/path_index.h"

namespace codegen {

// The index of no node.
inline constexpr std::size_t noNode = std::size_t(-1);

struct ModelInput {
    int input = 0;
    std::string from;
    int output = 0;
    // The node that `nodeIndex` gives for `from`; noNode when it gives none.
    std::size_t source = noNode;
};

struct ModelSpare {
    std::string name;
    std::string label;
    std::string type;
    std::string file;
    std::string folder;
    std::string parent;
    std::string disableWhen;
    std::string hideWhen;
    bool hasLabel = false;
    int size = 1;
    bool hasSize = false;
    std::vector<std::string> defaultNumbers;
    std::vector<std::string> defaultStrings;
    bool hasRange = false;
    bool minStrict = false;
    bool maxStrict = false;
    std::string min = "0";
    std::string max = "0";
    std::vector<std::pair<std::string, std::string>> menu;
    bool joinNext = false;
    bool labelNone = false;
};

struct ModelNode {
    std::string path;
    std::string parent;
    std::string name;
    std::string type;
    std::string identifier;
    std::vector<ModelParm> parms;
    std::vector<ModelInput> inputs;
    int display = -1;
    int render = -1;
    bool isInput = false;
    std::unique_ptr<ModelGeometry> geometry;
    std::vector<ModelSpare> spares;
    // The node that `nodeIndex` gives for `parent`; noNode for "/obj" and for a network not in the
    // document.
    std::size_t network = noNode;
    // Some parameter component holds an expression or keys.
    bool animated = false;
};

struct SceneModel {
    std::string fps = "24";
    std::string start = "0";
    std::string end = "10";
    std::string time = "0";
    std::vector<ModelNode> nodes;
    std::vector<std::string> warnings;
    // The views point into the nodes' paths.
    PathIndex nodeIndex;
    bool hasSpares = false;
    bool hasGeometry = false;
    bool hasInputNodes = false;
};

// The text after the last "/" (all of it when there is none).
std::string pathTail(const std::string& path);

// The network that holds the node at `path`: the text before its last "/", or "/obj" when that
// "/" is the first byte or there is none.
std::string parentPath(const std::string& path);

// Fills the model from a graph document; false with `error` set when the document cannot be used.
bool readSceneModel(const std::string& document, SceneModel& model, std::string& error);

}  // namespace codegen
