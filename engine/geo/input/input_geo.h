// Geometry a host describes piece by piece through the C API's input
// geometry calls: one part (a mesh, or curves of one type) with its counts,
// vertex list, attributes, groups, curve orders and knots. Every piece is
// checked as it arrives; a refusal leaves one message that names the call to
// make first. build() turns the pieces into a new geometry.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/input/input_geo_edges.h"
#include "geo/input/input_geo_records.h"

namespace zv::geo {

// The range check of the array setters: start and length not negative,
// start + length within count, data given when length is above 0. On
// failure error holds "The range of <label> is out of bounds: s + l of c."
// or "No data for <label>.".
bool checkDataRange(int64_t start, int64_t length, int64_t count, const void* data, std::string_view label,
                    TrackedString& error);

class InputGeo {
public:
    struct EdgeGroupEntry {
        TrackedString name;
        // Two point indices per edge.
        input::SparseIndexList edges;
    };
    using EdgeGroups = TrackedVector<EdgeGroupEntry>;

    // No part; an empty geometry on strings.
    explicit InputGeo(StringsTable* strings);

    // Every operation returns true on success and leaves error alone; on
    // failure error holds one message and the collected pieces stay (but
    // setCurveKnots may have reset the knots). Names are compared byte for
    // byte; attribute owners and group types are the C API's.

    // Starts a new part: every piece of the previous one goes.
    bool setPartInfo(const input::InputPartInfo& info, TrackedString& error);
    // Creates the attribute anew (replacing one of the name and owner); point
    // "P" only passes as numeric of size 3 and stays as it is.
    bool addAttribute(std::string_view name, const input::InputAttributeInfo& info, TrackedString& error);
    bool deleteAttribute(std::string_view name, const input::InputAttributeInfo& info, TrackedString& error);
    // length elements of info.tupleSize values each from element start on,
    // converted to the attribute's storage (integers from floats truncate
    // and saturate, NaN 0; 64-bit integers keep their low 32 bits in 32-bit
    // storage). One instance per int, long long, float and double.
    template <class T>
    bool setNumericData(std::string_view name, const input::InputAttributeInfo& info, const T* values,
                        int32_t start, int32_t length, TrackedString& error);
    // Null texts are empty.
    bool setStringData(std::string_view name, const input::InputAttributeInfo& info,
                       const char* const* values, int32_t start, int32_t length, TrackedString& error);
    bool setVertexList(const int32_t* points, int32_t start, int32_t length, TrackedString& error);
    // Vertex counts of faces or curves.
    bool setPrimitiveCounts(const int32_t* counts, int32_t start, int32_t length, TrackedString& error);
    bool setCurveInfo(const input::InputCurveInfo& info, TrackedString& error);
    bool setCurveOrders(const int32_t* orders, int32_t start, int32_t length, TrackedString& error);
    // Curve i owns count + order slots after those of the curves before it;
    // the list is reset to NaN (not set) whenever that total changed.
    bool setCurveKnots(const float* knots, int32_t start, int32_t length, TrackedString& error);
    bool addGroup(int32_t type, std::string_view name, TrackedString& error);
    bool deleteGroup(int32_t type, std::string_view name, TrackedString& error);
    // Point and primitive groups: element start + i joins for values[i] not
    // 0 and leaves for 0. Edge groups: edges start .. start + length - 1
    // from 2 * length point indices.
    bool setGroupMembership(int32_t type, std::string_view name, const int32_t* values, int32_t start,
                            int32_t length, TrackedString& error);

    // The attribute of the name and owner when its tuple size is
    // info.tupleSize; null with a message otherwise.
    Attribute* findAttribute(std::string_view name, const input::InputAttributeInfo& info,
                             TrackedString& error);
    // The first pending edge group of exactly that name, or null.
    const EdgeGroupEntry* findEdgeGroup(std::string_view name) const;
    // 2 for linear curves; else the curve's own order when set, else the
    // curve info's.
    int32_t curveOrder(int64_t curve) const;

    // Checks the pieces, writes the topology into the collected geometry
    // and replaces out with a new geometry made from it; out stays as it
    // was on failure. Closed NURBS curves and curves without knots take
    // defaultApiKnots.
    bool build(std::shared_ptr<Detail>& out, TrackedString& error);

    bool hasPart() const { return hasPart_; }
    const input::InputPartInfo& partInfo() const { return partInfo_; }
    bool hasCurveInfo() const { return hasCurveInfo_; }
    const input::InputCurveInfo& curveInfo() const { return curveInfo_; }
    const Detail& geometry() const { return *geometry_; }
    const TrackedVector<int32_t>& vertexList() const { return vertexList_; }
    const TrackedVector<int32_t>& primitiveCounts() const { return primitiveCounts_; }
    const TrackedVector<int32_t>& curveOrders() const { return curveOrders_; }
    const TrackedVector<float>& knots() const { return knots_; }
    const EdgeGroups& edgeGroups() const { return edgeGroups_; }

private:
    bool isCurvePart() const { return hasPart_ && partInfo_.type == 1; }
    // Validation and topology of build (its steps up to the curve bases).
    bool checkCounts(TrackedString& error) const;
    // Marks the open curves to wrap (periodic linear and Bezier curves).
    bool writeTopology(TrackedVector<uint8_t>& wrapped, TrackedString& error);
    bool checkCurveBases(const Detail& result, TrackedString& error) const;
    void addEdgeGroups(Detail& result) const;

    StringsTable* strings_;
    bool hasPart_ = false;
    input::InputPartInfo partInfo_{};
    // Held through a pointer so that a new part is built aside and swapped in.
    TrackedPtr<Detail> geometry_;
    TrackedVector<int32_t> vertexList_;
    TrackedVector<int32_t> primitiveCounts_;
    bool hasCurveInfo_ = false;
    input::InputCurveInfo curveInfo_{};
    TrackedVector<int32_t> curveOrders_;
    TrackedVector<float> knots_;
    EdgeGroups edgeGroups_;
};

extern template bool InputGeo::setNumericData<int>(std::string_view, const input::InputAttributeInfo&,
                                                   const int*, int32_t, int32_t, TrackedString&);
extern template bool InputGeo::setNumericData<long long>(std::string_view, const input::InputAttributeInfo&,
                                                         const long long*, int32_t, int32_t, TrackedString&);
extern template bool InputGeo::setNumericData<float>(std::string_view, const input::InputAttributeInfo&,
                                                     const float*, int32_t, int32_t, TrackedString&);
extern template bool InputGeo::setNumericData<double>(std::string_view, const input::InputAttributeInfo&,
                                                      const double*, int32_t, int32_t, TrackedString&);

}  // namespace zv::geo
