#pragma once

// What the group operator tests share: grids and small meshes put on a
// source operator, group builders and readers of cooked groups.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/normals/normals_test_geometry.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"
#include "nodes/sop_node.h"
#include "sops/sop_test_support.h"

namespace zv::group_test {

using sop_test::cookFailure;

// cols x rows points at (i, j, 0), point i + j * cols, and one quad
// (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1) per cell, row by row.
inline void buildGrid(geo::Detail& d, int cols, int rows) {
    std::vector<math::Vec3<float>> points;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            points.push_back({static_cast<float>(i), static_cast<float>(j), 0});
        }
    }
    std::vector<normals_test::Prim> prims;
    for (int j = 0; j + 1 < rows; ++j) {
        for (int i = 0; i + 1 < cols; ++i) {
            const int64_t p = i + j * cols;
            prims.push_back({{p, p + 1, p + 1 + cols, p + cols}});
        }
    }
    normals_test::build(d, points, prims);
}

// Members of a group in index order.
inline std::vector<int64_t> members(const geo::ElementGroup& g) {
    std::vector<int64_t> out;
    g.bits.forEachSetBit(0, g.bits.size(), [&](int64_t i) { out.push_back(i); });
    return out;
}

// The order list without removed entries.
inline std::vector<int64_t> order(const geo::ElementGroup& g) {
    std::vector<int64_t> out;
    for (const int64_t e : g.order) {
        if (e >= 0) {
            out.push_back(e);
        }
    }
    return out;
}

inline const geo::ElementGroup* findGroup(const geo::Detail& d, geo::AttributeOwner owner, const char* name) {
    return d.groupTables[static_cast<std::size_t>(owner)].find(name);
}

inline geo::ElementGroup* addGroup(geo::Detail& d, geo::AttributeOwner owner, const char* name,
                                   const std::vector<int64_t>& elements, bool ordered = false) {
    geo::ElementGroup* g = d.addGroup(owner, name, ordered, false);
    for (const int64_t e : elements) {
        g->add(e);
    }
    return g;
}

inline void setString(NodeBase& node, const char* name, const std::string& text) {
    params::Parm* parm = node.findParm(name);
    ASSERT_NE(parm, nullptr) << name;
    parm->setString(0, TrackedString(text.c_str()));
}

// Sets the instance count of a multiparm.
inline void setInstances(NodeBase& node, const char* multiparm, int32_t n) {
    params::ParmsList& list = node.parms();
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.parmAt(i)->name == multiparm) {
            ASSERT_TRUE(list.setInstanceCount(i, n));
            return;
        }
    }
    ADD_FAILURE() << "no parameter " << multiparm;
}

// The texts of the node's messages of one kind, in order.
inline std::vector<std::string> messages(const NodeBase& node, int kind) {
    std::vector<std::string> out;
    for (const NodeMessage& m : node.messages()) {
        if (m.kind == kind) {
            out.emplace_back(m.text.c_str());
        }
    }
    return out;
}

}  // namespace zv::group_test
