#pragma once

// What lets a generator rebuild only the stages whose parameters changed:
// the container it wrote last and the signature it left there. A cook may
// reuse earlier results only while its output is still that container,
// untouched.

#include <memory>

#include "core/detail.h"

namespace zv::geo::generators {

class RebuildStamp {
public:
    // Remembers the container and its current signature.
    void record(const std::shared_ptr<Detail>& output);
    // Forgets the container, so that the next cook builds everything.
    void clear();
    // True when output is the recorded container and nothing in it changed
    // since.
    bool matches(const std::shared_ptr<Detail>& output) const;

private:
    std::weak_ptr<Detail> container_;
    Signature signature_;
};

}  // namespace zv::geo::generators
