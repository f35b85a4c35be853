#include "capi/parm_arrays.h"

namespace zv::capi {

using namespace params;

bool feedsArray(int32_t type, ValueArray array) {
    switch (type) {
        case kTypeInt:
        case kTypeToggle:
        case kTypeMenu:
        case kTypeButton:
        case kTypeMultiparm:
        case kTypeRadioFolderSet:
            return array == ValueArray::Int;
        case kTypeFloat:
            return array == ValueArray::Float;
        case kTypeString:
            return array == ValueArray::String;
        default:
            return false;
    }
}

int32_t arrayComponents(const Template& t, ValueArray array) {
    return feedsArray(t.type, array) ? componentCount(t.type, t.size) : 0;
}

int64_t arrayLength(const ParmsList& list, ValueArray array) {
    int64_t length = 0;
    for (int32_t i = 0; i < list.count(); ++i) {
        if (const Template* t = list.templateAt(i)) {
            length += arrayComponents(*t, array);
        }
    }
    return length;
}

bool ArrayWalk::locate(int64_t p, int32_t& index, int32_t& component) {
    if (p < begin_) {
        restart();
    }
    for (; index_ < list_.count(); ++index_) {
        const Template* t = list_.templateAt(index_);
        const int32_t n = t ? arrayComponents(*t, array_) : 0;
        if (p < begin_ + n) {
            index = index_;
            component = static_cast<int32_t>(p - begin_);
            return true;
        }
        begin_ += n;
    }
    return false;
}

}  // namespace zv::capi
