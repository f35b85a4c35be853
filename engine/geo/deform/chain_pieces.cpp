/*
 * Prepares the piece geometry of a chain before it is laid out: copies a primitive group into its
 * own detail, fills the working groups, turns the pieces into a side, up and forward frame, and
 * numbers them into classes. The steps share no object but the detail itself and talk through
 * named groups and attributes on it. So addWorkingGroups has to fill "__tmp_group" before
 * applyPieceFrame reads it, or the frame is applied to the whole detail. The class writers leave
 * "__class" for the pattern planning, and the attribute one also fills the map from text to
 * number. Loops over elements look at the stop as they go, so an interruption can leave a detail
 * partly written.
 */
#include "geo/deform/chain_pieces.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/build_subset.h"
#include "core/container_to_string.h"
#include "core/cook_stop_work.h"
#include "core/element_selection.h"
#include "core/math/orient.h"
#include "core/page_values.h"
#include "core/subset_plan.h"
#include "geo/deform/chain_classes.h"
#include "geo/deform/deform_attribs.h"
#include "geo/normals/normals.h"

namespace zv::geo::deform {

namespace {

math::Vec3<float> cross(const math::Vec3<float>& a, const math::Vec3<float>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const math::Vec3<float>& a, const math::Vec3<float>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Reuses a namesake only when it is a string of tuple size 1, and otherwise replaces it. A reused
// attribute keeps its old values, so the caller has to write each element.
Attribute* findOrCreateString(Detail& d, AttributeOwner owner, std::string_view name) {
    Attribute* a = d.findAttribute(owner, name);
    if (a && a->storage == Storage::String && a->tupleSize == 1) {
        a->typeInfo = 0;
        return a;
    }
    d.attributes(owner).remove(name);
    return d.addAttribute(owner, name, Storage::String, 1, 0, nullptr);
}

// A string attribute holds integers in its pages: addString answers the number of the text, and
// that number is what the element stores. The attribute must have string storage with int pages,
// or std::get throws.
void setText(Attribute& a, int64_t element, const TrackedString& text) {
    std::get<PageAttribute<int>>(a.values).set(element, 0, a.addString(text));
}

// Any owner but Point counts as primitives, so callers pass one of those two.
int64_t elementCount(const Detail& d, AttributeOwner owner) {
    return owner == AttributeOwner::Point ? d.pointCount() : d.primitiveCount();
}

}  // namespace

// Table 0 holds the point groups and table 2 the primitive groups; the owner must be one of these
// for the lookup and addGroup to agree. The group is added before the pattern is parsed, so it
// exists even when the answer is false.
bool selectIntoGroup(Detail& d, AttributeOwner owner, std::string_view pattern, std::string_view name,
                     PatternScratch* scratch, TrackedString& error) {
    GroupTable& table = d.groupTables[owner == AttributeOwner::Point ? 0 : 2];
    ElementGroup* group = table.find(name);
    if (!group) {
        group = d.addGroup(owner, name, false, false);
    }
    return parseElementPattern(d, owner, pattern, *group, &error, scratch);
}

// Selections run one after another and the first pattern that fails ends the call, leaving its
// text in error and the groups made so far on the copy.
bool addWorkingGroups(Detail& copy, const ChainGroupPatterns& patterns, int32_t fuseMethod, bool rigidity,
                      PatternScratch* scratch, TrackedString& error) {
    const auto select = [&](AttributeOwner owner, const TrackedString& pattern, const char* name) {
        return selectIntoGroup(copy, owner, pattern, name, scratch, error);
    };
    // The group is made even without rigidity, so later steps can look it up without asking
    // whether rigidity is on. One that is already there is kept.
    if (!copy.groupTables[2].find("__rigid_group")) {
        copy.addGroup(AttributeOwner::Primitive, "__rigid_group", false, false);
    }
    if (rigidity && !select(AttributeOwner::Primitive, patterns.rigid, "__rigid_group")) {
        return false;
    }
    if (!select(AttributeOwner::Primitive, patterns.pieces, "__tmp_group") ||
        !select(AttributeOwner::Primitive, patterns.bounds, "__bounds_group")) {
        return false;
    }
    // Any old "__fuse_group" is dropped first, so the result holds just what this pattern selects.
    if (fuseMethod == 0) {
        copy.groupTables[0].remove("__fuse_group");
        return select(AttributeOwner::Point, patterns.fuse, "__fuse_group");
    }
    // Fuse methods other than 0 and 1 need no fuse groups or match attribute, so none are made.
    if (fuseMethod != 1) {
        return true;
    }
    if (!select(AttributeOwner::Point, patterns.fuseStart, "__fuse_start") ||
        !select(AttributeOwner::Point, patterns.fuseEnd, "__fuse_end")) {
        return false;
    }
    // The select lambda answers just a bool, so both groups are fetched by name; after two
    // successful selections they exist.
    const ElementGroup* start = copy.groupTables[0].find("__fuse_start");
    const ElementGroup* end = copy.groupTables[0].find("__fuse_end");
    copy.groupTables[0].remove("__fuse_group");
    ElementGroup* fuse = copy.addGroup(AttributeOwner::Point, "__fuse_group", false, false);
    Attribute* match = findOrCreateIntAttribute(copy, AttributeOwner::Point, "__fuse_match_attrib");
    // The fuse group is the union of both ends, while the match value is written on end points
    // alone. With start {0, 1} and end {1, 2}, the group gets 0, 1 and 2, and points 1 and 2 get
    // the value 1: a point in both counts as an end.
    for (int64_t p = 0; p < copy.pointCount(); ++p) {
        if (start->contains(p) || end->contains(p)) {
            fuse->add(p);
        }
        if (end->contains(p)) {
            match->setFromDouble(p, 0, 1);
        }
    }
    return true;
}

// Works in two passes over the primitives, because a point's fate is known only after all
// primitives using it were seen. With primitive A on points 0, 1, 2, primitive B on 2, 3, 4, a
// loose point 5 and a group of just A, the points kept are 0, 1, 2 and 5, and pointMap becomes 0,
// 1, 2, -1, -1, 3.
void extractPrimitiveGroup(Detail& out, const Detail& source, const ElementGroup& group,
                           const CookStop& stop) {
    const int64_t points = source.pointCount();
    const int64_t prims = source.primitiveCount();
    TrackedVector<uint8_t> used(static_cast<size_t>(points), 0);
    TrackedVector<uint8_t> kept(static_cast<size_t>(points), 0);
    for (int64_t p = 0; p < prims; ++p) {
        checkStretch(stop, p);
        const PrimitiveInfo info = source.primitiveInfo(p);
        const bool member = group.contains(p);
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            const int64_t point = source.vertexPoint.get(info.start + v, 0);
            used[point] = 1;
            // Or-ing keeps a point that a member shares with a non-member, whichever of them comes
            // first.
            kept[point] |= member ? 1 : 0;
        }
    }
    SubsetPlan plan;
    plan.pointMap.assign(static_cast<size_t>(points), -1);
    // The map must be complete before the primitives are appended, since they translate their
    // points through it.
    for (int64_t p = 0; p < points; ++p) {
        checkStretch(stop, p);
        if (kept[p] || !used[p]) {
            plan.pointMap[p] = static_cast<int32_t>(plan.pointSources.size());
            plan.pointSources.push_back(static_cast<int32_t>(p));
        }
    }
    for (int64_t p = 0; p < prims; ++p) {
        checkStretch(stop, p);
        if (!group.contains(p)) {
            continue;
        }
        appendWholePrimitive(plan, source, p, plan.pointMap.data());
    }
    stop.check();
    buildSubset(out, source, plan);
}

// An int attribute of any tuple size is accepted, so callers should count on component 0 alone.
// Values of a reused attribute stay until overwritten.
Attribute* findOrCreateIntAttribute(Detail& d, AttributeOwner owner, std::string_view name) {
    Attribute* a = d.findAttribute(owner, name);
    if (a && a->storage == Storage::Int) {
        return a;
    }
    // The point positions are exempt: they are not removed to make room for another type.
    if (!(owner == AttributeOwner::Point && name == "P")) {
        d.attributes(owner).remove(name);
    }
    return d.addAttribute(owner, name, Storage::Int, 1, 0, nullptr);
}

// Both storage and tuple size must match for reuse. typeInfo applies to a new attribute; a reused
// one keeps its own.
Attribute* findOrCreateFloatAttribute(Detail& d, AttributeOwner owner, std::string_view name,
                                      int64_t tupleSize, int32_t typeInfo) {
    Attribute* a = d.findAttribute(owner, name);
    if (a && a->storage == Storage::Float && a->tupleSize == tupleSize) {
        return a;
    }
    if (!(owner == AttributeOwner::Point && name == "P")) {
        d.attributes(owner).remove(name);
    }
    return d.addAttribute(owner, name, Storage::Float, tupleSize, typeInfo, nullptr);
}

math::Vec3<float> axisOfMenu(int64_t value, const math::Vec3<float>& custom, int32_t fallback) {
    switch (value) {
        case 0:
            return {1, 0, 0};
        case 1:
            return {0, 1, 0};
        case 2:
            return {0, 0, 1};
        case 3: {
            const float squared = dot(custom, custom);
            // Written as a negated comparison so that NaN takes this branch along with zero. A
            // custom vector of (0, 3, 4) gives 25, then length 5 and the axis (0, 0.6, 0.8).
            if (!(squared > 0.0f)) {
                return {0, 0, 0};
            }
            const float length = std::sqrt(squared);
            return {custom.x / length, custom.y / length, custom.z / length};
        }
        default:
            return fallback == 1 ? math::Vec3<float>{0, 1, 0} : math::Vec3<float>{0, 0, 1};
    }
}

// Side is up × forward, and up is then rebuilt as forward × side, so the given up needs to be
// neither unit nor perpendicular. Forward should be unit: it is used as it stands, and its length
// would scale both the up and forward rows. Forward (1, 0, 0) with up (0, 1, 0) gives side (0, 0,
// -1) and up (0, 1, 0), so the point (2, 0, 0) becomes (0, 0, 2).
PieceFrame pieceFrame(const math::Vec3<float>& forward, const math::Vec3<float>& up) {
    const math::Vec3<float> c = cross(up, forward);
    const float squared = dot(c, c);
    math::Vec3<float> side{0, 0, 0};
    if (squared > 0.0f) {
        const float length = std::sqrt(squared);
        side = {c.x / length, c.y / length, c.z / length};
    }
    PieceFrame frame;
    // Side stays zero when up is parallel to forward or one of them is zero; then no side can be
    // derived from up and the rotation below picks one.
    if (dot(side, side) != 0.0f) {
        frame.side = side;
        frame.up = cross(forward, side);
        frame.forward = forward;
        return frame;
    }
    // The rows of the rotation that turns +Z onto forward are the images of
    // the axes; as the frame's rows they turn forward back onto +Z.
    const math::Mat3<float> r = math::rotationBetween({0, 0, 1}, forward);
    frame.side = r.row(0);
    frame.up = r.row(1);
    frame.forward = r.row(2);
    return frame;
}

void applyPieceFrame(Detail& pieces, const PieceFrame& frame, const std::string& attribs,
                     bool keepNormalLength, bool recomputeNormals, const CookStop& stop) {
    const ElementGroup* selected = pieces.groupTables[2].find("__tmp_group");
    // Collecting points in a group first means a point shared by several primitives is turned
    // once, not once per primitive.
    ElementGroup points(pieces.strings(), "", AttributeOwner::Point, pieces.pointCount(), false, false);
    ElementGroup vertices(pieces.strings(), "", AttributeOwner::Vertex, pieces.vertexCount(), false, false);
    for (int64_t p = 0; p < pieces.primitiveCount(); ++p) {
        checkStretch(stop, p);
        if (selected && !selected->contains(p)) {
            continue;
        }
        const PrimitiveInfo info = pieces.primitiveInfo(p);
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            points.add(pieces.vertexPoint.get(info.start + v, 0));
        }
    }
    // Vertices are chosen by their point, not by their primitive: an unselected primitive sharing
    // a turned point has its vertex there included as well.
    for (int64_t v = 0; v < pieces.vertexCount(); ++v) {
        checkStretch(stop, v);
        if (points.contains(pieces.vertexPoint.get(v, 0))) {
            vertices.add(v);
        }
    }
    PageAttribute<float>& P = pieces.positions();
    for (int64_t p = 0; p < pieces.pointCount(); ++p) {
        checkStretch(stop, p);
        if (!points.contains(p)) {
            continue;
        }
        // All three coordinates are read before the first write, since each new coordinate depends
        // on all the old ones.
        const math::Vec3<float> q{P.get(p, 0), P.get(p, 1), P.get(p, 2)};
        P.set(p, 0, dot(frame.side, q));
        P.set(p, 1, dot(frame.up, q));
        P.set(p, 2, dot(frame.forward, q));
    }
    stop.check();
    if (deformattribs::needsJacobians(pieces, attribs)) {
        // The frame transposed, with side, up and forward as columns, so a row vector times this
        // matrix gives the same three dot products as the positions got.
        const float jacobian[9] = {frame.side.x,    frame.up.x,   frame.forward.x, frame.side.y,   frame.up.y,
                                   frame.forward.y, frame.side.z, frame.up.z,      frame.forward.z};
        // transformAttributes takes nine floats per point, so the one matrix is repeated: point p
        // starts at 9 * p. The table is built only when an attribute needs it.
        TrackedVector<float> jacobians(static_cast<size_t>(pieces.pointCount()) * 9);
        for (size_t i = 0; i < jacobians.size(); ++i) {
            jacobians[i] = jacobian[i % 9];
        }
        deformattribs::transformAttributes(pieces, attribs, jacobians.data(), &points, &vertices,
                                           keepNormalLength);
    }
    // Comes after the turn, so that the normals are computed from the new positions.
    if (recomputeNormals) {
        stop.check();
        ElementGroup affected(pieces.strings(), "", AttributeOwner::Point, pieces.pointCount(), false, false);
        TrackedVector<float> normals;
        normals::NormalScratch scratch;
        deformattribs::recomputeAffectedNormals(pieces, attribs, points, affected, normals, scratch, false);
    }
}

// Writes the numbers alone; "__class_raw" is not touched, as the number itself serves as the class
// name.
void classesByConnectivity(Detail& pieces, const CookStop& stop) {
    TrackedVector<int32_t> classes;
    connectivityClasses(pieces, classes, stop);
    Attribute* cls = findOrCreateIntAttribute(pieces, AttributeOwner::Primitive, "__class");
    for (int64_t p = 0; p < pieces.primitiveCount(); ++p) {
        checkStretch(stop, p);
        cls->setFromDouble(p, 0, classes[p]);
    }
}

// Takes the texts of all elements first, then numbers the distinct values in sorted order, then
// writes both attributes. The source attribute is not read once attributes start being removed or
// replaced, so it may itself be one of those written here. Without an attribute the map stays
// empty and each element gets class 0.
void classesByAttribute(Detail& pieces, AttributeOwner owner, const Attribute* attribute, ChainClassMap& map,
                        const CookStop& stop) {
    const int64_t count = elementCount(pieces, owner);
    TrackedVector<TrackedString> texts;
    texts.reserve(static_cast<size_t>(count));
    for (int64_t e = 0; e < count; ++e) {
        checkStretch(stop, e);
        texts.push_back(attribute ? attributeValueText(*pieces.strings(), *attribute, e)
                                  : TrackedString("0"));
    }
    map.clear();
    // Texts "b", "a", "b" sort to "a" 0 and "b" 1, so the elements get classes 1, 0, 1.
    if (attribute && attribute->storage == Storage::String) {
        TrackedVector<TrackedString> sorted = texts;
        std::sort(sorted.begin(), sorted.end());
        stop.check();
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (size_t k = 0; k < sorted.size(); ++k) {
            checkStretch(stop, static_cast<int64_t>(k));
            map.emplace(sorted[k], static_cast<int32_t>(k));
        }
    } else if (attribute) {
        // Numbers are sorted as integers rather than as text, so 2 comes before 10, where their
        // texts would sort the other way. Values that convert to the same integer share one class.
        TrackedVector<long long> values;
        values.reserve(static_cast<size_t>(count));
        for (int64_t e = 0; e < count; ++e) {
            checkStretch(stop, e);
            values.push_back(fromDouble<long long>(attributeValueAsDouble(*attribute, e)));
        }
        std::sort(values.begin(), values.end());
        stop.check();
        values.erase(std::unique(values.begin(), values.end()), values.end());
        for (size_t k = 0; k < values.size(); ++k) {
            checkStretch(stop, static_cast<int64_t>(k));
            map.emplace(toString(values[k]), static_cast<int32_t>(k));
        }
    }
    // Drops primitive classes of an earlier step, so they can't be taken for the point classes
    // that are yet to be promoted.
    if (owner == AttributeOwner::Point) {
        pieces.attributes(AttributeOwner::Primitive).remove("__class");
    }
    Attribute* cls = findOrCreateIntAttribute(pieces, owner, "__class");
    Attribute* raw = findOrCreateString(pieces, owner, "__class_raw");
    for (int64_t e = 0; e < count; ++e) {
        checkStretch(stop, e);
        const auto it = map.find(texts[e]);
        // A text with no entry in the map falls back to class 0, while its own text is still kept
        // in "__class_raw".
        cls->setFromDouble(e, 0, it == map.end() ? 0 : it->second);
        setText(*raw, e, texts[e]);
    }
}

// A point attribute wins over a primitive one of the same name. Texts are gathered before
// "__rigid_piece" is removed or rewritten, because `name` may be that very attribute. The caller
// needs the answered owner to know where to read the names.
AttributeOwner writeRigidPieceNames(Detail& pieces, std::string_view name, const CookStop& stop) {
    const StringsTable& strings = *pieces.strings();
    if (const Attribute* a = pieces.findAttribute(AttributeOwner::Point, name)) {
        TrackedVector<TrackedString> texts;
        for (int64_t p = 0; p < pieces.pointCount(); ++p) {
            checkStretch(stop, p);
            texts.push_back(attributeValueText(strings, *a, p));
        }
        pieces.attributes(AttributeOwner::Point).remove("__rigid_piece");
        Attribute* rigid =
            pieces.addAttribute(AttributeOwner::Point, "__rigid_piece", Storage::String, 1, 0, nullptr);
        for (int64_t p = 0; p < pieces.pointCount(); ++p) {
            checkStretch(stop, p);
            std::get<PageAttribute<int>>(rigid->values).set(p, 0, rigid->addString(texts[p]));
        }
        return AttributeOwner::Point;
    }
    const Attribute* source = pieces.findAttribute(AttributeOwner::Primitive, name);
    TrackedVector<TrackedString> texts;
    for (int64_t p = 0; p < pieces.primitiveCount(); ++p) {
        checkStretch(stop, p);
        texts.push_back(source ? attributeValueText(strings, *source, p) : TrackedString("0"));
    }
    Attribute* rigid = pieces.findAttribute(AttributeOwner::Primitive, "__rigid_piece");
    // A namesake of another type or size can't hold one text per primitive, so it is replaced; a
    // fitting one is reused and overwritten below.
    if (rigid && (rigid->storage != Storage::String || rigid->tupleSize != 1)) {
        pieces.attributes(AttributeOwner::Primitive).remove("__rigid_piece");
        rigid = nullptr;
    }
    if (!rigid) {
        rigid =
            pieces.addAttribute(AttributeOwner::Primitive, "__rigid_piece", Storage::String, 1, 0, nullptr);
    }
    rigid->typeInfo = 0;
    for (int64_t p = 0; p < pieces.primitiveCount(); ++p) {
        checkStretch(stop, p);
        std::get<PageAttribute<int>>(rigid->values).set(p, 0, rigid->addString(texts[p]));
    }
    return AttributeOwner::Primitive;
}

}  // namespace zv::geo::deform
