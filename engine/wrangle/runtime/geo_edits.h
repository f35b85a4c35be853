// The geometry edits that one run of a program asks for, logged per lane
// while the batch runs and applied by the host afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "core/memory_tracker.h"

namespace zv::wrangle {

struct GeoEdits {
    enum class Mode : uint8_t { Set = 0, Add = 1, Min = 2, Max = 3, Multiply = 4, Toggle = 5, Append = 6 };

    struct Write {
        int32_t lane = 0;
        uint8_t owner = 0;  // geometry owner: 0 point, 1 vertex, 2 primitive, 3 detail
        uint8_t mode = 0;   // a Mode
        uint8_t isGroup = 0;
        uint8_t baseType = 0;
        uint8_t arrayFlag = 0;
        int32_t nameIndex = 0;
        int32_t element = 0;
        int32_t vertex = -1;
        int32_t valueOffset = 0;  // into stringValues for a string, else into values
    };
    struct AttribAdd {
        uint8_t owner = 0;
        uint16_t type = 0;
        int32_t nameIndex = 0;
        int32_t valueOffset = 0;
    };
    struct PointAdd {
        int32_t lane = 0;
        int32_t sourcePoint = -1;
        float position[3] = {0.0f, 0.0f, 0.0f};
    };
    struct PrimAdd {
        int32_t lane = 0;
        uint8_t closed = 0;
    };
    struct VertexAdd {
        int32_t lane = 0;
        int32_t prim = 0;
        int32_t point = 0;
    };
    struct Removal {
        int32_t lane = 0;
        uint8_t owner = 0;
        uint8_t withConnected = 0;
        int32_t element = 0;
    };

    TrackedVector<Write> writes;
    TrackedVector<AttribAdd> attribAdds;
    TrackedVector<uint32_t> values;
    TrackedVector<TrackedString> stringValues;
    TrackedVector<TrackedString> names;
    TrackedVector<PointAdd> pointAdds;
    TrackedVector<PrimAdd> primAdds;
    TrackedVector<VertexAdd> vertexAdds;
    TrackedVector<Removal> removals;
    // Elements a lane has added since the last clear, of a kind: 0 points,
    // 1 primitives, 2 vertices.
    int32_t added(int kind, int lane) const { return added_[kind][lane]; }
    // The counter of a lane that adds an element of a kind.
    int32_t& addedCount(int kind, int lane) {
        counted_ = true;
        return added_[kind][lane];
    }

    // Empties every list (keeping its capacity) and zeroes the counters.
    void clear();
    // The index of name in names, appended when it is new. Names appended
    // to the list directly are found too.
    int32_t nameIndex(std::string_view name);

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using NameIds = std::unordered_map<TrackedString, int32_t, NameHash, std::equal_to<>,
                                       TrackingAllocator<std::pair<const TrackedString, int32_t>>>;

    // The first index of each of names[0, indexed_).
    NameIds nameIds_;
    size_t indexed_ = 0;
    int32_t added_[3][1024] = {};
    // Whether a counter may be non-zero: clear zeroes them only then.
    bool counted_ = false;
};

// Geometry owner of an element class (0 point, 1 primitive, 2 vertex, 3 detail).
uint8_t ownerOfClass(int32_t cls);

}  // namespace zv::wrangle
