// A Wavefront OBJ model with its MTL materials, read into flat triangle arrays for drawing:
// one vertex per distinct face corner, one index list, and groups that each cover a run of it.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "viewport/view_math.h"

namespace zorvan3DView {

extern const char* const DEFAULT_GROUP_NAME;

// The whole text of a file (or a Qt resource); empty when it cannot be opened.
QString loadMaterialFileContent(const QString& path);

struct ObjMaterial {
    std::string name;
    std::string textureName;
    std::array<float, 4> ambient{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> specular{1.0f, 1.0f, 1.0f, 1.0f};
    float shininess = 128.0f;
};

struct ObjGroup {
    std::string name;
    std::string materialName;
    int32_t materialIndex = -1;
    uint32_t indexOffset = 0;
    uint32_t indexCount = 0;
};

class ObjModel {
public:
    ObjModel();

    // Empties every array; a model that loaded once still refuses a second load.
    void init();
    // Reads an OBJ file (or resource) once, scaling positions; false with errorMessage() on failure.
    bool loadModel(const QString& path, float scale);

    void parseVertexLookup(const std::vector<std::string>& lines);
    void parseNormalLookup(const std::vector<std::string>& lines);
    void parseTexCoordLookup(const std::vector<std::string>& lines);
    // The pass over every line that is not a "v", "vn" or "vt" line.
    void parseFaces(const std::vector<std::string>& lines);
    // One pass over a whole file's lines: faces see only the lookup lines above them.
    void parseMesh(const std::vector<std::string>& lines);
    // Reads the MTL file of that name from the OBJ file's folder; false when it has no text.
    bool parseMaterial(const std::string& mtlName);
    void createGroup(const std::string& name);
    // c0 c1 ... c(n-1), n >= 4, becomes the fan c0 c1 c2, c(k+2) c(k+3) c0.
    static void convertToTriangles(std::vector<std::string>& corners);
    // Adds a triangulated face; a face that cannot be read whole is skipped.
    void addFace(const std::vector<std::string>& corners);

    int findGroup(const std::string& name) const;
    int findMaterial(const std::string& name) const;
    const ObjGroup* getGroup(int index) const;
    const ObjMaterial* getMaterial(int index) const;
    std::string getMaterialName(int group) const;
    uint32_t getIndexOffset(int group) const;
    uint32_t getIndexCount(int group) const;
    const uint32_t* getIndices(int group) const;
    // Overwrites the material that the group names with the given one.
    void setMaterial(int group, const ObjMaterial& material);

    static Vector3<float> computeFaceNormal(const Vector3<float>& a, const Vector3<float>& b,
                                            const Vector3<float>& c);
    void computeBoundingBox();
    // x y z, nx ny nz and u v per vertex as far as the arrays match; built once, on demand.
    const float* getInterleavedVertices() const;
    int buildInterleavedVertices() const;
    // The matrix is read row after row; its fourth row is not used.
    static Vector3<float> transform(const float* matrix, const Vector3<float>& p);

    // Rebuilds the indexed arrays with normals averaged over the triangles that meet at a position
    // within the crease angle (degrees), or with exactly equal vertices merged. Both empty the
    // interleaved array; a model whose arrays do not form whole triangles with one normal per
    // vertex is left as it is.
    void smoothNormals(float angle);
    void removeDuplicates();
    // The steps of both passes: corners apart, which corner shares whose vertex, corners joined.
    void splitFaces();
    void averageNormals(float angle);
    void findDuplicates();
    void joinFaces();

    const std::vector<ObjGroup>& groups() const { return groups_; }
    const std::vector<ObjMaterial>& materials() const { return materials_; }
    const std::vector<float>& vertices() const { return vertices_; }
    const std::vector<float>& normals() const { return normals_; }
    const std::vector<float>& texCoords() const { return texCoords_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<Vector3<float>>& faceNormals() const { return faceNormals_; }
    const std::vector<float>& interleavedVertices() const { return interleavedVertices_; }
    int interleavedStride() const { return interleavedStride_; }
    // minX, maxX, minY, maxY, minZ, maxZ.
    const std::array<float, 6>& boundingBox() const { return boundingBox_; }
    const std::string& directory() const { return directory_; }
    const std::string& fileName() const { return fileName_; }
    const std::string& mtlFileName() const { return mtlFileName_; }
    const std::string& errorMessage() const { return errorMessage_; }

private:
    // Orders positions by x, then y, then z.
    struct PositionLess {
        bool operator()(const Vector3<float>& a, const Vector3<float>& b) const;
    };

    bool hasTexCoordPerVertex() const { return texCoords_.size() / 2 == vertices_.size() / 3; }
    bool passable() const;
    void clearSplit();
    // The corners of every distinct position, in position order, each list increasing.
    std::vector<std::vector<uint32_t>> cornersByPosition() const;
    void handleFaceLine(const std::vector<std::string>& tokens, const std::string& line);
    void useMaterial(const std::string& name);
    void finishGroups();
    void buildInterleavedVerticesVN() const;
    void buildInterleavedVerticesVNT() const;

    int32_t currentGroup_ = -1;
    int32_t currentMaterial_ = -1;
    bool materialAssigned_ = false;
    std::vector<ObjGroup> groups_;
    std::vector<ObjMaterial> materials_;
    std::vector<float> vertices_;
    std::vector<float> normals_;
    std::vector<float> texCoords_;
    std::vector<uint32_t> indices_;
    std::vector<Vector3<float>> faceNormals_;
    mutable std::vector<float> interleavedVertices_;
    std::array<float, 6> boundingBox_{};
    mutable int32_t interleavedStride_ = 0;
    std::vector<float> vertexLookup_;
    std::vector<float> normalLookup_;
    std::vector<float> texCoordLookup_;
    std::map<std::string, uint32_t> vertexCache_;
    std::vector<Vector3<float>> splitVertices_;
    std::vector<Vector3<float>> splitNormals_;
    std::vector<Vector2<float>> splitTexCoords_;
    // Corners by position; corners of one position in increasing order.
    std::multimap<Vector3<float>, uint32_t, PositionLess> positionMap_;
    // Every corner to the corner whose vertex it takes.
    std::map<uint32_t, uint32_t> cornerMap_;
    bool loaded_ = false;
    std::string directory_;
    std::string fileName_;
    std::string mtlFileName_;
    std::string errorMessage_ = "No Error.";
};

}  // namespace zorvan3DView
