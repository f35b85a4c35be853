/*
 * Numbers primitives by looking their name up in the scene's pieceNames, so objects that share a
 * scene agree on the number of an equal name. The results are cached per object, which spares a
 * list search for each primitive.
 */
#include "geo/bake/piece_names.h"

namespace zv::geo::bake {

namespace {

constexpr int32_t kDefaultSlot = 0;
constexpr int32_t kUnnamedSlot = 1;

}  // namespace

PieceNames::PieceNames(const Detail& holder, bool byName, BakeScene& scene)
    : scene_(scene), byName_(byName), prims_(holder.primitiveCount()) {
    const Attribute* name = holder.findAttribute(AttributeOwner::Primitive, "name");
    // A "name" attribute that is not a string counts as absent.
    names_ = name && name->storage == Storage::String ? name : nullptr;
}

int32_t PieceNames::pieceOf(int64_t prim) {
    if (!byName_) {
        return fixedPiece(kDefaultSlot, "default");
    }
    if (!names_ || prim < 0 || prim >= prims_) {
        return fixedPiece(kUnnamedSlot, "");
    }
    // The id is an index into this attribute's own string table, so byId_ cannot be shared between
    // holders; the text decides the piece.
    const int32_t id = static_cast<int32_t>(names_->getAsDouble(prim, 0));
    const auto found = byId_.find(id);
    if (found != byId_.end()) {
        return found->second;
    }
    TrackedString text;
    names_->strings->get(id, text);
    const int32_t index = findOrAppendName(scene_.pieceNames, text);
    byId_.emplace(id, index);
    return index;
}

int32_t PieceNames::fixedPiece(int32_t slot, const char* text) {
    if (fixed_[slot] < 0) {
        fixed_[slot] = findOrAppendName(scene_.pieceNames, TrackedString(text));
    }
    return fixed_[slot];
}

}  // namespace zv::geo::bake
