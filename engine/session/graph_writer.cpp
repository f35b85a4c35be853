/*
 * Writes the node objects of a graph document from records prepared by the caller. Each object
 * combines the record's path, type, wires and flags with what is read from the live node: spare
 * definitions, parameter values, geometry and transform. Parameters go through two passes, one
 * that gathers keys and expressions and decides whether anything is worth writing, and one that
 * writes. Separators are handled by `first` flags that change only once something has been
 * written. When geometry passes the limit, writing stops at once and the text is left incomplete.
 */
#include "session/graph_writer.h"

#include <cmath>
#include <mutex>
#include <string_view>

#include "geo/io/geometry_json.h"
#include "geo/io/geometry_json_text.h"
#include "nodes/ch/channel.h"
#include "nodes/ch/key_function_text.h"
#include "nodes/object_node.h"
#include "nodes/sop_node.h"
#include "session/graph_spare_writer.h"
#include "session/session.h"

namespace zv {

namespace {

// What one component of a parameter holds besides its plain value.
struct ComponentContent {
    // Non-empty keys take precedence over an expression when the component is written.
    ch::KeyList keys;
    bool hasExpression = false;
    TrackedString expression;
};

void appendWriterText(TrackedString& out, std::string_view text) {
    geo::io::appendJsonString(out, text.data(), text.size());
}

// Values and defaults missing from their arrays count as 0, so a short array equals one padded
// with zeros. The negated equality makes NaN differ from everything, itself included, so a NaN
// value is always written.
bool differsFromDefault(const params::Template& t, const params::Parm& parm, int32_t c) {
    if (parm.type == params::kTypeString) {
        return parm.getString(c) != t.stringDefault(c);
    }
    const double value =
        c < static_cast<int32_t>(parm.values.size()) ? parm.values[static_cast<size_t>(c)] : 0.0;
    const double fallback =
        c < static_cast<int32_t>(t.defaults.size()) ? t.defaults[static_cast<size_t>(c)] : 0.0;
    return !(value == fallback);
}

// The incoming side of a key is written only when it is untied from the outgoing side. Members
// left out stand for a tied or zero state.
void writeKey(TrackedString& out, const ch::Key& key) {
    out += "{\"t\": ";
    geo::io::appendJsonNumber(out, key.time);
    out += ", \"v\": ";
    geo::io::appendJsonNumber(out, key.value);
    if (!key.valueTied) {
        out += ", \"iv\": ";
        geo::io::appendJsonNumber(out, key.inValue);
    }
    // A zero slope is dropped only when it is tied. With slope 0 and an untied inSlope of 2, both
    // "s": 0 and "is": 2 are written.
    const bool slopeWritten = !(key.slope == 0.0 && key.slopeTied);
    if (slopeWritten) {
        out += ", \"s\": ";
        geo::io::appendJsonNumber(out, key.slope);
        if (!key.slopeTied) {
            out += ", \"is\": ";
            geo::io::appendJsonNumber(out, key.inSlope);
        }
    }
    if (!(key.accel == 0.0 && key.accelTied)) {
        out += ", \"a\": ";
        geo::io::appendJsonNumber(out, key.accel);
    }
    // An untied acceleration also passes the test above, so "a" is always present when "ia" is.
    if (!key.accelTied) {
        out += ", \"ia\": ";
        geo::io::appendJsonNumber(out, key.inAccel);
    }
    if (key.autoSlope) {
        out += ", \"auto\": true";
    }
    // Functions up to kBezier get no "fn". The upper bound keeps numbers outside the enumeration
    // away from the cast and functionText.
    if (key.function > ch::kBezier && key.function < ch::kKeyFunctionCount) {
        out += ", \"fn\": ";
        appendWriterText(out, ch::functionText(static_cast<ch::KeyFunction>(key.function), key.functionParm));
    }
    out += '}';
}

// Children are counted over all instances, so 12 children from 3 child templates make 4 instances.
// The empty test prevents a division by zero.
int32_t multiparmInstances(const params::Template& t) {
    return t.children.empty() ? 0 : t.childCount / static_cast<int32_t>(t.children.size());
}

void writePlainValue(TrackedString& out, const params::Parm& parm, int32_t c) {
    if (parm.type == params::kTypeString) {
        appendWriterText(out, parm.getString(c));
        return;
    }
    const double value =
        c < static_cast<int32_t>(parm.values.size()) ? parm.values[static_cast<size_t>(c)] : 0.0;
    if (parm.type == params::kTypeToggle) {
        out += value != 0.0 ? "true" : "false";
        return;
    }
    if (parm.type == params::kTypeMenu) {
        // Menu values are cut toward zero before matching: 2.7 selects the item whose value is 2,
        // and its token is written. When no item matches, control falls through and the
        // untruncated number is written.
        const double truncated = std::trunc(value);
        for (const params::MenuItem& item : parm.menu) {
            if (static_cast<double>(item.value) == truncated) {
                appendWriterText(out, item.token);
                return;
            }
        }
    }
    geo::io::appendJsonNumber(out, value);
}

// Keys come first, then an expression, then the plain value. The first two are wrapped in an
// object, which sets them apart from plain strings and numbers.
void writeComponent(TrackedString& out, const params::Template& t, const params::Parm& parm, int32_t c,
                    const ComponentContent& content) {
    if (!content.keys.empty()) {
        out += "{\"keys\": [";
        for (size_t k = 0; k < content.keys.size(); ++k) {
            if (k) {
                out += ", ";
            }
            writeKey(out, content.keys[k]);
        }
        out += "]}";
    } else if (content.hasExpression) {
        out += "{\"expr\": ";
        appendWriterText(out, content.expression);
        // The expression text does not tell how many instances exist now, so the current number is
        // written beside it.
        if (t.type == params::kTypeMultiparm) {
            out += ", \"count\": ";
            geo::io::appendJsonNumber(out, multiparmInstances(t));
        }
        out += '}';
    } else {
        writePlainValue(out, parm, c);
    }
}

// Writes the parameter as one member when anything in it is worth
// recording; returns whether it did.
bool writeParm(Session& session, TrackedString& out, int32_t nodeId, const params::Template& t,
               params::Parm& parm, bool first, const GraphPathFunction& pathFunction) {
    // Everything is gathered before any text is added, because one changed component makes the
    // whole parameter be written. With three components and only the second changed, all three
    // values appear. A size of zero or less finds no content and returns false.
    const int32_t n = parm.size;
    TrackedVector<ComponentContent> contents(static_cast<size_t>(n > 0 ? n : 0));
    bool content = false;
    for (int32_t c = 0; c < n; ++c) {
        ComponentContent& component = contents[static_cast<size_t>(c)];
        if (session.channels().keys(&parm, c, &component.keys)) {
            content = true;
            continue;
        }
        TrackedString text;
        if (session.channels().expression(&parm, c, &text)) {
            component.hasExpression = true;
            // An empty pathFunction, which is what saveGraph passes, keeps the expression as it
            // is; otherwise its result replaces the text.
            component.expression = pathFunction ? pathFunction(nodeId, text) : std::move(text);
            // Once one component has content, comparing later ones with their defaults cannot
            // change the outcome and is skipped.
            content = true;
        } else if (!content && differsFromDefault(t, parm, c)) {
            content = true;
        }
    }
    if (!content) {
        return false;
    }
    if (!first) {
        out += ", ";
    }
    const std::string_view name(parm.name.c_str());
    appendWriterText(out, name);
    out += ": ";
    // Only parameters with two or more components use an array; a single component is written
    // bare.
    if (n >= 2) {
        out += '[';
    }
    for (int32_t c = 0; c < n; ++c) {
        if (c) {
            out += ", ";
        }
        writeComponent(out, t, parm, c, contents[static_cast<size_t>(c)]);
    }
    if (n >= 2) {
        out += ']';
    }
    return true;
}

// The "parms" object is written even when empty or when the node is null. `first` is cleared only
// after a parameter was really written, so skipped ones add no comma.
void writeParms(Session& session, TrackedString& out, int32_t nodeId, NodeBase* node,
                const GraphPathFunction& pathFunction) {
    out += ", \"parms\": {";
    if (node) {
        params::ParmsList& parms = node->parms();
        bool first = true;
        for (int32_t i = 0; i < parms.count(); ++i) {
            const params::Template* t = parms.templateAt(i);
            params::Parm* parm = parms.parmAt(i);
            if (!t || !parm) {
                continue;
            }
            if (writeParm(session, out, nodeId, *t, *parm, first, pathFunction)) {
                first = false;
            }
        }
    }
    out += '}';
}

// False when the node's geometry would take out beyond limit.
bool writeNodeData(TrackedString& out, NodeBase& node, std::size_t limit) {
    if (auto* sop = dynamic_cast<SopNode*>(&node)) {
        if (sop->editableInput()) {
            out += ", \"input\": true";
        }
        if (const std::shared_ptr<geo::Detail>& geometry = sop->setGeometry()) {
            out += ", \"geometry\": ";
            // The only place where the limit is applied during writing. On false the JSON is left
            // unfinished, and saveGraph then discards it.
            if (!geo::writeGeometryJson(out, *geometry, limit)) {
                return false;
            }
        }
    }
    if (auto* object = dynamic_cast<ObjectNode*>(&node)) {
        const math::Mat4& m = object->preTransform();
        // A matrix within 1e-12 of identity is left out, so tiny rounding residue does not add
        // sixteen numbers.
        if (!m.isIdentity(1e-12)) {
            out += ", \"pretransform\": [";
            for (int i = 0; i < 16; ++i) {
                if (i) {
                    out += ", ";
                }
                geo::io::appendJsonNumber(out, m.m[i]);
            }
            out += ']';
        }
    }
    return true;
}

void writeInputs(TrackedString& out, const GraphSaveRecord& record) {
    if (record.inputs.empty()) {
        return;
    }
    out += ", \"inputs\": [";
    for (size_t i = 0; i < record.inputs.size(); ++i) {
        const GraphSaveInput& input = record.inputs[i];
        if (i) {
            out += ", ";
        }
        out += "{\"input\": ";
        geo::io::appendJsonNumber(out, input.input);
        out += ", \"from\": ";
        appendWriterText(out, input.sourcePath);
        out += ", \"output\": ";
        geo::io::appendJsonNumber(out, input.output);
        out += '}';
    }
    out += ']';
}

// The usual display state depends on the node kind: off for geometry operators, on for others. A
// geometry operator with display on gets {"display": true}, and another node with it off gets
// {"display": false}. The early return prevents an empty "flags" object.
void writeFlags(TrackedString& out, const GraphSaveRecord& record) {
    const bool displayDefault = !record.geometryOperator;
    if (!record.writeFlags || (record.display == displayDefault && !record.render)) {
        return;
    }
    out += ", \"flags\": {";
    bool first = true;
    writeGraphFlag(out, first, "display", record.display, displayDefault);
    writeGraphFlag(out, first, "render", record.render, false);
    out += '}';
}

}  // namespace

// The caller writes the braces and passes the same `first` to each call, so a comma appears only
// after a flag that was really written.
void writeGraphFlag(TrackedString& out, bool& first, const char* name, bool value, bool defaultValue) {
    if (value == defaultValue) {
        return;
    }
    if (!first) {
        out += ", ";
    }
    appendWriterText(out, name);
    out += value ? ": true" : ": false";
    first = false;
}

bool writeGraphNodes(Session& session, TrackedString& out, const GraphSaveRecords& records,
                     const GraphPathFunction& pathFunction, std::size_t limit) {
    for (size_t k = 0; k < records.size(); ++k) {
        const GraphSaveRecord& record = records[k];
        // Looked up again by id, since records hold no pointers. If this is null, the object still
        // gets its path, type, empty "parms", inputs and flags.
        NodeBase* node = session.getNode(record.nodeId);
        out += k == 0 ? "\n    {" : ",\n    {";
        out += "\"path\": ";
        appendWriterText(out, record.path);
        out += ", \"type\": ";
        appendWriterText(out, record.typeName);
        if (node) {
            writeGraphSpares(out, node->parms());
        }
        writeParms(session, out, record.nodeId, node, pathFunction);
        // Returning here leaves the current object open, so a caller that gets false must not use
        // the text.
        if (node && !writeNodeData(out, *node, limit)) {
            return false;
        }
        writeInputs(out, record);
        writeFlags(out, record);
        out += '}';
    }
    return true;
}

}  // namespace zv
