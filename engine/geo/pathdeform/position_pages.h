/*
 * Reads point positions through a one-page cache, so that neighbouring points share a single page
 * lookup. Without float storage in "P" each call goes to PositionReader instead.
 */
#pragma once
// "P" of one geometry read page by page: each page is resolved once when
// "P" holds floats; one reader per thread.
#include <cstdint>
#include <variant>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/page_attribute.h"
#include "geo/pathdeform/path_curves.h"

namespace zv::geo::pathdeform {

// Reading changes the cached page, so threads must not share an instance. Access that jumps
// between pages stays correct but reloads at every change.
class PositionPages {
public:
    explicit PositionPages(const Detail& d)
        : slow_(d), floats_(d.P() ? std::get_if<PageAttribute<float>>(&d.P()->values) : nullptr) {}

    math::Vec3f operator()(int64_t point) {
        if (!floats_) {
            return slow_(point);
        }
        const int64_t page = point >> kPageShift;
        if (page != page_) {
            load(page);
        }
        const float* v = data_ + (point & kPageMask) * stride_;
        return {v[0], v[1], v[2]};
    }

private:
    void load(int64_t page) {
        page_ = page;
        const PageSlot& s = floats_->slot(page);
        if (isConstantSlot(s)) {
            for (int c = 0; c < 3; ++c) {
                constant_[c] = PageAttribute<float>::constantComponent(s, c, floats_->tupleSize());
            }
            data_ = constant_;
            // With stride 0 every point of a constant page reads the same three floats in
            // constant_.
            stride_ = 0;
        } else {
            data_ = PageAttribute<float>::pageValues(s);
            stride_ = floats_->tupleSize();
        }
    }

    const PositionReader slow_;
    const PageAttribute<float>* floats_;
    // No page has number -1, so the first read always loads.
    int64_t page_ = -1;
    const float* data_ = nullptr;
    int64_t stride_ = 0;
    float constant_[3] = {0, 0, 0};
};

}  // namespace zv::geo::pathdeform
