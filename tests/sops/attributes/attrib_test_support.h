#pragma once

// What the attribute operator tests share: a table check of declared
// parameters, failure capture and typed reads of cooked attributes.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"
#include "nodes/params/template.h"
#include "nodes/sop_node.h"
#include "sops/sop_test_support.h"

namespace zv::attrib_test {

using sop_test::cookFailure;

// A test-name form of a case label: letters and digits kept, the rest '_'.
inline std::string caseName(const char* label) {
    std::string name;
    for (const char* p = label; *p; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

// Index of the parameter named `name` in the list, or -1.
inline int32_t indexOf(const params::ParmsList& list, const char* name) {
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.parmAt(i)->name == name) {
            return i;
        }
    }
    return -1;
}

inline void setString(NodeBase& node, const char* name, const char* text) {
    params::Parm* parm = node.findParm(name);
    ASSERT_NE(parm, nullptr) << name;
    parm->setString(0, TrackedString(text));
}

inline double valueOf(const geo::Detail& d, geo::AttributeOwner owner, const char* name, int64_t element,
                      int64_t k = 0) {
    const geo::Attribute* a = d.findAttribute(owner, name);
    return a ? a->getAsDouble(element, k) : -1e300;
}

inline std::string textOf(const geo::Detail& d, geo::AttributeOwner owner, const char* name,
                          int64_t element) {
    const geo::Attribute* a = d.findAttribute(owner, name);
    std::string out = "<none>";
    if (a && a->storage == geo::Storage::String) {
        out.clear();
        const auto id = static_cast<int32_t>(a->getAsDouble(element, 0));
        d.strings()->get(id, out);
    }
    return out;
}

}  // namespace zv::attrib_test
