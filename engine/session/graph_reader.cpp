/*
 * Checks a parsed graph or asset document and turns its nodes into records from which the network
 * can be built. readGraphHeader comes first and yields the root and the node array;
 * validateGraphNodes then walks that array, filling one record per node and stopping at the first
 * problem. No node is created here, so a caller can still refuse the document without touching its
 * network. Parameter values and spares stay as elements of the parsed document, while names, paths
 * and links are copied.
 */
#include "session/graph_reader.h"

#include "geo/io/geometry_json_reader.h"
#include "session/graph_json_members.h"
#include "session/graph_parm_reader.h"
#include "session/graph_spare_template.h"
#include "session/session.h"

namespace zv {

namespace {

// Splits a path at its last slash. In a graph "/obj/a/b" gives the parent "/obj/a" and the name
// "b", and "/a" is refused because its parent would be empty. In an asset paths are relative:
// "a/b" gives "a" and "b", and a lone "a" is a name with an empty parent path.
bool splitPath(const TrackedString& path, bool asset, GraphNodeRecord& record) {
    if (holdsNul(path)) {
        return false;
    }
    const size_t last = path.rfind('/');
    if (asset) {
        // The empty test has to come first, since front() and back() need at least one character.
        if (path.empty() || path.front() == '/' || path.back() == '/') {
            return false;
        }
        if (last == TrackedString::npos) {
            record.name = path;
            return true;
        }
    } else if (last == TrackedString::npos || last < 1 || path.back() == '/') {
        return false;
    }
    record.parentPath = path.substr(0, last);
    record.name = path.substr(last + 1);
    return true;
}

bool readInputs(simdjson::dom::element inputs, GraphNodeRecord& record) {
    for (const simdjson::dom::element element : arrayOf(inputs)) {
        int64_t input = 0;
        GraphInputLink link;
        if (!readIntegerMember(element, "input", input) ||
            !readStringMember(element, "from", link.sourcePath) || holdsNul(link.sourcePath)) {
            return false;
        }
        int64_t output = 0;
        // "output" is optional: when it is missing or not an integer, the link uses output 0.
        readIntegerMember(element, "output", output);
        // Keeps the low 32 bits, so -1 stays -1 and 4294967297 becomes 1.
        link.input = static_cast<int32_t>(static_cast<uint32_t>(input));
        link.output = static_cast<int32_t>(static_cast<uint32_t>(output));
        record.inputs.push_back(std::move(link));
    }
    return true;
}

bool readPreTransform(simdjson::dom::element array, GraphNodeRecord& record) {
    simdjson::dom::array elements = arrayOf(array);
    // The exact count also bounds the index into the matrix below, which runs from 0 to 15.
    if (elements.size() != 16) {
        return false;
    }
    int i = 0;
    for (const simdjson::dom::element element : elements) {
        if (!jsonNumber(element, record.preTransform.m[i++])) {
            return false;
        }
    }
    // Set once the sixteen numbers are read. After a failure the half-filled matrix is dropped
    // along with its record.
    record.hasPreTransform = true;
    return true;
}

// The node's record, or false with the message.
bool readGeometry(Session& session, simdjson::dom::element value, GraphNodeRecord& record,
                  TrackedString& error) {
    auto detail = std::allocate_shared<geo::Detail>(TrackingAllocator<geo::Detail>(), &session.strings());
    TrackedString message;
    if (!geo::readGeometryJson(value, *detail, message)) {
        error = "Invalid geometry of ";
        error += record.path;
        error += ": ";
        error += message;
        return false;
    }
    // Handed over after a complete read, so a record's geometry is either null or fully read.
    record.geometry = std::move(detail);
    return true;
}

// Fills the record member by member; the first failing check sets the message. Optional members
// are treated leniently as a whole but strictly inside: "inputs" that is not an array counts as
// not given, while an array with one bad link refuses the document.
bool validateNode(Session& session, simdjson::dom::element node, bool asset, GraphNodeRecord& record,
                  TrackedString& error) {
    if (!readStringMember(node, "path", record.path) || !readStringMember(node, "type", record.type)) {
        error = "Node without path or type.";
        return false;
    }
    if (!splitPath(record.path, asset, record)) {
        error = "Invalid node path.";
        return false;
    }
    simdjson::dom::element member;
    if (geo::io::findMember(node, "parms", member) && member.is_object()) {
        for (const simdjson::dom::key_value_pair entry : objectOf(member)) {
            if (holdsNul(entry.key)) {
                error = "Invalid parameter name.";
                return false;
            }
            // Checked at this stage because the document can still be refused here;
            // applyGraphParmValue later just queues the expression.
            if (holdsNulExpression(entry.value)) {
                error = "Invalid expression.";
                return false;
            }
            // The name is copied, but the value still refers to the parsed document. A key given
            // twice makes two entries, in document order.
            record.parms.push_back({TrackedString(entry.key.data(), entry.key.size()), entry.value});
        }
    }
    if (geo::io::findMember(node, "spare", member) && member.is_array()) {
        for (const simdjson::dom::element spare : arrayOf(member)) {
            if (!spare.is_object()) {
                error = "Invalid spare parameter.";
                return false;
            }
            if (!checkSpareTexts(spare, error)) {
                return false;
            }
            record.spares.push_back(spare);
        }
    }
    if (geo::io::findMember(node, "inputs", member) && member.is_array() && !readInputs(member, record)) {
        error = "Invalid node input.";
        return false;
    }
    if (geo::io::findMember(node, "pretransform", member) && member.is_array() &&
        !readPreTransform(member, record)) {
        error = "Invalid pretransform.";
        return false;
    }
    readBoolMember(node, "input", record.editableInput);
    // Unlike the members above, "geometry" has no type test here: even null goes to the geometry
    // reader, whose failure refuses the document.
    if (geo::io::findMember(node, "geometry", member) && !readGeometry(session, member, record, error)) {
        return false;
    }
    if (geo::io::findMember(node, "flags", member) && member.is_object()) {
        bool on = false;
        // A flag is stored just when it is given as a boolean, so -1 keeps "not given" apart from
        // an explicit false.
        if (readBoolMember(member, "display", on)) {
            record.display = on ? 1 : 0;
        }
        if (readBoolMember(member, "render", on)) {
            record.render = on ? 1 : 0;
        }
    }
    return true;
}

}  // namespace

// root and nodes refer to memory of the parser, so the parser must outlive their use and must not
// parse another text meanwhile. The format is tested before the version, so a document of another
// kind is reported as such.
bool readGraphHeader(simdjson::dom::parser& parser, const simdjson::padded_string& text,
                     std::string_view formatId, std::string_view kindWord, simdjson::dom::element& root,
                     simdjson::dom::element& nodes, TrackedString& error) {
    // A padded_string whose buffer could not be allocated has null data, which is refused before
    // parsing.
    if (!text.data() || parser.parse(text).get(root) != simdjson::SUCCESS) {
        error = "Invalid JSON.";
        return false;
    }
    TrackedString format;
    if (!readStringMember(root, "format", format) || format != formatId) {
        error = "Not a zorvan ";
        error += kindWord;
        error += '.';
        return false;
    }
    int64_t version = 0;
    // The version must be the integer 1: 1.0 is a double to simdjson and is refused.
    if (!readIntegerMember(root, "version", version) || version != 1) {
        error = "Unsupported ";
        error += kindWord;
        error += " version.";
        return false;
    }
    if (!geo::io::findMember(root, "nodes", nodes) || !nodes.is_array()) {
        error = "No nodes in the ";
        error += kindWord;
        error += '.';
        return false;
    }
    return true;
}

// Records keep the order of the document. On failure out still holds the nodes before the bad one,
// two records if the third fails, so the caller has to discard it. An empty array succeeds and
// adds nothing.
bool validateGraphNodes(Session& session, simdjson::dom::element nodes, bool asset, GraphNodeRecords& out,
                        TrackedString& error) {
    for (const simdjson::dom::element node : arrayOf(nodes)) {
        GraphNodeRecord record;
        if (!validateNode(session, node, asset, record, error)) {
            return false;
        }
        out.push_back(std::move(record));
    }
    return true;
}

}  // namespace zv
