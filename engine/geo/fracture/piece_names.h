#pragma once

// The primitive string attribute "name" that names each piece.

#include <cstdint>
#include <string_view>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::fracture {

struct PieceNaming {
    // Puts the piece's old name, behind the namespace, before the prefix.
    bool append = false;
    std::string_view fractureNamespace;
    std::string_view prefix;
};

// Every primitive i named after piece pieces[i]; in append mode the piece's
// lowest primitive gives the old name.
void writePieceNames(Detail& geometry, const TrackedVector<int32_t>& pieces, const PieceNaming& naming);

}  // namespace zv::geo::fracture
