/*
 * Writes the C# statements that rebuild a scene: session settings, then node declarations with
 * their parameters, then connections, keyframes and expressions, each in its own pass over the
 * nodes. The first pass marks the nodes it declares, and the later passes mention only those. The
 * calls for a node are collected as items, chained or standalone, and merged into statements
 * without changing their order. On the way, flags on the emitter record which helper methods the
 * written text calls.
 */
#include "codegen/emitter.h"
#include "codegen/keys.h"
#include "codegen/literals.h"
#include "codegen/number_literals.h"

namespace codegen {

namespace {

// The pending statement of one node: its head and its chained calls.
struct PendingStatement {
    std::string head;
    std::vector<std::string> calls;
};

// Ends the open statement, if there is one, and leaves pending empty for the next. An empty head
// means that nothing is open, so a second flush writes nothing. A head without calls is still
// written, which is how a bare declaration comes out.
void flushStatement(std::ostream& out, PendingStatement& pending, const std::string& indent) {
    if (!pending.head.empty()) {
        out << joinChainedCalls(pending.head, pending.calls, indent);
    }
    pending.head.clear();
    pending.calls.clear();
}

std::string realLiteral(const std::string& text) {
    return numberLiteral(text, NumberType::Double, Language::CSharp);
}

bool isPlainNumber(const ModelValue& value) {
    return value.kind == ModelValue::Number || value.kind == ModelValue::Toggle;
}

void appendParmItems(const ModelParm& parm, const std::string& identifier, bool& needsSetString,
                     std::vector<ChainItem>& items) {
    const std::string name = stringLiteral(parm.name, Language::CSharp);
    // Only a lone toggle becomes a bool, and any text but "1" gives false. A toggle among several
    // components is written as a number like its neighbours.
    if (parm.values.size() == 1 && parm.values[0].kind == ModelValue::Toggle) {
        items.push_back(
            {true, ".Set(" + name + ", " + (parm.values[0].text == "1" ? "true" : "false") + ")"});
        return;
    }
    // If all components are plain numbers, one .Set call takes them in order. A single value of
    // another kind sends the whole parameter to the loop below, component by component.
    bool plain = true;
    for (const ModelValue& value : parm.values) {
        plain = plain && isPlainNumber(value);
    }
    if (plain) {
        std::string call = ".Set(" + name;
        for (const ModelValue& value : parm.values) {
            call += ", " + realLiteral(value.text);
        }
        items.push_back({true, call + ")"});
        return;
    }
    // The index is the position in parm.values, so components that get no call still count.
    // Number, keys, number gives .SetComponent for 0 and 2 and nothing for 1, whose keys writeBody
    // writes in a later pass.
    for (std::size_t i = 0; i < parm.values.size(); ++i) {
        const ModelValue& value = parm.values[i];
        const std::string index = std::to_string(i);
        if (isPlainNumber(value)) {
            items.push_back(
                {true, ".SetComponent(" + name + ", " + index + ", " + realLiteral(value.text) + ")"});
        } else if (value.kind == ModelValue::String && i == 0) {
            items.push_back(
                {true, ".Set(" + name + ", " + stringLiteral(value.text, Language::CSharp) + ")"});
        } else if (value.kind == ModelValue::String) {
            // SetString is a helper that takes the node as an argument, so it can't be part of the
            // chain and needs the variable's name. The flag records that the text now depends on
            // the helper.
            items.push_back({false, "SetString(" + identifier + ", " + name + ", " + index + ", " +
                                        stringLiteral(value.text, Language::CSharp) + ");"});
            needsSetString = true;
        }
    }
}

}  // namespace

// Merges the items of one node into statements in their given order. With a declaration as head
// and the items chained A, standalone B, chained C, it writes the declaration with A, then B, then
// a new statement on the variable with C. The head must bring its own indent. If it is empty and
// there are no items, nothing is written.
void writeNodeStatements(std::ostream& out, const std::string& head, const std::string& identifier,
                         const std::vector<ChainItem>& items, const std::string& indent) {
    PendingStatement pending{head, {}};
    for (const ChainItem& item : items) {
        if (item.chained) {
            // After a flush the variable is already declared, so the chain resumes on its name.
            if (pending.head.empty()) {
                pending.head = indent + identifier;
            }
            pending.calls.push_back(item.text);
        } else {
            // The open statement has to end first: it may hold the declaration of the variable
            // that the standalone item names.
            flushStatement(out, pending, indent);
            out << indent << item.text << "\n";
        }
    }
    flushStatement(out, pending, indent);
}

void CsEmitter::writeBody(std::ostream& out, const std::string& indent) {
    const SceneModel& scene = *model;
    out << indent << "session.Clear();\n";
    out << indent << "session.Timeline = new ZV_TimelineOptions { fps = " << realLiteral(scene.fps)
        << ", startTime = " << realLiteral(scene.start) << ", endTime = " << realLiteral(scene.end)
        << " };\n";
    out << indent << "session.Time = " << realLiteral(scene.time) << ";\n\n";
    // The variable name obj is repeated as the root string in networkVariable below; the two must
    // stay the same.
    out << indent << "ZvNode obj = session.Root; // /obj\n";

    // Nodes whose declaration has been written: only their variables may be named.
    std::vector<char> declared(scene.nodes.size(), 0);
    // Gives the variable of the network that holds a node, or null if that network has not been
    // declared. It returns a pointer, so the root name is static to outlive the call. The noNode
    // test must come before declared is indexed.
    const auto networkVariable = [&](const ModelNode& node) -> const std::string* {
        static const std::string root = "obj";
        if (node.parent == "/obj") {
            return &root;
        }
        return node.network != noNode && declared[node.network] ? &scene.nodes[node.network].identifier
                                                                : nullptr;
    };

    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        const ModelNode& node = scene.nodes[n];
        const std::string* network = networkVariable(node);
        // A node skipped here stays undeclared, so nodes inside it are skipped as well, and the
        // later passes leave it out. A network therefore has to come before its contents in
        // scene.nodes.
        if (!network) {
            continue;
        }
        if (node.parent == "/obj") {
            out << "\n" << indent << "// " << commentText(node.path, language, true) << "\n";
        }
        std::string head = indent + "ZvNode " + node.identifier + " = ";
        if (node.isInput) {
            head += "CreateInput(" + *network + ", " + stringLiteral(node.name, language) + ")";
            needsCreateInput = true;
        } else {
            head += *network + ".Create(" + stringLiteral(node.type, language) + ", " +
                    stringLiteral(node.name, language) + ")";
        }
        declared[n] = 1;
        std::vector<ChainItem> items;
        // A negative display value means that the model says nothing about it, and no call is
        // written.
        if (node.display >= 0) {
            items.push_back({true, node.display == 0 ? ".Display(false)" : ".Display()"});
        }
        if (node.geometry) {
            // The declaration must be written before the geometry statement, which names the
            // variable. Clearing both items and head then keeps the display call from being
            // repeated and makes later items start on the variable.
            writeNodeStatements(out, head, node.identifier, items, indent);
            items.clear();
            head.clear();
            writeGeometry(out, node, *node.geometry, indent);
            needsGeometry = true;
        }
        // Spares go before the parameter values, because a value may belong to a parameter that
        // the spare has yet to create.
        for (const ModelSpare& spare : node.spares) {
            items.push_back(spareItem(node, spare));
        }
        for (const ModelParm& parm : node.parms) {
            appendParmItems(parm, node.identifier, needsSetString, items);
        }
        writeNodeStatements(out, head, node.identifier, items, indent);
    }

    bool section = false;
    // Connections need a pass of their own, since an input may come from a node that is declared
    // after the one it feeds.
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        if (!declared[n]) {
            continue;
        }
        const ModelNode& node = scene.nodes[n];
        std::string line;
        for (const ModelInput& input : node.inputs) {
            // An input with a resolved node that has an identifier is used directly; any other is
            // looked up from its textual source.
            const bool known = input.source != noNode && !scene.nodes[input.source].identifier.empty();
            const ConnectionSource source =
                known ? ConnectionSource{&scene.nodes[input.source].identifier, input.source, 0}
                      : findConnectionSource(*this, input.from, n - 1);
            // A source with npos is a variable that stands for no entry in scene.nodes, so there
            // is no declared mark to test for it.
            if (!source.variable || (source.node != ConnectionSource::npos && !declared[source.node])) {
                continue;
            }
            line += ".Input(" + std::to_string(input.input) + ", " + *source.variable;
            // Zero leaves out either extra part. Input 0 from variable a, with subnet input 2 and
            // output 1, gives .Input(0, a.SubnetInput(2), 1).
            if (source.subnetInput) {
                line += ".SubnetInput(" + std::to_string(source.subnetInput) + ")";
            }
            if (input.output != 0) {
                line += ", " + std::to_string(input.output);
            }
            line += ")";
        }
        if (line.empty()) {
            continue;
        }
        // The heading waits for the first real line, so a scene without connections has no empty
        // section. The two passes below do the same.
        if (!section) {
            out << "\n" << indent << "// Connections\n";
            section = true;
        }
        out << indent << node.identifier << line << ";\n";
    }

    section = false;
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        if (!declared[n]) {
            continue;
        }
        const ModelNode& node = scene.nodes[n];
        std::vector<std::string> calls;
        for (const ModelParm& parm : node.parms) {
            const std::string name = stringLiteral(parm.name, language);
            // Keys are set per component, so c is the component index the call needs, and
            // components of other kinds are passed over.
            for (std::size_t c = 0; c < parm.values.size(); ++c) {
                if (parm.values[c].kind == ModelValue::Keys) {
                    calls.push_back(keyListText(*this, ".Keys(" + name + ", " + std::to_string(c) + ", ", "",
                                                parm.values[c].keys, ")", indent));
                }
            }
        }
        if (calls.empty()) {
            continue;
        }
        if (!section) {
            out << "\n" << indent << "// Keyframes (zvSetAnimCurveEx)\n";
            section = true;
        }
        out << joinChainedCalls(indent + node.identifier, calls, indent);
    }

    section = false;
    for (std::size_t n = 0; n < scene.nodes.size(); ++n) {
        if (!declared[n]) {
            continue;
        }
        const ModelNode& node = scene.nodes[n];
        const std::vector<std::string> calls = expressionCalls(*this, node);
        if (calls.empty()) {
            continue;
        }
        if (!section) {
            out << "\n" << indent << "// Expressions: last, they refer to other nodes\n";
            section = true;
        }
        out << joinChainedCalls(indent + node.identifier, calls, indent);
    }
}

}  // namespace codegen
