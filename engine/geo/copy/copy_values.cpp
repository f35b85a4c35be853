/*
 * Fills the copies' share of an output detail with attribute values and group memberships, and can
 * add one primitive group per copy and a copy-number attribute. Copy 0 is the source itself, in
 * the elements below base[k]; later copies follow in blocks of perCopy[k]. For each output element
 * the layout gives the local index, and sourceOf the source element to read. copyAttributes and
 * copyGroups pair the live lists of source and output by position, so they belong before
 * writeOutputGroups and writeCopyNumbers, which remove and add entries.
 */
#include "geo/copy/copy_values.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

#include "core/type_info.h"
#include "core/valid_name.h"
#include "geo/copy/copy_xform.h"
#include "geo/transform/attrib_xform.h"

namespace zv::geo::copy {

namespace {

// Length of the stack buffer that holds one source tuple; a wider tuple is copied without a
// transform.
constexpr int64_t kMaxXformTuple = 16;

template <class T>
void copyValues(PageAttribute<T>& dst, const PageAttribute<T>& src, int k, XformKind kind, int64_t tuple,
                const CopyXformLayout& l, const CopyXformScratch& s) {
    const bool plain = kind == XformKind::None || tuple > kMaxXformTuple;
    const bool forNormals = kind == XformKind::Normal || kind == XformKind::Quaternion;
    forCopies(l.base[k], l.total[k], [&](int64_t b, int64_t e) {
        AttribXform<T> rec;
        double xform[12];
        T in[kMaxXformTuple];
        dst.writePageRange(b, e, [&](int64_t pb, int64_t pe, T* values) {
            for (int64_t i = pb; i < pe; ++i) {
                const int64_t from = sourceOf(l, s, k, l.localOf(k, i));
                // values starts at the first element of the page, so element i sits at its page
                // slot times tuple; slot 5 of a 3-tuple begins at values[15].
                T* to = values + (i & kPageMask) * tuple;
                if (plain) {
                    for (int64_t c = 0; c < tuple; ++c) {
                        to[c] = src.get(from, c);
                    }
                    continue;
                }
                if constexpr (std::is_floating_point_v<T>) {
                    const int64_t c = l.copyOf(k, i);
                    // Elements of one copy follow one another, so the transform is built once per
                    // copy in a range and reused until the copy number changes.
                    if (rec.index != c) {
                        // Built where it is used: a table of every copy's
                        // transform would outgrow the copies themselves.
                        copyTransform(*l.copyOne, c, forNormals, xform);
                        rec.prepare(xform, 0, true, kind);
                        rec.index = c;
                    }
                    for (int64_t m = 0; m < tuple; ++m) {
                        in[m] = src.get(from, m);
                    }
                    rec.apply(kind, true, in, to);
                }
            }
        });
    });
}

void copyAttribute(Attribute& dst, const Attribute& src, int k, const CopyXformLayout& l,
                   const CopyXformScratch& s) {
    // std::get below needs both variants to hold the same type, and copyValues steps through dst
    // by the tuple size of src, so a mismatch leaves dst as it is.
    if (dst.values.index() != src.values.index() || dst.tupleSize != src.tupleSize) {
        return;
    }
    const XformKind kind = xformKindOf(src.storage, src.typeInfo, src.tupleSize);
    std::visit(
        [&](auto& d) {
            using Store = std::decay_t<decltype(d)>;
            copyValues(d, std::get<Store>(src.values), k, kind, src.tupleSize, l, s);
        },
        dst.values);
}

void copyGroup(ElementGroup& dst, const ElementGroup& src, int k, const CopyXformLayout& l,
               const CopyXformScratch& s) {
    const auto member = [&](int64_t i) {
        return src.contains(sourceOf(l, s, k, l.localOf(k, i)));
    };
    // An ordered group also keeps the order of its members, so bits and order are changed
    // together, one element at a time; other groups have their bits written in bulk below.
    if (dst.ordered) {
        for (int64_t i = l.base[k]; i < l.total[k]; ++i) {
            const bool in = member(i);
            if (in && !dst.contains(i)) {
                dst.add(i);
            } else if (!in && dst.contains(i)) {
                dst.bits.set(i, false);
                dst.removeFromOrder(i);
            }
        }
        return;
    }
    dst.bits.markChanged();
    forCopies(l.base[k], l.total[k], [&](int64_t b, int64_t e) { writeBits(dst.bits, b, e, member); });
}

int64_t localPoint(const CopyXformLayout& l, const CopyXformScratch& s, int64_t point) {
    if (l.identityLayout) {
        return point;
    }
    // The search needs s.points in ascending order; with points 2, 5, 9, point 5 gives 1 and point
    // 4 gives -1.
    const auto it = std::lower_bound(s.points.begin(), s.points.end(), point);
    return it != s.points.end() && *it == point ? it - s.points.begin() : -1;
}

void copyEdgeGroup(EdgeGroup& dst, const EdgeGroup& src, const CopyXformLayout& l,
                   const CopyXformScratch& s) {
    dst.clear();
    src.forEachEdge([&](int64_t a, int64_t b) {
        dst.add(a, b);
        const int64_t la = localPoint(l, s, a);
        const int64_t lb = localPoint(l, s, b);
        // An edge is repeated in the copies only if both its ends are copied.
        if (la < 0 || lb < 0) {
            return;
        }
        for (int64_t c = 1; c < l.copyCount; ++c) {
            // Copy 1 starts at base[1]: with a base of 8 and 3 points per copy, copy 2 starts at
            // 11 and its local point 1 is output point 12.
            const int64_t offset = l.base[1] + (c - 1) * l.perCopy[1];
            dst.add(offset + la, offset + lb);
        }
    });
}

}  // namespace

void copyAttributes(Detail& out, const Detail& source, const CopyXformLayout& l, const CopyXformScratch& s) {
    for (int k = 0; k < 3; ++k) {
        const AttributeSet& from = source.attributes(ownerOfClass(k));
        AttributeSet& to = out.attributes(ownerOfClass(k));
        for (size_t a = 0; a < from.live.size() && a < to.live.size(); ++a) {
            copyAttribute(*to.live[a], *from.live[a], k, l, s);
        }
    }
}

void copyGroups(Detail& out, const Detail& source, const CopyXformLayout& l, const CopyXformScratch& s) {
    // Group tables are indexed by owner: point, vertex, primitive.
    for (int k = 0; k < 3; ++k) {
        const size_t table = static_cast<size_t>(ownerOfClass(k));
        const GroupTable& from = source.groupTables[table];
        GroupTable& to = out.groupTables[table];
        for (size_t g = 0; g < from.live.size() && g < to.live.size(); ++g) {
            copyGroup(*to.live[g], *from.live[g], k, l, s);
        }
    }
    const EdgeGroupTable& from = source.edgeGroups;
    EdgeGroupTable& to = out.edgeGroups;
    for (size_t e = 0; e < from.live.size() && e < to.live.size(); ++e) {
        copyEdgeGroup(*to.live[e], *from.live[e], l, s);
    }
}

void writeOutputGroups(Detail& out, std::string_view prefix, const CopyXformLayout& l,
                       const CopyXformScratch& s) {
    GroupTable& table = out.groupTables[static_cast<size_t>(AttributeOwner::Primitive)];
    for (int64_t c = 0; c < l.copyCount; ++c) {
        const std::string name = std::string(prefix) + std::to_string(c);
        // A group that already bears the name is removed, so none of its members carry over.
        if (table.find(name)) {
            table.remove(name);
        }
        ElementGroup* g = out.addGroup(AttributeOwner::Primitive, name, false, false);
        if (!g) {
            continue;
        }
        if (c == 0 && l.groupUsed) {
            g->bits = s.sourcePrims.bits;
            // Copy 0 holds just the selected source primitives here, and the mask must span the
            // primitives of the whole output.
            g->bits.resize(l.total[2]);
            g->bits.markChanged();
            continue;
        }
        // With a base of 10 and 4 primitives per copy, copy 0 takes 0 to 9 and copy 2 takes 14 to
        // 17.
        const int64_t begin = c == 0 ? 0 : l.base[2] + (c - 1) * l.perCopy[2];
        const int64_t end = c == 0 ? l.base[2] : begin + l.perCopy[2];
        g->setRange(begin, std::min(end, l.total[2]), true);
    }
}

bool writeCopyNumbers(Detail& out, std::string_view name, const CopyXformLayout& l,
                      const CopyXformScratch& s) {
    if (name.empty()) {
        return true;
    }
    if (!isValidName(name)) {
        return false;
    }
    AttributeSet& set = out.attributes(AttributeOwner::Primitive);
    // A name that the string table does not know cannot belong to an attribute, so the set is not
    // searched.
    const int32_t id = out.strings() ? out.strings()->find(name) : StringsTable::INVALID_HANDLE;
    Attribute* a = id == StringsTable::INVALID_HANDLE ? nullptr : set.findById(id);
    // The write below needs the int page store with one component, so an attribute of any other
    // shape is replaced.
    if (a && a->storage == Storage::Int && a->tupleSize == 1) {
        a->typeInfo = kTypeInfoNone;
    } else {
        if (a) {
            set.remove(name);
        }
        const double defaults[] = {-1};
        a = set.create(name, Storage::Int, 1, 0, defaults);
    }
    PageAttribute<int>& values = std::get<PageAttribute<int>>(a->values);
    parallelForPages(l.total[2], [&](int64_t b, int64_t e) {
        values.writePageRange(b, e, [&](int64_t pb, int64_t pe, int* v) {
            for (int64_t i = pb; i < pe; ++i) {
                int number = 0;
                // Source primitives get 0, or -1 when a group is used and they lie outside it;
                // later ones get their copy number.
                if (i >= l.base[2]) {
                    number = static_cast<int>(l.copyOf(2, i));
                } else if (l.groupUsed && !s.sourcePrims.contains(i)) {
                    number = -1;
                }
                v[i & kPageMask] = number;
            }
        });
    });
    return true;
}

}  // namespace zv::geo::copy
