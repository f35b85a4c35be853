/*
 * Expands the polygons of a part into separate vertices per face corner, plus index lists for
 * triangles, outline edges, lines and single points. fetchMesh reads the topology and picks the
 * fallback material, then buildFaces walks the faces once with a running offset into the vertex
 * list. When materials are in play, triangles are first collected per material and joined at the
 * end, so that each material owns one contiguous index range. Normals missing from the input are
 * computed per face, and centroids and normal lines are gathered on the same walk.
 */
#include <QHash>
#include <algorithm>
#include <cmath>

#include "viewport/gl_object.h"
#include "viewport/triangulate.h"

namespace zorvan3DView {

namespace {

// Holds the triangles of one material while the faces are still being visited. Faces of different
// materials can alternate, so their ranges in data.triangles are not known until the walk ends.
struct BatchBuild {
    QString name;
    std::vector<unsigned> indices;
    std::vector<GLObject::BatchFace> faces;
};

}  // namespace

void GLObject::fetchMesh(int node, const ZV_PartInfo& part, const std::vector<float>& positions,
                         const Attr& n, const Attr& cd, const Attr& alpha, const Attr& uv,
                         const QString& defaultMaterial, PartData& data) {
    // buildFaces relies on positions not being empty, because it replaces bad point numbers with
    // point 0.
    if (part.faceCount <= 0 || part.vertexCount <= 0 || positions.empty()) {
        return;
    }
    std::vector<int> counts(static_cast<size_t>(part.faceCount));
    std::vector<int> vertexList(static_cast<size_t>(part.vertexCount));
    if (zvGetFaceCounts(m_sessionId, node, part.id, counts.data(), 0, part.faceCount) != ZV_RESULT_SUCCESS ||
        zvGetVertexList(m_sessionId, node, part.id, vertexList.data(), 0, part.vertexCount) !=
            ZV_RESULT_SUCCESS) {
        return;
    }
    const std::vector<QString> primitiveMaterials = readMaterialPaths(node, part.id, ZV_ATTROWNER_PRIM);
    QString partMaterial = defaultMaterial;
    // Part 0 keeps the default material. Other parts may override it with their own detail
    // attribute.
    if (part.id != 0) {
        const std::vector<QString> detail = readMaterialPaths(node, part.id, ZV_ATTROWNER_DETAIL);
        if (!detail.empty()) {
            partMaterial = detail.front();
        }
    }
    buildFaces(counts, vertexList, positions, n, cd, alpha, uv, primitiveMaterials, partMaterial, data);
}

void GLObject::buildFaces(const std::vector<int>& counts, const std::vector<int>& vertexList,
                          const std::vector<float>& positions, const Attr& n, const Attr& cd,
                          const Attr& alpha, const Attr& uv, const std::vector<QString>& primitiveMaterials,
                          const QString& partMaterial, PartData& data) {
    // Without any material name the triangles go straight into data.triangles and data.batches
    // stays empty.
    const bool batching = !primitiveMaterials.empty() || !partMaterial.isEmpty();
    const int64_t pointCount = static_cast<int64_t>(positions.size() / 3);
    const int64_t vertexCount = static_cast<int64_t>(vertexList.size());
    std::vector<BatchBuild> batches;
    QHash<QString, size_t> batchOfName;
    size_t cornerCount = 0;
    size_t triangleCount = 0;
    for (int count : counts) {
        if (count >= 3) {
            cornerCount += static_cast<size_t>(count);
            // A polygon of n corners splits into n - 2 triangles, so a quad reserves 6 indices.
            // These sizes only save reallocations.
            triangleCount += static_cast<size_t>(count - 2);
        }
    }
    data.vertices.reserve(vertexList.size());
    data.edges.reserve(2 * cornerCount);
    data.triangles.reserve(3 * triangleCount);
    if (!n.present() || n.owner == ZV_ATTROWNER_PRIM) {
        data.normalLines.reserve(2 * counts.size());
    }

    // Offset of the current face's first corner in vertexList. It is 64-bit so that adding count
    // cannot overflow, and it must advance by count for each face visited or later faces read the
    // wrong corners.
    int64_t v = 0;
    for (size_t face = 0; face < counts.size(); ++face) {
        const int count = counts[face];
        if (count <= 0) {
            continue;
        }
        // Counts that claim more corners than the list holds end the walk, and the faces built so
        // far are kept.
        if (v + count > vertexCount) {
            break;
        }
        const int primitive = static_cast<int>(face);
        // Corners are not shared between faces, since normal, colour and uv may differ at the same
        // point. The indices of this face therefore run from base to base + count - 1.
        const size_t base = data.vertices.size();
        double sum[3] = {0.0, 0.0, 0.0};
        for (int i = 0; i < count; ++i) {
            const int vertex = static_cast<int>(v + i);
            int p = vertexList[static_cast<size_t>(vertex)];
            if (p < 0 || p >= pointCount) {
                p = 0;
            }
            Vertex out{};
            std::copy(&positions[3 * static_cast<size_t>(p)], &positions[3 * static_cast<size_t>(p)] + 3,
                      out.position);
            const int ni = n.index(vertex, p, primitive);
            // A corner without a usable normal keeps the zero normal from the initialisation,
            // unless the flat normal below replaces it.
            if (ni >= 0) {
                std::copy(&n.data[static_cast<size_t>(ni) * n.tupleSize],
                          &n.data[static_cast<size_t>(ni) * n.tupleSize] + 3, out.normal);
            }
            fillColor(out.color, cd, alpha, vertex, p, primitive);
            const int ui = uv.index(vertex, p, primitive);
            if (ui >= 0) {
                out.uv[0] = uv.data[static_cast<size_t>(ui) * uv.tupleSize];
                out.uv[1] = uv.data[static_cast<size_t>(ui) * uv.tupleSize + 1];
            }
            for (int k = 0; k < 3; ++k) {
                sum[k] += out.position[k];
            }
            data.vertices.push_back(out);
        }

        float flat[3] = {0.0f, 0.0f, 0.0f};
        // Newell's method sums over all edges, so it also copes with concave or slightly bent
        // polygons. The result is negated below, which makes it point against the right-hand rule:
        // corners (0,0,0), (1,0,0), (0,0,1) sum to ny = -1 and give the normal (0, 1, 0).
        if (count >= 3 && !n.present()) {
            double nx = 0.0, ny = 0.0, nz = 0.0;
            for (int i = 0; i < count; ++i) {
                const float* a = data.vertices[base + static_cast<size_t>(i)].position;
                const float* b = data.vertices[base + static_cast<size_t>((i + 1) % count)].position;
                nx += (static_cast<double>(a[1]) - b[1]) * (static_cast<double>(a[2]) + b[2]);
                ny += (static_cast<double>(a[2]) - b[2]) * (static_cast<double>(a[0]) + b[0]);
                nz += (static_cast<double>(a[0]) - b[0]) * (static_cast<double>(a[1]) + b[1]);
            }
            const double lengthSquared = nx * nx + ny * ny + nz * nz;
            // A face with no area keeps flat at zero, and addNormal then draws no line for it.
            if (lengthSquared > 0.0) {
                const double length = std::sqrt(lengthSquared);
                flat[0] = static_cast<float>(-nx / length);
                flat[1] = static_cast<float>(-ny / length);
                flat[2] = static_cast<float>(-nz / length);
                for (int i = 0; i < count; ++i) {
                    std::copy(flat, flat + 3, data.vertices[base + static_cast<size_t>(i)].normal);
                }
            }
        }
        const float centroid[3] = {static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                                   static_cast<float>(sum[2] / count)};
        const unsigned first = static_cast<unsigned>(base);

        if (count == 2) {
            data.lines.push_back(first);
            data.lines.push_back(first + 1);
        } else if (count == 1) {
            data.pointIndices.push_back(first);
        } else {
            std::vector<unsigned>* target = &data.triangles;
            BatchBuild* batch = nullptr;
            if (batching) {
                // The primitive's own material comes first, then the part's. The name may still be
                // empty, in which case those triangles form an unnamed batch.
                const QString& name = face < primitiveMaterials.size() && !primitiveMaterials[face].isEmpty()
                                          ? primitiveMaterials[face]
                                          : partMaterial;
                auto found = batchOfName.constFind(name);
                if (found == batchOfName.constEnd()) {
                    found = batchOfName.insert(name, batches.size());
                    batches.push_back(BatchBuild{name, {}, {}});
                }
                // The pointer is taken after the push_back above, which may move the vector's
                // elements. It is not kept beyond this face.
                batch = &batches[found.value()];
                target = &batch->indices;
            }
            const size_t before = target->size();
            // The cast treats the vertices as plain floats, with the 12 matching position 3,
            // normal 3, colour 4 and uv 2. A change to the Vertex layout has to be carried over
            // here.
            triangulatePolygon(reinterpret_cast<const float*>(&data.vertices[base]), 12, count, first,
                               *target);
            const size_t added = target->size() - before;
            // Face records are kept only for named materials and for polygons that produced
            // triangles.
            if (batch != nullptr && !batch->name.isEmpty() && added > 0) {
                BatchFace batchFace;
                // Relative to this batch for now. The closing loop shifts it to a position in
                // data.triangles.
                batchFace.first = static_cast<int>(before);
                batchFace.count = static_cast<int>(added);
                std::copy(centroid, centroid + 3, batchFace.centroid);
                if (uv.present()) {
                    // The uv bounds start from the first corner, not from zero, so a face lying
                    // entirely away from the origin gets a tight box.
                    const float* first = data.vertices[base].uv;
                    std::copy(first, first + 2, batchFace.uvMin);
                    std::copy(first, first + 2, batchFace.uvMax);
                    for (int i = 1; i < count; ++i) {
                        const float* t = data.vertices[base + static_cast<size_t>(i)].uv;
                        for (int c = 0; c < 2; ++c) {
                            batchFace.uvMin[c] = std::min(batchFace.uvMin[c], t[c]);
                            batchFace.uvMax[c] = std::max(batchFace.uvMax[c], t[c]);
                        }
                    }
                }
                batch->faces.push_back(batchFace);
            }
            for (int j = 0; j < count; ++j) {
                data.edges.push_back(first + static_cast<unsigned>(j));
                // The modulo closes the outline: four corners from index 8 give 8-9, 9-10, 10-11
                // and 11-8.
                data.edges.push_back(first + static_cast<unsigned>((j + 1) % count));
            }
        }
        m_primitiveCentroids.insert(m_primitiveCentroids.end(), centroid, centroid + 3);

        // Primitive and computed normals start at the centroid, vertex normals at their corner.
        // Point normals are left to fetchPart, which would otherwise draw them a second time.
        if (n.owner == ZV_ATTROWNER_PRIM) {
            const int ni = n.index(-1, -1, primitive);
            if (ni >= 0) {
                addNormal(data.normalLines, centroid, &n.data[static_cast<size_t>(ni) * n.tupleSize]);
            }
        } else if (n.owner == ZV_ATTROWNER_VERTEX) {
            for (int i = 0; i < count; ++i) {
                const int ni = n.index(static_cast<int>(v + i), -1, -1);
                if (ni >= 0) {
                    addNormal(data.normalLines, data.vertices[base + static_cast<size_t>(i)].position,
                              &n.data[static_cast<size_t>(ni) * n.tupleSize]);
                }
            }
        } else if (!n.present() && count >= 3) {
            addNormal(data.normalLines, centroid, flat);
        }
        v += count;
    }

    // Joins the batches in order of first use. With 6 indices in the first and 3 in the second,
    // the second starts at 6, and its face records move up by 6 to match.
    for (BatchBuild& batch : batches) {
        if (batch.indices.empty()) {
            continue;
        }
        MaterialBatch out;
        out.material = batch.name;
        out.first = static_cast<int>(data.triangles.size());
        out.count = static_cast<int>(batch.indices.size());
        out.faces = std::move(batch.faces);
        for (BatchFace& f : out.faces) {
            f.first += out.first;
        }
        data.triangles.insert(data.triangles.end(), batch.indices.begin(), batch.indices.end());
        data.batches.push_back(std::move(out));
    }
    data.hasVertices = !data.vertices.empty();
    // Uvs matter only for filled faces, so a part made of lines or points reports none.
    data.hasUV = !data.triangles.empty() && uv.present();
}

}  // namespace zorvan3DView
