// Small geometries and hand-written batch logs for the tests of applying
// batch results: a log builder numbers additions per lane the way the
// runtime's edit builtins do.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/detail.h"
#include "geo/merge/merge_test_geometry.h"
#include "nodes/node_base.h"
#include "wrangle/batches/apply_edits.h"
#include "wrangle/batches/cook_records.h"

namespace zv::wrangle::testing {

// The least a concrete node needs. Its cook is empty because tests hand it straight to the apply
// step and then look at its messages.
class TestNode : public NodeBase {
public:
    TestNode() : NodeBase(1, TrackedString("wrangle"), 0, 0, 1) {}
    void cook() override {}
    bool acceptsChildren() const override { return false; }
    int nodeType() const override { return kGeometryOperator; }

    // Counts warnings whose whole text matches; messages of other kinds are left out.
    int warnings(std::string_view text) const {
        int n = 0;
        for (const NodeMessage& m : messages()) {
            n += m.kind == kMessageWarning && std::string_view(m.text) == text ? 1 : 0;
        }
        return n;
    }
};

// Two triangles (0 1 2) and (2 1 3) sharing the edge 1-2.
inline void twoTriangles(geo::Detail& d) {
    test::addPoints(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    test::addPolygon(d, {0, 1, 2});
    // Runs the shared edge from 2 to 1 where the first triangle runs it from 1 to 2, so both wind
    // the same way.
    test::addPolygon(d, {2, 1, 3});
}

// An open polyline through n points along x.
inline void polyline(geo::Detail& d, int n) {
    std::vector<test::V3> positions;
    for (int i = 0; i < n; ++i) {
        positions.push_back({static_cast<double>(i), 0, 0});
    }
    // Numbers are taken relative to the first new point, so the geometry may already hold others.
    const int64_t first = test::addPoints(d, positions);
    std::vector<int64_t> points;
    for (int i = 0; i < n; ++i) {
        points.push_back(first + i);
    }
    test::addPolygon(d, points, false);
}

// Component 0 of a string attribute's element.
inline void setName(geo::Attribute& a, int64_t element, const char* text) {
    // The element stores the id that addString returns. std::get throws if the attribute's values
    // are not in the variant's first store.
    std::get<0>(a.values).set(element, 0, a.addString(text));
}

inline StartCounts startOf(const geo::Detail& d) {
    return {d.pointCount(), d.primitiveCount(), d.vertexCount()};
}

// A primitive's vertices are consecutive from info.start, so the points come back in vertex order,
// repeats included.
inline std::vector<int64_t> primPoints(const geo::Detail& d, int64_t prim) {
    const geo::PrimitiveInfo info = d.primitiveInfo(prim);
    std::vector<int64_t> points;
    for (int32_t k = 0; k < info.vertexCount; ++k) {
        points.push_back(d.vertexPoint.get(info.start + k, 0));
    }
    return points;
}

// Records of one batch, numbered from the start counts as the runtime does.
class LogBuilder {
public:
    // Lanes stand for consecutive elements: three lanes from element 5 give 5, 6 and 7.
    explicit LogBuilder(const StartCounts& start, int lanes = 1, int32_t firstElement = 0) : start_(start) {
        result_.edits = makeTracked<GeoEdits>();
        e_ = result_.edits.get();
        for (int k = 0; k < lanes; ++k) {
            result_.elements.push_back(firstElement + k);
        }
    }

    // The -1 marks a point without a source; copyPoint puts the source's number there.
    int32_t addPointAt(int lane, float x, float y, float z) {
        e_->pointAdds.push_back({lane, -1, {x, y, z}});
        return next(0, start_.points, lane);
    }
    int32_t copyPoint(int lane, int32_t source) {
        e_->pointAdds.push_back({lane, source, {0, 0, 0}});
        return next(0, start_.points, lane);
    }
    // Each corner also raises the lane's vertex count, so a later addVertex continues after them:
    // with 6 vertices at the start and a three-point primitive, it returns 9.
    int32_t addPrim(int lane, bool closed, const std::vector<int32_t>& points) {
        e_->primAdds.push_back({lane, static_cast<uint8_t>(closed ? 1 : 0)});
        const int32_t prim = next(1, start_.primitives, lane);
        for (const int32_t p : points) {
            e_->vertexAdds.push_back({lane, prim, p});
            ++e_->addedCount(2, lane);
        }
        return prim;
    }
    int32_t addVertex(int lane, int32_t prim, int32_t point) {
        e_->vertexAdds.push_back({lane, prim, point});
        return next(2, start_.vertices, lane);
    }
    void addAttrib(uint8_t owner, const char* name, Type type, std::vector<uint32_t> words) {
        // Taken before the words are appended, so that it points at the first of them.
        const auto offset = static_cast<int32_t>(e_->values.size());
        e_->values.insert(e_->values.end(), words.begin(), words.end());
        e_->attribAdds.push_back({owner, type, e_->nameIndex(name), offset});
    }
    void setFloats(int lane, uint8_t owner, const char* name, int32_t element, const std::vector<float>& v,
                   GeoEdits::Mode mode = GeoEdits::Mode::Set, int32_t vertex = -1) {
        std::vector<uint32_t> words;
        for (const float x : v) {
            words.push_back(std::bit_cast<uint32_t>(x));
        }
        // The base type follows from the number of floats: one gives 2, two give 3, three give 4,
        // and any other size, even an empty list, gives 5.
        const uint8_t base = v.size() == 1 ? 2 : v.size() == 2 ? 3 : v.size() == 3 ? 4 : 5;
        write(lane, owner, name, element, vertex, mode, 0, base, words);
    }
    void setInt(int lane, uint8_t owner, const char* name, int32_t element, int32_t v,
                GeoEdits::Mode mode = GeoEdits::Mode::Set, int32_t vertex = -1) {
        write(lane, owner, name, element, vertex, mode, 0, 1, {static_cast<uint32_t>(v)});
    }
    // Does not go through write(), because texts live in stringValues and not among the 32-bit
    // words; valueOffset is an index into that list.
    void setString(int lane, uint8_t owner, const char* name, int32_t element, const char* text,
                   GeoEdits::Mode mode = GeoEdits::Mode::Set) {
        e_->stringValues.emplace_back(text);
        GeoEdits::Write w;
        w.lane = lane;
        w.owner = owner;
        w.mode = static_cast<uint8_t>(mode);
        w.baseType = 9;
        w.nameIndex = e_->nameIndex(name);
        w.element = element;
        // The text was appended above, so its index is the size less one.
        w.valueOffset = static_cast<int32_t>(e_->stringValues.size() - 1);
        e_->writes.push_back(w);
    }
    // Membership is logged as an integer write with the group flag set, so it shares the order of
    // the attribute writes.
    void setGroup(int lane, uint8_t owner, const char* name, int32_t element, int32_t value,
                  GeoEdits::Mode mode = GeoEdits::Mode::Set) {
        write(lane, owner, name, element, -1, mode, 1, 1, {static_cast<uint32_t>(value)});
    }
    void remove(int lane, uint8_t owner, int32_t element, bool connected) {
        e_->removals.push_back({lane, owner, static_cast<uint8_t>(connected ? 1 : 0), element});
    }

    // Call this last: the log leaves with the result, and e_ no longer points to something the
    // builder owns.
    BatchResult take() { return std::move(result_); }

private:
    // Each lane counts for itself from the same base. With 4 start points, the first point of lane
    // 0 and that of lane 1 are both 4, and a second one in lane 0 is 5. Kinds are 0 points, 1
    // primitives, 2 vertices, unlike the owner constants below, where 1 is the vertex and 2 the
    // primitive.
    int32_t next(int kind, int64_t base, int lane) {
        return static_cast<int32_t>(base + e_->addedCount(kind, lane)++);
    }
    void write(int lane, uint8_t owner, const char* name, int32_t element, int32_t vertex,
               GeoEdits::Mode mode, uint8_t group, uint8_t base, const std::vector<uint32_t>& words) {
        GeoEdits::Write w;
        w.lane = lane;
        w.owner = owner;
        w.mode = static_cast<uint8_t>(mode);
        w.isGroup = group;
        w.baseType = base;
        w.nameIndex = e_->nameIndex(name);
        w.element = element;
        w.vertex = vertex;
        // Must be read before the insert below, or the write would point past its own words.
        w.valueOffset = static_cast<int32_t>(e_->values.size());
        e_->values.insert(e_->values.end(), words.begin(), words.end());
        e_->writes.push_back(w);
    }

    StartCounts start_;
    BatchResult result_;
    // Points at the log that result_ owns.
    GeoEdits* e_ = nullptr;
};

// Owners as the log numbers them.
constexpr uint8_t kPointOwner = 0, kVertexOwner = 1, kPrimOwner = 2, kDetailOwner = 3;

}  // namespace zv::wrangle::testing
