// Attribute values of one part, in windows of elements.
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include "capi/capi_geo_read.h"
#include "capi/part_view_pages.h"

using namespace zv;
using namespace zv::capi;

namespace {

// Storage value to output value. Floating values go to integers truncated
// toward zero, saturated at the output's range, NaN giving 0.
template <class Out, class In>
Out convertValue(In v) {
    // Only a floating input with an integer output goes on to the branch below. An integer input,
    // or a floating output, takes a plain cast, so an integer put into a narrower integer type is
    // not clamped.
    if constexpr (std::is_floating_point_v<Out> || std::is_integral_v<In>) {
        return static_cast<Out>(v);
    } else {
        // NaN has to leave first: it compares false with both limits below and would reach the
        // final cast, which is undefined for a value outside the range of Out.
        if (std::isnan(v)) {
            return 0;
        }
        // The comparison is done in double on the truncated value. -3.7 becomes -3, and
        // 2147483647.9 becomes 2147483647, which already meets the int32_t maximum.
        const double t = std::trunc(static_cast<double>(v));
        if (t <= static_cast<double>(std::numeric_limits<Out>::min())) {
            return std::numeric_limits<Out>::min();
        }
        // The test is >= because the int64_t maximum, converted to double, rounds up to 2^63. A
        // value equal to that limit does not fit int64_t and must not reach the cast.
        if (t >= static_cast<double>(std::numeric_limits<Out>::max())) {
            return std::numeric_limits<Out>::max();
        }
        return static_cast<Out>(t);
    }
}

// Tuples of elements [begin, end) to out, element `first` landing at out[0].
template <class Out, class In>
void copyPageRuns(const geo::PageAttribute<In>& store, int64_t first, int64_t begin, int64_t end,
                  int64_t tuple, int64_t stride, Out* out) {
    // The range arrives as runs [b, e), each with either an array of values or a null pointer. The
    // two cases differ only in where the components come from; both write the same layout.
    capi::visitPageRuns(
        store, begin, end, [&](int64_t b, int64_t e, const In* values, const geo::PageSlot& s) {
            // The offset is counted from first, not from begin, so a caller may split a range and
            // pass the same first each time. With first 10, b 74 and stride 4 the run starts at
            // out[256].
            Out* dst = out + (b - first) * stride;
            if (values) {
                // Source tuples are packed and advance by tuple, while output elements advance by
                // stride. Where stride is larger, the slots between the tuples keep what the
                // caller had in them.
                for (int64_t i = 0; i < e - b; ++i, dst += stride, values += tuple) {
                    for (int64_t k = 0; k < tuple; ++k) {
                        dst[k] = convertValue<Out>(values[k]);
                    }
                }
                return;
            }
            // A null values pointer means the run has no array to read. Its components come from
            // the page slot, and the same tuple is repeated for every element of the run.
            for (int64_t i = 0; i < e - b; ++i, dst += stride) {
                for (int64_t k = 0; k < tuple; ++k) {
                    dst[k] = convertValue<Out>(
                        geo::PageAttribute<In>::constantComponent(s, k, static_cast<int32_t>(tuple)));
                }
            }
        });
}

// Copies n tuples of part elements from start; element i's value k goes to
// out[i * stride + k].
template <class Out, class In>
void copyAttributeValues(const geo::PageAttribute<In>& store, const geo::GeoPart& part, const geo::Detail& d,
                         geo::AttributeOwner owner, int64_t start, int64_t n, int64_t tuple, int64_t stride,
                         Out* out) {
    // Here a part index is also the element index in the store, so whole page runs can be copied
    // without looking up each element. For the detail owner the read begins at element 0 whatever
    // start is.
    if (part.isIdentity(owner)) {
        const int64_t first = owner == geo::AttributeOwner::Detail ? 0 : start;
        // Chunk bounds count from 0, while first stays fixed, so each chunk finds its own place in
        // out. With start 100, the chunk 50 to 80 reads elements 150 to 180 and writes from out[50
        // * stride].
        capi::forCopyChunks(n, [&](int64_t from, int64_t to) {
            copyPageRuns(store, first, first + from, first + to, tuple, stride, out);
        });
        return;
    }
    // Otherwise neighbours in the part need not be neighbours in the store, so each index is
    // mapped to its detail element and read one component at a time.
    for (int64_t i = 0; i < n; ++i) {
        const int64_t element = part.detailElement(d, owner, start + i);
        for (int64_t k = 0; k < tuple; ++k) {
            out[i * stride + k] = convertValue<Out>(store.get(element, k));
        }
    }
}

// What the attribute-data reads share: argument checks, the part, the
// attribute of info->owner and name, the clipped element window. read(d,
// part, attr, owner, window) checks the attribute's kind and copies; a
// successful read refreshes *info.
template <class Read>
ZV_Result readAttributeWindow(uint32_t session, ZV_NodeId node, int32_t partIndex, const char* name,
                              ZV_AttributeInfo* info, const void* out, int32_t start, int32_t length,
                              Read&& read) {
    // These checks come before the session lookup, so a null pointer or negative window is
    // reported as an invalid argument even when the session id is wrong too.
    if (!out || start < 0 || length < 0 || !name || !info) {
        return ZV_RESULT_INVALID_ARGUMENT;
    }
    // Everything in this body runs with the session's API lock held, which keeps scope.detail, the
    // part and the attribute pointer usable until read has returned.
    return withPart(session, node, partIndex, [&](const GeoReadScope& scope, const geo::GeoPart& part) {
        geo::AttributeOwner owner{};
        // The owner is an input taken from *info, so the caller has to fill in info->owner before
        // the call.
        if (!engineOwner(info->owner, owner)) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        const geo::Attribute* attr = findPartAttribute(*scope.detail, owner, name);
        if (!attr) {
            return ZV_RESULT_FAILURE;
        }
        const int64_t count = part.elementCount(owner);
        Window w;
        // With 10 elements, start 8 and length 5 give a window of 2, start 10 gives an empty
        // window that still succeeds, and start 11 is refused.
        if (!clipWindow(start, length, count, w)) {
            return ZV_RESULT_INVALID_ARGUMENT;
        }
        // The record is built in a local before any data is copied. A tuple size that does not fit
        // is refused with the output buffer untouched, and *info changes only after read succeeds.
        ZV_AttributeInfo described{};
        if (!describeAttribute(*attr, info->owner, count, described)) {
            return refuseTooManyElements(scope);
        }
        const ZV_Result r = read(*scope.detail, part, *attr, owner, w);
        if (r == ZV_RESULT_SUCCESS) {
            *info = described;
        }
        return r;
    });
}

// Out is deduced from the data pointer, so one body serves the four numeric exports. The input
// type is settled later, by the alternative that attr.values holds.
template <class Out>
ZV_Result readNumeric(uint32_t session, ZV_NodeId node, int32_t partIndex, const char* name,
                      ZV_AttributeInfo* info, int32_t stride, Out* data, int32_t start, int32_t length) {
    return readAttributeWindow(session, node, partIndex, name, info, data, start, length,
                               [&](const geo::Detail& d, const geo::GeoPart& part, const geo::Attribute& attr,
                                   geo::AttributeOwner owner, const Window& w) {
                                   // String attributes keep integer ids in the same variant, so
                                   // without this test their ids would be handed out as if they
                                   // were numbers.
                                   if (attr.storage == geo::Storage::String) {
                                       return ZV_RESULT_INVALID_ARGUMENT;
                                   }
                                   const int64_t tuple = attr.tupleSize;
                                   // A stride below 1 asks for packed tuples. For tuple size 3,
                                   // stride 0 steps by 3, stride 4 leaves one slot free after each
                                   // element, and stride 2 is refused because elements would
                                   // overwrite each other.
                                   const int64_t step = stride < 1 ? tuple : stride;
                                   if (step < tuple) {
                                       return ZV_RESULT_INVALID_ARGUMENT;
                                   }
                                   // The generic lambda is instantiated for each page type of the
                                   // variant, which picks the matching conversion once for the
                                   // whole copy rather than per value.
                                   std::visit(
                                       [&](const auto& store) {
                                           copyAttributeValues(store, part, d, owner, w.begin, w.count, tuple,
                                                               step, data);
                                       },
                                       attr.values);
                                   return ZV_RESULT_SUCCESS;
                               });
}

}  // namespace

// For a non-empty window the buffer must hold (elements - 1) * step + tuple size floats, where
// step is the stride or, below 1, the tuple size.
ZV_EXPORT ZV_Result zvGetAttributeFloatData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                            ZV_AttributeInfo* info, int32_t stride, float* data,
                                            int32_t start, int32_t length) {
    return readNumeric(session, node, part, name, info, stride, data, start, length);
}

ZV_EXPORT ZV_Result zvGetAttributeFloat64Data(uint32_t session, ZV_NodeId node, int32_t part,
                                              const char* name, ZV_AttributeInfo* info, int32_t stride,
                                              double* data, int32_t start, int32_t length) {
    return readNumeric(session, node, part, name, info, stride, data, start, length);
}

// Floating attributes are accepted here as well and lose their fraction: 2.9 is written as 2.
ZV_EXPORT ZV_Result zvGetAttributeIntData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                          ZV_AttributeInfo* info, int32_t stride, int32_t* data,
                                          int32_t start, int32_t length) {
    return readNumeric(session, node, part, name, info, stride, data, start, length);
}

ZV_EXPORT ZV_Result zvGetAttributeInt64Data(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                            ZV_AttributeInfo* info, int32_t stride, int64_t* data,
                                            int32_t start, int32_t length) {
    return readNumeric(session, node, part, name, info, stride, data, start, length);
}

ZV_EXPORT ZV_Result zvGetAttributeStringData(uint32_t session, ZV_NodeId node, int32_t part, const char* name,
                                             ZV_AttributeInfo* info, int32_t* handles, int32_t start,
                                             int32_t length) {
    // There is no stride argument here: tuples are written packed, so handles needs room for the
    // window's elements times the tuple size.
    return readAttributeWindow(session, node, part, name, info, handles, start, length,
                               [&](const geo::Detail& d, const geo::GeoPart& p, const geo::Attribute& attr,
                                   geo::AttributeOwner owner, const Window& w) {
                                   // Both conditions are needed: the storage tag tells string ids
                                   // from plain integers, and get_if gives null when the variant
                                   // holds another page type.
                                   const auto* ids = std::get_if<geo::PageAttribute<int>>(&attr.values);
                                   if (attr.storage != geo::Storage::String || !ids) {
                                       return ZV_RESULT_INVALID_ARGUMENT;
                                   }
                                   const int64_t tuple = attr.tupleSize;
                                   // Each element goes through detailElement, with no shortcut for
                                   // identity parts. The stored id is copied as it is; with tuple
                                   // size 2, component 1 of the window's element 3 lands in
                                   // handles[7].
                                   for (int64_t i = 0; i < w.count; ++i) {
                                       const int64_t element = p.detailElement(d, owner, w.begin + i);
                                       for (int64_t k = 0; k < tuple; ++k) {
                                           handles[i * tuple + k] = ids->get(element, k);
                                       }
                                   }
                                   return ZV_RESULT_SUCCESS;
                               });
}
