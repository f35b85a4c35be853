/*
 * Writes a geometry as one JSON object: point count, runs of primitives, attributes and groups.
 * writeGeometryJson first refuses geometry whose shortest text is already too long, then builds a
 * vertex numbering that follows the primitives. The vertex lists, vertex attributes and vertex
 * groups all use that numbering, so they agree with each other in the document. The writers append
 * to one shared string and throw TextTooLong once it passes the limit, and the top function then
 * cuts the string back to its former length.
 */
#include "geo/io/geometry_json.h"

#include <algorithm>
#include <cstdint>
#include <variant>

#include "geo/io/geometry_json_text.h"

namespace zv::geo {

namespace {

using IndexList = TrackedVector<int64_t>;

// Thrown when the text passes its limit; writeGeometryJson stops there.
struct TextTooLong {};

// Runs after an append, so the text can overshoot by the piece just written before the throw. A
// text of exactly limit bytes passes.
void checkLength(const TrackedString& out, std::size_t limit) {
    if (out.size() > limit) {
        throw TextTooLong{};
    }
}

// The fewest bytes that n values separated by ", " take.
uint64_t leastListBytes(uint64_t n, uint64_t leastValue = 1) {
    // Three one-byte values take 3 * 3 - 2 = 7 bytes, as in "1, 2, 3". Zero needs its own case,
    // because the subtraction would wrap.
    return n == 0 ? 0 : n * (leastValue + 2) - 2;
}

// Consecutive primitives with equal shapes form one run of the document.
struct PrimitiveShape {
    int32_t kind = 0;
    bool closed = false;
    int32_t order = 0;

    // Compares every field, so a field added here splits runs by itself, but writeRun must also
    // print it or the difference is lost in the text.
    bool operator==(const PrimitiveShape&) const = default;
};

// Holds references to the caller's string and vertex order, so it must not outlive the
// writeAttribute call that builds it.
struct AttributeValueContext {
    TrackedString& out;
    std::size_t limit;
    int64_t elementCount;
    AttributeOwner owner;
    const IndexList& vertexOrder;
    int64_t tupleSize;
};

struct GroupMemberContext {
    AttributeOwner owner;
    const IndexList& vertexPosition;
    TrackedString& out;
    std::size_t limit;
    // Tracks the comma within one group's list, so each group needs a fresh context.
    bool first = true;
};

// Indexed by the numeric value of AttributeOwner, so the order must follow the enum. The same
// holds for kStorageNames and Storage, and kKindNames follows PrimitiveShape::kind.
constexpr const char* kOwnerKeys[] = {"point", "vertex", "primitive", "detail"};
constexpr const char* kKindNames[] = {"polygon", "nurbs", "bezier"};
constexpr const char* kTypeInfoNames[] = {"none",   "point",      "hpoint",  "vector", "normal",
                                          "color",  "quaternion", "matrix3", "matrix", "st",
                                          "hidden", "box2",       "box",     "texture"};
constexpr const char* kStorageNames[] = {"int", "int64", "float", "float64", "string"};

// Without curve data every primitive counts as kind 0, a polygon. The order stays 0 for polygons,
// so a stored order cannot split a run of them.
PrimitiveShape primitiveShape(const Detail& detail, int64_t p) {
    PrimitiveShape shape;
    shape.closed = detail.primitiveInfo(p).closed;
    if (detail.hasCurveData()) {
        shape.kind = static_cast<int32_t>(detail.primKind.get(p, 0));
        if (shape.kind != 0) {
            shape.order = static_cast<int32_t>(detail.primOrder.get(p, 0));
        }
    }
    return shape;
}

void appendKey(TrackedString& out, const char* key) {
    out += '"';
    out += key;
    out += "\": ";
}

// Overwrites scratch, so a caller must be done with any name it kept there. Without a string table
// the name comes out as an empty JSON string.
void appendName(TrackedString& out, const StringsTable* strings, int32_t id, TrackedString& scratch) {
    scratch.clear();
    if (strings) {
        strings->get(id, scratch);
    }
    io::appendJsonString(out, scratch.data(), scratch.size());
}

void appendNumber(TrackedString& out, int value) {
    io::appendJsonInteger(out, value);
}
void appendNumber(TrackedString& out, long long value) {
    io::appendJsonInteger(out, value);
}
// Without this overload a float would promote to double and go through appendJsonNumber instead of
// the float writer.
void appendNumber(TrackedString& out, float value) {
    io::appendJsonFloat(out, value);
}
void appendNumber(TrackedString& out, double value) {
    io::appendJsonNumber(out, value);
}

template <class T>
bool countsAsZero(T value) {
    // Negative zero counts as zero here and NaN does not, so a NaN default is enough to make the
    // defaults list appear.
    return value == T{0};
}

// Element e of the owner in document order.
int64_t elementOf(AttributeOwner owner, const IndexList& vertexOrder, int64_t e) {
    return owner == AttributeOwner::Vertex ? vertexOrder[static_cast<std::size_t>(e)] : e;
}

// Appends the value part of an attribute and closes the object that writeAttribute opened.
// Defaults are left out when all are zero, but one nonzero component brings out the whole tuple.
// Values form one flat list: two elements of size 3 give six numbers.
template <class T>
void writeAttributeValues(const AttributeValueContext& context, const PageAttribute<T>& values) {
    TrackedString& out = context.out;
    const TrackedVector<T>& defaults = values.defaults();
    bool anyDefault = false;
    for (T d : defaults) {
        anyDefault = anyDefault || !countsAsZero(d);
    }
    if (anyDefault) {
        out += ", ";
        appendKey(out, "defaults");
        out += '[';
        for (std::size_t i = 0; i < defaults.size(); ++i) {
            if (i) {
                out += ", ";
            }
            appendNumber(out, defaults[i]);
        }
        out += ']';
    }
    out += ", ";
    appendKey(out, "values");
    out += '[';
    bool first = true;
    for (int64_t e = 0; e < context.elementCount; ++e) {
        const int64_t element = elementOf(context.owner, context.vertexOrder, e);
        for (int64_t c = 0; c < context.tupleSize; ++c) {
            if (!first) {
                out += ", ";
            }
            first = false;
            appendNumber(out, values.get(element, c));
        }
        // Checked once per element, so the overshoot stays within one tuple.
        checkLength(out, context.limit);
    }
    out += "]}";
}

// Writes one group member, turning a vertex number into its position in the document. Negative
// numbers, vertices beyond the table and vertices that no primitive uses are skipped without a
// comma, so the list stays well formed.
void appendMember(GroupMemberContext& context, int64_t x) {
    if (x < 0) {
        return;
    }
    if (context.owner == AttributeOwner::Vertex) {
        x = x < static_cast<int64_t>(context.vertexPosition.size())
                ? context.vertexPosition[static_cast<std::size_t>(x)]
                : -1;
        if (x < 0) {
            return;
        }
    }
    if (!context.first) {
        context.out += ", ";
    }
    context.first = false;
    io::appendJsonInteger(context.out, x);
    checkLength(context.out, context.limit);
}

void appendGroupMembers(const ElementGroup& group, GroupMemberContext& context) {
    group.bits.forEachSetBit(0, group.bits.size(), [&](int64_t x) { appendMember(context, x); });
}

// Builds the document's vertex order and its inverse. If primitive 0 has 3 vertices from 4 and
// primitive 1 has 4 from 0, vertexOrder is 4, 5, 6, 0, 1, 2, 3, so vertexPosition[4] is 0 and
// vertexPosition[0] is 3. Vertices outside all primitives keep -1, which appendMember skips.
void writeVertexLists(const Detail& detail, IndexList& vertexOrder, IndexList& vertexPosition) {
    vertexOrder.reserve(static_cast<std::size_t>(detail.vertexCount()));
    for (int64_t p = 0; p < detail.primitiveCount(); ++p) {
        const PrimitiveInfo info = detail.primitiveInfo(p);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            vertexOrder.push_back(info.start + k);
        }
    }
    vertexPosition.assign(static_cast<std::size_t>(detail.vertexCount()), -1);
    for (std::size_t i = 0; i < vertexOrder.size(); ++i) {
        const int64_t v = vertexOrder[i];
        if (v >= 0 && v < static_cast<int64_t>(vertexPosition.size())) {
            vertexPosition[static_cast<std::size_t>(v)] = static_cast<int64_t>(i);
        }
    }
}

// Writes primitives p to q, both included, which must all have shape s. Only departures from the
// usual case are spelled out: polygons are taken as closed and curves as open. Counts and vertices
// are flat lists over the whole run, while knots get one inner list per primitive.
void writeRun(TrackedString& out, std::size_t limit, const Detail& detail, int64_t p, int64_t q,
              const PrimitiveShape& s) {
    if (p != 0) {
        out += ", ";
    }
    out += '{';
    appendKey(out, "type");
    out += '"';
    out += kKindNames[s.kind >= 0 && s.kind <= 2 ? s.kind : 0];
    out += '"';
    if (s.kind == 0) {
        if (!s.closed) {
            out += ", \"closed\": false";
        }
    } else {
        if (s.closed) {
            out += ", \"closed\": true";
        }
        out += ", \"order\": ";
        io::appendJsonInteger(out, s.order);
    }
    out += ", \"counts\": [";
    for (int64_t i = p; i <= q; ++i) {
        if (i != p) {
            out += ", ";
        }
        io::appendJsonInteger(out, detail.primitiveInfo(i).vertexCount);
        checkLength(out, limit);
    }
    out += "], \"vertices\": [";
    bool first = true;
    for (int64_t i = p; i <= q; ++i) {
        const PrimitiveInfo info = detail.primitiveInfo(i);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            if (!first) {
                out += ", ";
            }
            first = false;
            // Walks the vertices in the same order as writeVertexLists; this is what makes the
            // vertex attribute values line up with this list.
            io::appendJsonInteger(out, detail.vertexPoint.get(info.start + k, 0));
        }
        checkLength(out, limit);
    }
    out += ']';
    if (s.kind != 0) {
        out += ", \"knots\": [";
        for (int64_t i = p; i <= q; ++i) {
            if (i != p) {
                out += ", ";
            }
            out += '[';
            // The knots of a primitive are a slice of the shared knot array; a count of 0 gives an
            // empty inner list, so the lists still match the primitives one to one.
            const int64_t n = detail.primKnotCount.get(i, 0);
            const int64_t b = detail.primKnotStart.get(i, 0);
            for (int64_t j = 0; j < n; ++j) {
                if (j) {
                    out += ", ";
                }
                io::appendJsonNumber(out, detail.knots.get(b + j, 0));
                checkLength(out, limit);
            }
            out += ']';
        }
        out += ']';
    }
    out += '}';
}

void writeRuns(TrackedString& out, std::size_t limit, const Detail& detail) {
    out += ", \"primitives\": [";
    const int64_t count = detail.primitiveCount();
    for (int64_t p = 0; p < count;) {
        const PrimitiveShape s = primitiveShape(detail, p);
        int64_t q = p;
        // Only neighbours are joined, since gathering equal shapes from further apart would
        // renumber the primitives. Shapes A, A, B, A give three runs: 0 to 1, 2 to 2 and 3 to 3.
        while (q + 1 < count && primitiveShape(detail, q + 1) == s) {
            ++q;
        }
        writeRun(out, limit, detail, p, q, s);
        p = q + 1;
    }
    out += ']';
}

void writeAttribute(TrackedString& out, std::size_t limit, const Attribute& attribute, AttributeOwner owner,
                    int64_t elementCount, const IndexList& vertexOrder, TrackedString& scratch,
                    const StringsTable* strings) {
    scratch.clear();
    if (strings) {
        strings->get(attribute.nameId, scratch);
    }
    // Decided while scratch still holds the name, because appendName reuses it for string values
    // below. The point attribute P is written without its size and type info.
    const bool pointP = owner == AttributeOwner::Point && scratch == "P";
    out += '{';
    appendKey(out, "name");
    io::appendJsonString(out, scratch.data(), scratch.size());
    const auto storage = static_cast<int32_t>(attribute.storage);
    // A missing type means float, so only the other storages are named.
    if (attribute.storage != Storage::Float && storage >= 0 && storage <= 4) {
        out += ", \"type\": \"";
        out += kStorageNames[storage];
        out += '"';
    }
    if (attribute.tupleSize != 1 && !pointP) {
        out += ", \"size\": ";
        io::appendJsonInteger(out, attribute.tupleSize);
    }
    if (attribute.typeInfo >= 1 && attribute.typeInfo <= 13 && !pointP) {
        out += ", \"typeinfo\": \"";
        out += kTypeInfoNames[attribute.typeInfo];
        out += '"';
    }
    // String attributes store integer ids, so they are handled before the visit, which would print
    // the ids instead of their text.
    if (attribute.storage == Storage::String) {
        const auto& ids = std::get<PageAttribute<int>>(attribute.values);
        out += ", \"values\": [";
        bool first = true;
        for (int64_t e = 0; e < elementCount; ++e) {
            const int64_t element = elementOf(owner, vertexOrder, e);
            for (int64_t c = 0; c < attribute.tupleSize; ++c) {
                if (!first) {
                    out += ", ";
                }
                first = false;
                appendName(out, strings, ids.get(element, c), scratch);
            }
            checkLength(out, limit);
        }
        out += "]}";
        return;
    }
    const AttributeValueContext context{out, limit, elementCount, owner, vertexOrder, attribute.tupleSize};
    std::visit([&](const auto& values) { writeAttributeValues(context, values); }, attribute.values);
}

// The element count of each owner as the document writes it.
int64_t writtenCount(const Detail& detail, AttributeOwner owner, int64_t vertices) {
    switch (owner) {
        case AttributeOwner::Point:
            return detail.pointCount();
        case AttributeOwner::Vertex:
            // This is the length of vertexOrder, not detail.vertexCount(): elementOf indexes that
            // list, and vertices outside all primitives are not in it.
            return vertices;
        case AttributeOwner::Primitive:
            return detail.primitiveCount();
        case AttributeOwner::Detail:
            break;
    }
    return detail.attributes(AttributeOwner::Detail).elementCount;
}

void writeAttributes(TrackedString& out, std::size_t limit, const Detail& detail,
                     const IndexList& vertexOrder, TrackedString& scratch) {
    out += ", \"attributes\": {";
    bool firstKey = true;
    for (int32_t o = 0; o < 4; ++o) {
        const auto owner = static_cast<AttributeOwner>(o);
        const AttributeSet& set = detail.attributes(owner);
        // An owner without attributes gets no key at all, so the object may be empty.
        if (set.live.empty()) {
            continue;
        }
        io::appendJsonKey(out, firstKey, kOwnerKeys[o]);
        const int64_t elementCount = writtenCount(detail, owner, static_cast<int64_t>(vertexOrder.size()));
        bool firstAttribute = true;
        for (const TrackedPtr<Attribute>& attribute : set.live) {
            if (!firstAttribute) {
                out += ", ";
            }
            firstAttribute = false;
            writeAttribute(out, limit, *attribute, owner, elementCount, vertexOrder, scratch,
                           detail.strings());
        }
        out += ']';
    }
    out += '}';
}

// Writes the point, vertex and primitive groups. The owner key is held back until a group that is
// not internal turns up, so an owner with internal groups only leaves no trace. firstKey is shared
// with writeEdgeGroups, as both add keys to the same object.
void writeElementGroups(TrackedString& out, std::size_t limit, const Detail& detail,
                        const IndexList& vertexPosition, TrackedString& scratch, bool& firstKey) {
    for (int32_t o = 0; o < 3; ++o) {
        const auto owner = static_cast<AttributeOwner>(o);
        bool firstGroup = true;
        for (const TrackedPtr<ElementGroup>& group : detail.groupTables[static_cast<std::size_t>(o)].live) {
            if (group->internal) {
                continue;
            }
            if (firstGroup) {
                io::appendJsonKey(out, firstKey, kOwnerKeys[o]);
            } else {
                out += ", ";
            }
            firstGroup = false;
            out += '{';
            appendKey(out, "name");
            appendName(out, detail.strings(), group->nameId, scratch);
            if (group->ordered) {
                out += ", \"ordered\": true";
            }
            out += ", \"elements\": [";
            GroupMemberContext members{owner, vertexPosition, out, limit};
            // An ordered group lists its members in its own order; the bits alone would lose that
            // order.
            if (group->ordered) {
                for (int64_t x : group->order) {
                    appendMember(members, x);
                }
            } else {
                appendGroupMembers(*group, members);
            }
            out += "]}";
        }
        if (!firstGroup) {
            out += ']';
        }
    }
}

void writeEdgeGroups(TrackedString& out, std::size_t limit, const Detail& detail, TrackedString& scratch,
                     bool& firstKey) {
    bool firstGroup = true;
    for (const TrackedPtr<EdgeGroup>& group : detail.edgeGroups.live) {
        if (group->internal()) {
            continue;
        }
        if (firstGroup) {
            io::appendJsonKey(out, firstKey, "edge");
        } else {
            out += ", ";
        }
        firstGroup = false;
        out += '{';
        appendKey(out, "name");
        appendName(out, detail.strings(), group->nameId(), scratch);
        out += ", \"edges\": [";
        bool firstEdge = true;
        // The pairs are flattened into one list: edges (0, 1) and (1, 2) become 0, 1, 1, 2, so a
        // reader must take the numbers two at a time.
        group->forEachEdge([&](int64_t a, int64_t b) {
            if (!firstEdge) {
                out += ", ";
            }
            firstEdge = false;
            io::appendJsonInteger(out, a);
            out += ", ";
            io::appendJsonInteger(out, b);
            checkLength(out, limit);
        });
        out += "]}";
    }
    if (!firstGroup) {
        out += ']';
    }
}

// Adds without wrapping.
uint64_t addBytes(uint64_t a, uint64_t b) {
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

// Whether the counts, vertices and attribute values of the document fit in
// `room` bytes at their shortest; the cheap terms come first, so that a
// refusal does not walk a huge primitive list.
bool leastDocumentFits(const Detail& detail, uint64_t room) {
    // Negative counts are clamped first, as the cast would turn -1 into a huge number and refuse
    // the document.
    const auto primitives = static_cast<uint64_t>(std::max<int64_t>(detail.primitiveCount(), 0));
    uint64_t bytes = leastListBytes(primitives);
    const auto attributeBytes = [&](AttributeOwner owner, uint64_t elements) {
        for (const TrackedPtr<Attribute>& attribute : detail.attributes(owner).live) {
            const auto tuple = static_cast<uint64_t>(std::max<int64_t>(attribute->tupleSize, 0));
            // Beyond this the product could wrap; such a list is too long anyway.
            if (tuple != 0 && elements > UINT64_MAX / 8 / tuple) {
                // The return leaves only the lambda, but addBytes saturates, so the sum stays at
                // the maximum through later calls and the comparison with room fails.
                bytes = UINT64_MAX;
                return;
            }
            // A string takes at least its two quotes, any other value one digit. Ten points with a
            // float attribute of size 3 count as 30 * 3 - 2 = 88 bytes.
            bytes = addBytes(bytes,
                             leastListBytes(elements * tuple, attribute->storage == Storage::String ? 2 : 1));
        }
    };
    attributeBytes(AttributeOwner::Point, static_cast<uint64_t>(std::max<int64_t>(detail.pointCount(), 0)));
    attributeBytes(AttributeOwner::Primitive, primitives);
    attributeBytes(AttributeOwner::Detail, static_cast<uint64_t>(std::max<int64_t>(
                                               detail.attributes(AttributeOwner::Detail).elementCount, 0)));
    if (bytes > room) {
        return false;
    }
    // The vertices written are those of the primitives.
    uint64_t vertices = 0;
    for (int64_t p = 0; p < detail.primitiveCount(); ++p) {
        vertices += static_cast<uint64_t>(std::max(detail.primitiveInfo(p).vertexCount, 0));
    }
    bytes = addBytes(bytes, leastListBytes(vertices));
    attributeBytes(AttributeOwner::Vertex, vertices);
    return bytes <= room;
}

}  // namespace

// Appends to out, and limit covers the text already there as well. When it returns false, out has
// the content it came with.
bool writeGeometryJson(TrackedString& out, const Detail& detail, std::size_t limit) {
    const std::size_t start = out.size();
    // start is compared first because limit - start would wrap if out were already past the limit.
    if (start > limit || !leastDocumentFits(detail, limit - start)) {
        return false;
    }
    try {
        IndexList vertexOrder;
        IndexList vertexPosition;
        writeVertexLists(detail, vertexOrder, vertexPosition);
        TrackedString scratch;

        out += "{\"points\": ";
        io::appendJsonInteger(out, detail.pointCount());
        writeRuns(out, limit, detail);
        writeAttributes(out, limit, detail, vertexOrder, scratch);
        out += ", \"groups\": {";
        bool firstKey = true;
        writeElementGroups(out, limit, detail, vertexPosition, scratch, firstKey);
        writeEdgeGroups(out, limit, detail, scratch, firstKey);
        out += "}}";
        // Catches what was added since the last check inside a loop, such as closing brackets and
        // names of empty groups.
        checkLength(out, limit);
    } catch (const TextTooLong&) {
        out.resize(start);
        return false;
    }
    return true;
}

}  // namespace zv::geo
