// OBJ files: read a file into a container; one that reads must give sound
// topology (every vertex on an existing point, primitive runs inside the
// vertex table), and reading it again with the same working lists must give
// the same counts. A refused file leaves the container as it was.

#include <cstddef>
#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "fail.h"
#include "geo/io/obj_reader.h"
#include "memory_file.h"

namespace {

using fuzz::fail;

void checkTopology(const zv::geo::Detail& d) {
    const int64_t points = d.pointCount();
    const int64_t vertices = d.vertexCount();
    for (int64_t v = 0; v < vertices; ++v) {
        const int64_t p = d.vertexPoint.get(v, 0);
        if (p < 0 || p >= points) {
            fail("a vertex names a point that does not exist");
        }
    }
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        const zv::geo::PrimitiveInfo info = d.primitiveInfo(prim);
        if (info.start < 0 || info.vertexCount < 0 || info.start + info.vertexCount > vertices) {
            fail("a primitive reaches past the vertex table");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zv::StringsTable strings;
    static zv::geo::ObjReadBuffers buffers;
    const MemoryFile file(data, size);
    zv::geo::Detail detail(&strings);
    detail.setPointCount(1);
    if (zv::geo::readObj(file.path(), detail, &buffers)) {
        if (detail.pointCount() != 1 || detail.vertexCount() != 0) {
            fail("a refused file changed the container");
        }
        return 0;
    }
    checkTopology(detail);
    zv::geo::Detail again(&strings);
    if (zv::geo::readObj(file.path(), again, &buffers)) {
        fail("a file that read once is refused the second time");
    }
    if (again.pointCount() != detail.pointCount() || again.vertexCount() != detail.vertexCount() ||
        again.primitiveCount() != detail.primitiveCount()) {
        fail("a second read gives other counts");
    }
    return 0;
}
