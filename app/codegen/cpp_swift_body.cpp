/*
 * Writes the body of the generated scene function for C++ and Swift: timeline, nodes, connections,
 * keyframes, then expressions. declaredNodes first settles which nodes need a variable, and
 * emissionList puts each object in front of the nodes below it. writeBody walks that list, notes
 * in `written` each variable it has declared, and names a node in later statements when it is
 * noted there. Keyframes and expressions are collected in side streams during the same walk and
 * appended after the connections.
 */
#include <string_view>
#include <utility>

#include "codegen/c_numbers.h"
#include "codegen/emitter.h"
#include "codegen/keys.h"
#include "codegen/literals.h"
#include "codegen/number_literals.h"
#include "codegen/path_index.h"

namespace codegen {

namespace {

// The path of the object (a node directly under "/obj") that would hold the node at `path`.
std::string_view objectPathOf(const std::string& path) {
    // For "/obj/geo1/box1" the search starts at 5 and finds the slash at 9, which gives
    // "/obj/geo1". An object's own path has no further slash and gives an empty view. The result
    // points into `path` and must not outlive it.
    std::size_t from = 0;
    if (path.rfind("/obj/", 0) == 0) {
        from = 5;
    } else if (!path.empty() && path[0] == '/') {
        from = 1;
    }
    const std::size_t slash = path.find('/', from);
    return slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash);
}

// The text before the last "/", or "/obj" (as parentPath, without a copy).
std::string_view parentOf(const std::string& path) {
    // "/obj/geo1/box1" gives "/obj/geo1"; "box1" and "/box1" both give "/obj".
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string_view("/obj")
                                                    : std::string_view(path).substr(0, slash);
}

// Objects in model order, each followed by the nodes below it in model order; a node comes once.
std::vector<const ModelNode*> emissionList(const SceneModel& model) {
    const std::vector<ModelNode>& nodes = model.nodes;
    // The nodes below each object path form a chain through `next`, from its first node to its
    // last, so that nothing is allocated per object; the objects are noted in the same pass.
    PathIndex chains;
    // The first and last node index of each chain; `chains` maps an object path to its position in
    // this vector.
    std::vector<std::pair<std::size_t, std::size_t>> ends;
    std::vector<std::size_t> next(nodes.size(), noNode);
    std::vector<std::size_t> objects;
    // Consecutive nodes mostly lie below the same object. Nodes of one network lie below one object:
    // a node of the last node's network is listed without reading its path.
    std::string_view lastObject;
    std::size_t lastNetwork = noNode;
    std::size_t lastChain = noNode;
    // With the nodes /obj/a, /obj/b, /obj/b/x, /obj/a/y and /obj/b/z, numbered from 0, the chain
    // of b is 2, 4 and that of a is 3, so the list becomes 0, 3, 1, 2, 4.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const ModelNode& node = nodes[i];
        if (node.parent == "/obj") {
            objects.push_back(i);
            continue;
        }
        // A node without a network has its path read each time, since noNode says nothing about
        // which object it lies below.
        if (node.network == noNode || node.network != lastNetwork) {
            const std::string_view object = objectPathOf(node.path);
            if (object.empty()) {
                continue;
            }
            if (lastChain == noNode || object != lastObject) {
                lastObject = object;
                // A change in size tells that the lookup has added the path; the new entry then
                // gets the position of a fresh, empty pair in `ends`.
                const std::size_t known = chains.size();
                std::size_t& chain = chains[object];
                if (chains.size() != known) {
                    chain = ends.size();
                    ends.emplace_back(noNode, noNode);
                }
                lastChain = chain;
            }
            lastNetwork = node.network;
        }
        // The first node becomes the head of the chain, a later one is linked behind the old tail.
        // The link must be set before `last` moves on: otherwise the node would point to itself
        // and the walk below would not end.
        auto& [first, last] = ends[lastChain];
        (first == noNode ? first : next[last]) = i;
        last = i;
    }
    std::vector<const ModelNode*> list;
    list.reserve(nodes.size());
    // Chains are reached through their object, so nodes below an object that is not in the model
    // are left out of the list.
    for (const std::size_t object : objects) {
        list.push_back(&nodes[object]);
        const PathIndex::Entry* found = chains.find(nodes[object].path);
        if (found == chains.end()) {
            continue;
        }
        // A later object of the same path lists nothing below it.
        std::size_t& first = ends[found->second].first;
        for (std::size_t i = first; i != noNode; i = next[i]) {
            list.push_back(&nodes[i]);
        }
        first = noNode;
    }
    return list;
}

// Marks, by the index that `nodeIndex` gives for a path, the nodes the generated code names:
// networks, connected nodes and their sources' networks, and animated nodes.
std::vector<char> declaredNodes(const SceneModel& model) {
    std::vector<char> declared(model.nodes.size(), 0);
    // Equal sizes mean that no two nodes share a path, so a node's own index can stand for its
    // path without a lookup. isDeclared in writeBody makes the same choice and must stay in step
    // with this one.
    const bool unique = model.nodeIndex.size() == model.nodes.size();
    const auto indexOf = [&](std::string_view path) {
        const auto found = model.nodeIndex.find(path);
        return found == model.nodeIndex.end() ? noNode : found->second;
    };
    // Ignores noNode, so the callers below can pass on an unresolved index as it is.
    const auto mark = [&](std::size_t index) {
        if (index != noNode) {
            declared[index] = 1;
        }
    };
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& node = model.nodes[i];
        const std::size_t self = unique ? i : indexOf(node.path);
        // The creation call of a node takes its network as an argument, so the network needs a
        // variable even when nothing else names it.
        mark(node.network);
        if (!node.inputs.empty()) {
            mark(self);
        }
        for (const ModelInput& input : node.inputs) {
            mark(input.source);
            // A connection can also be written as b.subnetInput, which takes a variable and not a
            // path. When the source is not a known node, the node at the parent of its path is
            // therefore looked up and marked.
            mark(input.source != noNode ? model.nodes[input.source].network : indexOf(parentOf(input.from)));
        }
        if (node.animated) {
            mark(self);
        }
    }
    return declared;
}

// Up to four plain numbers or toggles go into one .set call; otherwise each component gets its own
// call. Components of other kinds are skipped here, and those with keys are written by
// writeKeyframes.
void appendParmCalls(const ModelParm& parm, Language language, std::vector<std::string>& calls) {
    const std::string name = stringLiteral(parm.name, language);
    bool plain = parm.values.size() <= 4;
    for (const ModelValue& value : parm.values) {
        plain = plain && (value.kind == ModelValue::Number || value.kind == ModelValue::Toggle);
    }
    if (plain) {
        // A toggle standing alone is written as true or false; toggles among several values are
        // written as numbers like their neighbours.
        if (parm.values.size() == 1 && parm.values[0].kind == ModelValue::Toggle) {
            calls.push_back(".set(" + name + ", " + (parm.values[0].text == "1" ? "true" : "false") + ")");
            return;
        }
        std::string call = ".set(" + name;
        for (const ModelValue& value : parm.values) {
            call += ", " + numberLiteral(value.text, NumberType::Double, language);
        }
        calls.push_back(call + ")");
        return;
    }
    // The index is the component's place in the parameter, not a count of calls: for a number,
    // keys and a number, the calls carry the indices 0 and 2.
    for (std::size_t i = 0; i < parm.values.size(); ++i) {
        const ModelValue& value = parm.values[i];
        const std::string index = std::to_string(i);
        if (value.kind == ModelValue::String) {
            calls.push_back(i == 0 ? ".set(" + name + ", " + stringLiteral(value.text, language) + ")"
                                   : ".setString(" + name + ", " + index + ", " +
                                         stringLiteral(value.text, language) + ")");
        } else if (value.kind == ModelValue::Number || value.kind == ModelValue::Toggle) {
            calls.push_back(".setComponent(" + name + ", " + index + ", " +
                            numberLiteral(value.text, NumberType::Double, language) + ")");
        }
    }
}

}  // namespace

void CppSwiftEmitter::writeBody(std::ostream& out, const std::string& indent) const {
    const SceneModel& scene = *model;
    const bool cpp = language == Language::Cpp;
    const char* end = cpp ? ";" : "";
    const auto real = [&](const std::string& text) {
        return numberLiteral(text, NumberType::Double, language);
    };
    if (cpp) {
        out << indent << "b.timeline(" << real(scene.start) << ", " << real(scene.end) << ", "
            << real(scene.fps) << ");\n";
    } else {
        out << indent << "b.timeline(start: " << real(scene.start) << ", end: " << real(scene.end)
            << ", fps: " << real(scene.fps) << ")\n";
    }
    const double time = readDouble(scene.time);
    const double start = readDouble(scene.start);
    // Compares the values and not the texts, so "1" and "1.0" count as the same time and no call
    // is written.
    if (!(time == start)) {
        out << indent << "b.time(" << real(scene.time) << ")" << end << "\n";
    }

    const std::vector<char> declared = declaredNodes(scene);
    const bool unique = scene.nodeIndex.size() == scene.nodes.size();
    const std::vector<const ModelNode*> emission = emissionList(scene);
    // Nodes whose declaration has been written: only their variables may be named.
    std::vector<char> written(scene.nodes.size(), 0);
    const auto isDeclared = [&](const ModelNode* node) {
        // The subtraction requires `node` to point into scene.nodes, as the pointers from
        // emissionList do.
        const std::size_t index =
            unique ? std::size_t(node - scene.nodes.data()) : scene.nodeIndex.at(node->path);
        return declared[index] != 0;
    };
    // Goes by the node's own position, so two nodes with the same path have separate flags.
    const auto isWritten = [&](const ModelNode* node) {
        return written[std::size_t(node - scene.nodes.data())] != 0;
    };

    // The keyframe and expression sections come after the connections; they are written along
    // with the nodes, which are then read once.
    std::ostringstream keyframes = reservedStream(0);
    std::ostringstream expressions = reservedStream(0);
    const auto writeKeyframes = [&](const ModelNode& node) {
        std::vector<std::string> calls;
        for (const ModelParm& parm : node.parms) {
            for (std::size_t c = 0; c < parm.values.size(); ++c) {
                if (parm.values[c].kind != ModelValue::Keys) {
                    continue;
                }
                std::string head = ".keys(" + stringLiteral(parm.name, language) + ", ";
                // Component 0 is left out of the call: the keys follow the name directly, while
                // component 1 puts "1, " in front of them.
                if (c != 0) {
                    head += std::to_string(c) + ", ";
                }
                calls.push_back(keyListText(*this, head, cpp ? "{" : "[", parm.values[c].keys,
                                            cpp ? "})" : "])", indent));
            }
        }
        if (calls.empty()) {
            return;
        }
        // Position 0 means that nothing has been written yet, so the heading comes once, before
        // the first statement, and is absent when no node has keys.
        if (keyframes.tellp() == 0) {
            keyframes << "\n" << indent << "// Keyframes (zvSetAnimCurveEx)\n";
        }
        writeChainedStatement(*this, keyframes, indent + node.identifier, calls, indent);
    };
    const auto writeExpressions = [&](const ModelNode& node) {
        const std::vector<std::string> calls = expressionCalls(*this, node);
        if (calls.empty()) {
            return;
        }
        if (expressions.tellp() == 0) {
            expressions << "\n" << indent << "// Expressions: last, they refer to other nodes\n";
        }
        writeChainedStatement(*this, expressions, indent + node.identifier, calls, indent);
    };
    for (const ModelNode* node : emission) {
        const bool object = node->parent == "/obj";
        // A node can be created once its network has a variable in the output, so a network must
        // come before its contents in the list. A node skipped here stays unmarked in `written`,
        // and so the nodes inside it are skipped as well.
        const std::string* networkVariable = object || node->network == noNode || !written[node->network]
                                                 ? nullptr
                                                 : &scene.nodes[node->network].identifier;
        if (!object && !networkVariable) {
            continue;
        }
        const std::string network = networkVariable ? *networkVariable : std::string();
        if (object) {
            out << "\n" << indent << "// " << commentText(node->path, language, true) << "\n";
        }
        std::string creation;
        if (object) {
            creation = "b.object(" + stringLiteral(node->name, language);
            if (node->type != "geo") {
                creation += ", " + stringLiteral(node->type, language);
            }
            creation += ")";
        } else if (node->isInput) {
            creation = "b.inputNode(" + network + ", " + stringLiteral(node->name, language) + ")";
        } else {
            creation = "b.sop(" + network + ", " + stringLiteral(node->type, language) + ", " +
                       stringLiteral(node->name, language) + ")";
        }
        std::string head = indent;
        // A node that nothing names later is created without a variable. The mark is set here,
        // before the walk reaches the node's contents, which test it.
        if (isDeclared(node)) {
            head += (cpp ? "Node " : "let ") + node->identifier + " = ";
            written[std::size_t(node - scene.nodes.data())] = 1;
        }
        head += creation;

        std::vector<std::string> calls;
        // A negative value writes no display call at all.
        if (node->display >= 0) {
            calls.push_back(node->display == 0 ? ".display(false)" : ".display()");
        }
        if (node->geometry) {
            writeGeometry(*node->geometry, indent, calls);
        }
        for (const ModelSpare& spare : node->spares) {
            calls.push_back(spareCall(spare));
        }
        for (const ModelParm& parm : node->parms) {
            appendParmCalls(parm, language, calls);
        }
        writeChainedStatement(*this, out, head, calls, indent);
        // Both writers start their statement with the node's variable, so they must not run for a
        // node that has none.
        if (isWritten(node)) {
            writeKeyframes(*node);
            writeExpressions(*node);
        }
    }

    bool section = false;
    // A second walk, because a node may be connected to one that is declared after it; by now
    // every declaration has been written.
    for (const ModelNode* node : emission) {
        if (!isWritten(node)) {
            continue;
        }
        std::string line;
        for (const ModelInput& input : node->inputs) {
            // "/obj" has no variable of the scene function.
            const bool known = input.source != noNode && !scene.nodes[input.source].identifier.empty();
            const ConnectionSource source =
                known ? ConnectionSource{&scene.nodes[input.source].identifier, input.source, 0}
                      : findConnectionSource(*this, input.from, std::size_t(node - scene.nodes.data()) - 1);
            // Drops this one input when its source has no variable in the output; the node's other
            // inputs are still written.
            if (!source.variable || source.node == ConnectionSource::npos || !written[source.node]) {
                continue;
            }
            line += ".input(" + std::to_string(input.input) + ", ";
            // A subnetInput of 0 means the source node itself. Otherwise the call reads, for
            // example, ".input(1, b.subnetInput(geo1, 2))"; an output other than 0 follows as a
            // last argument.
            if (source.subnetInput) {
                line += "b.subnetInput(" + *source.variable + ", " + std::to_string(source.subnetInput) + ")";
            } else {
                line += *source.variable;
            }
            if (input.output != 0) {
                line += ", " + std::to_string(input.output);
            }
            line += ")";
        }
        // The heading waits for the first line that has content, so a scene without connections
        // gets no empty section.
        if (line.empty()) {
            continue;
        }
        if (!section) {
            out << "\n" << indent << "// Connections\n";
            section = true;
        }
        out << indent << node->identifier << line << end << "\n";
    }

    // Both sections bring their own headings, and a stream that stayed empty adds nothing.
    out << keyframes.view() << expressions.view();
}

}  // namespace codegen
