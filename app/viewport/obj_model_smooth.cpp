// Normal smoothing and duplicate merging of a loaded model: the indexed triangles are split into
// corners, corners are assigned a representative, and the representatives become the vertices.
#include <cmath>

#include "viewport/obj_model.h"

namespace zorvan3DView {

// The strict order a multimap needs: equal coordinates pass the decision to the next axis, so (1,
// 2, 3) comes before (1, 2, 4). Equal positions are less in neither direction and count as one
// key.
bool ObjModel::PositionLess::operator()(const Vector3<float>& a, const Vector3<float>& b) const {
    if (a.x < b.x) {
        return true;
    }
    if (b.x < a.x) {
        return false;
    }
    if (a.y < b.y) {
        return true;
    }
    if (b.y < a.y) {
        return false;
    }
    return a.z < b.z;
}

// Checks the sizes that the passes index by: whole triangles, whole positions, one normal per
// vertex and one face normal per triangle. An empty model passes and stays empty.
bool ObjModel::passable() const {
    return indices_.size() % 3 == 0 && vertices_.size() % 3 == 0 && normals_.size() == vertices_.size() &&
           faceNormals_.size() == indices_.size() / 3;
}

void ObjModel::clearSplit() {
    splitVertices_.clear();
    splitNormals_.clear();
    splitTexCoords_.clear();
    positionMap_.clear();
    cornerMap_.clear();
}

void ObjModel::smoothNormals(float angle) {
    if (!passable()) {
        return;
    }
    clearSplit();
    splitFaces();
    // Corner c belongs to triangle c / 3, so corners 3, 4 and 5 start with the normal of face 1.
    // Corners that averaging does not touch keep this flat normal.
    for (size_t c = 0; c < splitNormals_.size(); ++c) {
        splitNormals_[c] = faceNormals_[c / 3];
    }
    averageNormals(angle);
    joinFaces();
    clearSplit();
    // Swapping with an empty vector also gives the memory back, which clear() would not promise.
    std::vector<float>().swap(interleavedVertices_);
    interleavedStride_ = 0;
}

void ObjModel::removeDuplicates() {
    if (!passable()) {
        return;
    }
    clearSplit();
    splitFaces();
    findDuplicates();
    joinFaces();
    clearSplit();
    std::vector<float>().swap(interleavedVertices_);
    interleavedStride_ = 0;
}

void ObjModel::splitFaces() {
    const bool withTexCoords = hasTexCoordPerVertex();
    splitVertices_.reserve(indices_.size());
    splitNormals_.reserve(indices_.size());
    if (withTexCoords) {
        splitTexCoords_.reserve(indices_.size());
    }
    for (size_t c = 0; c < indices_.size(); ++c) {
        const size_t i = indices_[c];
        const Vector3<float> position{vertices_[3 * i], vertices_[3 * i + 1], vertices_[3 * i + 2]};
        splitVertices_.push_back(position);
        // A multimap keeps equal keys in insertion order, so the rising c is what puts each
        // position's corners in increasing order.
        positionMap_.emplace(position, static_cast<uint32_t>(c));
        splitNormals_.push_back({normals_[3 * i], normals_[3 * i + 1], normals_[3 * i + 2]});
        if (withTexCoords) {
            splitTexCoords_.push_back({texCoords_[2 * i], texCoords_[2 * i + 1]});
        }
    }
}

std::vector<std::vector<uint32_t>> ObjModel::cornersByPosition() const {
    std::vector<std::vector<uint32_t>> classes;
    const Vector3<float>* previous = nullptr;
    for (const auto& [position, corner] : positionMap_) {
        // Equal positions are neighbours in the ordered map, so a change from the previous key is
        // enough to start a new list.
        if (previous == nullptr || !(position == *previous)) {
            classes.emplace_back();
        }
        classes.back().push_back(corner);
        previous = &position;
    }
    return classes;
}

void ObjModel::averageNormals(float angle) {
    // An angle of 60 degrees gives about 0.5. The test below is strict, so a dot product equal to
    // the threshold does not join.
    const float threshold = std::cos(angle * static_cast<float>(3.141592 / 180.0));
    const std::vector<std::vector<uint32_t>> classes = cornersByPosition();
    cornerMap_.clear();
    for (uint32_t c = 0; c < splitVertices_.size(); ++c) {
        cornerMap_.emplace(c, c);
    }
    for (const std::vector<uint32_t>& corners : classes) {
        // The lowest corner stands for the position. The others are compared with its face alone,
        // not with the running sum, so joining does not depend on what was added before.
        const uint32_t d = corners.front();
        const Vector3<float> f = faceNormals_[d / 3];
        Vector3<float> sum = f;
        for (size_t k = 1; k < corners.size(); ++k) {
            const uint32_t h = corners[k];
            const Vector3<float>& other = faceNormals_[h / 3];
            if (f.dot(other) > threshold) {
                cornerMap_[h] = d;
                sum += other;
            }
        }
        // Opposed normals can cancel out; a sum close to zero is kept as it is instead of being
        // divided by a tiny length.
        splitNormals_[d] = sum.lengthSquared() >= 0.00001f ? sum / sum.length() : sum;
    }
}

void ObjModel::findDuplicates() {
    const std::vector<std::vector<uint32_t>> classes = cornersByPosition();
    cornerMap_.clear();
    for (uint32_t c = 0; c < splitVertices_.size(); ++c) {
        cornerMap_.emplace(c, c);
    }
    const bool withTexCoords = splitTexCoords_.size() == splitVertices_.size();
    for (const std::vector<uint32_t>& corners : classes) {
        for (size_t a = 0; a < corners.size(); ++a) {
            for (size_t b = a + 1; b < corners.size(); ++b) {
                const uint32_t ca = corners[a];
                const uint32_t cb = corners[b];
                if (!(splitNormals_[ca] == splitNormals_[cb])) {
                    continue;
                }
                if (withTexCoords && !(splitTexCoords_[ca].x == splitTexCoords_[cb].x &&
                                       splitTexCoords_[ca].y == splitTexCoords_[cb].y)) {
                    continue;
                }
                // The first match wins. If corners 2, 7 and 9 are equal, 7 and 9 both map to 2,
                // and the later pair of 7 and 9 changes nothing. This avoids chains, which
                // joinFaces would not follow.
                uint32_t& target = cornerMap_[cb];
                if (target == cb) {
                    target = ca;
                }
            }
        }
    }
}

// Writes one index per corner in the old corner order, so the face normals and the groups' index
// ranges still fit afterwards.
void ObjModel::joinFaces() {
    const bool withTexCoords = splitTexCoords_.size() == splitVertices_.size();
    vertices_.clear();
    normals_.clear();
    texCoords_.clear();
    indices_.clear();
    std::vector<uint32_t> vertexOf(splitVertices_.size(), 0);
    for (uint32_t i = 0; i < splitVertices_.size(); ++i) {
        const auto found = cornerMap_.find(i);
        const uint32_t r = found == cornerMap_.end() ? i : found->second;
        // A corner maps only to itself or a lower one, so vertexOf[r] is already filled in here.
        if (r != i) {
            indices_.push_back(vertexOf[r]);
            continue;
        }
        const Vector3<float>& p = splitVertices_[i];
        const Vector3<float>& n = splitNormals_[i];
        vertices_.insert(vertices_.end(), {p.x, p.y, p.z});
        normals_.insert(normals_.end(), {n.x, n.y, n.z});
        if (withTexCoords) {
            texCoords_.insert(texCoords_.end(), {splitTexCoords_[i].x, splitTexCoords_[i].y});
        }
        vertexOf[i] = static_cast<uint32_t>(vertices_.size() / 3 - 1);
        indices_.push_back(vertexOf[i]);
    }
}

}  // namespace zorvan3DView
