#pragma once

// Piece numbers of primitives: "default" for all unless pieces are baked by
// name, else the primitive's string "name" (empty without one), numbered in
// the scene's shared list by first appearance.

#include <cstdint>
#include <unordered_map>

#include "core/detail.h"
#include "geo/bake/bake_scene.h"

namespace zv::geo::bake {

class PieceNames {
public:
    // Names come from holder's primitive "name" when byName is on.
    PieceNames(const Detail& holder, bool byName, BakeScene& scene);

    int32_t pieceOf(int64_t prim);

private:
    int32_t fixedPiece(int32_t slot, const char* text);

    BakeScene& scene_;
    bool byName_;
    int64_t prims_;
    const Attribute* names_ = nullptr;
    int32_t fixed_[2] = {-1, -1};
    std::unordered_map<int32_t, int32_t> byId_;
};

}  // namespace zv::geo::bake
