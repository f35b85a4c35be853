/*
 * The constructor walks the whole geometry once and value() only returns the finished hash. Each
 * number and text goes through addBytes, which chains on the previous state, so the same contents
 * in another order give another digest. Numbers enter as their bytes in memory, which ties a
 * digest to the machine's byte order.
 */
#pragma once

// A 64-bit FNV-1a digest of everything a geometry holds: element counts,
// vertex links, primitive records, every attribute's name, storage, type and
// value bits, every group's members and every edge group's edges, in the
// container's own order. String values enter by their text, not their ids.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "core/detail.h"

namespace zv::test {

class DetailDigest {
public:
    explicit DetailDigest(const geo::Detail& d) : strings_(*d.strings()) {
        // Indexed by owner in the loops below: points, vertices, primitives, then the detail
        // itself with its single element. Reordering it would pair attributes and groups with the
        // wrong element count.
        const int64_t counts[] = {d.pointCount(), d.vertexCount(), d.primitiveCount(), 1};
        for (int64_t c : counts) {
            add(c);
        }
        for (int64_t v = 0; v < d.vertexCount(); ++v) {
            add(d.vertexPoint.get(v, 0));
        }
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            const geo::PrimitiveInfo info = d.primitiveInfo(p);
            add(info.start);
            add(info.vertexCount);
            add(info.closed ? 1 : 0);
            add(d.primitiveKind(p));
        }
        for (int o = 0; o < 4; ++o) {
            for (const auto& a : d.attributeSets[static_cast<size_t>(o)].live) {
                addAttribute(*a, counts[o]);
            }
        }
        for (int o = 0; o < 3; ++o) {
            for (const auto& g : d.groupTables[static_cast<size_t>(o)].live) {
                addName(g->nameId);
                add(g->ordered ? 1 : 0);
                for (int64_t i = 0; i < counts[o]; ++i) {
                    // One flag per element, member or not, so a group adds as many values as its
                    // owner has elements.
                    add(g->contains(i) ? 1 : 0);
                }
            }
        }
        for (const auto& g : d.edgeGroups.live) {
            addName(g->nameId());
            for (const geo::EdgeGroup::Edge& e : g->edges()) {
                add(e.a);
                add(e.b);
            }
        }
    }

    uint64_t value() const { return hash_; }

private:
    void addBytes(const void* bytes, size_t n) {
        const auto* b = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < n; ++i) {
            hash_ = (hash_ ^ b[i]) * 0x100000001b3ull;
        }
    }
    // Widens to eight bytes, so the field's own integer type does not affect the digest.
    void add(int64_t v) { addBytes(&v, sizeof v); }
    // The length after the text keeps neighbours apart: "ab", "c" and "a", "bc" would otherwise
    // feed the same bytes.
    void addName(int32_t id) {
        std::string text;
        strings_.get(id, text);
        addBytes(text.data(), text.size());
        add(static_cast<int64_t>(text.size()));
    }
    void addAttribute(const geo::Attribute& a, int64_t count) {
        addName(a.nameId);
        add(static_cast<int64_t>(a.storage));
        add(a.tupleSize);
        add(a.typeInfo);
        std::visit(
            [&](const auto& store) {
                for (int64_t i = 0; i < count; ++i) {
                    for (int64_t c = 0; c < a.tupleSize; ++c) {
                        // Keeps the store's own value type, so addBytes sees exactly the returned
                        // bits and 0.0 differs from -0.0.
                        const auto v = store.get(i, c);
                        // A run-time test, so the branch compiles for every store type; the cast
                        // turns the value into a string id.
                        if (a.storage == geo::Storage::String) {
                            addName(static_cast<int32_t>(v));
                        } else {
                            addBytes(&v, sizeof v);
                        }
                    }
                }
            },
            a.values);
    }

    // Needed only while the constructor runs; value() does not touch it.
    const StringsTable& strings_;
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

inline uint64_t digestOf(const geo::Detail& d) {
    return DetailDigest(d).value();
}

}  // namespace zv::test
