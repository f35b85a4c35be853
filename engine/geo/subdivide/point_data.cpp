/*
 * Packs the floating-point point attributes into one row of doubles per level point. A first pass
 * over the attributes fixes the column layout and remembers the sources; only then is the row
 * width known, so the values are allocated and filled in parallel afterwards. Each chunk writes
 * only the rows of its own points.
 */
#include "geo/subdivide/point_data.h"

#include "geo/subdivide/parallel_range.h"

namespace zv::geo::subdivide {

namespace {

constexpr int kGrain = 512;

bool isFloating(const Attribute& a) {
    return a.storage == Storage::Float || a.storage == Storage::Double;
}

}  // namespace

void stagePointData(const Detail& in, const Level& level, bool skipNormals, PointData& data) {
    data = PointData();
    // sources[c] supplies channels[c], so an attribute left out must be missing from both lists.
    TrackedVector<const Attribute*> sources;
    for (const auto& a : in.attributes(AttributeOwner::Point).live) {
        if (!isFloating(*a)) {
            continue;
        }
        PointChannel channel;
        in.attributes(AttributeOwner::Point).strings->get(a->nameId, channel.name);
        if (skipNormals && a->tupleSize == 3 && channel.name == "N") {
            data.normalsSkipped = true;
            continue;
        }
        // Sizes 3, 1 and 2 give offsets 0, 3 and 4 and a stride of 6.
        channel.offset = data.stride;
        channel.size = static_cast<int>(a->tupleSize);
        data.stride += channel.size;
        data.channels.push_back(std::move(channel));
        sources.push_back(a.get());
    }
    data.values.assign(static_cast<size_t>(level.numPoints) * static_cast<size_t>(data.stride), 0.0);
    parallelRange(
        level.numPoints,
        [&](int begin, int end) {
            for (int k = begin; k < end; ++k) {
                double* row = data.values.data() + static_cast<size_t>(k) * static_cast<size_t>(data.stride);
                for (size_t c = 0; c < sources.size(); ++c) {
                    const PointChannel& channel = data.channels[c];
                    for (int j = 0; j < channel.size; ++j) {
                        // The row belongs to level point k, but its values come from the input
                        // point that k originates from.
                        row[channel.offset + j] = sources[c]->getAsDouble(level.pointOrigin[k], j);
                    }
                }
            }
        },
        kGrain);
}

}  // namespace zv::geo::subdivide
