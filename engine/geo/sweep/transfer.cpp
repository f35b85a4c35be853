/*
 * Moves attributes and groups from the cross sections and the backbones to the output in two
 * phases. The pairing functions find or create each destination and record it with its source in
 * the scratch; the transfer functions then walk those lists, so pairing has to run first.
 * Cross-section values are reached through samples, which give one or two source vertices, a
 * weight and a row frame, while backbone values are plain copies by index. Attribute values are
 * written in parallel by page, through tuples of doubles. Detail values are the exception: they
 * are copied during pairing.
 */
#include "geo/sweep/transfer.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/attribute_match.h"
#include "core/math/quaternion.h"
#include "core/name_pattern.h"
#include "core/page_attribute.h"

namespace zv::geo::sweep {

namespace {

// Codes compared with Attribute::typeInfo. An attribute with any other code is still copied, but
// it is neither transformed nor taken for a texture tuple.
constexpr int32_t kInfoPoint = 1;
constexpr int32_t kInfoVector = 3;
constexpr int32_t kInfoNormal = 4;
constexpr int32_t kInfoQuaternion = 6;
constexpr int32_t kInfoMatrix3 = 7;
constexpr int32_t kInfoMatrix = 8;
constexpr int32_t kInfoTexture = 13;

// Vertex comes before point on purpose. When both inputs are present and a backbone has a matching
// vertex and point attribute of one name, the vertex one reaches the output first and the point
// one is then skipped.
constexpr AttributeOwner kOwnerOrder[] = {AttributeOwner::Vertex, AttributeOwner::Point,
                                          AttributeOwner::Primitive, AttributeOwner::Detail};

// The pair lists store this code: 0 for points, 1 for vertices, 2 for the rest. Detail also maps
// to 2, but detail attributes are copied at once and get no pair, so 2 in a list means primitive.
int32_t ownerCode(AttributeOwner o) {
    return o == AttributeOwner::Point ? 0 : o == AttributeOwner::Vertex ? 1 : 2;
}

TrackedString nameOf(const Detail& d, int32_t id) {
    TrackedString name;
    d.strings()->get(id, name);
    return name;
}

// Copies element 0 only, up to the shorter tuple; further components of the destination keep their
// values. A string paired with a number is left alone.
void copyDetailValues(Attribute& to, const Attribute& from) {
    const int64_t n = std::min(to.tupleSize, from.tupleSize);
    if (from.storage == Storage::String || to.storage == Storage::String) {
        if (from.storage == to.storage) {
            // Strings are stored as int ids and copied as ids. This relies on matchOutputAttribute
            // having already taken the output's references to them.
            for (int64_t c = 0; c < n; ++c) {
                std::get<PageAttribute<int>>(to.values).set(
                    0, c, std::get<PageAttribute<int>>(from.values).get(0, c));
            }
        }
        return;
    }
    for (int64_t c = 0; c < n; ++c) {
        to.setFromDouble(0, c, from.getAsDouble(0, c));
    }
}

// The row's frame as doubles.
struct RowFrame {
    // A 3x3 matrix stored row by row and a translation, both applied to row vectors (v * m + t).
    const double* m = nullptr;
    const double* t = nullptr;
    // The normal matrix and the quaternion stay null when the scratch holds none, so a Normal or
    // Quaternion transform needs them computed beforehand; needsXKind tells whether a pair asks
    // for them.
    const double* n = nullptr;
    const double* q = nullptr;
};

// The frame points into the scratch arrays and copies nothing, so those must not be resized while
// it is in use. For row 2 the matrix starts at 18, the translation at 6 and the quaternion at 8.
RowFrame loadRowFrame(const Scratch& s, int64_t row) {
    RowFrame f;
    f.m = s.rowMatrices.data() + 9 * row;
    f.t = s.rowTranslations.data() + 3 * row;
    if (!s.rowNormalMatrices.empty()) {
        f.n = s.rowNormalMatrices.data() + 9 * row;
    }
    if (!s.rowQuaternions.empty()) {
        f.q = s.rowQuaternions.data() + 4 * row;
    }
    return f;
}

math::Quat quaternionAt(const double* v) {
    return {v[0], v[1], v[2], v[3]};
}

void storeQuaternion(const math::Quat& q, double* v) {
    v[0] = q.x;
    v[1] = q.y;
    v[2] = q.z;
    v[3] = q.w;
}

// The normal matrix applied to v as a column vector.
void timesNormalMatrix(const RowFrame& f, const double* v, double* out) {
    // out is written while v is still being read, so the two must not overlap; both callers pass
    // separate buffers.
    for (int i = 0; i < 3; ++i) {
        out[i] = f.n[3 * i] * v[0] + f.n[3 * i + 1] * v[1] + f.n[3 * i + 2] * v[2];
    }
}

// v (size components) of one source element transformed by its kind.
void transformByKind(XKind kind, const RowFrame& f, double* v) {
    switch (kind) {
        case XKind::Point:
        case XKind::Vector: {
            // The inputs are saved first because v is overwritten in place. With an identity
            // matrix and translation (0, 0, 5), the point (1, 2, 3) becomes (1, 2, 8), while the
            // vector (1, 2, 3) stays as it is.
            const double x = v[0], y = v[1], z = v[2];
            for (int c = 0; c < 3; ++c) {
                v[c] = x * f.m[c] + y * f.m[3 + c] + z * f.m[6 + c] + (kind == XKind::Point ? f.t[c] : 0);
            }
            return;
        }
        // The result is not rescaled here, so its length follows the normal matrix; only the
        // blended path restores unit length.
        case XKind::Normal: {
            const double x[3] = {v[0], v[1], v[2]};
            timesNormalMatrix(f, x, v);
            return;
        }
        // The source is the left factor and the frame the right one. Quaternion products do not
        // commute, so swapping them gives another rotation.
        case XKind::Quaternion:
            storeQuaternion(math::multiply(quaternionAt(v), quaternionAt(f.q)), v);
            return;
        case XKind::Matrix3: {
            // Each row of the tuple is transformed like a vector. The product is built aside
            // because all three components of a row are needed for each result.
            double r[9];
            for (int i = 0; i < 3; ++i) {
                for (int c = 0; c < 3; ++c) {
                    r[3 * i + c] = v[3 * i] * f.m[c] + v[3 * i + 1] * f.m[3 + c] + v[3 * i + 2] * f.m[6 + c];
                }
            }
            std::copy(r, r + 9, v);
            return;
        }
        case XKind::Matrix4: {
            // The fourth component of a row weighs the translation and is kept unchanged: a row
            // ending in 1 is moved like a point, a row ending in 0 only turns like a vector.
            double r[16];
            for (int i = 0; i < 4; ++i) {
                const double* row = v + 4 * i;
                for (int c = 0; c < 3; ++c) {
                    r[4 * i + c] =
                        row[0] * f.m[c] + row[1] * f.m[3 + c] + row[2] * f.m[6 + c] + row[3] * f.t[c];
                }
                r[4 * i + 3] = row[3];
            }
            std::copy(r, r + 16, v);
            return;
        }
        case XKind::None:
            return;
    }
}

// A blend of two source elements transformed by its kind: a normal comes
// out unit length (zero stays zero), a quaternion takes the frame's on the
// left.
void transformBlended(XKind kind, const RowFrame& f, double* v) {
    if (kind == XKind::Normal) {
        double l = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        // A zero normal skips the division, and since its product is zero too, k becomes 1 and it
        // stays zero.
        if (l != 0) {
            const double length = std::sqrt(l);
            for (int i = 0; i < 3; ++i) {
                v[i] = v[i] / length;
            }
            // Measured again after the division, so that the final scale aims at the length v
            // really has after rounding.
            l = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        }
        double n[3];
        timesNormalMatrix(f, v, n);
        const double n2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        // Gives the transformed normal the length it had before. For (0, 3, 4) the unit vector is
        // (0, 0.6, 0.8); a matrix that doubles it gives n2 = 4 and k = 0.5, which returns (0, 0.6,
        // 0.8). A matrix that flattens the normal to zero would divide by zero, hence the 1.
        const double k = n2 != 0 ? std::sqrt(l / n2) : 1.0;
        for (int i = 0; i < 3; ++i) {
            v[i] = n[i] * k;
        }
        return;
    }
    if (kind == XKind::Quaternion) {
        storeQuaternion(math::multiply(quaternionAt(f.q), quaternionAt(v)), v);
        return;
    }
    transformByKind(kind, f, v);
}

// Quaternions the short way, others linearly.
void blend(XKind kind, double* a, const double* b, double t, int64_t size) {
    // The result replaces a, and t is the share of b. The quaternion branch takes unit
    // quaternions, since it reads their dot product as the cosine of an angle.
    if (kind == XKind::Quaternion) {
        double w = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
        double sign = 1;
        // q and -q are the same rotation, so a negative dot product means that b with its sign
        // flipped is nearer. The flip is applied through sign, leaving b untouched.
        if (w < 0) {
            sign = -1;
            w = -w;
        }
        // Nearly equal quaternions would divide by a sine close to zero, so they go to the linear
        // form below. Otherwise a dot product of 0.5 gives 60 degrees, and t = 0.5 weighs both
        // ends by sin 30 / sin 60, about 0.577.
        if (1 - w > 1e-6) {
            const double phi = std::acos(std::min(w, 1.0));
            const double ka = std::sin((1 - t) * phi) / std::sin(phi);
            const double kb = std::sin(t * phi) / std::sin(phi) * sign;
            for (int c = 0; c < 4; ++c) {
                a[c] = a[c] * ka + b[c] * kb;
            }
            return;
        }
        for (int c = 0; c < 4; ++c) {
            a[c] = a[c] * (1 - t) + sign * b[c] * t;
        }
        return;
    }
    for (int64_t c = 0; c < size; ++c) {
        a[c] = a[c] + (b[c] - a[c]) * t;
    }
}

// Page-parallel writes of elements [0, count) of a destination store:
// value(e, tuple, other) fills the first size components of tuple (both
// buffers hold width) and returns false to keep the default.
template <class T, class Value>
void writeElements(PageAttribute<T>& dest, int64_t count, int64_t size, int64_t width, Value&& value) {
    const TrackedVector<T>& defaults = dest.defaults();
    parallelForPages(count, [&](int64_t first, int64_t last) {
        // Each range has its own buffers, as ranges run in parallel. They hold at least 16
        // doubles, the most a transform touches, and are not cleared between elements, so value
        // has to fill all size components whenever it returns true.
        TrackedVector<double> tuple(static_cast<size_t>(std::max<int64_t>(width, 16)));
        TrackedVector<double> other(tuple.size());
        dest.writePageRange(first, last, [&](int64_t b, int64_t e, T* page) {
            const int64_t stride = dest.tupleSize();
            for (int64_t k = b; k < e; ++k) {
                // page is the start of the element's page, so only the low bits of the element
                // number index into it.
                T* out = page + (k & kPageMask) * stride;
                if (value(k, tuple.data(), other.data())) {
                    // Components the source lacks take the default, or zero past the end of the
                    // defaults. A 3-wide source in a 4-wide destination gives size 3, and
                    // component 3 comes from defaults[3].
                    for (int64_t c = 0; c < stride; ++c) {
                        out[c] = c < size ? static_cast<T>(tuple[static_cast<size_t>(c)])
                                          : (c < static_cast<int64_t>(defaults.size()) ? defaults[c] : T{});
                    }
                } else {
                    // Without a source the whole tuple is reset to the default, so whatever the
                    // element held before is lost.
                    for (int64_t c = 0; c < stride; ++c) {
                        out[c] = c < static_cast<int64_t>(defaults.size()) ? defaults[c] : T{};
                    }
                }
            }
        });
    });
}

// Float and double point or vertex values from the cross-section samples.
template <class T>
void copyCsReal(PageAttribute<T>& dest, const PageAttribute<T>& source, bool points, const Detail& cross,
                const UnfilledVector<CsSample>& samples, XKind kind, const Scratch& s, int64_t count) {
    // Only size components are written, but the full source tuple is read, because the blend and
    // the transform work on whole tuples even when the destination is narrower.
    const int64_t size = std::min<int64_t>(dest.tupleSize(), source.tupleSize());
    const int64_t full = source.tupleSize();
    writeElements(dest, count, size, full, [&](int64_t e, double* tuple, double* other) {
        const CsSample& sample = samples[static_cast<size_t>(e)];
        // A negative a marks an output element with no cross-section source, which then gets the
        // default.
        if (sample.a < 0) {
            return false;
        }
        // Samples name cross-section vertices, so a point attribute is looked up through the
        // vertex's point.
        const int64_t a = points ? cross.vertexPoint.get(sample.a, 0) : sample.a;
        for (int64_t c = 0; c < full; ++c) {
            tuple[c] = static_cast<double>(source.get(a, c));
        }
        // Bit 1 of the code says that the element lies between two source vertices; without it b
        // and the weight are not read.
        const bool blended = (sample.code & 1) != 0;
        if (blended) {
            const int64_t b = points ? cross.vertexPoint.get(sample.b, 0) : sample.b;
            for (int64_t c = 0; c < full; ++c) {
                other[c] = static_cast<double>(source.get(b, c));
            }
            // For float storage the weight is rounded to float first. The blend is done in the
            // cross section's own space, before the row's frame is applied, so both ends need only
            // one transform.
            blend(kind, tuple, other,
                  std::is_same_v<T, float> ? static_cast<float>(sample.weight) : sample.weight, full);
        }
        // A negative frame leaves the value as read or blended, with no transform.
        if (kind != XKind::None && sample.frame >= 0) {
            const RowFrame frame = loadRowFrame(s, sample.frame);
            if (blended) {
                transformBlended(kind, frame, tuple);
            } else {
                transformByKind(kind, frame, tuple);
            }
        }
        return true;
    });
}

// Other storages: from A, or from B past half a blend (strings and tuples).
template <class T>
void copyCsOther(PageAttribute<T>& dest, const PageAttribute<T>& source, bool points, const Detail& cross,
                 const UnfilledVector<CsSample>& samples, int64_t count, bool alwaysA) {
    const int64_t size = std::min<int64_t>(dest.tupleSize(), source.tupleSize());
    writeElements(dest, count, size, size, [&](int64_t e, double* tuple, double*) {
        const CsSample& sample = samples[static_cast<size_t>(e)];
        if (sample.a < 0) {
            return false;
        }
        // Ids and integer tuples cannot be mixed, so one end is chosen whole: a weight of 0.49
        // takes A, and exactly 0.5 already takes B. transferGroups uses the same limit, which
        // keeps groups and strings in step.
        const bool useB = !alwaysA && (sample.code & 1) != 0 && sample.weight >= 0.5;
        const int64_t v = useB ? sample.b : sample.a;
        const int64_t element = points ? cross.vertexPoint.get(v, 0) : v;
        for (int64_t c = 0; c < size; ++c) {
            tuple[c] = static_cast<double>(source.get(element, c));
        }
        return true;
    });
}

// Values of any storage from a table of source elements (-1: none).
template <class T, class Index>
void copyElementValues(PageAttribute<T>& dest, const PageAttribute<T>& source, int64_t count, Index&& index,
                       const Scratch& s, XKind kind, bool transformed) {
    const int64_t size = std::min<int64_t>(dest.tupleSize(), source.tupleSize());
    const int64_t full = source.tupleSize();
    // index returns the source element and may set frame through its reference argument. If it
    // leaves frame at -1, the value is copied untransformed.
    writeElements(dest, count, size, full, [&](int64_t e, double* tuple, double*) {
        int64_t frame = -1;
        const int64_t from = index(e, frame);
        if (from < 0) {
            return false;
        }
        for (int64_t c = 0; c < (transformed ? full : size); ++c) {
            tuple[c] = static_cast<double>(source.get(from, c));
        }
        if (transformed && kind != XKind::None && frame >= 0) {
            transformByKind(kind, loadRowFrame(s, frame), tuple);
        }
        return true;
    });
}

// Strings and ints share one store type, so the variant index alone cannot tell them apart;
// without the second test ids could be copied as numbers. The transfers also need equal indices,
// since std::get throws on another alternative.
bool sameStore(const Attribute& a, const Attribute& b) {
    return a.values.index() == b.values.index() &&
           (a.storage == Storage::String) == (b.storage == Storage::String);
}

bool isReal(const Attribute& a) {
    return a.storage == Storage::Float || a.storage == Storage::Double;
}

}  // namespace

XKind xkindOf(const Attribute& a, bool rows) {
    if (!rows || !isReal(a)) {
        return XKind::None;
    }
    const int32_t info = a.typeInfo;
    // The tuple size is tested together with the code, so a code that does not fit the size, such
    // as a quaternion code on three components, gives None and a plain copy.
    switch (a.tupleSize) {
        case 3:
            return info == kInfoPoint    ? XKind::Point
                   : info == kInfoVector ? XKind::Vector
                   : info == kInfoNormal ? XKind::Normal
                                         : XKind::None;
        case 4:
            return info == kInfoQuaternion ? XKind::Quaternion : XKind::None;
        // Either matrix code is accepted here and for 16 components; the size alone decides
        // between the two matrix kinds.
        case 9:
            return info == kInfoMatrix3 || info == kInfoMatrix ? XKind::Matrix3 : XKind::None;
        case 16:
            return info == kInfoMatrix3 || info == kInfoMatrix ? XKind::Matrix4 : XKind::None;
        default:
            return XKind::None;
    }
}

Attribute* matchOutputAttribute(Detail& out, AttributeOwner owner, std::string_view name,
                                const Attribute& source) {
    // The output's own P is returned as it stands, whatever the source's storage, so callers still
    // have to compare stores before they copy.
    if (owner == AttributeOwner::Point && name == "P") {
        return out.P();
    }
    TrackedVector<double> defaults;
    // Only numeric defaults can be passed on as doubles; for strings a null pointer goes to
    // addAttribute.
    if (source.storage != Storage::String) {
        interp_detail::defaultsOf(source, defaults);
    }
    Attribute* to = out.addAttribute(owner, name, source.storage, source.tupleSize, source.typeInfo,
                                     defaults.empty() ? nullptr : defaults.data());
    to->typeInfo = source.typeInfo;
    if (source.storage == Storage::String) {
        // One reference is taken per distinct id: ids already listed are skipped, and an id is
        // listed only if addRef succeeds. The ids can therefore be copied later as plain ints.
        for (const int32_t id : source.stringIds) {
            if (to->stringIds.count(id) == 0 && to->strings && to->strings->addRef(id)) {
                to->stringIds.insert(id);
            }
        }
    }
    return to;
}

bool isTextureTuple(const Attribute& a) {
    return (a.storage == Storage::Float || a.storage == Storage::Double) && a.tupleSize == 3 &&
           a.typeInfo == kInfoTexture;
}

void pairAttributes(Detail& out, const Settings& s, std::string_view crossPattern,
                    std::string_view backbonePattern, bool computeUvs, bool overrideUvs, Scratch& scratch) {
    // The lists are rebuilt from nothing, so a scratch can be used again. A uvEntry of -1 means
    // that no "uv" became the source for computed coordinates.
    scratch.crossPairs.clear();
    scratch.backbonePairs.clear();
    scratch.uvSources.clear();
    scratch.uvEntry = -1;
    // A texture tuple of the backbones named like a cross-section one.
    const auto backboneTwin = [&](std::string_view name, int32_t& owner) -> const Attribute* {
        // The first owner that has the name decides. If a vertex attribute of that name exists but
        // is no matching texture tuple, the point attribute is not tried.
        for (const AttributeOwner o : {AttributeOwner::Vertex, AttributeOwner::Point}) {
            const Attribute* b = s.backbones->findAttribute(o, name);
            if (b) {
                owner = ownerCode(o);
                return matchAttribPattern(backbonePattern, name, true) && isTextureTuple(*b) ? b : nullptr;
            }
        }
        return nullptr;
    };
    // Returns true when the attribute became a texture-coordinate source.
    const auto uvSource = [&](const Attribute& a, AttributeOwner owner, const TrackedString& name,
                              bool fromBackbones) {
        const int32_t code = ownerCode(owner);
        if (!fromBackbones && s.backbones && isTextureTuple(a)) {
            int32_t twinOwner = 0;
            if (const Attribute* twin = backboneTwin(name, twinOwner)) {
                // One output tuple takes values from both inputs, so it lives on vertices as soon
                // as either source does: a point attribute and a vertex twin give a vertex
                // attribute.
                const bool vertex = code == 1 || twinOwner == 1;
                Attribute* to = matchOutputAttribute(
                    out, vertex ? AttributeOwner::Vertex : AttributeOwner::Point, name, a);
                scratch.uvSources.push_back({&a, false, twin, code, twinOwner, to, vertex ? 1 : 0});
                return true;
            }
        }
        // From the cross sections any "uv" is accepted here, from the backbones only a texture
        // tuple. A "uv" with a twin has already returned above and so leaves uvEntry alone.
        if (name != "uv" || !computeUvs || (fromBackbones && !isTextureTuple(a))) {
            return false;
        }
        // Computed coordinates go on vertices even if the source sits on points, so a seam can
        // hold different values on its two sides.
        Attribute* to = matchOutputAttribute(out, AttributeOwner::Vertex, name, a);
        scratch.uvEntry = static_cast<int64_t>(scratch.uvSources.size());
        scratch.uvSources.push_back({fromBackbones ? nullptr : &a, false, fromBackbones ? &a : nullptr,
                                     fromBackbones ? 0 : code, fromBackbones ? code : 0, to, 1});
        return true;
    };
    const auto walk = [&](const Detail& d, std::string_view pattern, bool fromBackbones,
                          TrackedVector<AttribPair>& pairs) {
        for (const AttributeOwner owner : kOwnerOrder) {
            for (const TrackedPtr<Attribute>& a : d.attributes(owner).live) {
                const TrackedString name = nameOf(d, a->nameId);
                if (!matchAttribPattern(pattern, name, true)) {
                    continue;
                }
                // The cross sections were walked first, so a name already in the output wins.
                // Points and vertices are checked against each other too: a cross-section point
                // attribute also blocks a backbone vertex attribute of that name.
                if (fromBackbones && s.crossSections) {
                    const AttributeOwner other = owner == AttributeOwner::Point    ? AttributeOwner::Vertex
                                                 : owner == AttributeOwner::Vertex ? AttributeOwner::Point
                                                                                   : owner;
                    if (out.findAttribute(owner, name) ||
                        (other != owner && out.findAttribute(other, name))) {
                        continue;
                    }
                }
                const bool element = owner == AttributeOwner::Point || owner == AttributeOwner::Vertex;
                // Tested before uvSource, so an overridden "uv" can neither be copied nor become a
                // source. A primitive or detail "uv" is not affected.
                if (element && name == "uv" && overrideUvs) {
                    continue;
                }
                if (element && uvSource(*a, owner, name, fromBackbones)) {
                    continue;
                }
                Attribute* to = matchOutputAttribute(out, owner, name, *a);
                if (owner == AttributeOwner::Detail) {
                    copyDetailValues(*to, *a);
                } else {
                    pairs.push_back({a.get(), ownerCode(owner), to});
                }
            }
        }
    };
    // This order is what gives the cross sections precedence; the test inside walk only sees what
    // is already in the output.
    if (s.crossSections) {
        walk(*s.crossSections, crossPattern, false, scratch.crossPairs);
    }
    if (s.backbones) {
        walk(*s.backbones, backbonePattern, true, scratch.backbonePairs);
    }
}

void pairGroups(Detail& out, const Settings& s, std::string_view crossPattern,
                std::string_view backbonePattern, Scratch& scratch) {
    scratch.crossGroupPairs.clear();
    scratch.backboneGroupPairs.clear();
    const auto walk = [&](const Detail& d, std::string_view pattern, bool fromBackbones,
                          TrackedVector<GroupPair>& pairs) {
        for (const AttributeOwner owner : kOwnerOrder) {
            if (owner == AttributeOwner::Detail) {
                continue;
            }
            GroupTable& outTable = out.groupTables[static_cast<size_t>(owner)];
            for (const TrackedPtr<ElementGroup>& g : d.groupTables[static_cast<size_t>(owner)].live) {
                const TrackedString name = nameOf(d, g->nameId);
                if (g->internal || !matchAttribPattern(pattern, name, true)) {
                    continue;
                }
                // Only the group table of the same owner is searched, so unlike attributes, a
                // point group and a vertex group of one name can both be carried over.
                ElementGroup* to = outTable.find(name);
                if (to && fromBackbones && s.crossSections) {
                    continue;
                }
                if (!to) {
                    to = out.addGroup(owner, name, false, false);
                }
                // addGroup can give null, and such a group is left out.
                if (to) {
                    pairs.push_back({g.get(), ownerCode(owner), to});
                }
            }
        }
    };
    if (s.crossSections) {
        walk(*s.crossSections, crossPattern, false, scratch.crossGroupPairs);
    }
    if (s.backbones) {
        walk(*s.backbones, backbonePattern, true, scratch.backboneGroupPairs);
    }
}

void transferGroups(Detail& out, const Scratch& scratch, const Settings& s) {
    // Makes the membership match exactly: elements that fail the test are also removed, since the
    // destination may be a group that already had members.
    const auto fill = [](ElementGroup& g, int64_t count, auto&& member) {
        for (int64_t e = 0; e < count; ++e) {
            if (member(e)) {
                g.add(e);
            } else if (g.contains(e)) {
                g.remove(e);
            }
        }
    };
    for (const GroupPair& pair : scratch.crossGroupPairs) {
        const ElementGroup& from = *pair.source;
        ElementGroup& to = *pair.dest;
        if (pair.owner == 2) {
            if (!s.pointsOnly) {
                fill(to, out.primitiveCount(), [&](int64_t e) {
                    const int32_t prim = scratch.primSources[static_cast<size_t>(e)].prim;
                    return prim >= 0 && from.contains(prim);
                });
            }
            continue;
        }
        const bool points = pair.owner == 0;
        if (!points && s.pointsOnly) {
            continue;
        }
        const UnfilledVector<CsSample>& samples = points ? scratch.pointSamples : scratch.vertexSamples;
        fill(to, points ? out.pointCount() : out.vertexCount(), [&](int64_t e) {
            const CsSample& sample = samples[static_cast<size_t>(e)];
            if (sample.a < 0) {
                return false;
            }
            // A group cannot be blended either, so the nearer end decides, with B taking over at a
            // weight of 0.5.
            const int64_t v = (sample.code & 1) != 0 && sample.weight >= 0.5 ? sample.b : sample.a;
            return from.contains(points ? s.crossSections->vertexPoint.get(v, 0) : v);
        });
    }
    for (const GroupPair& pair : scratch.backboneGroupPairs) {
        const ElementGroup& from = *pair.source;
        ElementGroup& to = *pair.dest;
        if (pair.owner == 2) {
            if (s.pointsOnly) {
                continue;
            }
            // Each output primitive of a piece follows the piece's backbone. A piece with
            // firstPrimitive 10 and primitiveCount 4 adds 10 to 13. Members are only added here,
            // so those the group already had remain.
            for (const Piece& p : scratch.pieces) {
                if (p.backbone >= 0 && from.contains(p.backbone)) {
                    for (int64_t e = p.firstPrimitive; e < p.firstPrimitive + p.primitiveCount; ++e) {
                        to.add(e);
                    }
                }
            }
            continue;
        }
        const bool points = pair.owner == 0;
        if (!points && s.pointsOnly) {
            continue;
        }
        // The tables are indexed by output element and hold the backbone element it came from,
        // negative for none.
        const UnfilledVector<int32_t>& table = points ? scratch.backbonePoints : scratch.backboneVertices;
        fill(to, points ? out.pointCount() : out.vertexCount(), [&](int64_t e) {
            const int32_t from_ = table[static_cast<size_t>(e)];
            return from_ >= 0 && from.contains(from_);
        });
    }
}

// Only the cross-section pairs are looked at, because backbone values are copied without a
// transform. The answer is valid only after pairAttributes has filled the list.
bool needsXKind(const Scratch& scratch, XKind kind, bool rows) {
    return std::any_of(scratch.crossPairs.begin(), scratch.crossPairs.end(),
                       [&](const AttribPair& p) { return xkindOf(*p.source, rows) == kind; });
}

// Needs cross sections to be set. Without row translations there are no frames, and rows then
// turns every kind into None.
void transferCrossAttributes(Detail& out, const Scratch& scratch, const Settings& s) {
    const Detail& cross = *s.crossSections;
    const bool rows = !scratch.rowTranslations.empty();
    for (const AttribPair& pair : scratch.crossPairs) {
        const Attribute& from = *pair.source;
        Attribute& to = *pair.dest;
        if (!sameStore(from, to)) {
            continue;
        }
        const XKind kind = xkindOf(from, rows);
        if (pair.owner == 2) {
            if (out.primitiveCount() == 0 || s.pointsOnly) {
                continue;
            }
            // The visit picks the destination's value type and std::get fetches the same one from
            // the source, which the store test above has made sure of.
            std::visit(
                [&](auto& dest) {
                    using Store = std::decay_t<decltype(dest)>;
                    const Store& source = std::get<Store>(from.values);
                    // A primitive has a single source and no blend, so its value goes straight
                    // from primSources, with that entry's frame, to the plain transform.
                    copyElementValues(
                        dest, source, out.primitiveCount(),
                        [&](int64_t e, int64_t& frame) {
                            const PrimSource& src = scratch.primSources[static_cast<size_t>(e)];
                            frame = src.frame;
                            return static_cast<int64_t>(src.prim);
                        },
                        scratch, kind, isReal(from));
                },
                to.values);
            continue;
        }
        const bool points = pair.owner == 0;
        if (!points && s.pointsOnly) {
            continue;
        }
        const UnfilledVector<CsSample>& samples = points ? scratch.pointSamples : scratch.vertexSamples;
        const int64_t count = points ? out.pointCount() : out.vertexCount();
        std::visit(
            [&](auto& dest) {
                using Store = std::decay_t<decltype(dest)>;
                const Store& source = std::get<Store>(from.values);
                if (isReal(from)) {
                    copyCsReal(dest, source, points, cross, samples, kind, scratch, count);
                } else {
                    // Single integers take A at any weight, while strings and integer tuples
                    // switch to B at half.
                    const bool alwaysA = from.storage != Storage::String && from.tupleSize == 1;
                    copyCsOther(dest, source, points, cross, samples, count, alwaysA);
                }
            },
            to.values);
    }
}

void transferBackboneAttributes(Detail& out, const Scratch& scratch, const Settings& s) {
    for (const AttribPair& pair : scratch.backbonePairs) {
        const Attribute& from = *pair.source;
        Attribute& to = *pair.dest;
        // With pointsOnly just the point pairs are carried over.
        if (!sameStore(from, to) || (pair.owner != 0 && s.pointsOnly)) {
            continue;
        }
        std::visit(
            [&](auto& dest) {
                using Store = std::decay_t<decltype(dest)>;
                const Store& source = std::get<Store>(from.values);
                if (pair.owner == 0 || pair.owner == 1) {
                    const UnfilledVector<int32_t>& table =
                        pair.owner == 0 ? scratch.backbonePoints : scratch.backboneVertices;
                    copyElementValues(
                        dest, source, pair.owner == 0 ? out.pointCount() : out.vertexCount(),
                        [&](int64_t e, int64_t&) {
                            return static_cast<int64_t>(table[static_cast<size_t>(e)]);
                        },
                        scratch, XKind::None, false);
                    return;
                }
                copyElementValues(
                    dest, source, out.primitiveCount(),
                    [&](int64_t e, int64_t&) {
                        // Finds the last piece that starts at or before e, which needs the pieces
                        // sorted by firstPrimitive. With starts 0, 10 and 25, primitive 12 finds
                        // 25 as the first later start and steps back to the piece at 10. A
                        // primitive before the first piece gives -1 and the default.
                        const auto it = std::upper_bound(
                            scratch.pieces.begin(), scratch.pieces.end(), e,
                            [](int64_t prim, const Piece& p) { return prim < p.firstPrimitive; });
                        return it == scratch.pieces.begin() ? int64_t{-1} : std::prev(it)->backbone;
                    },
                    scratch, XKind::None, false);
            },
            to.values);
    }
}

}  // namespace zv::geo::sweep
