/*
 * Copies attribute values element by element across storage types, and uses that to move point
 * normals to the vertices. makeMatchingAttribute supplies the destination, and copyElementValues
 * then picks a path by storage: strings as text, integer pairs as integers, other numbers through
 * double. A string paired with a number copies nothing.
 */
#include "geo/fracture/element_copy.h"

#include <algorithm>
#include <string>
#include <variant>

#include "core/attribute_match.h"

namespace zv::geo::fracture {

namespace {

bool isInteger(Storage s) {
    return s == Storage::Int || s == Storage::Int64;
}

int64_t integerAt(const Attribute& a, int64_t element, int64_t c) {
    return std::visit([&](const auto& store) { return static_cast<int64_t>(store.get(element, c)); },
                      a.values);
}

}  // namespace

Attribute* makeMatchingAttribute(Detail& target, AttributeOwner owner, std::string_view name,
                                 const Attribute& model) {
    TrackedVector<double> defaults;
    interp_detail::defaultsOf(model, defaults);
    return interp_detail::matchAttribute(target, owner, name, model, defaults);
}

void copyElementValues(const Attribute& from, int64_t fromElement, Attribute& to, int64_t toElement,
                       StringsTable* strings) {
    // Copying three components into an attribute of four leaves the fourth as it was.
    const int64_t n = std::min(from.tupleSize, to.tupleSize);
    const bool toString = to.storage == Storage::String;
    if (from.storage == Storage::String) {
        if (!toString) {
            return;
        }
        auto& ids = std::get<PageAttribute<int>>(to.values);
        for (int64_t c = 0; c < n; ++c) {
            // The stored id is turned back into text and added again through the destination,
            // because the id written must be the one addString returns.
            std::string text;
            if (strings) {
                strings->get(static_cast<int32_t>(integerAt(from, fromElement, c)), text);
            }
            ids.set(toElement, c, to.addString(text));
        }
        return;
    }
    if (toString) {
        return;
    }
    // A double holds whole numbers exactly only up to 2^53, so 9007199254740993 would arrive as
    // 9007199254740992 on the double path.
    const bool exact = isInteger(from.storage) && isInteger(to.storage);
    for (int64_t c = 0; c < n; ++c) {
        if (exact) {
            const int64_t v = integerAt(from, fromElement, c);
            std::visit(
                [&](auto& store) { store.set(toElement, c, static_cast<decltype(store.get(0, 0))>(v)); },
                to.values);
        } else {
            to.setFromDouble(toElement, c, from.getAsDouble(fromElement, c));
        }
    }
}

bool pointNormalsToVertices(Detail& d, StringsTable* strings) {
    const Attribute* pointN = d.findAttribute(AttributeOwner::Point, "N");
    if (!pointN || pointN->storage == Storage::String) {
        return false;
    }
    // The copy keeps the point values readable after the attribute is removed from d. From the
    // removal on, pointN must not be used, and values takes its place.
    Detail copy(d.strings());
    copy = d;
    const Attribute* values = copy.findAttribute(AttributeOwner::Point, "N");
    d.attributes(AttributeOwner::Point).remove("N");
    Attribute* vertexN = makeMatchingAttribute(d, AttributeOwner::Vertex, "N", *values);
    const int64_t vertices = d.vertexCount();
    for (int64_t v = 0; v < vertices; ++v) {
        // Vertices that share a point each get that point's normal, so the shading stays the same
        // until something changes them one by one.
        copyElementValues(*values, d.vertexPoint.get(v, 0), *vertexN, v, strings);
    }
    return true;
}

}  // namespace zv::geo::fracture
