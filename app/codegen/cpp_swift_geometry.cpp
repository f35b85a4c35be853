/*
 * Turns one model geometry into the chained builder calls that recreate it, written as C++ or
 * Swift depending on the emitter's language. The chain starts with a mesh or curves call, goes on
 * with attributes and then groups, and ends with a commit. The pieces are appended to a list the
 * caller passes in and are not joined here. Numbers and strings first become literals of the
 * target language; the array writers then bracket them and break long lists over several lines.
 * Model strings that match no tested kind fall back to a default constant.
 */
#include "codegen/c_numbers.h"
#include "codegen/emitter.h"
#include "codegen/literals.h"
#include "codegen/number_literals.h"
#include "codegen/text_layout.h"

namespace codegen {

namespace {

// The match is exact, and any kind other than linear and nurbs comes out as Bezier.
const char* curveType(const std::string& kind) {
    if (kind == "linear") {
        return "ZV_CURVETYPE_LINEAR";
    }
    return kind == "nurbs" ? "ZV_CURVETYPE_NURBS" : "ZV_CURVETYPE_BEZIER";
}

const char* ownerConstant(const std::string& owner) {
    if (owner == "point") {
        return "ZV_ATTROWNER_POINT";
    }
    if (owner == "vertex") {
        return "ZV_ATTROWNER_VERTEX";
    }
    return owner == "detail" ? "ZV_ATTROWNER_DETAIL" : "ZV_ATTROWNER_PRIM";
}

const char* groupConstant(const std::string& type) {
    if (type == "point") {
        return "ZV_GROUPTYPE_POINT";
    }
    return type == "edge" ? "ZV_GROUPTYPE_EDGE" : "ZV_GROUPTYPE_PRIM";
}

// Without a type, only the point attribute P is given the point type, and everything else gets
// INVALID. A type that is present is upper-cased behind the prefix, so "color" gives
// HOST_ATTRIBUTE_TYPE_COLOR.
std::string typeInfoConstant(const ModelAttribute& attribute) {
    if (attribute.typeInfo.empty()) {
        return attribute.owner == "point" && attribute.name == "P" ? "HOST_ATTRIBUTE_TYPE_POINT"
                                                                   : "HOST_ATTRIBUTE_TYPE_INVALID";
    }
    std::string constant = "HOST_ATTRIBUTE_TYPE_";
    for (char c : attribute.typeInfo) {
        constant += asciiUpper(c);
    }
    return constant;
}

}  // namespace

std::string CppSwiftEmitter::writeArray(const std::vector<std::string>& items,
                                        const std::string& indent) const {
    const bool cpp = language == Language::Cpp;
    const char* open = cpp ? "{" : "[";
    const char* close = cpp ? "}" : "]";
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) {
            joined += ", ";
        }
        joined += items[i];
    }
    // The limit counts items and separators, but not the brackets or the indent. Twenty
    // one-character items make 20 + 19 * 2 = 58 characters and stay on the line; twenty-one make
    // 61 and are wrapped.
    if (joined.size() <= 60) {
        return open + joined + close;
    }
    // Wrapping starts again from the items, not from the joined text, so that a line can only
    // break between two of them. The closing bracket goes back to the indent of the caller.
    return open + std::string("\n") + wrapArrayItems(items, indent + "    ") + "\n" + indent + close;
}

std::string CppSwiftEmitter::writeIntArray(const std::vector<std::string>& items,
                                           const std::string& indent) const {
    return writeNumberArray(items, NumberType::Int32, indent);
}

// The items are the model's number texts. They must become literals before writeArray measures
// them, because its line limit applies to the text that is really written.
std::string CppSwiftEmitter::writeNumberArray(const std::vector<std::string>& items, NumberType type,
                                              const std::string& indent) const {
    std::vector<std::string> literals;
    literals.reserve(items.size());
    for (const std::string& item : items) {
        literals.push_back(numberLiteral(item, type, language));
    }
    return writeArray(literals, indent);
}

void CppSwiftEmitter::writeGeometry(const ModelGeometry& geometry, const std::string& indent,
                                    std::vector<std::string>& chain) const {
    const bool cpp = language == Language::Cpp;
    const std::string inner = indent + "    ";
    const std::string points = std::to_string(geometry.pointCount);
    // Swift wants argument labels where C++ has only a comma. The Swift text brings its own comma,
    // so a call is assembled the same way for both languages.
    const auto label = [&](const char* swiftLabel) {
        return std::string(cpp ? ", " : swiftLabel);
    };
    if (geometry.primitiveKind == "mesh") {
        chain.push_back(std::string(cpp ? ".mesh(" : ".mesh(points: ") + points + label(", faceCounts: ") +
                        writeIntArray(geometry.counts, inner) + label(", vertices: ") +
                        writeIntArray(geometry.vertices, inner) + ")");
    } else {
        // Every kind except mesh is written as curves. The orders go through listLiteral and not
        // writeArray, so the line limit above does not apply to them.
        std::vector<std::string> orders;
        for (const std::string& order : geometry.orders) {
            orders.push_back(numberLiteral(order, NumberType::Int32, language));
        }
        std::string call = std::string(".curves(") + curveType(geometry.primitiveKind) + label(", points: ") +
                           points + label(", curveCounts: ") + writeIntArray(geometry.counts, inner) +
                           label(", vertices: ") + writeIntArray(geometry.vertices, inner) +
                           label(", orders: ") + listLiteral(*this, orders) + label(", closed: ") +
                           (geometry.closed ? "true" : "false");
        // The knots are a trailing argument that is left out when there are none, so nothing may
        // be added after them without thinking of that case.
        if (!geometry.knots.empty()) {
            call += label(", knots: ") + writeNumberArray(geometry.knots, NumberType::Float, inner);
        }
        chain.push_back(call + ")");
    }
    for (const ModelAttribute& attribute : geometry.attributes) {
        const std::string leading = std::string(ownerConstant(attribute.owner)) + ", " +
                                    stringLiteral(attribute.name, language) + ", " + (cpp ? "" : "size: ") +
                                    std::to_string(attribute.tupleSize);
        // String attributes have no type info argument, unlike the numeric ones below, and their
        // values are quoted rather than converted as numbers.
        if (attribute.type == "string") {
            std::vector<std::string> items;
            items.reserve(attribute.values.size());
            for (const std::string& value : attribute.values) {
                items.push_back(stringLiteral(value, language));
            }
            chain.push_back(".attribString(" + leading + ", " + writeArray(items, inner) + ")");
            continue;
        }
        // Method and literal type must change together. A type that is not tested below, plain
        // float included, keeps this pair and is written as float.
        std::string method = "attrib";
        NumberType type = NumberType::Float;
        if (attribute.type == "int" || attribute.type == "int64") {
            method = attribute.type == "int" ? "attribInt" : "attribInt64";
            type = attribute.type == "int" ? NumberType::Int32 : NumberType::Int64;
        } else if (attribute.type == "float64") {
            method = "attribFloat64";
            type = NumberType::Double;
        }
        const std::string values = writeNumberArray(attribute.values, type, inner);
        chain.push_back("." + method + "(" + leading + ", " + typeInfoConstant(attribute) + ", " + values +
                        ")");
    }
    for (const ModelGroup& group : geometry.groups) {
        chain.push_back(std::string(".group(") + groupConstant(group.groupType) + ", " +
                        stringLiteral(group.name, language) + ", " + writeIntArray(group.elements, inner) +
                        ")");
    }
    // The commit closes the chain, so new calls that add to the geometry belong above this line.
    chain.push_back(".commit()");
}

}  // namespace codegen
