/*
 * Keeps the container's parallel tables at matching lengths and records primitives in them. The
 * counts are set first, which resizes groups, attributes and topology tables together; the
 * primitive writers then fill the slots. Knots follow another rule: the curve writers append to
 * one shared table, and each primitive remembers where its run starts and how long it is. Element
 * counts live in the attribute sets, so an old count has to be read before its set is resized.
 */
#include "core/detail.h"
#include "core/type_info.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace zv::geo {

namespace {

constexpr double kClosed = 1.0;

// Retired attributes are passed over and keep the length they had.
void resizeLive(AttributeSet& set, int64_t n) {
    set.elementCount = n;
    for (const TrackedPtr<Attribute>& a : set.live) {
        std::visit([n](auto& store) { store.resize(n); }, a->values);
    }
}

void resizeLive(GroupTable& table, int64_t n) {
    for (const TrackedPtr<ElementGroup>& g : table.live) {
        g->resize(n);
    }
}

}  // namespace

Detail::Detail(StringsTable* strings)
    : attributeSets{AttributeSet(strings), AttributeSet(strings), AttributeSet(strings),
                    AttributeSet(strings)},
      groupTables{GroupTable(strings), GroupTable(strings), GroupTable(strings)},
      edgeGroups(strings),
      vertexPoint(1, nullptr),
      primStart(1, nullptr),
      primVertexCount(1, nullptr),
      primClosed(1, &kClosed),
      primKind(1, nullptr),
      primOrder(1, nullptr),
      primKnotStart(1, nullptr),
      primKnotCount(1, nullptr),
      knots(1, nullptr),
      pNameId(StringsTable::INVALID_HANDLE) {
    // The detail element always exists, so its set has count 1 from the start and no count setter
    // touches it.
    attributeSets[3].elementCount = 1;
    pNameId = attributeSets[0].create("P", Storage::Float, 3, kTypeInfoPoint, nullptr)->nameId;
}

Detail::~Detail() {
    // This body runs before any member is destroyed, so the edge groups go while the attribute
    // sets and topology tables still exist.
    destroyList(edgeGroups.retired);
    destroyList(edgeGroups.live);
}

Detail& Detail::operator=(Detail&& source) {
    // Without this test a self-move would destroy the container's own edge groups below.
    if (this == &source) {
        return *this;
    }
    for (std::size_t i = 0; i < attributeSets.size(); ++i) {
        attributeSets[i] = std::move(source.attributeSets[i]);
    }
    for (std::size_t i = 0; i < groupTables.size(); ++i) {
        groupTables[i] = std::move(source.groupTables[i]);
    }
    edgeGroups.strings = source.edgeGroups.strings;
    // Destroying the target's list first means the swap hands the source an empty one.
    destroyList(edgeGroups.live);
    edgeGroups.live.swap(source.edgeGroups.live);
    destroyList(edgeGroups.retired);
    edgeGroups.retired.swap(source.edgeGroups.retired);
    shareTopology(source);
    pNameId = source.pNameId;
    return *this;
}

void Detail::clear() {
    // Built before anything is replaced, so a throw during construction leaves this container as
    // it was.
    Detail fresh(strings());
    *this = std::move(fresh);
}

Attribute* Detail::P() const {
    const AttributeSet& points = attributeSets[0];
    // The remembered id is tried first; the search by name serves when no live attribute carries
    // it.
    if (Attribute* p = points.findById(pNameId)) {
        return p;
    }
    return points.find("P");
}

PageAttribute<float>& Detail::positions() {
    // Needs a live "P" with float storage: the pointer is not tested, and std::get throws on
    // another storage type.
    return std::get<PageAttribute<float>>(P()->values);
}

Attribute* Detail::findAttribute(AttributeOwner owner, std::string_view name) const {
    return attributes(owner).find(name);
}

ElementGroup* Detail::addGroup(AttributeOwner owner, std::string_view name, bool ordered, bool internal) {
    const auto o = static_cast<int32_t>(owner);
    // Only owners 0 to 2 have a group table, so the detail owner is refused. The empty test must
    // precede the read of name[0].
    if (o < 0 || o > 2 || name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return nullptr;
    }
    const bool valid = std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
    GroupTable& table = groupTables[static_cast<std::size_t>(o)];
    if (!valid || table.find(name)) {
        return nullptr;
    }
    return table.create(name, owner, attributeSets[static_cast<std::size_t>(o)].elementCount, ordered,
                        internal);
}

bool Detail::setPointCount(int64_t n) {
    n = std::max<int64_t>(n, 0);
    resizeLive(groupTables[0], n);
    // Read before the point set is resized below, which overwrites the count. Shrinking from 10 to
    // 6 points calls dropPointsFrom(6) on each live edge group; growing leaves them alone.
    const int64_t old = pointCount();
    if (n < old) {
        for (const TrackedPtr<EdgeGroup>& g : edgeGroups.live) {
            g->dropPointsFrom(n);
        }
    }
    resizeLive(attributeSets[0], n);
    return n > old;
}

bool Detail::setVertexAndPrimitiveCounts(int64_t vertices, int64_t primitives) {
    vertices = std::max<int64_t>(vertices, 0);
    primitives = std::max<int64_t>(primitives, 0);
    resizeLive(groupTables[1], vertices);
    resizeLive(groupTables[2], primitives);

    const int64_t oldVertices = vertexCount();
    resizeLive(attributeSets[1], vertices);
    bool enlarged = vertexPoint.resize(vertices);

    const int64_t oldPrimitives = primitiveCount();
    resizeLive(attributeSets[2], primitives);
    // The resize stands left of || so that it always runs; the other way round, an earlier true
    // would skip it and leave this table short.
    enlarged = primStart.resize(primitives) || enlarged;
    enlarged = primVertexCount.resize(primitives) || enlarged;
    enlarged = primClosed.resize(primitives) || enlarged;

    // Knots are not counted per primitive, so without this they would outlast the last primitive
    // and hasCurveData would stay true.
    if (primitives == 0) {
        clearCurves();
    }
    primKind.resize(primitives);
    primOrder.resize(primitives);
    primKnotStart.resize(primitives);
    primKnotCount.resize(primitives);
    return vertices > oldVertices || primitives > oldPrimitives || enlarged;
}

PrimitiveInfo Detail::primitiveInfo(int64_t p) const {
    return {primStart.get(p, 0), static_cast<int32_t>(primVertexCount.get(p, 0)), primClosed.get(p, 0) != 0};
}

void Detail::setPrimitive(int64_t p, int64_t start, int32_t vertexCount, bool closed) {
    primStart.set(p, start);
    primVertexCount.set(p, vertexCount);
    primClosed.set(p, closed ? 1 : 0);
    // Rewriting a curve slot as a polygon resets only its kind; its old knots stay in the table,
    // unreferenced by any polygon read.
    if (hasCurveData() && primKind.get(p, 0) != 0) {
        primKind.set(p, 0);
    }
}

void Detail::setCurvePrimitive(int64_t p, int32_t kind, int64_t start, int32_t vertexCount, bool closed,
                               int32_t order, const double* knotValues, int64_t knotCount) {
    primStart.set(p, start);
    primVertexCount.set(p, vertexCount);
    primClosed.set(p, closed ? 1 : 0);
    primKind.set(p, kind);
    primOrder.set(p, order);
    // A negative count, or no values, appends nothing: shrinking here would
    // cut off the knots of other primitives.
    const int64_t n = knotValues ? std::max<int64_t>(knotCount, 0) : 0;
    // The new run begins at the old end of the table. With 8 knots present and 6 given, the table
    // grows to 14, slots 8 to 13 are written, and the primitive records start 8, count 6.
    const int64_t k = knots.size();
    if (n > 0) {
        knots.resize(k + n);
        for (int64_t i = 0; i < n; ++i) {
            knots.set(k + i, knotValues[i]);
        }
    }
    primKnotStart.set(p, k);
    primKnotCount.set(p, n);
}

void Detail::copyCurveInfo(int64_t p, const Detail& source, int64_t q) {
    if (!source.hasCurveData()) {
        return;
    }
    const auto kind = static_cast<int32_t>(source.primKind.get(q, 0));
    // A polygon source writes nothing, so p keeps its kind; the setPrimitive call made beforehand
    // has already reset that to 0.
    if (kind == 0) {
        return;
    }
    const int64_t n = std::max<long long>(source.primKnotCount.get(q, 0), 0);
    const int64_t s = source.primKnotStart.get(q, 0);
    // Knot starts are rebased, not copied: a run of 5 at 20 in the source, appended to 12 knots
    // here, gets start 12 and count 5.
    const int64_t k = knots.size();
    if (n > 0) {
        knots.resize(k + n);
        for (int64_t i = 0; i < n; ++i) {
            knots.set(k + i, source.knots.get(s + i, 0));
        }
    }
    primKind.set(p, kind);
    primOrder.set(p, static_cast<int32_t>(source.primOrder.get(q, 0)));
    primKnotStart.set(p, k);
    primKnotCount.set(p, n);
}

void Detail::clearCurves() {
    if (!hasCurveData()) {
        return;
    }
    primKind = PageAttribute<long long>(1, nullptr);
    primOrder = PageAttribute<long long>(1, nullptr);
    primKnotStart = PageAttribute<long long>(1, nullptr);
    primKnotCount = PageAttribute<long long>(1, nullptr);
    knots = PageAttribute<double>(1, nullptr);
    // The fresh tables are empty, so they are brought back to one entry per primitive; knots stays
    // empty, which is what makes hasCurveData false.
    const int64_t n = primitiveCount();
    primKind.resize(n);
    primOrder.resize(n);
    primKnotStart.resize(n);
    primKnotCount.resize(n);
}

}  // namespace zv::geo
