// Small input geometries, a host that serves their caches, and a rig that
// runs one geometry call with per-lane operands.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "wrangle/program_builder.h"
#include "wrangle/runtime/executor.h"
#include "wrangle/runtime/geo_context.h"
#include "wrangle/runtime/input_cache.h"
#include "wrangle/runtime_rig.h"

namespace zv::wrangle::testing {

using Point3 = std::array<float, 3>;

// Point numbers in vertex order. They index the position list given to buildMesh, and several
// polygons may name the same point. With closed set to false the primitive is an open polyline.
struct Polygon {
    std::vector<int> points;
    bool closed = true;
};

// Points at the positions, one primitive per polygon, vertices in order.
inline void buildMesh(geo::Detail& d, const std::vector<Point3>& points,
                      const std::vector<Polygon>& polygons) {
    // The points must exist before their positions are written.
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t p = 0; p < points.size(); ++p) {
        for (int k = 0; k < 3; ++k) {
            d.positions().set(static_cast<int64_t>(p), k, points[p][k]);
        }
    }
    // Every polygon corner is a vertex of its own, even where points are shared: two triangles
    // over four points need six vertices. The total is needed first because vertices and
    // primitives are sized together.
    int64_t vertices = 0;
    for (const Polygon& polygon : polygons) {
        vertices += static_cast<int64_t>(polygon.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(polygons.size()));
    int64_t v = 0;
    for (size_t i = 0; i < polygons.size(); ++i) {
        const Polygon& polygon = polygons[i];
        // At this point v is the first vertex of this primitive, and the loop below moves it on to
        // the first of the next. For two triangles the primitives start at vertices 0 and 3.
        d.setPrimitive(static_cast<int64_t>(i), v, static_cast<int32_t>(polygon.points.size()),
                       polygon.closed);
        for (const int point : polygon.points) {
            d.setVertexPoint(v++, point);
        }
    }
}

// Both triangles use points 0 and 2, so the mesh has a shared diagonal edge and two points that
// belong to two primitives.
inline void buildTwoTriangles(geo::Detail& d) {
    buildMesh(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}});
}
inline void buildQuad(geo::Detail& d) {
    buildMesh(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}});
}
inline void buildPolyline(geo::Detail& d) {
    buildMesh(d, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{{0, 1, 2}, false}});
}
// A square grid of rows x rows points over size x size in the ZX plane,
// quads; the defaults are the grid node's.
inline void buildSquareGrid(geo::Detail& d, int32_t rows = 10, float size = 10) {
    // With the defaults this gives 10 x 10 points and 9 x 9 quads, with neighbouring points 10/9
    // apart.
    geo::generators::GridShape shape;
    shape.rows = rows;
    shape.cols = rows;
    shape.size[0] = size;
    shape.size[1] = size;
    geo::generators::buildGrid(d, shape, nullptr);
}

// Serves the caches of up to four inputs; an input without geometry has none.
class GeoHost : public GeoContext {
public:
    // The input must be 0 to 3, as it indexes the array directly. Setting an input again replaces
    // its cache. The host owns the caches, so it has to outlive the runs that read them.
    void setInput(int input, const geo::Detail* detail) {
        caches_[static_cast<size_t>(input)] = rt::makeInputCache(detail);
    }

    // Always null, so a call under test gets its geometry only through inputCache.
    const geo::Detail* inputDetail(int) override { return nullptr; }
    // Out of range numbers give null, the same answer as an input that was never set, so tests can
    // pass bad input numbers on purpose.
    InputCache* inputCache(int input) override {
        return input >= 0 && input < 4 ? caches_[static_cast<size_t>(input)].get() : nullptr;
    }
    int32_t intValue(int) override { return 0; }
    bool channelValue(const char*, size_t, double*, int) override { return false; }
    bool channelString(const char*, size_t, std::string&) override { return false; }
    bool rampValue(const char*, size_t, float*, int, float) override { return false; }
    void addMessage(uint8_t, const char*, size_t) override {}

private:
    std::array<TrackedPtr<InputCache>, 4> caches_;
};

// One call of fn over the operands; every lane starts with the operand's
// value, and set* give single lanes their own.
class GeoRig {
public:
    // Gives each operand its registers in order, starting at 1, and builds a program of one call
    // and an end. An absent operand gets -1 and takes up no register. For example, an operand of
    // three registers, an absent one and an operand of one register get 1, -1 and 4, and
    // registerCount becomes 5. The context pointer is not owned.
    GeoRig(RuntimeFn fn, int32_t cls, const std::vector<Operand>& operands, GeoContext* context,
           std::string name = {}, bool nameIsOperand = false)
        : builder_(1) {
        int32_t next = 1;
        std::vector<Type> types;
        for (const Operand& o : operands) {
            regs_.push_back(o.absent ? -1 : next);
            types.push_back(o.type);
            // The minimum of 1 keeps a type for which registersOf gives 0 from sharing its
            // register with the next operand.
            next += o.absent ? 0 : std::max(registersOf(o.type), 1);
        }
        builder_.program().registerCount = next;
        builder_.call(fn, regs_, types, cls);
        builder_.program().calls.back().name = std::move(name);
        builder_.program().calls.back().nameIsOperand = nameIsOperand ? 1 : 0;
        builder_.end();
        // The program is complete by now, register count included. Start values can be written
        // only after this, because the registers belong to the executor.
        ex_ = std::make_unique<Executor>(builder_.program(), context);
        for (size_t k = 0; k < operands.size(); ++k) {
            const Operand& o = operands[k];
            if (o.absent) {
                continue;
            }
            // A string register holds an index into the executor's string table, so the text is
            // added once and all lanes share that index.
            if (o.type == kStringT) {
                std::fill_n(ex_->reg(regs_[k]), Executor::kLanes,
                            static_cast<uint32_t>(ex_->addString(o.text)));
                continue;
            }
            // Each word fills one register across all lanes. An operand must not have more words
            // than its type has registers, or the extra ones would overwrite the next operand.
            for (size_t c = 0; c < o.words.size(); ++c) {
                std::fill_n(ex_->reg(regs_[k] + static_cast<int32_t>(c)), Executor::kLanes, o.words[c]);
            }
        }
    }

    // The setters take the operand's position in the constructor's list, not its register, and
    // must be called before run. They must not name an absent operand, whose register is -1.
    void setInt(size_t operand, int lane, int32_t value, int component = 0) {
        ex_->reg(regs_[operand] + component)[lane] = static_cast<uint32_t>(value);
    }
    // Registers hold raw 32-bit words, so the float's bits are stored and not its rounded value.
    void setFloat(size_t operand, int lane, float value, int component = 0) {
        ex_->reg(regs_[operand] + component)[lane] = std::bit_cast<uint32_t>(value);
    }
    void setString(size_t operand, int lane, const std::string& text) {
        ex_->reg(regs_[operand])[lane] = static_cast<uint32_t>(ex_->addString(text));
    }

    Executor& run(int lanes = 1) {
        ex_->run(lanes);
        return *ex_;
    }

    // Reads an operand after the run, and the typed readers below build on it. A call's result is
    // read the same way, through the operand that it writes.
    uint32_t word(size_t operand, int lane = 0, int component = 0) const {
        return ex_->reg(regs_[operand] + component)[lane];
    }
    int32_t integer(size_t operand, int lane = 0, int component = 0) const {
        return static_cast<int32_t>(word(operand, lane, component));
    }
    float number(size_t operand, int lane = 0, int component = 0) const {
        return std::bit_cast<float>(word(operand, lane, component));
    }
    // Returns a copy, so the text stays valid whatever later happens to the executor's table.
    std::string string(size_t operand, int lane = 0) const {
        const TrackedString& s = ex_->strings.get(integer(operand, lane));
        return std::string(s.data(), s.size());
    }
    bool validArray(size_t operand, int lane = 0) const {
        return ex_->array(integer(operand, lane)) != nullptr;
    }
    // An invalid array index gives an empty vector, just as an empty array does. Use validArray
    // where the difference matters.
    std::vector<int32_t> ints(size_t operand, int lane = 0) const {
        const ArraySlot* slot = ex_->array(integer(operand, lane));
        std::vector<int32_t> out;
        if (slot) {
            for (const uint32_t w : *slot) {
                out.push_back(static_cast<int32_t>(w));
            }
        }
        return out;
    }
    // Takes the words through ints and turns the same bits back into floats; no number is
    // converted on the way.
    std::vector<float> floats(size_t operand, int lane = 0) const {
        std::vector<float> out;
        for (const int32_t w : ints(operand, lane)) {
            out.push_back(std::bit_cast<float>(w));
        }
        return out;
    }
    Executor& ex() { return *ex_; }

private:
    // Declared before ex_, so the program is destroyed after the executor that was built from it.
    ProgramBuilder builder_;
    std::unique_ptr<Executor> ex_;
    std::vector<int32_t> regs_;
};

}  // namespace zv::wrangle::testing
