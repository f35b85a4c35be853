#pragma once

// The template of a list's parameter i.

#include "nodes/params/parms_list.h"

namespace zv::params {

inline const Template& at(const ParmsList& list, int i) {
    return *list.templateAt(i);
}

}  // namespace zv::params
