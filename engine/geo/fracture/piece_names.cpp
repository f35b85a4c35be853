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
    for (int64_t p = 0; p < geometry.primitiveCount(); ++p) {
        const int32_t piece = pieces[static_cast<size_t>(p)];
        TrackedString text(naming.prefix);
        text += toString(piece);
        if (naming.append) {
            TrackedString full(naming.fractureNamespace);
            full += old[piece];
            full += text;
            text = std::move(full);
        }
        ids.set(p, 0, names->addString(text));
    }
    names->releaseUnusedStrings();
}

}  // namespace zv::geo::fracture
