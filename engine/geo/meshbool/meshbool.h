#pragma once

// Mesh Booleans of two polygonal operands. Every output polygon, corner and
// point keeps its provenance in the operands; seams are the edges along
// which the operands meet.

#include <cstdint>
#include <utility>

#include "core/cook_stop.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"

namespace zv::geo {
class Detail;
}

namespace zv::geo::meshbool {

struct Input {
    const Detail* geo = nullptr;
    const ElementGroup* group = nullptr;  // primitives; null means all
    bool surface = false;                 // an open or closed sheet, not a solid
};

enum class Part : uint8_t { Union = 0, Intersect = 1, AMinusB = 2, BMinusA = 3 };

struct Options {
    TrackedVector<Part> parts;
    int detriangulate = 2;  // 0 triangles, 1 unchanged polygons, 2 all polygons rebuilt
    bool uniqueSeams = false;
    bool removeInlinePoints = true;
    double collapseLength = 0;
    CookStop stop;  // asked every so many steps of every pass, the exact kernel's own among them
};

// Up to three source elements with barycentric weights.
struct Sources {
    int index[3] = {-1, -1, -1};
    float weight[3] = {0, 0, 0};
    int count = 0;
};

struct Result {
    struct Polygon {
        int firstCorner;
        int cornerCount;
        int sourcePrim;
        uint8_t operand;
        int8_t partIndex;
        uint8_t closed;
        uint8_t reversed;
    };
    struct Corner {
        int point;
        uint8_t operand;
        uint8_t reversed;
        Sources sources;  // source vertex numbers
    };
    struct Point {
        float position[3];
        uint8_t reversedMask;  // bit 0 operand A, bit 1 operand B sources from a reversed polygon
        Sources sources[2];    // source point numbers in A, then in B
    };

    TrackedVector<Polygon> polygons;
    TrackedVector<Corner> corners;
    TrackedVector<Point> points;
    TrackedVector<std::pair<int, int>> seams;
};

// Appends one result part per entry of options.parts. False with a message
// in error when an operand cannot be used or the Boolean fails. Throws
// CookError kCookInterrupted once options.stop is requested.
bool run(const Input& a, const Input& b, const Options& options, Result& result, TrackedString& error);

}  // namespace zv::geo::meshbool
