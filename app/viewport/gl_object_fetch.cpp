/*
 * Loads the positions, normals, colours, uvs and material paths of one part through the zv calls
 * and turns them into a PartData appended to m_parts. fetchPart drives the work: it reads each
 * attribute into a flat float array, passes the topology to fetchCurves or fetchMesh, then fills
 * the point vertices itself. Attr::index is the shared lookup from a vertex, point and primitive
 * number to an element, so fillColor needs no case for each owner. A failed read gives an empty
 * attribute, and a part is dropped only when its positions are absent or too narrow.
 */
#include <QByteArray>
#include <cmath>
#include <map>

#include "engine/capi.h"
#include "viewport/gl_object.h"

namespace zorvan3DView {

// Gives -1 unless data holds the whole element, so a caller may multiply a non-negative result by
// tupleSize and read from there. With tupleSize 3 and 12 floats, element 3 needs 4 * 3 = 12 and
// passes, while element 4 needs 15 and is refused. Callers pass -1 for numbers they do not have.
int GLObject::Attr::index(int vertex, int point, int primitive) const {
    int element = -1;
    switch (owner) {
        case ZV_ATTROWNER_VERTEX:
            element = vertex;
            break;
        case ZV_ATTROWNER_POINT:
            element = point;
            break;
        case ZV_ATTROWNER_PRIM:
            element = primitive;
            break;
        case ZV_ATTROWNER_DETAIL:
            element = 0;
            break;
        default:
            return -1;
    }
    if (element < 0 || tupleSize <= 0) {
        return -1;
    }
    if (data.size() < (static_cast<size_t>(element) + 1) * static_cast<size_t>(tupleSize)) {
        return -1;
    }
    return element;
}

GLObject::Attr GLObject::readAttr(int node, const ZV_PartInfo& part, const char* name,
                                  ZV_AttributeOwner owner) const {
    Attr attr;
    ZV_AttributeInfo info{};
    // String attributes are refused because the values are read as floats below.
    if (zvGetAttributeInfo(m_sessionId, node, part.id, name, owner, &info) != ZV_RESULT_SUCCESS ||
        !info.exists || info.count <= 0 || info.tupleSize <= 0 || info.storage == ZV_STORAGETYPE_STRING) {
        return attr;
    }
    attr.data.resize(static_cast<size_t>(info.count) * static_cast<size_t>(info.tupleSize));
    if (zvGetAttributeFloatData(m_sessionId, node, part.id, name, &info, -1, attr.data.data(), 0,
                                info.count) != ZV_RESULT_SUCCESS) {
        // A fresh Attr is returned so that the buffer already sized above does not leave here as
        // if it held values.
        return Attr{};
    }
    attr.tupleSize = info.tupleSize;
    attr.owner = owner;
    return attr;
}

GLObject::Attr GLObject::findAttr(int node, const ZV_PartInfo& part, const char* name) const {
    // The first owner that has the attribute wins, from the finest to the coarsest: a vertex "Cd"
    // hides a point "Cd" of the same part.
    for (ZV_AttributeOwner owner :
         {ZV_ATTROWNER_VERTEX, ZV_ATTROWNER_POINT, ZV_ATTROWNER_PRIM, ZV_ATTROWNER_DETAIL}) {
        Attr attr = readAttr(node, part, name, owner);
        if (attr.present()) {
            return attr;
        }
    }
    return Attr{};
}

std::vector<QString> GLObject::readMaterialPaths(int node, int part, ZV_AttributeOwner owner) const {
    const char* name = "sop_materialpath";
    ZV_AttributeInfo info{};
    // Exactly one string handle per element is accepted, which keeps the result indexable by
    // element number.
    if (zvGetAttributeInfo(m_sessionId, node, part, name, owner, &info) != ZV_RESULT_SUCCESS ||
        !info.exists || info.storage != ZV_STORAGETYPE_STRING || info.count <= 0 || info.tupleSize != 1) {
        return {};
    }
    std::vector<int> handles(static_cast<size_t>(info.count));
    if (zvGetAttributeStringData(m_sessionId, node, part, name, &info, handles.data(), 0, info.count) !=
        ZV_RESULT_SUCCESS) {
        return {};
    }
    std::map<int, QString> names;
    std::vector<QString> result;
    result.reserve(handles.size());
    for (int handle : handles) {
        // Many elements tend to share a handle, so each distinct one is turned into a name once
        // and then reused.
        auto found = names.find(handle);
        if (found == names.end()) {
            found = names.emplace(handle, materialNameFromPath(CApi(m_sessionId).text(handle))).first;
        }
        result.push_back(found->second);
    }
    return result;
}

void GLObject::fetchPart(int node, const ZV_PartInfo& part, const QString& defaultMaterial) {
    const Attr p = readAttr(node, part, "P", ZV_ATTROWNER_POINT);
    if (!p.present() || p.tupleSize < 3) {
        return;
    }
    const size_t pointCount = p.data.size() / static_cast<size_t>(p.tupleSize);
    std::vector<float> positions(pointCount * 3);
    for (size_t i = 0; i < pointCount; ++i) {
        for (size_t k = 0; k < 3; ++k) {
            positions[3 * i + k] = p.data[i * static_cast<size_t>(p.tupleSize) + k];
        }
    }

    Attr n = findAttr(node, part, "N");
    // Later code copies three floats per normal, so narrower ones are treated as absent. So is a
    // single normal for the whole detail, which makes buildFaces compute face normals instead.
    if (n.tupleSize < 3 || n.owner == ZV_ATTROWNER_DETAIL) {
        n = Attr{};
    }
    const Attr cd = findAttr(node, part, "Cd");
    const Attr alpha = findAttr(node, part, "Alpha");
    Attr uv = readAttr(node, part, "uv", ZV_ATTROWNER_VERTEX);
    // Two components are needed because buildFaces reads u and v. Only vertex and point owners are
    // tried.
    if (uv.tupleSize <= 1) {
        uv = readAttr(node, part, "uv", ZV_ATTROWNER_POINT);
        if (uv.tupleSize <= 1) {
            uv = Attr{};
        }
    }

    PartData data;
    if (part.type == ZV_PARTTYPE_CURVE) {
        fetchCurves(node, part, positions, cd, alpha, data);
    } else {
        fetchMesh(node, part, positions, n, cd, alpha, uv, defaultMaterial, data);
    }
    data.hasColor = cd.present() || alpha.present();
    // A point vertex can only show colour stored per point or for the whole detail. Vertex and
    // primitive colours have no single value for a point, so those points stay white.
    const bool pointCd = cd.owner == ZV_ATTROWNER_POINT || cd.owner == ZV_ATTROWNER_DETAIL;
    const bool pointAlpha = alpha.owner == ZV_ATTROWNER_POINT || alpha.owner == ZV_ATTROWNER_DETAIL;
    data.pointColors = pointCd;

    const Attr none;
    data.points.resize(pointCount);
    for (size_t i = 0; i < pointCount; ++i) {
        PointVertex& v = data.points[i];
        std::copy(&positions[3 * i], &positions[3 * i] + 3, v.position);
        fillColor(v.color, pointCd ? cd : none, pointAlpha ? alpha : none, -1, static_cast<int>(i), -1);
    }
    // Only point normals get their lines here. buildFaces adds the lines for the other owners and
    // for computed normals.
    if (n.owner == ZV_ATTROWNER_POINT) {
        for (size_t i = 0; i < pointCount; ++i) {
            const int e = n.index(-1, static_cast<int>(i), -1);
            if (e >= 0) {
                addNormal(data.normalLines, &positions[3 * i], &n.data[static_cast<size_t>(e) * n.tupleSize]);
            }
        }
    }
    m_pointPositions.insert(m_pointPositions.end(), positions.begin(), positions.end());
    m_parts.push_back(std::move(data));
}

void GLObject::fillColor(float* out4, const Attr& cd, const Attr& alpha, int vertex, int point,
                         int primitive) {
    out4[0] = out4[1] = out4[2] = out4[3] = 1.0f;
    const int c = cd.index(vertex, point, primitive);
    if (c >= 0) {
        const float* v = &cd.data[static_cast<size_t>(c) * cd.tupleSize];
        // One or two components are taken as grey from the first one.
        if (cd.tupleSize < 3) {
            out4[0] = out4[1] = out4[2] = v[0];
        } else {
            out4[0] = v[0];
            out4[1] = v[1];
            out4[2] = v[2];
            if (cd.tupleSize >= 4) {
                out4[3] = v[3];
            }
        }
    }
    const int a = alpha.index(vertex, point, primitive);
    if (a >= 0) {
        // Multiplies instead of replacing: a fourth Cd component of 0.5 with an Alpha of 0.5 gives
        // 0.25.
        out4[3] *= alpha.data[static_cast<size_t>(a) * alpha.tupleSize];
    }
}

void GLObject::addNormal(std::vector<PointVertex>& lines, const float* position, const float* normal) {
    const double length =
        std::sqrt(static_cast<double>(normal[0]) * normal[0] + static_cast<double>(normal[1]) * normal[1] +
                  static_cast<double>(normal[2]) * normal[2]);
    // Written as a negated test so that a NaN length is rejected along with a near-zero one.
    // Otherwise the line is 0.2 long whatever the input: a normal of (0, 2, 0) gets scale 0.1 and
    // ends 0.2 above its start.
    if (!(length > 1e-12)) {
        return;
    }
    const float scale = static_cast<float>(0.2 / length);
    PointVertex start{{position[0], position[1], position[2]}, {0.25f, 0.45f, 1.0f, 1.0f}};
    PointVertex end{
        {position[0] + scale * normal[0], position[1] + scale * normal[1], position[2] + scale * normal[2]},
        {0.25f, 0.45f, 1.0f, 1.0f}};
    lines.push_back(start);
    lines.push_back(end);
}

}  // namespace zorvan3DView
