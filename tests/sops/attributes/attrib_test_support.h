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

// One declared parameter: type, size, label, defaults (numbers or the
// string), menu tokens, range (only checked when ranged), layout flags and
// conditions.
struct ParmRow {
    const char* name;
    int type;
    int size;
    const char* label;
    std::vector<double> defaults;
    std::vector<std::string> tokens = {};
    const char* disable = "";
    const char* hide = "";
    bool ranged = false;
    double min = 0, max = 0;
    int minStrict = 0, maxStrict = 0;
    bool joinNext = false, labelNone = false;
    const char* stringDefault = "";
};

// A test-name form of a case label: letters and digits kept, the rest '_'.
inline std::string caseName(const char* label) {
    std::string name;
    for (const char* p = label; *p; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

inline void expectParms(const params::ParmsList& list, const std::vector<ParmRow>& rows) {
    for (const ParmRow& row : rows) {
        const params::Template* t = nullptr;
        const params::Parm* p = nullptr;
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.parmAt(i)->name == row.name) {
                t = list.templateAt(i);
                p = list.parmAt(i);
                break;
            }
        }
        ASSERT_NE(t, nullptr) << row.name;
        EXPECT_EQ(t->type, row.type) << row.name;
        EXPECT_EQ(p->size, row.size) << row.name;
        EXPECT_EQ(t->label, row.label) << row.name;
        if (row.type == 2) {
            EXPECT_EQ(p->getString(0), row.stringDefault) << row.name;
        } else {
            for (size_t k = 0; k < row.defaults.size(); ++k) {
                EXPECT_EQ(p->evalNumeric(static_cast<int32_t>(k)), row.defaults[k]) << row.name << " " << k;
            }
        }
        std::vector<std::string> tokens;
        for (const params::MenuItem& item : t->menu) {
            tokens.emplace_back(item.token);
            EXPECT_EQ(item.value, static_cast<int>(tokens.size()) - 1) << row.name;
        }
        EXPECT_EQ(tokens, row.tokens) << row.name;
        EXPECT_EQ(t->disableWhen, row.disable) << row.name;
        EXPECT_EQ(t->hideWhen, row.hide) << row.name;
        EXPECT_EQ(t->hasRange, row.ranged) << row.name;
        if (row.ranged) {
            EXPECT_EQ(t->min, row.min) << row.name;
            EXPECT_EQ(t->max, row.max) << row.name;
            EXPECT_EQ(t->minStrict, row.minStrict) << row.name;
            EXPECT_EQ(t->maxStrict, row.maxStrict) << row.name;
        }
        EXPECT_EQ(t->joinNext, row.joinNext) << row.name;
        EXPECT_EQ(t->labelNone, row.labelNone) << row.name;
    }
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
