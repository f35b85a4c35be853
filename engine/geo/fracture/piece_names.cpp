/*
 * Gives every primitive a string name built from its piece number, optionally placed after a
 * namespace and the name the piece had before. Old names are collected first, since preparing the
 * attribute may replace it. The string ids are then made serially and stored page by page in
 * parallel. The pieces table needs an entry for every primitive.
 */
#include "geo/fracture/piece_names.h"

#include <map>

#include "core/container_to_string.h"
#include "geo/fracture/output_attributes.h"

namespace zv::geo::fracture {

namespace {

constexpr const char* kName = "name";

// The first primitive's "name" text of every piece; empty when not a string.
std::map<int32_t, TrackedString> existingNames(const Detail& geometry, const TrackedVector<int32_t>& pieces) {
    std::map<int32_t, TrackedString> names;
    const Attribute* old = geometry.findAttribute(AttributeOwner::Primitive, kName);
    const bool strings = old && old->storage == Storage::String && geometry.strings();
    for (int64_t p = 0; p < geometry.primitiveCount(); ++p) {
        const auto [entry, added] = names.try_emplace(pieces[static_cast<size_t>(p)]);
        // Only the first primitive of a piece decides its old name; the entry stays empty if there
        // are no strings to read.
        if (!added || !strings) {
            continue;
        }
        const int id = std::get<PageAttribute<int>>(old->values).get(p, 0);
        if (!geometry.strings()->get(id, entry->second)) {
            entry->second.clear();
        }
    }
    return names;
}

}  // namespace

void writePieceNames(Detail& geometry, const TrackedVector<int32_t>& pieces, const PieceNaming& naming) {
    std::map<int32_t, TrackedString> old;
    if (naming.append) {
        // Has to precede primitiveAttribute, which removes a "name" of another kind.
        old = existingNames(geometry, pieces);
    }
    Attribute* names = primitiveAttribute(geometry, kName, Storage::String);
    auto& ids = std::get<PageAttribute<int>>(names->values);
    // Primitives of one piece mostly follow each other: each run of them
    // makes its name once.
    const int64_t primitives = geometry.primitiveCount();
    TrackedVector<int32_t> written(static_cast<size_t>(primitives));
    int32_t id = 0;
    for (int64_t p = 0; p < primitives; ++p) {
        const int32_t piece = pieces[static_cast<size_t>(p)];
        if (p == 0 || piece != pieces[static_cast<size_t>(p - 1)]) {
            // Prefix "p" and piece 3 give "p3"; with append, namespace "a" and old name "b" make
            // it "abp3".
            TrackedString text(naming.prefix);
            text += toString(piece);
            if (naming.append) {
                TrackedString full(naming.fractureNamespace);
                full += old[piece];
                full += text;
                text = std::move(full);
            }
            id = names->addString(text);
        }
        written[static_cast<size_t>(p)] = id;
    }
    parallelForPages(primitives, [&](int64_t first, int64_t last) {
        ids.writePageRange(first, last, [&](int64_t b, int64_t e, int* values) {
            for (int64_t p = b; p < e; ++p) {
                values[p & kPageMask] = written[static_cast<size_t>(p)];
            }
        });
    });
    // Comes last, once the attribute holds only the new ids.
    names->releaseUnusedStrings();
}

}  // namespace zv::geo::fracture
