/*
 * Checks which source gatherVertexNormals uses for a triangle whose N attributes vary in owner,
 * storage and size. A usable vertex attribute goes before a point one, and computing from the
 * geometry is the last resort, done on request.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/bake/bake_test_mesh.h"
#include "geo/bake/vertex_normals.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;

struct NormalSource {
    const char* name;
    AttributeOwner owner;
    Storage storage;
    int64_t size;
};

TEST(BakeVertexNormals, TakeTheFirstUsableSource) {
    struct Case {
        const char* name;
        std::vector<NormalSource> sources;
        bool compute;
        std::vector<float> first;  // vertex 0
    };
    // The triangle runs counterclockwise seen from +z, which faces -z here, hence the computed (0,
    // 0, -1). An unusable attribute does not end the search: the string one on vertices gives way
    // to the point one. Of four components the first three are taken, and with no source at all
    // the result is zero.
    const std::vector<Case> cases = {
        {"none, not computed", {}, false, {0, 0, 0}},
        {"none, computed", {}, true, {0, 0, -1}},
        {"point", {{"N", AttributeOwner::Point, Storage::Double, 3}}, false, {0.5f, 2, 3}},
        {"vertex before point",
         {{"N", AttributeOwner::Point, Storage::Double, 3}, {"N", AttributeOwner::Vertex, Storage::Float, 4}},
         false,
         {1.5f, 2, 3}},
        {"string vertex skipped",
         {{"N", AttributeOwner::Point, Storage::Float, 3}, {"N", AttributeOwner::Vertex, Storage::String, 3}},
         true,
         {0.5f, 2, 3}},
        {"two components are not enough",
         {{"N", AttributeOwner::Point, Storage::Float, 2}},
         false,
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringsTable strings;
        geo::Detail d(&strings);
        bake_test::setMesh(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
        for (const NormalSource& s : c.sources) {
            const double defaults[] = {1, 2, 3, 4};
            geo::Attribute* n = d.addAttribute(s.owner, s.name, s.storage, s.size, 4, defaults);
            if (s.storage != Storage::String) {
                // The first component marks the source: 0.5 means point, 1.5 means vertex. The
                // other two keep their defaults 2 and 3.
                n->setFromDouble(0, 0, s.owner == AttributeOwner::Point ? 0.5 : 1.5);
            }
        }
        // Starts with the wrong size and stale values, so the call has to resize to 3 vertices * 3
        // floats and overwrite them, even when the answer is zeros.
        TrackedVector<float> out{7, 7};
        geo::normals::NormalScratch scratch;
        geo::bake::gatherVertexNormals(d, out, scratch, c.compute);
        ASSERT_EQ(out.size(), 9u);
        EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 3), c.first);
    }
}

}  // namespace
}  // namespace zv
