/*
 * Turns the text of a graph document into a SceneModel while the JSON is being parsed. The parser
 * passes the items of "nodes" to a sink, where readNode appends a node and indexLastNode links it
 * to the nodes read so far. After parsing, settleNodeReferences fills the links that pointed
 * forward, and addRenderFlagNote, which groups nodes by those links, runs last. The keys of
 * nodeIndex are views into the nodes' own paths, so the index has to be rebuilt whenever the node
 * vector moves its elements.
 */
#include "codegen/scene_model.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "codegen/c_numbers.h"

namespace codegen {

namespace {

using Kind = JsonValue::Kind;

// A member of the wrong kind counts as absent, so "parms": 5 reads like a node without parameters
// and raises no error.
const JsonValue* member(const JsonValue& object, const char* key, Kind kind) {
    const JsonValue* value = object.find(key);
    return value && value->kind == kind ? value : nullptr;
}

// The text of the first `key` member when it is a string, moved out of the document.
std::string takeString(JsonValue& object, const char* key) {
    // The move empties the item's text, so a key should be taken once per item.
    JsonValue* value = object.find(key);
    return value && value->kind == Kind::String ? std::move(value->text) : std::string();
}

std::string stringMember(const JsonValue& object, const char* key) {
    const JsonValue* value = member(object, key, Kind::String);
    return value ? value->text : std::string();
}

bool trueMember(const JsonValue& object, const char* key) {
    const JsonValue* value = member(object, key, Kind::Bool);
    return value && value->boolValue;
}

// Leaves `out` alone when the number is absent, so the defaults of the model (fps "24", end "10")
// survive an incomplete document.
void readNumber(const JsonValue& object, const char* key, std::string& out) {
    if (const JsonValue* value = member(object, key, Kind::Number)) {
        out = normalizeNumberText(value->text, false);
    }
}

// A parameter is kept whole or not at all, because a shorter array would shift its components.
// When the second of three components is not understood, the first is dropped as well and one
// warning names the parameter.
void readParms(const JsonValue& parms, ModelNode& node, std::vector<std::string>& warnings) {
    node.parms.reserve(parms.members.size());
    for (const auto& [name, value] : parms.members) {
        ModelParm parm;
        parm.name = name;
        if (value.kind == Kind::Array) {
            parm.isArray = true;
            parm.values.reserve(value.items.size());
            for (const JsonValue& item : value.items) {
                ModelValue component;
                if (!readParmValue(item, component)) {
                    parm.values.clear();
                    break;
                }
                parm.values.push_back(std::move(component));
            }
        } else {
            ModelValue component;
            if (readParmValue(value, component)) {
                parm.values.push_back(std::move(component));
            }
        }
        // An empty array also ends here, with the same warning.
        if (parm.values.empty()) {
            warnings.push_back(node.path + ": the value of " + name + " is not understood \u2014 skipped");
            continue;
        }
        for (const ModelValue& component : parm.values) {
            node.animated = node.animated || component.kind == ModelValue::Expression ||
                            component.kind == ModelValue::Keys;
        }
        node.parms.push_back(std::move(parm));
    }
}

// Keeps the wires that name a source; input and output stay 0 when the item has no such number.
// The `source` index is left at noNode for indexLastNode, as the node is not in the model yet.
void readInputs(JsonValue& inputs, ModelNode& node) {
    node.inputs.reserve(inputs.items.size());
    for (JsonValue& item : inputs.items) {
        ModelInput input;
        input.from = takeString(item, "from");
        if (input.from.empty()) {
            continue;
        }
        if (const JsonValue* index = member(item, "input", Kind::Number)) {
            input.input = readInt(index->text);
        }
        if (const JsonValue* output = member(item, "output", Kind::Number)) {
            input.output = readInt(output->text);
        }
        node.inputs.push_back(std::move(input));
    }
}

// Copies the template with defaults for what is absent. hasLabel, hasSize and hasRange tell a
// stated value from a default one: a size of 1 with hasSize false was not in the document.
ModelSpare readSpare(const JsonValue& item) {
    ModelSpare spare;
    spare.name = stringMember(item, "name");
    spare.type = stringMember(item, "type");
    spare.file = stringMember(item, "file");
    spare.folder = stringMember(item, "folder");
    spare.parent = stringMember(item, "parent");
    spare.disableWhen = stringMember(item, "disableWhen");
    spare.hideWhen = stringMember(item, "hideWhen");
    if (const JsonValue* label = member(item, "label", Kind::String)) {
        spare.label = label->text;
        spare.hasLabel = true;
    }
    if (const JsonValue* size = member(item, "size", Kind::Number)) {
        spare.size = readInt(size->text);
        spare.hasSize = true;
    }
    if (const JsonValue* defaults = member(item, "default", Kind::Array)) {
        // Numbers and texts go to separate lists, so order is kept within each list but not
        // between them: [1, "a", true] gives two numbers and one string.
        for (const JsonValue& value : defaults->items) {
            if (value.kind == Kind::Bool) {
                spare.defaultNumbers.push_back(value.boolValue ? "1" : "0");
            } else if (value.kind == Kind::Number) {
                spare.defaultNumbers.push_back(normalizeNumberText(value.text, false));
            } else if (value.kind == Kind::String) {
                spare.defaultStrings.push_back(value.text);
            }
        }
    }
    if (const JsonValue* range = member(item, "range", Kind::Object)) {
        spare.hasRange = true;
        readNumber(*range, "min", spare.min);
        readNumber(*range, "max", spare.max);
        spare.minStrict = trueMember(*range, "minStrict");
        spare.maxStrict = trueMember(*range, "maxStrict");
    }
    if (const JsonValue* menu = member(item, "menu", Kind::Array)) {
        for (const JsonValue& entry : menu->items) {
            // A menu entry is an array whose first item is the token: ["a", "A"] gives token a
            // with label A, ["a"] uses a for both, and a bare "a" is skipped.
            if (entry.kind != Kind::Array || entry.items.empty() || entry.items[0].kind != Kind::String) {
                continue;
            }
            const std::string& token = entry.items[0].text;
            const bool labelled = entry.items.size() > 1 && entry.items[1].kind == Kind::String;
            spare.menu.emplace_back(token, labelled ? entry.items[1].text : token);
        }
    }
    spare.joinNext = trueMember(item, "joinNext");
    spare.labelNone = trueMember(item, "labelNone");
    return spare;
}

// Adds the node of a document item to the model; false when the item is no node.
bool readNode(JsonValue& item, SceneModel& model, std::size_t& defaultBudget) {
    ModelNode node;
    node.path = takeString(item, "path");
    node.type = takeString(item, "type");
    // "/obj" is the implied root: nodes directly below it have noNode as their network, so it must
    // not become a node itself.
    if (node.path.empty() || node.type.empty() || node.path == "/obj") {
        return false;
    }
    // The path's slot of the index loads while the rest of the node is read.
    model.nodeIndex.prefetch(node.path);
    node.parent = parentPath(node.path);
    node.name = pathTail(node.path);
    if (const JsonValue* parms = member(item, "parms", Kind::Object)) {
        readParms(*parms, node, model.warnings);
    }
    if (JsonValue* inputs = item.find("inputs"); inputs && inputs->kind == Kind::Array) {
        readInputs(*inputs, node);
    }
    if (const JsonValue* flags = member(item, "flags", Kind::Object)) {
        if (const JsonValue* display = member(*flags, "display", Kind::Bool)) {
            // Stays -1 when the flag is not stated, which keeps "off" (0) apart from "unknown".
            node.display = display->boolValue ? 1 : 0;
        }
        if (const JsonValue* render = member(*flags, "render", Kind::Bool)) {
            node.render = render->boolValue ? 1 : 0;
        }
    }
    if (const JsonValue* spares = member(item, "spare", Kind::Array)) {
        for (const JsonValue& spare : spares->items) {
            if (spare.kind == Kind::Object) {
                node.spares.push_back(readSpare(spare));
                model.hasSpares = true;
            }
        }
    }
    if (const JsonValue* input = member(item, "input", Kind::Bool)) {
        node.isInput = input->boolValue;
        model.hasInputNodes = model.hasInputNodes || node.isInput;
    }
    if (const JsonValue* geometry = member(item, "geometry", Kind::Object)) {
        // Attached only when it was read successfully, so a non-null pointer means usable
        // geometry. The same defaultBudget is passed for every node of the document.
        auto read = std::make_unique<ModelGeometry>();
        if (readModelGeometry(*geometry, node.path, *read, model.warnings, defaultBudget)) {
            node.geometry = std::move(read);
            model.hasGeometry = true;
        }
    }
    if (item.find("pretransform")) {
        model.warnings.push_back(
            node.path + ": the pre-transform of an object is not set through the API \u2014 skipped");
    }
    // The node is indexed after this move, not before: a short path can be stored inside the
    // string object itself, so a view taken from the local node would dangle.
    model.nodes.push_back(std::move(node));
    return true;
}

// The node that the index gives for `path`, noNode for none.
std::size_t indexedNode(const SceneModel& model, std::string_view path) {
    const auto found = model.nodeIndex.find(path);
    return found == model.nodeIndex.end() ? noNode : found->second;
}

// Indexes the node just read and finds its network and sources among the nodes read so far, while
// the node is fresh in the cache; counts in `unresolved` what is not found. With every path once so
// far, the network is mostly the node before or one of its networks, found without a lookup. The
// views of the index are taken anew when the nodes have moved.
void indexLastNode(SceneModel& model, const ModelNode* before, std::size_t& unresolved) {
    constexpr int nearbyNetworks = 4;
    const std::size_t last = model.nodes.size() - 1;
    // The vector has moved its nodes, so the views in the index may point to freed text. It is
    // cleared before anything is looked up, then refilled in reading order, so that a repeated
    // path still names its latest node.
    if (model.nodes.data() != before) {
        model.nodeIndex.clear();
        for (std::size_t i = 0; i < last; ++i) {
            model.nodeIndex[model.nodes[i].path] = i;
        }
    }
    ModelNode& node = model.nodes[last];
    // Taken before the insertion, so it speaks of the earlier nodes only. If this node itself
    // repeats a path, the shortcuts below may pick the older one, and settleNodeReferences
    // corrects that.
    const bool unique = model.nodeIndex.size() == last;
    model.nodeIndex[node.path] = last;
    for (ModelInput& input : node.inputs) {
        // A chain's source is mostly the node before.
        const bool previous = unique && last > 0 && model.nodes[last - 1].path == input.from;
        input.source = previous ? last - 1 : indexedNode(model, input.from);
        unresolved += input.source == noNode ? 1 : 0;
    }
    if (node.parent == "/obj") {
        return;
    }
    // For the first node, last - 1 wraps round to noNode and the loop is skipped. The same test
    // ends the climb at a node without a network. After /obj/a, /obj/a/b and /obj/a/b/c, the node
    // /obj/a/d tries c, then b, then finds its network a on the third step.
    std::size_t candidate = unique ? last - 1 : noNode;
    for (int step = 0; step < nearbyNetworks && candidate < last; ++step) {
        if (model.nodes[candidate].path == node.parent) {
            node.network = candidate;
            return;
        }
        candidate = model.nodes[candidate].network;
    }
    node.network = indexedNode(model, node.parent);
    unresolved += node.network == noNode ? 1 : 0;
}

// Settles networks and sources once every node is indexed: those read after the nodes that name
// them, and all of them when a path came twice (it names its last node).
void settleNodeReferences(SceneModel& model, std::size_t unresolved) {
    // Fewer index entries than nodes means that some path came twice. Links made before the repeat
    // may then point to the older node, so all of them are looked up again, not just the missing
    // ones.
    const bool unique = model.nodeIndex.size() == model.nodes.size();
    if (unique && unresolved == 0) {
        return;
    }
    for (ModelNode& node : model.nodes) {
        if ((!unique || node.network == noNode) && node.parent != "/obj") {
            node.network = indexedNode(model, node.parent);
        }
        for (ModelInput& input : node.inputs) {
            if (!unique || input.source == noNode) {
                input.source = indexedNode(model, input.from);
            }
        }
    }
}

// Counts matches that do not overlap. The word must not be empty, or the search would not advance.
std::size_t countOf(std::string_view text, std::string_view word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + word.size())) {
        ++count;
    }
    return count;
}

// Needs settled networks. One pass in document order finds the first node of each network, and a
// render flag on a later node is collected for a single warning.
void addRenderFlagNote(SceneModel& model) {
    // Networks in the document by their node, others by their path.
    std::vector<char> seen(model.nodes.size(), 0);
    std::unordered_set<std::string_view> others;
    std::vector<const std::string*> listed;
    for (const ModelNode& node : model.nodes) {
        bool first = false;
        if (node.network != noNode) {
            // The network is marked whether or not this node has the flag: with siblings a, b and
            // c, a flag on a is not listed, one on b is.
            first = !seen[node.network];
            seen[node.network] = 1;
        } else if (node.parent != "/obj") {
            first = others.insert(node.parent).second;
        }
        if (node.render == 1 && !first) {
            listed.push_back(&node.path);
        }
    }
    if (listed.empty()) {
        return;
    }
    std::string note =
        "the Render flag has no API call: it stays on the first SOP of its network (it does not change the "
        "displayed geometry) \u2014 ";
    // One node is named in full; three give "3 nodes, " with the first path and an ellipsis, so
    // the warning stays short in a large document.
    if (listed.size() == 1) {
        note += *listed[0];
    } else {
        note += std::to_string(listed.size()) + " nodes, " + *listed[0] + ", ...";
    }
    model.warnings.push_back(std::move(note));
}

}  // namespace

std::string pathTail(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/obj/geo1/box" gives "box"; a path that ends in "/" gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parentPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/obj/geo1/box" gives "/obj/geo1", while "/obj/geo1" and "/geo1" both give "/obj".
    return slash == std::string::npos || slash == 0 ? std::string("/obj") : path.substr(0, slash);
}

// The model is meant for use only after true is returned. Broken JSON is reported with its byte
// offset; single values that cannot be used are skipped or replaced by defaults instead.
bool readSceneModel(const std::string& document, SceneModel& model, std::string& error) {
    // The nodes are read as the document is, so that the tree never holds all of them.
    std::size_t defaultBudget = document.size();
    // Room for a node at every "path" key, within what a document of this size can hold.
    model.nodes.reserve(std::min(countOf(document, "\"path\""), document.size() / 32));
    // Uses the capacity, as no node exists yet. Enough room here also spares indexLastNode its
    // rebuilds; a low estimate costs time, not correctness.
    model.nodeIndex.reserve(model.nodes.capacity());
    std::size_t unresolved = 0;
    const JsonItemSink sink{"nodes", [&](JsonValue& item) {
                                // Must be taken before readNode, whose push_back may move the
                                // nodes; indexLastNode compares it with the address afterwards.
                                const ModelNode* before = model.nodes.data();
                                if (readNode(item, model, defaultBudget)) {
                                    indexLastNode(model, before, unresolved);
                                }
                            }};
    JsonValue root;
    std::size_t offset = 0;
    if (!JsonReader::parseDocument(document, root, offset, &sink)) {
        // Nodes read before the error are already in the model, so it is reset.
        model = SceneModel();
        error = "Invalid JSON at offset " + std::to_string(offset);
        return false;
    }
    // Checked after the whole parse, as "format" may stand behind "nodes" in the document. By then
    // nodes of a foreign document may have been read, hence the reset below.
    const JsonValue* format = root.kind == Kind::Object ? member(root, "format", Kind::String) : nullptr;
    if (!format || format->text != "zorvan.graph") {
        model = SceneModel();
        error = "Not a zorvan graph.";
        return false;
    }
    readNumber(root, "time", model.time);
    if (const JsonValue* timeline = member(root, "timeline", Kind::Object)) {
        readNumber(*timeline, "fps", model.fps);
        readNumber(*timeline, "start", model.start);
        readNumber(*timeline, "end", model.end);
    }
    // Tells an empty list, which is a valid scene, from a missing one.
    const JsonValue* nodes = root.find("nodes");
    if (!nodes || nodes->kind != Kind::Array) {
        error = "No nodes in the graph.";
        return false;
    }
    settleNodeReferences(model, unresolved);
    addRenderFlagNote(model);
    return true;
}

}  // namespace codegen
