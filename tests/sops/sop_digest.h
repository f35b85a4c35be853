/*
 * Folds a cooked geo::Detail into one 64-bit number, with helpers to set parameters before the
 * cook and to print the number after it. geometryDigest owns one Digest and hands it to
 * addAttribute and addName, so a value mixes into what came before it. The order of the adds is
 * therefore part of the result: moving, inserting or dropping one calls for pinning the stored
 * digests anew. applyWrites has to run before the cook whose output is hashed.
 */
#pragma once

// A 64-bit digest of everything a cooked geometry holds: element counts,
// topology and curve data, every attribute in list order (name, storage,
// tuple size, type tag and the bits of each value, strings by their text),
// the groups and edge groups with their members. Two cooks that agree bit for
// bit give the same digest.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "nodes/node_base.h"
#include "nodes/params/parm.h"

namespace zv::sop_test {

// A running FNV-1a hash. The overloads all end in the 64-bit one, so callers cast other integers
// to uint64_t: a plain int would be ambiguous between uint64_t and double.
class Digest {
public:
    void add(uint64_t v) {
        // Takes the low byte first by shifting, so the machine's byte order has no effect. 0x0102
        // goes in as 02, 01 and six zero bytes.
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ ((v >> (8 * i)) & 0xff)) * 0x100000001b3ull;
        }
    }
    void add(double v) {
        uint64_t bits = 0;
        // Copies the bits instead of converting the value, so fractions survive and 0.0 differs
        // from -0.0 although they compare equal.
        std::memcpy(&bits, &v, sizeof bits);
        add(bits);
    }
    void add(std::string_view text) {
        // The length goes first to keep neighbouring strings apart: "ab" then "c" would otherwise
        // feed the same bytes as "a" then "bc".
        add(static_cast<uint64_t>(text.size()));
        for (const char c : text) {
            // Goes through unsigned char, as a char above 127 would sign-extend where char is
            // signed.
            add(static_cast<uint64_t>(static_cast<unsigned char>(c)));
        }
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Hashes the text behind the id, so the digest does not depend on the number a table gave the
// string. Without a table the text is empty and still adds its length, 0.
inline void addName(Digest& d, const StringsTable* strings, int32_t id) {
    TrackedString text;
    if (strings) {
        strings->get(id, text);
    }
    d.add(std::string_view(text));
}

inline void addAttribute(Digest& d, const geo::Attribute& a, int64_t count) {
    addName(d, a.strings, a.nameId);
    d.add(static_cast<uint64_t>(a.storage));
    d.add(static_cast<uint64_t>(a.tupleSize));
    d.add(static_cast<uint64_t>(a.typeInfo));
    // Null unless the values are int pages. The storage test below keeps int pages of other
    // storages on the numeric path.
    const auto* ids = std::get_if<geo::PageAttribute<int>>(&a.values);
    for (int64_t e = 0; e < count; ++e) {
        for (int64_t c = 0; c < a.tupleSize; ++c) {
            if (a.storage == geo::Storage::String && ids) {
                addName(d, a.strings, ids->get(e, c));
            } else {
                d.add(a.getAsDouble(e, c));
            }
        }
    }
}

inline uint64_t geometryDigest(const geo::Detail& g) {
    Digest d;
    d.add(static_cast<uint64_t>(g.pointCount()));
    d.add(static_cast<uint64_t>(g.vertexCount()));
    d.add(static_cast<uint64_t>(g.primitiveCount()));
    for (int64_t v = 0; v < g.vertexCount(); ++v) {
        d.add(static_cast<uint64_t>(g.vertexPoint.get(v, 0)));
    }
    for (int64_t p = 0; p < g.primitiveCount(); ++p) {
        const geo::PrimitiveInfo info = g.primitiveInfo(p);
        d.add(static_cast<uint64_t>(info.start));
        d.add(static_cast<uint64_t>(info.vertexCount));
        d.add(static_cast<uint64_t>(info.closed));
        d.add(static_cast<uint64_t>(g.primitiveKind(p)));
        // Without curve data a primitive adds four values, with it five.
        if (g.hasCurveData()) {
            d.add(static_cast<uint64_t>(g.primitiveOrder(p)));
        }
    }
    d.add(static_cast<uint64_t>(g.knots.size()));
    for (int64_t k = 0; k < g.knots.size(); ++k) {
        d.add(g.knots.get(k, 0));
    }
    for (int o = 0; o < 4; ++o) {
        const auto owner = static_cast<geo::AttributeOwner>(o);
        const geo::AttributeSet& set = g.attributes(owner);
        // The count separates the owners' lists, so an attribute moved from the end of one to the
        // start of the next shows.
        d.add(static_cast<uint64_t>(set.live.size()));
        for (const TrackedPtr<geo::Attribute>& a : set.live) {
            addAttribute(d, *a, set.elementCount);
        }
    }
    const int64_t counts[3] = {g.pointCount(), g.vertexCount(), g.primitiveCount()};
    for (int t = 0; t < 3; ++t) {
        d.add(static_cast<uint64_t>(g.groupTables[t].live.size()));
        for (const TrackedPtr<geo::ElementGroup>& group : g.groupTables[t].live) {
            addName(d, group->strings, group->nameId);
            d.add(static_cast<uint64_t>(group->internal));
            for (int64_t e = 0; e < counts[t]; ++e) {
                if (group->contains(e)) {
                    d.add(static_cast<uint64_t>(e));
                }
            }
        }
    }
    d.add(static_cast<uint64_t>(g.edgeGroups.live.size()));
    for (const TrackedPtr<geo::EdgeGroup>& group : g.edgeGroups.live) {
        addName(d, group->strings(), group->nameId());
        // Edges go in as the group hands them out, unsorted and with their ends unswapped, so
        // another order gives another digest.
        group->forEachEdge([&](int64_t a, int64_t b) {
            d.add(static_cast<uint64_t>(a));
            d.add(static_cast<uint64_t>(b));
        });
    }
    return d.value();
}

// One parameter write of a digest case: a number into a component, or with
// text set the text of component 0.
struct ParmWrite {
    const char* name;
    int component = 0;
    double value = 0;
    // When set, it wins: value and component are then ignored.
    const char* text = nullptr;
};

// Applies the writes in order; false when a parameter is missing.
inline bool applyWrites(NodeBase& node, const std::vector<ParmWrite>& writes) {
    for (const ParmWrite& w : writes) {
        params::Parm* parm = node.findParm(w.name);
        if (!parm) {
            // Writes before the missing parameter have already been applied and stay.
            return false;
        }
        if (w.text) {
            parm->setString(0, TrackedString(w.text));
        } else {
            parm->setNumeric(w.component, w.value);
        }
    }
    return true;
}

inline std::string hexDigest(uint64_t v) {
    // The prefix, 16 digits and the terminator take 19 bytes; 255 becomes 0x00000000000000ff.
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace zv::sop_test
