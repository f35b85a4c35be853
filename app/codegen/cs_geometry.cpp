/*
 * Writes the C# statement that gives a node its geometry: new Geometry on the node, then a mesh or
 * curves call, attributes, groups and a commit. The calls are gathered as strings and joined one
 * per line by joinChainedCalls, which cs_body.cpp uses too. Method names, argument order and array
 * types have to match the Geometry helper class whose C# text is in cs_runtime.cpp. Arrays are
 * written with literals of their element type, since C# converts neither int[] to long[] nor a
 * double literal to float by itself.
 */
#include "codegen/c_numbers.h"
#include "codegen/emitter.h"
#include "codegen/literals.h"
#include "codegen/number_literals.h"
#include "codegen/text_layout.h"

namespace codegen {

namespace {

// Any kind other than linear and nurbs comes out as Bezier, as in the C++ and Swift writer.
const char* curveTypeConstant(const std::string& kind) {
    if (kind == "linear") {
        return "ZV_CurveType.LINEAR";
    }
    return kind == "nurbs" ? "ZV_CurveType.NURBS" : "ZV_CurveType.BEZIER";
}

const char* ownerConstant(const std::string& owner) {
    if (owner == "point") {
        return "ZV_AttributeOwner.POINT";
    }
    if (owner == "vertex") {
        return "ZV_AttributeOwner.VERTEX";
    }
    return owner == "detail" ? "ZV_AttributeOwner.DETAIL" : "ZV_AttributeOwner.PRIM";
}

const char* groupTypeConstant(const std::string& groupType) {
    if (groupType == "point") {
        return "ZV_GroupType.POINT";
    }
    return groupType == "edge" ? "ZV_GroupType.EDGE" : "ZV_GroupType.PRIM";
}

// "new int[] { 3, 4 }" on the call's line, "new int[] {}" for no orders.
std::string inlineOrders(const std::vector<std::string>& orders) {
    std::string out = "new int[] {";
    for (std::size_t i = 0; i < orders.size(); ++i) {
        // The first item is preceded by a space and the others by a comma, which gives the inner
        // padding of the braces.
        out += (i ? ", " : " ") + numberLiteral(orders[i], NumberType::Int32, Language::CSharp);
    }
    return out + (orders.empty() ? "}" : " }");
}

}  // namespace

// The head is copied as it is, so it must already be indented, while each call goes one level
// deeper on a line of its own. Without calls the result is just the head with a semicolon. Calls
// that span several lines have to bring the indent of their further lines themselves.
std::string joinChainedCalls(const std::string& head, const std::vector<std::string>& calls,
                             const std::string& indent) {
    std::string out = head;
    for (const std::string& call : calls) {
        out += "\n";
        out += indent;
        out += "    ";
        out += call;
    }
    out += ";\n";
    return out;
}

// Without a type, only the point attribute P is given the point type. Known names are upper-cased,
// so "color" would become ZV_AttributeTypeInfo.COLOR if isKnownTypeInfo accepts it.
std::string csTypeInfoConstant(const ModelAttribute& attribute) {
    if (attribute.typeInfo.empty()) {
        return attribute.owner == "point" && attribute.name == "P" ? "ZV_AttributeTypeInfo.POINT"
                                                                   : "ZV_AttributeTypeInfo.INVALID";
    }
    // Only the engine's names are members of the enum; the model has warned about any other.
    if (!isKnownTypeInfo(attribute.typeInfo)) {
        return "ZV_AttributeTypeInfo.INVALID";
    }
    std::string out = "ZV_AttributeTypeInfo.";
    for (char c : attribute.typeInfo) {
        out += asciiUpper(c);
    }
    return out;
}

// Writes a C# array creation with the braces on their own lines at the given indent. An empty list
// becomes a zero-length array on the call's line. The flags tell how to convert the items, and at
// most one of them is meant to be set: floatItems is tested first and would win.
std::string CsEmitter::arrayLiteral(const std::string& elementType, const std::vector<std::string>& items,
                                    const std::string& indent, bool floatItems, bool integerItems) const {
    if (items.empty()) {
        return "new " + elementType + "[0]";
    }
    // Numbers as literals of the element type; other items are literals already.
    NumberType type = NumberType::Double;
    if (floatItems) {
        type = NumberType::Float;
    } else if (integerItems) {
        // The element type decides the width, because int and long arrays both arrive with
        // integerItems set.
        type = elementType == "long" ? NumberType::Int64 : NumberType::Int32;
    }
    // Doubles have no flag and are recognised by their element type. Strings match none of the
    // three conditions and are copied unchanged, so they must be quoted before the call.
    const bool numbers = floatItems || integerItems || elementType == "double";
    std::vector<std::string> written;
    written.reserve(items.size());
    for (const std::string& item : items) {
        written.push_back(numbers ? numberLiteral(item, type, language) : item);
    }
    return "new " + elementType + "[]\n" + indent + "{\n" + wrapArrayItems(written, indent + "    ") + "\n" +
           indent + "}";
}

void CsEmitter::writeGeometry(std::ostream& out, const ModelNode& node, const ModelGeometry& geometry,
                              const std::string& indent) const {
    // The calls are placed one level below the statement, so their arrays use this deeper indent
    // to line up with them.
    const std::string inner = indent + "    ";
    const auto ints = [&](const std::vector<std::string>& items) {
        return arrayLiteral("int", items, inner, false, true);
    };
    std::vector<std::string> calls;
    const std::string points = std::to_string(geometry.pointCount);
    // This call has to come first in the chain: in the helper class it records the point and face
    // counts from which Group later sizes its arrays.
    if (geometry.primitiveKind == "mesh") {
        calls.push_back(".Mesh(" + points + ", " + ints(geometry.counts) + ", " + ints(geometry.vertices) +
                        ")");
    } else {
        std::string call = std::string(".Curves(") + curveTypeConstant(geometry.primitiveKind) + ", " +
                           points + ", " + ints(geometry.counts) + ", " + ints(geometry.vertices) + ", " +
                           inlineOrders(geometry.orders) + ", " + (geometry.closed ? "true" : "false");
        // The orders are always passed, even if empty, but the knots may be left out because the
        // helper's parameter defaults to null.
        if (!geometry.knots.empty()) {
            call += ", " + arrayLiteral("float", geometry.knots, inner, true, false);
        }
        calls.push_back(call + ")");
    }
    for (const ModelAttribute& attribute : geometry.attributes) {
        const std::string common = std::string(ownerConstant(attribute.owner)) + ", " +
                                   stringLiteral(attribute.name, language) + ", " +
                                   std::to_string(attribute.tupleSize);
        const std::string typeInfo = csTypeInfoConstant(attribute);
        const std::string& type = attribute.type;
        // The helper's String method takes no type info and uses INVALID itself, so the constant
        // is not passed here.
        if (type == "string") {
            std::vector<std::string> literals;
            literals.reserve(attribute.values.size());
            for (const std::string& value : attribute.values) {
                literals.push_back(stringLiteral(value, language));
            }
            calls.push_back(".String(" + common + ", " +
                            arrayLiteral("string", literals, inner, false, false) + ")");
            continue;
        }
        // Method name, element type and flags form one choice and must agree with the helper's
        // signatures. Types not tested below are written as float.
        std::string method = ".Float(";
        std::string element = "float";
        bool floats = true;
        bool integers = false;
        if (type == "int" || type == "int64") {
            method = type == "int" ? ".Int(" : ".Int64(";
            element = type == "int" ? "int" : "long";
            floats = false;
            integers = true;
        } else if (type == "float64") {
            method = ".Float64(";
            element = "double";
            // With both flags off, arrayLiteral converts the values by the element name "double".
            floats = false;
        }
        calls.push_back(method + common + ", " + typeInfo + ", " +
                        arrayLiteral(element, attribute.values, inner, floats, integers) + ")");
    }
    // The group's elements are passed as the model has them. Turning point and primitive numbers
    // into membership arrays is left to the generated Group method.
    for (const ModelGroup& group : geometry.groups) {
        calls.push_back(std::string(".Group(") + groupTypeConstant(group.groupType) + ", " +
                        stringLiteral(group.name, language) + ", " + ints(group.elements) + ")");
    }
    calls.push_back(".Commit()");
    out << joinChainedCalls(indent + "new Geometry(" + node.identifier + ")", calls, indent);
}

}  // namespace codegen
