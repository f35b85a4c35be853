#pragma once

// The Wavefront OBJ reader: "v" points (with "Cd" when colours are given),
// "f"/"fo" polygons and "l" polylines, and "vt"/"vn" values as "uv" and "N",
// on points when every point has one value and on vertices otherwise. The
// file is parsed into flat lists first; the container is replaced only when
// the whole file parsed and every index checked.

#include <string_view>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::io {
struct ObjData;
}

namespace zv::geo {

// The reader's working lists, kept with their capacity from one read to the
// next until released.
class ObjReadBuffers {
public:
    ObjReadBuffers();
    ~ObjReadBuffers();
    ObjReadBuffers(const ObjReadBuffers&) = delete;
    ObjReadBuffers& operator=(const ObjReadBuffers&) = delete;

    // Frees the lists; the holder makes fresh ones on its next use.
    void release();
    // The lists, made empty first when the holder has none.
    io::ObjData* impl();

private:
    TrackedPtr<io::ObjData> data_;
};

// Reads the file at path into detail; anything but a regular file is not
// read ("Unable to read file"). Null on success, else a static message ("Unable to open file",
// "Unable to read file", "Invalid number in OBJ file", "Invalid vertex index
// in OBJ file", "OBJ file is too large", "Vertex index out of range in OBJ
// file"), detail then unchanged. With null buffers the call uses lists of
// its own. Throws CookError kCookInterrupted when the stop is requested
// while the file is parsed (looked at between its chunks), detail unchanged.
const char* readObj(std::string_view path, Detail& detail, ObjReadBuffers* buffers,
                    const CookStop& stop = {});

}  // namespace zv::geo
