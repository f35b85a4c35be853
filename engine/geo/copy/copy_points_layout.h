#pragma once
// Where each copy of a copy-to-points cook lies in the output, and the walk
// that finds, for consecutive output elements of one class, their copy and
// the source element they copy. Classes: 0 vertex, 1 point, 2 primitive.
#include <algorithm>
#include <cstdint>

#include "geo/copy/copy_points_scratch.h"

namespace zv::geo::copy {

struct CopyLayout {
    const CopyScratch* scratch = nullptr;
    bool hasPieces = false;
    int64_t nCopies = 0;
    // Sizes of piece 0, used without pieces.
    int64_t perCopy[3] = {};
    int64_t total[3] = {};

    const TrackedVector<int64_t>& offsets(int k) const {
        return k == 0 ? scratch->vertexOffsets : (k == 1 ? scratch->pointOffsets : scratch->primOffsets);
    }
    // The first class-k element of copy c.
    int64_t firstOf(int k, int64_t c) const {
        return hasPieces ? offsets(k)[static_cast<size_t>(c)] : c * perCopy[k];
    }
    const CopyPiece& pieceOf(int64_t c) const {
        return scratch
            ->pieces[hasPieces ? static_cast<size_t>(scratch->copyPieces[static_cast<size_t>(c)]) : 0];
    }
};

inline const TrackedVector<int32_t>& classList(const CopyPiece& p, int k) {
    return k == 0 ? p.vertices : (k == 1 ? p.points : p.prims);
}

// Output elements of class k from e on, one after another.
class CopyWalk {
public:
    CopyWalk(const CopyLayout& l, int k, int64_t e) : l_(l), k_(k) {
        if (l.hasPieces) {
            const TrackedVector<int64_t>& o = l.offsets(k);
            const auto end = o.begin() + l.nCopies;
            copy_ = (std::upper_bound(o.begin(), end, e) - o.begin()) - 1;
            local_ = e - o[static_cast<size_t>(copy_)];
        } else {
            copy_ = e / l.perCopy[k];
            local_ = e % l.perCopy[k];
        }
        enter();
    }

    int64_t copy() const { return copy_; }
    int64_t local() const { return local_; }
    const CopyPiece& piece() const { return *piece_; }
    // The source element of the current output element.
    int32_t source() const { return (*list_)[static_cast<size_t>(local_)]; }

    void next() {
        if (++local_ < count_) {
            return;
        }
        local_ = 0;
        ++copy_;
        if (l_.hasPieces) {
            const TrackedVector<int64_t>& o = l_.offsets(k_);
            while (copy_ < l_.nCopies && o[static_cast<size_t>(copy_)] == o[static_cast<size_t>(copy_ + 1)]) {
                ++copy_;
            }
        }
        if (copy_ < l_.nCopies) {
            enter();
        }
    }

private:
    void enter() {
        piece_ = &l_.pieceOf(copy_);
        list_ = &classList(*piece_, k_);
        count_ = l_.hasPieces ? l_.offsets(k_)[static_cast<size_t>(copy_ + 1)] -
                                    l_.offsets(k_)[static_cast<size_t>(copy_)]
                              : l_.perCopy[k_];
    }

    const CopyLayout& l_;
    int k_;
    int64_t copy_ = 0;
    int64_t local_ = 0;
    int64_t count_ = 0;
    const CopyPiece* piece_ = nullptr;
    const TrackedVector<int32_t>* list_ = nullptr;
};

}  // namespace zv::geo::copy
