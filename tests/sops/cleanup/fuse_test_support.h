/*
 * Gives the fuse tests a ready node and short ways to feed, configure and read it. A test fills
 * the source details with the free builder functions, sets parameters by name, calls cook and then
 * reads the output through the small accessors. The first input is connected in SetUp, while the
 * second stays open until connectTarget is called, because its presence changes where targets come
 * from. Node, sources and string table are shared by all steps of one test.
 */
#pragma once

// The fuse operator on two upstream sources, with builders of small point
// sets and polygons and readers of the cooked output.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "nodes/internal_source.h"
#include "nodes/params/parm.h"
#include "sops/cleanup/fuse.h"
#include "sops/sop_test_support.h"

namespace zv::fuse_test {

using sop_test::cookFailure;

using Points = std::vector<std::array<double, 3>>;

// Points only, no primitives.
inline void setPoints(geo::Detail& d, const Points& points) {
    // Clearing first drops the attributes of an earlier call; tests that loop over cases and add
    // the same name again depend on it.
    d.clear();
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][static_cast<size_t>(k)]);
        }
    }
}

// Appends one primitive over the points.
inline void addPrimitive(geo::Detail& d, const std::vector<int64_t>& points, bool closed) {
    // Both counts are read before they grow, so the new vertices and primitive follow the existing
    // ones.
    const int64_t start = d.vertexCount();
    const int64_t prim = d.primitiveCount();
    d.setVertexAndPrimitiveCounts(start + static_cast<int64_t>(points.size()), prim + 1);
    for (size_t i = 0; i < points.size(); ++i) {
        d.setVertexPoint(start + static_cast<int64_t>(i), points[i]);
    }
    d.setPrimitive(prim, start, static_cast<int32_t>(points.size()), closed);
}

// Adds a one-component attribute with default 0. Points beyond the end of values keep the default,
// and values must not be longer than the point count, so the points have to be set first.
inline geo::Attribute* pointAttribute(geo::Detail& d, const char* name, geo::Storage storage,
                                      const std::vector<double>& values) {
    geo::Attribute* a = d.addAttribute(geo::AttributeOwner::Point, name, storage, 1, 0, nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        a->setFromDouble(static_cast<int64_t>(i), 0, values[i]);
    }
    return a;
}

class FuseTest : public testing::Test {
public:
    FuseTest() : source(&strings, 9), target(&strings, 10), fuse(11, TrackedString("fuse1"), &strings, 0) {}

    void SetUp() override { ASSERT_TRUE(fuse.connect(0, &source, 0)); }
    void connectTarget() { ASSERT_TRUE(fuse.connect(1, &target, 0)); }

    geo::Detail& input() { return *source.output(); }
    geo::Detail& second() { return *target.output(); }
    const geo::Detail& out() const { return *fuse.outputGeo(0); }

    // A cook that throws is recorded as a fatal failure, but that returns only from this helper;
    // the test body goes on.
    void cook() { ASSERT_NO_THROW(fuse.cook()); }

    // Returns the failure text, or "no failure" when the cook succeeds.
    std::string failure() { return cookFailure(fuse); }

    void set(const char* name, double value, int component = 0) {
        sop_test::setParm(fuse, name, component, value);
    }

    void setString(const char* name, const char* text) {
        params::Parm* parm = fuse.findParm(name);
        ASSERT_NE(parm, nullptr) << name;
        parm->setString(0, TrackedString(text));
    }

    void setInstances(const char* name, int count) {
        // setInstanceCount takes an index, so the parameter is looked up by name. Tests call this
        // before they set numbered parameters such as pointattribnames1.
        const params::ParmsList& list = fuse.parms();
        int32_t i = 0;
        while (i < list.count() && list.parmAt(i)->name != name) {
            ++i;
        }
        ASSERT_LT(i, list.count()) << name;
        ASSERT_TRUE(fuse.parms().setInstanceCount(i, count));
    }

    double x(int64_t point) const { return sop_test::position(out(), point).x; }

    double value(const char* name, int64_t point, int64_t component = 0) const {
        const geo::Attribute* a = out().findAttribute(geo::AttributeOwner::Point, name);
        EXPECT_NE(a, nullptr) << name;
        // The check above does not stop the test, so a missing attribute needs a value to return.
        return a ? a->getAsDouble(point, component) : -999;
    }

    // Needs createsnappedattrib on and the default attribute name. The list has one entry per
    // output point, so fused points have no entry of their own.
    std::vector<int64_t> snappedTo() const {
        std::vector<int64_t> v;
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            v.push_back(static_cast<int64_t>(value("snapped_to", p)));
        }
        return v;
    }

    std::vector<int64_t> members(const char* group) const {
        const geo::ElementGroup* g = out().groupTables[0].find(group);
        std::vector<int64_t> v;
        // A missing group gives an empty list, just like a group without members.
        for (int64_t p = 0; g && p < out().pointCount(); ++p) {
            if (g->contains(p)) {
                v.push_back(p);
            }
        }
        return v;
    }

    std::vector<std::vector<int64_t>> primitives() const {
        std::vector<std::vector<int64_t>> v;
        for (int64_t p = 0; p < out().primitiveCount(); ++p) {
            v.push_back(sop_test::primPoints(out(), p));
        }
        return v;
    }

    // Declaration order matters: the table is built before the sources and the node that receive
    // its address and is destroyed after them, and the node goes before the sources it is
    // connected to.
    StringsTable strings;
    sop_test::SourceSop source;
    sop_test::SourceSop target;
    Fuse fuse;
};

}  // namespace zv::fuse_test
