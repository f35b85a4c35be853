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
        old = existingNames(geometry, pieces);
    }
    Attribute* names = primitiveAttribute(geometry, kName, Storage::String);
    auto& ids = std::get<PageAttribute<int>>(names->values);
    // Primitives of one piece mostly follow each other: each run of them
    // makes its name once.
    int32_t id = 0;
    for (int64_t p = 0; p < geometry.primitiveCount(); ++p) {
        const int32_t piece = pieces[static_cast<size_t>(p)];
        if (p == 0 || piece != pieces[static_cast<size_t>(p - 1)]) {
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
        ids.set(p, 0, id);
    }
    names->releaseUnusedStrings();
}

}  // namespace zv::geo::fracture
