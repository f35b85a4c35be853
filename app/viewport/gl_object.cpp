/*
 * Gathers the geometry of the display nodes on the CPU and leaves it marked for upload. setNodes
 * replaces the whole content: it fetches the parts of each node, finds the world matrix with
 * objectMatrix, and derives the bounds from the moved points. Material changes are only flagged
 * here, separately from geometry.
 */
#include "viewport/gl_object.h"

#include <QOpenGLShaderProgram>
#include <algorithm>
#include <optional>

#include "engine/capi.h"

namespace zorvan3DView {

namespace {

void setIdentity(float* m) {
    for (int i = 0; i < 16; ++i) {
        // In a 4 by 4 matrix the diagonal lies at indices 0, 5, 10 and 15.
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

// Moves the x y z triples of values from index first on by the column-order matrix m.
void transformTriples(std::vector<float>& values, size_t first, const float* m) {
    for (size_t i = first; i + 2 < values.size(); i += 3) {
        // The copies are needed because the writes below overwrite the inputs.
        const float x = values[i], y = values[i + 1], z = values[i + 2];
        values[i] = m[0] * x + m[4] * y + m[8] * z + m[12];
        values[i + 1] = m[1] * x + m[5] * y + m[9] * z + m[13];
        values[i + 2] = m[2] * x + m[6] * y + m[10] * z + m[14];
    }
}

}  // namespace

GLObject::GLObject(unsigned sessionId) : m_sessionId(sessionId) {}

void GLObject::setNode(int node) {
    setNodes({node});
}

void GLObject::setNodes(const std::vector<int>& nodes) {
    m_parts.clear();
    m_pointPositions.clear();
    m_primitiveCentroids.clear();
    for (int node : nodes) {
        if (node == -1) {
            continue;
        }
        const std::vector<ZV_PartInfo> parts = CApi(m_sessionId).parts(node);
        if (parts.empty()) {
            continue;
        }
        // The first detail material of part 0 serves as the default for every part of the node;
        // without one it is an empty string.
        const std::vector<QString> paths = readMaterialPaths(node, 0, ZV_ATTROWNER_DETAIL);
        const QString defaultMaterial = paths.empty() ? QString() : paths.front();
        // These sizes mark where this node's data starts. Only what is appended after them gets
        // its matrix, so points of earlier nodes are not moved a second time.
        const size_t firstPart = m_parts.size();
        const size_t firstPosition = m_pointPositions.size();
        const size_t firstCentroid = m_primitiveCentroids.size();
        for (const ZV_PartInfo& part : parts) {
            fetchPart(node, part, defaultMaterial);
        }
        float matrix[16];
        objectMatrix(node, matrix);
        for (size_t i = firstPart; i < m_parts.size(); ++i) {
            std::copy(matrix, matrix + 16, m_parts[i].matrix);
        }
        transformTriples(m_pointPositions, firstPosition, matrix);
        transformTriples(m_primitiveCentroids, firstCentroid, matrix);
    }
    // Computed after the loop, when all points are in world space, so the box spans objects with
    // different transforms.
    m_hasBounds = !m_pointPositions.empty();
    if (m_hasBounds) {
        m_boundsMin = {m_pointPositions[0], m_pointPositions[1], m_pointPositions[2]};
        m_boundsMax = m_boundsMin;
        for (size_t i = 3; i + 2 < m_pointPositions.size(); i += 3) {
            m_boundsMin.x = std::min(m_boundsMin.x, m_pointPositions[i]);
            m_boundsMin.y = std::min(m_boundsMin.y, m_pointPositions[i + 1]);
            m_boundsMin.z = std::min(m_boundsMin.z, m_pointPositions[i + 2]);
            m_boundsMax.x = std::max(m_boundsMax.x, m_pointPositions[i]);
            m_boundsMax.y = std::max(m_boundsMax.y, m_pointPositions[i + 1]);
            m_boundsMax.z = std::max(m_boundsMax.z, m_pointPositions[i + 2]);
        }
    }
    // Set even when nothing was fetched, so an emptied scene is pending too.
    m_uploadPending = true;
}

void GLObject::setMaterials(const QHash<QString, Material>& materials) {
    m_materials = materials;
    m_materialsChanged = true;
}

// Without points it returns false and leaves min and max untouched.
bool GLObject::getBounds(zorvan3DView::Vector3<float>& min, zorvan3DView::Vector3<float>& max) const {
    if (!m_hasBounds) {
        return false;
    }
    min = m_boundsMin;
    max = m_boundsMax;
    return true;
}

// Climbs from the node through its parents to the first one of type 1 and takes its transform. The
// identity written first remains if the chain ends, a node has no info, or a transform call fails.
void GLObject::objectMatrix(int node, float* out16) const {
    setIdentity(out16);
    int current = node;
    while (current >= 0) {
        const std::optional<ZV_NodeInfo> info = CApi(m_sessionId).nodeInfo(current);
        if (!info) {
            return;
        }
        if (info->type == 1) {
            ZV_Transform transform{};
            if (zvGetObjectTransform(m_sessionId, current, -1, 5, &transform) == ZV_RESULT_SUCCESS) {
                // Converted into a local array so that a failed conversion cannot spoil the
                // identity in out16.
                float matrix[16];
                if (zvConvertTransformQuatToMatrix(m_sessionId, &transform, matrix) == ZV_RESULT_SUCCESS) {
                    std::copy(matrix, matrix + 16, out16);
                }
            }
            return;
        }
        current = info->parentId;
    }
}

}  // namespace zorvan3DView
