/*
 * Decides which flat value array a parameter type feeds, and turns a position in that array into a
 * parameter and a component.
 */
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

bool ArrayWalk::locate(int64_t p, int32_t& index, int32_t& component) {
    if (p < begin_) {
        restart();
    }
    // Each parameter covers positions begin_ up to but excluding end_, and one that feeds another
    // array covers none. With spans of 3, 0 and 2, position 3 passes the empty parameter and gives
    // index 2, component 0.
    while (p >= end_) {
        if (index_ + 1 >= list_.count()) {
            index_ = list_.count();
            return false;
        }
        ++index_;
        begin_ = end_;
        const Parm* parm = list_.parmAt(index_);
        end_ = begin_ + (feedsArray(parm->type, array_) ? parm->size : 0);
    }
    index = index_;
    component = static_cast<int32_t>(p - begin_);
    return true;
}

}  // namespace zv::capi
