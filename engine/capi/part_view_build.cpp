// Splitting a Detail into parts.
#include <array>

#include "capi/part_view.h"
#include "geo/curve/basis_of.h"

namespace zv::geo {

namespace {

struct FirstPass {
    bool contiguous = true;
    bool allOpen = true;
    bool allClosed = true;
    bool sameSize = true;
    bool needsSplit = false;
    int64_t vertexSum = 0;
    int32_t firstSize = 0;
};

FirstPass scanPrimitives(const Detail& d, int32_t max) {
    FirstPass f;
    const int64_t n = d.primitiveCount();
    for (int64_t p = 0; p < n; ++p) {
        const PrimitiveInfo info = d.primitiveInfo(p);
        if (info.start != f.vertexSum) {
            f.contiguous = false;
        }
        f.vertexSum += info.vertexCount;
        (info.closed ? f.allOpen : f.allClosed) = false;
        if (p == 0) {
            f.firstSize = info.vertexCount;
        } else if (info.vertexCount != f.firstSize) {
            f.sameSize = false;
        }
        if (info.closed && max && info.vertexCount > max) {
            f.needsSplit = true;
        }
    }
    return f;
}

// The single part of the fast path; false when the general path must run.
bool buildFastPart(const Detail& d, const FirstPass& f, int32_t max, GeoPart& part) {
    const int64_t prims = d.primitiveCount();
    part.faceCount = prims;
    part.vertexCount = f.vertexSum;
    if (f.allOpen && prims > 0) {
        part.type = 1;
        part.pointCount = d.vertexCount();
        return true;
    }
    part.pointCount = d.pointCount();
    if (!f.needsSplit) {
        return true;
    }
    if (!f.sameSize || f.firstSize < 3) {
        return false;
    }
    // In 64 bits: a polygon near the 32-bit vertex bound splits into about
    // three times as many part vertices.
    const int64_t q = f.firstSize;
    const int64_t r = max;
    const int64_t s = (q + r - 5) / (r - 2);
    const int64_t last = q - (r - 2) * (s - 1);
    part.mapping = PartMapping::FanSplit;
    part.splitSourceSize = f.firstSize;
    part.splitMaxSize = max;
    part.splitPieces = static_cast<int32_t>(s);
    part.splitLastSize = static_cast<int32_t>(last);
    part.splitVerticesPerSource = (s - 1) * r + last;
    part.faceCount = s * prims;
    part.vertexCount = part.splitVerticesPerSource * prims;
    return true;
}

enum WorkPart { kMesh, kLinear, kNurbsOpen, kNurbsClosed, kBezierOpen, kBezierClosed, kWorkParts };

std::array<GeoPart, kWorkParts> makeWorkParts(const Detail& d) {
    std::array<GeoPart, kWorkParts> parts;
    for (GeoPart& part : parts) {
        part.mapping = PartMapping::Explicit;
        part.type = 1;
        part.order = -1;
    }
    parts[kMesh].type = 0;
    parts[kMesh].pointCount = d.pointCount();
    parts[kMesh].order = 2;
    parts[kLinear].order = 2;
    parts[kNurbsOpen].curveType = 1;
    parts[kNurbsClosed].curveType = 1;
    parts[kNurbsClosed].closed = true;
    parts[kBezierOpen].curveType = 2;
    parts[kBezierClosed].curveType = 2;
    parts[kBezierClosed].closed = true;
    return parts;
}

// Appends one curve of own points: n vertices from first, wrapping at wrap.
void appendOwnPoints(const Detail& d, GeoPart& part, int64_t p, int64_t first, int64_t n, int64_t wrap) {
    part.counts.push_back(static_cast<int32_t>(n));
    part.primitiveMap.push_back(p);
    for (int64_t i = 0; i < n; ++i) {
        const int64_t v = first + i % wrap;
        part.vertexList.push_back(static_cast<int32_t>(part.pointMap.size()));
        part.vertexMap.push_back(v);
        part.pointMap.push_back(d.vertexPoint.get(v, 0));
    }
}

void appendCurve(const Detail& d, const Attribute* pw, GeoPart& part, int64_t p, const curve::Basis& b) {
    const size_t firstPoint = part.pointMap.size();
    appendOwnPoints(d, part, p, b.firstVertex, b.count, b.vertexCount);
    if (pw) {
        for (size_t i = firstPoint; i < part.pointMap.size() && !part.rational; ++i) {
            if (pw->getAsDouble(part.pointMap[i], 0) != 1.0) {
                part.rational = true;
            }
        }
    }
    for (double k : b.knots) {
        part.knots.push_back(static_cast<float>(k));
    }
    part.order = part.order == -1 || part.order == b.order ? b.order : 0;
    part.orders.push_back(b.order);
}

void appendPolygon(const Detail& d, GeoPart& mesh, int64_t p, const PrimitiveInfo& info, int32_t max) {
    const int64_t n = info.vertexCount;
    auto addVertex = [&](int64_t i) {
        const int64_t v = info.start + i;
        mesh.vertexList.push_back(static_cast<int32_t>(d.vertexPoint.get(v, 0)));
        mesh.vertexMap.push_back(v);
    };
    if (!max || n <= max) {
        mesh.counts.push_back(static_cast<int32_t>(n));
        mesh.primitiveMap.push_back(p);
        for (int64_t i = 0; i < n; ++i) {
            addVertex(i);
        }
        return;
    }
    const int64_t last = n - 1;
    for (int64_t w = 1; w < last;) {
        const int64_t x = std::min<int64_t>(w + max - 2, last);
        mesh.counts.push_back(static_cast<int32_t>(x - w + 2));
        mesh.primitiveMap.push_back(p);
        addVertex(0);
        for (int64_t i = w; i <= x; ++i) {
            addVertex(i);
        }
        w = x;
    }
}

bool isIdentityMap(const TrackedVector<int64_t>& map, int64_t size) {
    if (static_cast<int64_t>(map.size()) != size) {
        return false;
    }
    for (int64_t i = 0; i < size; ++i) {
        if (map[static_cast<size_t>(i)] != i) {
            return false;
        }
    }
    return true;
}

PartList buildGeneralParts(const Detail& d, int32_t max) {
    std::array<GeoPart, kWorkParts> work = makeWorkParts(d);
    const bool curves = d.hasCurveData();
    const Attribute* pw = nullptr;
    if (curves) {
        pw = d.findAttribute(AttributeOwner::Point, "Pw");
        if (pw && pw->storage == Storage::String) {
            pw = nullptr;
        }
    }
    curve::Basis basis;
    const int64_t prims = d.primitiveCount();
    for (int64_t p = 0; p < prims; ++p) {
        const PrimitiveInfo info = d.primitiveInfo(p);
        if (curves && curve::basisOf(d, p, basis)) {
            const int part = (basis.kind == 1 ? kNurbsOpen : kBezierOpen) + (basis.closed ? 1 : 0);
            appendCurve(d, pw, work[static_cast<size_t>(part)], p, basis);
        } else if (!info.closed || (curves && d.primitiveKind(p) != 0)) {
            appendOwnPoints(d, work[kLinear], p, info.start, info.vertexCount, info.vertexCount);
        } else {
            appendPolygon(d, work[kMesh], p, info, max);
        }
    }
    for (GeoPart* part : {&work[kMesh], &work[kLinear]}) {
        if (isIdentityMap(part->vertexMap, d.vertexCount())) {
            TrackedVector<int64_t>().swap(part->vertexMap);
        }
        if (isIdentityMap(part->primitiveMap, prims)) {
            TrackedVector<int64_t>().swap(part->primitiveMap);
        }
    }
    bool othersEmpty = true;
    for (int i = kLinear; i < kWorkParts; ++i) {
        othersEmpty = othersEmpty && work[static_cast<size_t>(i)].counts.empty();
    }
    PartList parts;
    if (!work[kMesh].counts.empty() || othersEmpty) {
        parts.push_back(std::move(work[kMesh]));
    }
    for (int i = kLinear; i < kWorkParts; ++i) {
        GeoPart& part = work[static_cast<size_t>(i)];
        if (part.counts.empty()) {
            continue;
        }
        part.pointCount = static_cast<int64_t>(part.pointMap.size());
        if (part.order != 0) {
            TrackedVector<int32_t>().swap(part.orders);
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

}  // namespace

PartList buildParts(const Detail& d, int32_t maxFaceSize) {
    PartList parts;
    if (d.pointCount() == 0 && d.primitiveCount() == 0) {
        return parts;
    }
    const int32_t max = maxFaceSize >= 3 ? maxFaceSize : 0;
    const FirstPass f = scanPrimitives(d, max);
    if (!d.hasCurveData() && f.contiguous && f.vertexSum == d.vertexCount() && (f.allOpen || f.allClosed)) {
        GeoPart part;
        if (buildFastPart(d, f, max, part)) {
            parts.push_back(std::move(part));
            return parts;
        }
    }
    return buildGeneralParts(d, max);
}

}  // namespace zv::geo
