/*
 * Reads Wavefront OBJ text and its MTL materials into one indexed triangle mesh, split into groups
 * that each cover a run of the index array. Vertex, normal and texture lines first fill lookup
 * arrays; face corners then pick elements from those, and each new corner text becomes one output
 * vertex. handleFaceLine() drives that stage through currentGroup_, currentMaterial_ and
 * materialAssigned_, so the order of g, usemtl and f lines matters. loadModel() then frees the
 * lookups, scales the positions and computes the bounds, while the interleaved array is built on
 * first request.
 */
#include "viewport/obj_model.h"

#include <QFile>
#include <QIODevice>
#include <QTextStream>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "viewport/tokenizer.h"

namespace zorvan3DView {

const char* const DEFAULT_GROUP_NAME = "obj_model_default_group";

namespace {

// atof's rule without the C locale: leading blanks and a plus sign are skipped, the longest
// number at the start is read, and text that is not a number gives 0.
float parseNumber(const std::string& text) {
    const char* first = text.c_str();
    const char* last = first + text.size();
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
    // hand.
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r'))) {
        ++first;
    }
    if (first != last && *first == '+') {
        ++first;
    }
    float value = 0.0f;
    if (std::from_chars(first, last, value).ec != std::errc()) {
        return 0.0f;
    }
    return value;
}

// The leading decimal integer as std::stoi reads it; false when there is none.
bool parseIndex(const std::string& text, int& value) {
    const char* first = text.c_str();
    const char* last = first + text.size();
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r'))) {
        ++first;
    }
    if (first != last && *first == '+') {
        ++first;
    }
    // Text after the digits is ignored, so 7abc reads as 7; a number outside the range of int
    // counts as none.
    return std::from_chars(first, last, value).ec == std::errc();
}

// The element of a lookup of `tuple` floats that an OBJ index names; -1 when there is none.
int64_t lookupElement(int index, const std::vector<float>& lookup, int tuple) {
    // OBJ indices start at 1, and negative ones count back from the end: with 4 elements, 1 and -4
    // give 0 and -1 gives 3, while 0, 5 and -5 give -1.
    const int64_t count = static_cast<int64_t>(lookup.size()) / tuple;
    const int64_t element = index > 0 ? index - 1 : count + index;
    return (index == 0 || element < 0 || element >= count) ? -1 : element;
}

// A face corner read from its text: v, v/t, v//n or v/t/n, with the lookup elements it names.
struct Corner {
    int form = 0;  // 1 v, 2 v/t, 3 v//n, 4 v/t/n
    int64_t position = -1;
    int64_t texCoord = -1;
    int64_t normal = -1;
};

// Returns false for an unreadable part or an index that names no lookup element. A failed call may
// leave corner half filled, so it is used on success only.
bool readCorner(const std::string& text, const std::vector<float>& vertices,
                const std::vector<float>& texCoords, const std::vector<float>& normals, Corner& corner) {
    Tokenizer tokenizer(text, "/");
    const std::vector<std::string> parts = tokenizer.split();
    if (parts.empty() || parts.size() > 3) {
        return false;
    }
    int index = 0;
    if (!parseIndex(parts[0], index) || (corner.position = lookupElement(index, vertices, 3)) < 0) {
        return false;
    }
    if (parts.size() == 1) {
        corner.form = 1;
        return true;
    }
    if (!parseIndex(parts[1], index)) {
        return false;
    }
    if (parts.size() == 3) {
        corner.form = 4;
        corner.texCoord = lookupElement(index, texCoords, 2);
        int normal = 0;
        if (!parseIndex(parts[2], normal)) {
            return false;
        }
        corner.normal = lookupElement(normal, normals, 3);
        return corner.texCoord >= 0 && corner.normal >= 0;
    }
    // v//n and v/t both arrive here as two parts, so the double slash decides whether the second
    // number is a normal or a texture coordinate. 5//2 takes element 1 of the normals.
    if (text.find("//") != std::string::npos) {
        corner.form = 3;
        corner.normal = lookupElement(index, normals, 3);
        return corner.normal >= 0;
    }
    corner.form = 2;
    corner.texCoord = lookupElement(index, texCoords, 2);
    return corner.texCoord >= 0;
}

std::vector<std::string> splitAtSpaces(const std::string& line) {
    Tokenizer tokenizer(line, " ");
    return tokenizer.split();
}

}  // namespace

// An unopened file gives an empty string, just as an empty file does; parseMaterial() treats both
// as a failure.
QString loadMaterialFileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    QTextStream stream(&file);
    QString text = stream.readAll();
    file.close();
    return text;
}

ObjModel::ObjModel() = default;

// Swapping with an empty vector lets go of the memory, which clear() would keep. loaded_, the file
// names and errorMessage_ stay as they are.
void ObjModel::init() {
    std::vector<ObjGroup>().swap(groups_);
    std::vector<ObjMaterial>().swap(materials_);
    std::vector<float>().swap(vertices_);
    std::vector<float>().swap(normals_);
    std::vector<float>().swap(texCoords_);
    std::vector<uint32_t>().swap(indices_);
    std::vector<Vector3<float>>().swap(faceNormals_);
    std::vector<float>().swap(interleavedVertices_);
    std::vector<float>().swap(vertexLookup_);
    std::vector<float>().swap(normalLookup_);
    std::vector<float>().swap(texCoordLookup_);
    vertexCache_.clear();
    currentGroup_ = -1;
    currentMaterial_ = -1;
    materialAssigned_ = false;
    boundingBox_.fill(0.0f);
    interleavedStride_ = 0;
}

// The early returns come before init(), so a file that cannot be opened leaves the geometry as it
// was, though directory_ and fileName_ already name the new path.
bool ObjModel::loadModel(const QString& path, float scale) {
    if (loaded_) {
        errorMessage_ = "Already loaded";
        return false;
    }
    if (path.isEmpty()) {
        errorMessage_ = "File name is not defined.";
        return false;
    }
    // directory_ keeps its trailing separator so that a file name can be appended directly:
    // a/b/c.obj gives a/b/ and c.obj.
    const std::string utf8 = path.toStdString();
    const size_t slash = utf8.find_last_of("/\\");
    directory_ = slash == std::string::npos ? std::string() : utf8.substr(0, slash + 1);
    fileName_ = slash == std::string::npos ? utf8 : utf8.substr(slash + 1);
    mtlFileName_.clear();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errorMessage_ = "Failed to open a OBJ file to read: " + directory_ + fileName_;
        return false;
    }
    // Sorting the lines first lets a face stand above the vertices it uses and gives the counts
    // for the reserves below. faceLines keeps the file order, on which the group and material
    // state depends.
    std::vector<std::string> vertexLines;
    std::vector<std::string> normalLines;
    std::vector<std::string> texLines;
    std::vector<std::string> faceLines;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        std::string line = stream.readLine().toStdString();
        if (line.size() < 2 || line[0] == '#') {
            continue;
        }
        if (line[0] == 'v') {
            if (line[1] == ' ') {
                vertexLines.push_back(std::move(line));
            } else if (line[1] == 'n') {
                normalLines.push_back(std::move(line));
            } else if (line[1] == 't') {
                texLines.push_back(std::move(line));
            }
        } else {
            faceLines.push_back(std::move(line));
        }
    }

    init();
    vertices_.reserve(3 * vertexLines.size());
    normals_.reserve(3 * vertexLines.size());
    vertexLookup_.reserve(3 * vertexLines.size());
    if (!texLines.empty()) {
        texCoords_.reserve(2 * vertexLines.size());
    }
    normalLookup_.reserve(3 * normalLines.size());
    texCoordLookup_.reserve(2 * texLines.size());
    indices_.reserve(3 * faceLines.size());
    faceNormals_.reserve(faceLines.size());

    parseVertexLookup(vertexLines);
    parseNormalLookup(normalLines);
    if (!texLines.empty()) {
        parseTexCoordLookup(texLines);
    }
    parseFaces(faceLines);
    std::vector<float>().swap(vertexLookup_);
    std::vector<float>().swap(normalLookup_);
    std::vector<float>().swap(texCoordLookup_);
    vertexCache_.clear();

    // A relative test for a scale of 1 that spares the pass over the vertices: 1.000005 gives
    // about 0.5, within the limit of 1, and is skipped; 1.001 gives about 100 and is applied.
    const bool unitScale = std::fabs(scale - 1.0f) * 100000.0f <= std::min(std::fabs(scale), 1.0f);
    if (!unitScale && !vertices_.empty()) {
        for (float& v : vertices_) {
            v *= scale;
        }
    }
    // This has to follow the scaling, since the bounds are taken from the final positions.
    computeBoundingBox();
    loaded_ = true;
    return true;
}

// Each v line adds exactly three floats whatever it contains, so the k-th line stays element k -
// 1. The first next() steps over the keyword.
void ObjModel::parseVertexLookup(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        Tokenizer tokenizer(line, " ");
        tokenizer.next();
        for (int i = 0; i < 3; ++i) {
            vertexLookup_.push_back(parseNumber(tokenizer.next()));
        }
    }
}

// Normals are brought to length 1: 0 3 4 has squared length 25 and becomes 0 0.6 0.8. A nearly
// zero one is stored unchanged, which avoids a division by zero and keeps the numbering of later
// normals.
void ObjModel::parseNormalLookup(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        Tokenizer tokenizer(line, " ");
        tokenizer.next();
        float n[3];
        for (float& c : n) {
            c = parseNumber(tokenizer.next());
        }
        const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (squared >= 0.00001f) {
            const float length = std::sqrt(squared);
            for (float& c : n) {
                c /= length;
            }
        }
        normalLookup_.insert(normalLookup_.end(), n, n + 3);
    }
}

// Stores 1 - v, which flips the vertical axis: 0.25 becomes 0.75. A third coordinate is not read.
void ObjModel::parseTexCoordLookup(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        Tokenizer tokenizer(line, " ");
        tokenizer.next();
        const float u = parseNumber(tokenizer.next());
        const float v = parseNumber(tokenizer.next());
        texCoordLookup_.push_back(u);
        texCoordLookup_.push_back(1.0f - v);
    }
}

// Expects filled lookups and empty vertex and index arrays, as loadModel() prepares them; it
// resets the group, material and cache state but not those arrays.
void ObjModel::parseFaces(const std::vector<std::string>& lines) {
    currentGroup_ = -1;
    currentMaterial_ = -1;
    materialAssigned_ = false;
    interleavedStride_ = 0;
    groups_.clear();
    materials_.clear();
    vertexCache_.clear();
    for (const std::string& line : lines) {
        handleFaceLine(splitAtSpaces(line), line);
    }
    finishGroups();
    vertexCache_.clear();
}

// Takes mixed lines in one pass, so a face can use only elements already in the lookups, from
// lines above it or from before the call.
void ObjModel::parseMesh(const std::vector<std::string>& lines) {
    currentGroup_ = -1;
    currentMaterial_ = -1;
    materialAssigned_ = false;
    interleavedStride_ = 0;
    for (const std::string& line : lines) {
        std::vector<std::string> tokens = splitAtSpaces(line);
        if (tokens.empty()) {
            continue;
        }
        if (tokens[0] == "v") {
            parseVertexLookup({line});
        } else if (tokens[0] == "vn") {
            parseNormalLookup({line});
        } else if (tokens[0] == "vt") {
            parseTexCoordLookup({line});
        } else {
            handleFaceLine(tokens, line);
        }
    }
    finishGroups();
}

// Applies one line to the parse state; keywords without a branch here are ignored.
void ObjModel::handleFaceLine(const std::vector<std::string>& tokens, const std::string& line) {
    if (tokens.empty()) {
        return;
    }
    const std::string& keyword = tokens[0];
    if (keyword == "mtllib") {
        // The name is taken from the raw line because a file name may contain spaces, at which
        // tokens is split.
        Tokenizer tokenizer(line, " ");
        tokenizer.next();
        parseMaterial(tokenizer.rest());
        // parseMaterial() leaves currentMaterial_ on the last material it read; after this reset
        // only usemtl selects one.
        currentMaterial_ = -1;
    } else if (keyword == "usemtl") {
        useMaterial(tokens.size() > 1 ? tokens[1] : std::string());
    } else if (keyword == "g") {
        createGroup(tokens.size() > 1 ? tokens[1] : std::string());
        if (currentMaterial_ >= 0 && !materialAssigned_) {
            groups_[currentGroup_].materialName = materials_[currentMaterial_].name;
            groups_[currentGroup_].materialIndex = currentMaterial_;
            materialAssigned_ = true;
        }
    } else if (keyword == "f") {
        std::vector<std::string> corners(tokens.begin() + 1, tokens.end());
        if (corners.size() < 3) {
            return;
        }
        // A face that cannot be read whole changes nothing, not even the group state.
        int form = 0;
        for (const std::string& text : corners) {
            Corner corner;
            if (!readCorner(text, vertexLookup_, texCoordLookup_, normalLookup_, corner) ||
                (form != 0 && corner.form != form)) {
                return;
            }
            // 0 stands for no corner read yet. From the second corner on the forms have to match,
            // so f 1/1 2/2 3 is dropped.
            form = corner.form;
        }
        if (currentGroup_ == -1) {
            createGroup(DEFAULT_GROUP_NAME);
            if (currentMaterial_ >= 0) {
                groups_[currentGroup_].materialName = materials_[currentMaterial_].name;
                groups_[currentGroup_].materialIndex = currentMaterial_;
                materialAssigned_ = true;
            }
        }
        if (corners.size() >= 4) {
            convertToTriangles(corners);
        }
        addFace(corners);
    }
}

// Selects the material for what follows. An unknown name clears the selection but leaves the open
// group and its material alone.
void ObjModel::useMaterial(const std::string& name) {
    const int found = findMaterial(name);
    if (found < 0) {
        currentMaterial_ = -1;
        materialAssigned_ = false;
        return;
    }
    currentMaterial_ = found;
    materialAssigned_ = false;
    // With no group open, the material waits in currentMaterial_ until handleFaceLine() creates
    // one.
    if (currentGroup_ == -1) {
        return;
    }
    ObjGroup* group = &groups_[currentGroup_];
    // A group has a single material. One without a material takes this one, also for faces it
    // already holds; a different material opens a new group named after it.
    if (group->materialName.empty()) {
        group->materialName = name;
        materialAssigned_ = true;
    } else if (group->materialName != name) {
        createGroup(name);
        // createGroup() may reallocate groups_, so the pointer has to be taken again.
        group = &groups_[currentGroup_];
        group->materialName = name;
    }
    group->materialIndex = found;
}

// createGroup() closes a group only when the next one starts, so the last count is still open. It
// must be set before the erase, or the last group would be dropped as empty. The erase can shift
// group numbers, so they settle only here.
void ObjModel::finishGroups() {
    if (currentGroup_ >= 0) {
        groups_[currentGroup_].indexCount =
            static_cast<uint32_t>(indices_.size()) - groups_[currentGroup_].indexOffset;
    }
    std::erase_if(groups_, [](const ObjGroup& g) { return g.indexCount == 0; });
}

// Any directory in mtlName is cut off and the library is looked for beside the OBJ file. Materials
// are appended, so several mtllib lines add up. After a failure handleFaceLine() still carries on
// with the next lines.
bool ObjModel::parseMaterial(const std::string& mtlName) {
    const size_t slash = mtlName.find_last_of("/\\");
    mtlFileName_ = slash == std::string::npos ? mtlName : mtlName.substr(slash + 1);
    const std::string path = directory_ + mtlFileName_;
    const QString text = loadMaterialFileContent(QString::fromStdString(path));
    if (text.isEmpty()) {
        errorMessage_ = "Failed to open a MTL file to read: " + path;
        return false;
    }
    Tokenizer lines(text.toStdString(), "\n\r\f");
    // An index survives the reallocation of materials_, which a pointer would not. Properties
    // before the first newmtl are ignored.
    int current = -1;
    for (std::string line = lines.next(); !line.empty(); line = lines.next()) {
        if (line[0] == '#') {
            continue;
        }
        Tokenizer words(line, Tokenizer::DEFAULT_DELIMITER);
        const std::string keyword = words.next();
        if (keyword == "newmtl") {
            ObjMaterial material;
            material.name = words.next();
            materials_.push_back(material);
            current = static_cast<int>(materials_.size()) - 1;
            currentMaterial_ = current;
            continue;
        }
        if (current < 0) {
            continue;
        }
        ObjMaterial& material = materials_[current];
        // The fourth component is left alone, so d may stand before or after the colours.
        auto readColour = [&words](std::array<float, 4>& colour) {
            for (int i = 0; i < 3; ++i) {
                colour[i] = parseNumber(words.next());
            }
        };
        if (keyword == "Ka") {
            readColour(material.ambient);
        } else if (keyword == "Kd") {
            readColour(material.diffuse);
        } else if (keyword == "Ks") {
            readColour(material.specular);
        } else if (keyword == "Ns") {
            material.shininess = parseNumber(words.next());
        } else if (keyword == "d") {
            const float alpha = parseNumber(words.next());
            material.ambient[3] = material.diffuse[3] = material.specular[3] = alpha;
        } else if (keyword == "map_Kd") {
            material.textureName = words.next();
        }
    }
    return true;
}

// Groups cover consecutive runs of indices_. If the open group starts at 12 and 30 indices exist,
// its count becomes 18 and the new group starts at 30. Names may repeat.
void ObjModel::createGroup(const std::string& name) {
    const uint32_t offset = static_cast<uint32_t>(indices_.size());
    if (!groups_.empty()) {
        groups_.back().indexCount = offset - groups_.back().indexOffset;
    }
    groups_.push_back({name, std::string(), -1, offset, 0});
    currentGroup_ = static_cast<int32_t>(groups_.size()) - 1;
}

// Cuts a polygon into a fan around corner 0 and keeps the winding; n corners make n - 2 triangles.
// Corners 0 1 2 3 4 become 0 1 2, 2 3 0 and 3 4 0.
void ObjModel::convertToTriangles(std::vector<std::string>& corners) {
    const size_t n = corners.size();
    if (n < 4) {
        return;
    }
    std::vector<std::string> fan = {corners[0], corners[1], corners[2]};
    for (size_t k = 0; k + 4 <= n; ++k) {
        fan.push_back(corners[k + 2]);
        fan.push_back(corners[k + 3]);
        fan.push_back(corners[0]);
    }
    corners = std::move(fan);
}

// Turns triples of corners into indices. In an empty model f 1 2 3 4 arrives as 1 2 3 3 4 1: the
// first triangle makes vertices 0, 1 and 2, the second only vertex 3, and indices_ receives 0 1 2
// 2 3 0.
void ObjModel::addFace(const std::vector<std::string>& corners) {
    // Every corner is read before any vertex is made, so a bad corner leaves nothing behind.
    if (corners.size() < 3 || corners.size() % 3 != 0) {
        return;
    }
    std::vector<Corner> read(corners.size());
    for (size_t p = 0; p < corners.size(); ++p) {
        if (!readCorner(corners[p], vertexLookup_, texCoordLookup_, normalLookup_, read[p]) ||
            read[p].form != read[0].form) {
            return;
        }
    }
    const bool needsNormals = read[0].form == 1 || read[0].form == 2;
    Vector3<float> triangle[3];
    int made = 0;
    for (size_t p = 0; p < corners.size(); ++p) {
        uint32_t vertex = 0;
        // The whole corner text is the key, so 1/1 and 1/2 make two vertices at the same position.
        if (auto cached = vertexCache_.find(corners[p]); cached != vertexCache_.end()) {
            vertex = cached->second;
        } else {
            const Corner& c = read[p];
            vertices_.insert(vertices_.end(), vertexLookup_.begin() + 3 * c.position,
                             vertexLookup_.begin() + 3 * c.position + 3);
            if (c.texCoord >= 0) {
                texCoords_.insert(texCoords_.end(), texCoordLookup_.begin() + 2 * c.texCoord,
                                  texCoordLookup_.begin() + 2 * c.texCoord + 2);
            }
            if (c.normal >= 0) {
                normals_.insert(normals_.end(), normalLookup_.begin() + 3 * c.normal,
                                normalLookup_.begin() + 3 * c.normal + 3);
            }
            vertex = static_cast<uint32_t>(vertices_.size() / 3 - 1);
            vertexCache_.emplace(corners[p], vertex);
            ++made;
        }
        indices_.push_back(vertex);
        triangle[p % 3] = {vertices_[3 * vertex], vertices_[3 * vertex + 1], vertices_[3 * vertex + 2]};
        if (p % 3 == 2) {
            const Vector3<float> normal = computeFaceNormal(triangle[0], triangle[1], triangle[2]);
            faceNormals_.push_back(normal);
            // The face normal is known only at the third corner, so the vertices made for this
            // triangle receive it now, one normal each, which keeps normals_ in step with
            // vertices_. A reused vertex keeps the normal of the triangle that made it.
            if (needsNormals) {
                for (int i = 0; i < made; ++i) {
                    normals_.insert(normals_.end(), {normal.x, normal.y, normal.z});
                }
            }
            made = 0;
        }
    }
}

// Group names can repeat; the first match wins.
int ObjModel::findGroup(const std::string& name) const {
    for (size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ObjModel::findMaterial(const std::string& name) const {
    for (size_t i = 0; i < materials_.size(); ++i) {
        if (materials_[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const ObjGroup* ObjModel::getGroup(int index) const {
    return index >= 0 && index < static_cast<int>(groups_.size()) ? &groups_[index] : nullptr;
}

const ObjMaterial* ObjModel::getMaterial(int index) const {
    return index >= 0 && index < static_cast<int>(materials_.size()) ? &materials_[index] : nullptr;
}

std::string ObjModel::getMaterialName(int group) const {
    const ObjGroup* g = getGroup(group);
    return g != nullptr ? g->materialName : std::string();
}

uint32_t ObjModel::getIndexOffset(int group) const {
    const ObjGroup* g = getGroup(group);
    return g != nullptr ? g->indexOffset : 0;
}

uint32_t ObjModel::getIndexCount(int group) const {
    const ObjGroup* g = getGroup(group);
    return g != nullptr ? g->indexCount : 0;
}

// The run is getIndexCount() entries long, and its values number the vertices of the whole model,
// not of the group. The pointer lasts until indices_ changes.
const uint32_t* ObjModel::getIndices(int group) const {
    const ObjGroup* g = getGroup(group);
    return g != nullptr ? indices_.data() + g->indexOffset : nullptr;
}

// The material is found by name, so other groups that name it change too. Without a match nothing
// happens.
void ObjModel::setMaterial(int group, const ObjMaterial& material) {
    const int found = findMaterial(getMaterialName(group));
    if (found >= 0) {
        materials_[found] = material;
    }
}

// The normal is the cross product of b - a and c - a, so the corner order sets its direction:
// (0,0,0), (1,0,0), (0,1,0) give (0,0,1). Below a squared length of 0.00001 it is returned
// undivided, and a degenerate triangle causes no division by zero.
Vector3<float> ObjModel::computeFaceNormal(const Vector3<float>& a, const Vector3<float>& b,
                                           const Vector3<float>& c) {
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    Vector3<float> n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
    if (squared >= 0.00001f) {
        const float length = std::sqrt(squared);
        n = {n.x / length, n.y / length, n.z / length};
    }
    return n;
}

// The order is min x, max x, min y, max y, min z, max z. A model without vertices keeps the
// inverted start values, with each min above its max.
void ObjModel::computeBoundingBox() {
    boundingBox_ = {1000000.0f, -1000000.0f, 1000000.0f, -1000000.0f, 1000000.0f, -1000000.0f};
    for (size_t i = 0; i + 2 < vertices_.size(); i += 3) {
        for (int axis = 0; axis < 3; ++axis) {
            const float v = vertices_[i + axis];
            boundingBox_[2 * axis] = std::min(boundingBox_[2 * axis], v);
            boundingBox_[2 * axis + 1] = std::max(boundingBox_[2 * axis + 1], v);
        }
    }
}

// A filled array is reused as it is, so it must be emptied, as init() does, before changed
// vertices can show up.
const float* ObjModel::getInterleavedVertices() const {
    if (interleavedVertices_.empty()) {
        buildInterleavedVertices();
    }
    return interleavedVertices_.data();
}

// Returns the stride in bytes: 32 for position, normal and texture coordinate (8 floats), 24
// without the last (6 floats), and 0 for bare positions. Normals and texture coordinates are used
// only when their counts match the vertices. The helpers append, so the array has to be empty on
// entry.
int ObjModel::buildInterleavedVertices() const {
    interleavedStride_ = 0;
    const size_t v = vertices_.size() / 3;
    const size_t n = normals_.size() / 3;
    const size_t t = texCoords_.size() / 2;
    if (n == v) {
        interleavedStride_ = t == n ? 32 : 24;
    }
    interleavedVertices_.reserve(3 * (v + n) + 2 * t);
    if (interleavedStride_ == 32) {
        buildInterleavedVerticesVNT();
    } else if (interleavedStride_ == 24) {
        buildInterleavedVerticesVN();
    } else {
        interleavedVertices_ = vertices_;
    }
    return interleavedStride_;
}

void ObjModel::buildInterleavedVerticesVN() const {
    for (size_t i = 0; i < vertices_.size() / 3; ++i) {
        interleavedVertices_.insert(interleavedVertices_.end(), vertices_.begin() + 3 * i,
                                    vertices_.begin() + 3 * i + 3);
        interleavedVertices_.insert(interleavedVertices_.end(), normals_.begin() + 3 * i,
                                    normals_.begin() + 3 * i + 3);
    }
}

// Vertex i starts at float 8 * i; the caller has checked that all three counts are equal.
void ObjModel::buildInterleavedVerticesVNT() const {
    for (size_t i = 0; i < vertices_.size() / 3; ++i) {
        interleavedVertices_.insert(interleavedVertices_.end(), vertices_.begin() + 3 * i,
                                    vertices_.begin() + 3 * i + 3);
        interleavedVertices_.insert(interleavedVertices_.end(), normals_.begin() + 3 * i,
                                    normals_.begin() + 3 * i + 3);
        interleavedVertices_.insert(interleavedVertices_.end(), texCoords_.begin() + 2 * i,
                                    texCoords_.begin() + 2 * i + 2);
    }
}

// Reads m as three rows of four with the translation in m[3], m[7] and m[11]; a fourth row is not
// read. An identity matrix with m[3] = 5 moves (1,2,3) to (6,2,3).
Vector3<float> ObjModel::transform(const float* m, const Vector3<float>& p) {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

}  // namespace zorvan3DView
