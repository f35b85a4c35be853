#pragma once

// What the wrangle node tests share: an attribwrangle node on a source whose
// output the test fills, small fixture geometries, cooks that give their
// failure text, and reads of node messages, print output and cooked values.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "nodes/params/parm.h"
#include "sops/attributes/attrib_wrangle.h"
#include "sops/sop_test_support.h"

namespace zv::wrangle_test {

using geo::AttributeOwner;
using geo::Storage;

enum RunOver : int { kDetail = 0, kPrimitives = 1, kPoints = 2, kVertices = 3, kNumbers = 4 };

inline constexpr const char* kNoFailure = "no failure";

// n points at (i, 0, 0), no primitives.
inline void pointLine(geo::Detail& d, int64_t n) {
    d.clear();
    d.setPointCount(n);
    for (int64_t i = 0; i < n; ++i) {
        d.P()->setFromDouble(i, 0, static_cast<double>(i));
    }
}

// Points at the given positions and one polygon per list of point numbers.
inline void polygons(geo::Detail& d, const std::vector<std::vector<double>>& points,
                     const std::vector<std::vector<int64_t>>& prims, bool closed = true) {
    d.clear();
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][k]);
        }
    }
    int64_t vertices = 0;
    for (const std::vector<int64_t>& prim : prims) {
        vertices += static_cast<int64_t>(prim.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(prims.size()));
    int64_t v = 0;
    for (size_t p = 0; p < prims.size(); ++p) {
        d.setPrimitive(static_cast<int64_t>(p), v, static_cast<int32_t>(prims[p].size()), closed);
        for (const int64_t point : prims[p]) {
            d.setVertexPoint(v++, point);
        }
    }
}

// The unit square split into triangles 0 1 2 and 0 2 3.
inline void twoTriangles(geo::Detail& d) {
    polygons(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

// The unit square as one polygon.
inline void quad(geo::Detail& d) {
    polygons(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
}

// An open line through three points.
inline void polyline(geo::Detail& d) {
    polygons(d, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, {{0, 1, 2}}, false);
}

// An attribute holding `values` element after element, tupleSize each.
inline geo::Attribute* addValues(geo::Detail& d, AttributeOwner owner, const char* name, Storage storage,
                                 int64_t tupleSize, std::initializer_list<double> values) {
    geo::Attribute* a = d.addAttribute(owner, name, storage, tupleSize, 0, nullptr);
    int64_t i = 0;
    for (const double v : values) {
        a->setFromDouble(i / tupleSize, i % tupleSize, v);
        ++i;
    }
    return a;
}

// A string attribute holding one text per element.
inline geo::Attribute* addTexts(geo::Detail& d, AttributeOwner owner, const char* name,
                                std::initializer_list<const char*> texts) {
    geo::Attribute* a = d.addAttribute(owner, name, Storage::String, 1, 0, nullptr);
    int64_t i = 0;
    for (const char* text : texts) {
        a->setFromDouble(i++, 0, a->addString(text));
    }
    return a;
}

class WrangleNodeRig {
public:
    WrangleNodeRig() { EXPECT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& in() { return *source.output(); }
    const geo::Detail& out() const { return *node.output(); }

    void setText(const char* name, std::string_view text) {
        params::Parm* parm = node.findParm(name);
        ASSERT_NE(parm, nullptr) << name;
        parm->setString(0, TrackedString(text));
    }
    void setNumber(const char* name, double value) { sop_test::setParm(node, name, 0, value); }

    // Cooks the snippet over the class as the session does: messages and
    // print output of the previous cook are cleared first. Gives the failure
    // text or kNoFailure.
    std::string cook(std::string_view snippet, int runOver = kPoints) {
        setText("snippet", snippet);
        setNumber("class", runOver);
        node.clearMessages();
        node.printText().clear();
        node.setSuppressedPrints(0);
        return sop_test::cookFailure(node);
    }

    // The texts of the node's messages of one kind, in order.
    std::vector<std::string> messages(int kind) const {
        std::vector<std::string> texts;
        for (const NodeMessage& m : node.messages()) {
            if (m.kind == kind) {
                texts.emplace_back(m.text);
            }
        }
        return texts;
    }

    // The print output split at line feeds (a last line without one counts).
    std::vector<std::string> printLines() const {
        std::vector<std::string> lines;
        const std::string_view text = node.printText();
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            lines.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
            start = end == std::string_view::npos ? text.size() : end + 1;
        }
        return lines;
    }

    double value(AttributeOwner owner, const char* name, int64_t element, int64_t component = 0) const {
        const geo::Attribute* a = out().findAttribute(owner, name);
        return a ? a->getAsDouble(element, component) : -1e300;
    }
    std::string text(AttributeOwner owner, const char* name, int64_t element) const {
        const geo::Attribute* a = out().findAttribute(owner, name);
        std::string result = "<none>";
        if (a && a->storage == Storage::String) {
            result.clear();
            out().strings()->get(static_cast<int32_t>(a->getAsDouble(element, 0)), result);
        }
        return result;
    }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    AttribWrangle node{1, TrackedString("attribwrangle1"), &strings, 0};
};

}  // namespace zv::wrangle_test
