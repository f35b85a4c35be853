/*
 * Fills the new elements' attributes and point groups from the source geometry. Each source
 * attribute is paired by name with one in the output and then takes one of three ways: positions
 * come from the grids, strings are copied sample by sample through StringCopy, and numbers go to
 * the numeric transfer functions. The layout's offsets tell where each grid's elements start.
 * Attributes and groups with no counterpart in the output are skipped, not created.
 */
#include "geo/skin/skin_transfer.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <variant>

#include "geo/skin/skin_attributes.h"

namespace zv::geo::skin {

namespace {

using IdMap = std::unordered_map<int32_t, int32_t, std::hash<int32_t>, std::equal_to<int32_t>,
                                 TrackingAllocator<std::pair<const int32_t, int32_t>>>;

bool isNumeric(Storage s) {
    return s != Storage::String;
}

// Blending is asked for only when the output can hold fractions.
bool isReal(Storage s) {
    return s == Storage::Float || s == Storage::Double;
}

// The output attribute of the same owner and name as source, or null.
Attribute* counterpart(Detail& output, const Detail& source, AttributeOwner owner, int32_t nameId,
                       TrackedString& name) {
    // Name ids belong to the source's own table, so the match goes through the text. The text
    // stays in name, where the caller tests it for "P".
    name.clear();
    if (!source.strings() || !source.strings()->get(nameId, name)) {
        return nullptr;
    }
    return output.findAttribute(owner, name);
}

// Writes component c of element e of a string output from element of a
// source: the source's text (empty for a number or a dead id), each source
// id looked up once.
class StringCopy {
public:
    // Keeps references, so both attributes must outlive the copier. Use a new one for each
    // attribute pair, since its map is valid only between these two string tables.
    StringCopy(Attribute& to, const Attribute& from) : to_(to), from_(from) {}

    void copy(int64_t e, int64_t c, int64_t element) {
        // A numeric source leaves the invalid handle in place. It is mapped like any other id and
        // yields one shared empty text.
        int32_t sourceId = StringsTable::INVALID_HANDLE;
        if (from_.storage == Storage::String) {
            sourceId = std::get<PageAttribute<int>>(from_.values).get(element, c);
        }
        // With a thousand points sharing one source id, the text is fetched and added to the
        // output once; the other 999 calls reuse the mapped id.
        auto [it, fresh] = mapped_.try_emplace(sourceId, StringsTable::INVALID_HANDLE);
        if (fresh) {
            text_.clear();
            if (sourceId != StringsTable::INVALID_HANDLE && from_.strings) {
                from_.strings->get(sourceId, text_);
            }
            it->second = to_.addString(text_);
        }
        std::get<PageAttribute<int>>(to_.values).set(e, c, it->second);
    }

private:
    Attribute& to_;
    const Attribute& from_;
    IdMap mapped_;
    TrackedString text_;
};

void copyPointStrings(Attribute& out, const Attribute& source, int64_t t, const SkinLayout& layout) {
    StringCopy strings(out, source);
    for (size_t g = 0; g < layout.grids.size(); ++g) {
        const Grid& grid = layout.grids[g];
        // Source samples come first in a grid's list and sample s becomes point s of that grid, so
        // this range covers the points that have a source text. Points of made samples are left
        // untouched.
        for (int64_t s = 0; s < grid.sourceSamples; ++s) {
            const int64_t point = layout.oldPoints + layout.pointOffsets[g] + s;
            for (int64_t c = 0; c < t; ++c) {
                strings.copy(point, c, grid.samples[static_cast<size_t>(s)].point);
            }
        }
    }
}

void copyVertexStrings(Attribute& out, const Attribute& source, int64_t t, const SkinLayout& layout) {
    StringCopy strings(out, source);
    for (size_t g = 0; g < layout.grids.size(); ++g) {
        const Grid& grid = layout.grids[g];
        const int64_t count = layout.vertexOffsets[g + 1] - layout.vertexOffsets[g];
        for (int64_t w = 0; w < count; ++w) {
            // Several vertices can share one sample, so the sample is looked up for each vertex
            // through the connectivity.
            const int32_t vertex =
                grid.samples[static_cast<size_t>(gridVertexSample(grid, w, layout.connectivity))].vertex;
            // Made samples carry no source vertex; their vertices keep the string value they
            // already have.
            if (vertex < 0) {
                continue;
            }
            for (int64_t c = 0; c < t; ++c) {
                strings.copy(layout.oldVertices + layout.vertexOffsets[g] + w, c, vertex);
            }
        }
    }
}

void transferPointGroups(Detail& output, const Detail& source, const SkinLayout& layout) {
    TrackedString name;
    for (const TrackedPtr<ElementGroup>& from : source.groupTables[0].live) {
        name.clear();
        if (!source.strings() || !source.strings()->get(from->nameId, name)) {
            continue;
        }
        ElementGroup* to = output.groupTables[0].find(name);
        if (!to) {
            continue;
        }
        for (size_t g = 0; g < layout.grids.size(); ++g) {
            const Grid& grid = layout.grids[g];
            for (int64_t s = 0; s < grid.sourceSamples; ++s) {
                const GridSample& sample = grid.samples[static_cast<size_t>(s)];
                const int64_t point = layout.oldPoints + layout.pointOffsets[g] + s;
                // Samples that are not primary stay out even if their source point is in the
                // group. The test on the target avoids adding a point twice.
                if (sample.primary && from->contains(sample.point) && !to->contains(point)) {
                    to->add(point);
                }
            }
        }
    }
}

// Whether some grid has made samples; without them blending is copying.
bool hasMadeSamples(const SkinLayout& layout) {
    return std::any_of(layout.grids.begin(), layout.grids.end(), [](const Grid& g) {
        // Source samples fill the front of the list, so a longer list means midpoints were added.
        return g.sourceSamples < static_cast<int64_t>(g.samples.size());
    });
}

}  // namespace

void transferSkinAttributes(Detail& output, const Detail& source, const SkinLayout& layout,
                            BlendValues& blendValues) {
    const int64_t newPoints = layout.pointOffsets.back();
    const bool made = hasMadeSamples(layout);
    TrackedString name;
    for (const TrackedPtr<Attribute>& from : source.attributes(AttributeOwner::Point).live) {
        Attribute* to = counterpart(output, source, AttributeOwner::Point, from->nameId, name);
        if (!to) {
            continue;
        }
        // Tuple sizes may differ: a source of 3 and an output of 4 transfer components 0 to 2 and
        // leave the last as it was.
        const int64_t t = std::min(from->tupleSize, to->tupleSize);
        // Positions are written from the grids instead of copied, since inserted lines and
        // two-direction averages exist only there.
        if (name == "P") {
            if (layout.oldPoints + newPoints > 0) {
                writeSkinPositions(output, layout);
            }
        } else if (to->storage == Storage::String) {
            // The output's storage decides the way taken, so a numeric source reaches this too and
            // gives empty texts. A string source with a numeric output matches no branch and is
            // skipped.
            copyPointStrings(*to, *from, t, layout);
        } else if (isNumeric(from->storage)) {
            transferPointAttribute(*to, *from, t, made && isReal(to->storage), layout, blendValues);
        }
    }
    transferPointGroups(output, source, layout);
    for (const TrackedPtr<Attribute>& from : source.attributes(AttributeOwner::Vertex).live) {
        Attribute* to = counterpart(output, source, AttributeOwner::Vertex, from->nameId, name);
        if (!to) {
            continue;
        }
        const int64_t t = std::min(from->tupleSize, to->tupleSize);
        if (to->storage == Storage::String) {
            copyVertexStrings(*to, *from, t, layout);
        } else if (isNumeric(from->storage)) {
            const bool blend = made && isReal(to->storage);
            if (blend) {
                // Blended vertex values are held per new point, not per vertex: 3 components and
                // 20 new points need 60 values. They must be computed before the transfer below,
                // which receives the same buffer.
                blendValues.resize(static_cast<size_t>(t * newPoints));
                blendVertexSamples(*from, t, to->storage == Storage::Float, layout, blendValues);
            }
            transferVertexAttribute(*to, *from, t, blend, layout, blendValues);
        }
    }
}

}  // namespace zv::geo::skin
