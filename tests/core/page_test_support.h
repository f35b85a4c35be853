#pragma once

// Helpers for looking at the page forms of a store in tests.

#include <cstdint>
#include <cstring>

#include "core/page_attribute.h"

namespace pagetest {

using zv::geo::PageAttribute;
using zv::geo::PageSlot;

enum class Form { Data, Inline, Zero, Block };

template <class T>
Form formOf(const PageAttribute<T>& a, int64_t page) {
    const PageSlot& s = a.slot(page);
    if (!zv::geo::isConstantSlot(s)) {
        return Form::Data;
    }
    if (zv::geo::isZeroPage(s)) {
        return Form::Zero;
    }
    return PageAttribute<T>::isInlineTuple(a.tupleSize()) ? Form::Inline : Form::Block;
}

// Reference count of a data page or tuple block.
template <class T>
int refsOf(const PageAttribute<T>& a, int64_t page) {
    return zv::geo::slotCount(a.slot(page))->load();
}

template <class T>
const void* memoryOf(const PageAttribute<T>& a, int64_t page) {
    return zv::geo::slotMemory(a.slot(page));
}

inline bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace pagetest
