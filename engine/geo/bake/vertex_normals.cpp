/*
 * Picks one source of normals for the whole geometry and fills a flat array of three floats per
 * vertex from it. Existing normals are copied in parallel page by page; computing them is the
 * fallback.
 */
#include "geo/bake/vertex_normals.h"

#include "core/page_attribute.h"

namespace zv::geo::bake {

namespace {

// An attribute that is a string or has fewer than three components counts as absent, so the next
// source gets its turn.
const Attribute* usableNormals(const Detail& geometry, AttributeOwner owner) {
    const Attribute* n = geometry.findAttribute(owner, "N");
    return n && n->storage != Storage::String && n->tupleSize >= 3 ? n : nullptr;
}

}  // namespace

void gatherVertexNormals(const Detail& geometry, TrackedVector<float>& out, normals::NormalScratch& scratch,
                         bool compute) {
    const int64_t vertices = geometry.vertexCount();
    out.assign(static_cast<size_t>(3 * vertices), 0.0f);
    const Attribute* onVertices = usableNormals(geometry, AttributeOwner::Vertex);
    const Attribute* onPoints = onVertices ? nullptr : usableNormals(geometry, AttributeOwner::Point);
    if (onVertices || onPoints) {
        parallelForPages(vertices, [&](int64_t first, int64_t last) {
            for (int64_t v = first; v < last; ++v) {
                // Vertices that share a point read the same element and so get equal normals.
                const int64_t element = onVertices ? v : geometry.vertexPoint.get(v, 0);
                for (int k = 0; k < 3; ++k) {
                    const Attribute& n = onVertices ? *onVertices : *onPoints;
                    out[static_cast<size_t>(3 * v + k)] = static_cast<float>(n.getAsDouble(element, k));
                }
            }
        });
        return;
    }
    if (compute) {
        normals::computeVertexNormals(geometry, normals::kWeightUniform, 30.0, out, scratch);
    }
}

}  // namespace zv::geo::bake
