/*
 * Carries what the batches recorded over to the node and the output geometry, one kind of edit
 * after another. Prints and deferred writes come first and need no numbering. numberAdditions then
 * adds up what each lane created, which gives every lane its own range of new numbers. The steps
 * that add points, primitives and vertices place their elements by those ranges, and the writes
 * and removals that follow receive the same Numbering. Batches are walked in the order of
 * batchResults throughout, so the result depends on that order.
 */
#include "wrangle/batches/apply_edits.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>

#include "wrangle/batches/apply_edits_steps.h"
#include "wrangle/batches/wrangle_attribute.h"

namespace zv::wrangle {

namespace {

// The limit holds for all batches of one call together, not for each batch.
constexpr int64_t kPrintLimit = 1000;
constexpr const char* kAddVertexWarning =
    "addvertex() to a primitive that was not created by this node is not supported";

// Measures the lines first, then copies them. With batches of 600 and 700 lines, the first is kept
// whole, the second gives 400, and 300 count as dropped.
void applyPrints(NodeBase& node, CookBuffers& buffers) {
    // The text takes its final size at once, and each line is freed as soon
    // as it is copied, so that the lines are not held twice.
    uint64_t length = node.printText().size();
    // Counts just the lines that the second loop will keep, so the reserved size covers them
    // without paying for dropped ones.
    int64_t counted = 0;
    for (const BatchResult& result : buffers.batchResults) {
        for (size_t i = 0; i < result.printLines.size() && counted < kPrintLimit; ++i, ++counted) {
            length += result.printLines[i].size();
        }
    }
    node.printText().reserve(static_cast<size_t>(length));
    int64_t kept = 0;
    int64_t dropped = 0;
    for (BatchResult& result : buffers.batchResults) {
        for (TrackedString& line : result.printLines) {
            if (kept < kPrintLimit) {
                node.printText() += line;
                ++kept;
            } else {
                ++dropped;
            }
            // Swapping with an empty string gives the memory back, which clear() need not do.
            // Dropped lines are released here too.
            TrackedString().swap(line);
        }
        // Lines that the batch had already left out itself are added to those cut off here.
        dropped += result.droppedPrints;
        TrackedVector<TrackedString>().swap(result.printLines);
    }
    if (dropped > 0) {
        node.setSuppressedPrints(node.suppressedPrints() + dropped);
    }
}

// Writes are applied in batch order and, within a batch, in the order recorded, so the last write
// to an element wins. A write whose slot, target or element does not exist is skipped.
void applyDeferredWrites(CookBuffers& buffers, const CookStop& stop) {
    StopCounter looks = recordLooks(stop);
    const auto slotAt = [&](int32_t slot) -> const BindingSlot* {
        return slot >= 0 && static_cast<size_t>(slot) < buffers.bindingSlots.size()
                   ? &buffers.bindingSlots[slot]
                   : nullptr;
    };
    for (BatchResult& result : buffers.batchResults) {
        recordStretches(result.stringWrites.size(), looks, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                StringWrite& w = result.stringWrites[i];
                const BindingSlot* slot = slotAt(w.slot);
                geo::Attribute* target = slot ? slot->target : nullptr;
                // The storage test must stand before std::get<0>, which throws when the attribute
                // holds another alternative.
                if (target && target->storage == geo::Storage::String && w.element >= 0 &&
                    w.element < std::get<0>(target->values).size() && w.component >= 0 &&
                    w.component < target->tupleSize) {
                    setText(*target, w.element, w.component, w.value);
                }
                // Freed once applied, so that no text is held twice for long.
                TrackedString().swap(w.value);
            }
        });
        recordStretches(result.groupWrites.size(), looks, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const GroupWrite& w = result.groupWrites[i];
                const BindingSlot* slot = slotAt(w.slot);
                geo::ElementGroup* group = slot ? slot->group : nullptr;
                if (!group || w.element < 0 || w.element >= group->bits.size()) {
                    continue;
                }
                // The group is changed only when the membership really differs, so repeated writes
                // of the same state do nothing.
                if (w.member && !group->contains(w.element)) {
                    group->add(w.element);
                } else if (!w.member && group->contains(w.element)) {
                    group->remove(w.element);
                }
            }
        });
    }
}

// Gives each lane the number of elements created before it. If three lanes add 2, 0 and 1 points,
// their bases are 0, 2 and 2, and the next batch starts at 3. The bases count from zero; the
// starting counts are added where elements are placed.
Numbering numberAdditions(CookBuffers& buffers, const StartCounts& start, const CookStop& stop) {
    // A lane costs a few table entries.
    StopCounter looks(stop, kStepsPerLook);
    Numbering n;
    n.start = start;
    for (const BatchResult& result : buffers.batchResults) {
        // Batches without edits get no log, so an index into logs is not a batch index.
        if (!result.edits) {
            continue;
        }
        BatchLog log;
        // A plain pointer into the batch result, so the buffers must outlive the Numbering.
        log.edits = result.edits.get();
        const size_t lanes = std::min<size_t>(result.elements.size(), Executor::kLanes);
        log.bases.point.resize(lanes);
        log.bases.prim.resize(lanes);
        log.bases.vertex.resize(lanes);
        for (size_t k = 0; k < lanes; ++k) {
            log.bases.point[k] = n.points;
            log.bases.prim[k] = n.prims;
            log.bases.vertex[k] = n.vertices;
            // The first argument of added selects the kind: 0 points, 1 primitives, 2 vertices.
            n.points += log.edits->added(0, k);
            n.prims += log.edits->added(1, k);
            n.vertices += log.edits->added(2, k);
        }
        looks.add(static_cast<int64_t>(lanes));
        n.logs.push_back(std::move(log));
    }
    return n;
}

// Reinterprets the bits rather than converting the number: the word 0x3F800000 gives 1.0.
double wordFloat(uint32_t word) {
    return static_cast<double>(std::bit_cast<float>(word));
}

// Creates the attributes the batches asked for. The first request for a name and owner wins; later
// ones, and those for attributes the output already has, change nothing.
void addAttributes(geo::Detail& output, const Numbering& n, StopCounter& looks) {
    for (const BatchLog& log : n.logs) {
        const GeoEdits& e = *log.edits;
        recordStretches(e.attribAdds.size(), looks, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const GeoEdits::AttribAdd& add = e.attribAdds[i];
                if (add.nameIndex < 0 || static_cast<size_t>(add.nameIndex) >= e.names.size()) {
                    continue;
                }
                const TrackedString& name = e.names[add.nameIndex];
                const auto owner = static_cast<geo::AttributeOwner>(add.owner);
                if (output.attributes(owner).find(name)) {
                    continue;
                }
                const BaseType base = baseTypeOf(add.type);
                const bool stringDefault = base == BaseType::String && !isArrayType(add.type);
                // An array type has a single word as its default, other types one word per
                // component.
                const size_t words = isArrayType(add.type) ? 1 : static_cast<size_t>(componentCount(base));
                // The sign test comes first, because a negative offset would turn into a huge
                // unsigned number in the sum. An offset of 4 with 3 words needs at least 7 values.
                const bool inRange = add.valueOffset >= 0 && add.valueOffset + words <= e.values.size();
                if (stringDefault || !inRange) {
                    createWrangleAttribute(output, owner, name, add.type);
                    continue;
                }
                // Room for 16 components, which componentCount must not exceed.
                double defaults[16] = {};
                const uint32_t* w = e.values.data() + add.valueOffset;
                if (isArrayType(add.type)) {
                    defaults[0] = wordFloat(w[0]);
                } else if (base == BaseType::Int) {
                    // Integers are stored as their own bits, so the word 0xFFFFFFFF is -1 and must
                    // not go through wordFloat.
                    defaults[0] = static_cast<double>(static_cast<int32_t>(w[0]));
                } else {
                    for (size_t c = 0; c < words; ++c) {
                        defaults[c] = wordFloat(w[c]);
                    }
                }
                createWrangleAttribute(output, owner, name, add.type, defaults);
            }
        });
    }
}

// Every point attribute of the new point from an existing one.
void copyPoint(geo::Detail& output, int64_t from, int64_t to) {
    std::string text;
    for (const TrackedPtr<geo::Attribute>& a : output.attributes(geo::AttributeOwner::Point).live) {
        if (a->storage == geo::Storage::String) {
            const int32_t id = std::get<0>(a->values).get(from, 0);
            // When the source has no text, the new point keeps the value it was created with.
            if (a->strings && a->strings->get(id, text)) {
                for (int64_t c = 0; c < a->tupleSize; ++c) {
                    setText(*a, to, c, text);
                }
            }
            continue;
        }
        for (int64_t c = 0; c < a->tupleSize; ++c) {
            a->setFromDouble(to, c, a->getAsDouble(from, c));
        }
    }
}

// Grows the point count once, then fills the new points lane by lane from their bases.
void addPoints(geo::Detail& output, const Numbering& n, StopCounter& looks) {
    if (n.points <= 0) {
        return;
    }
    const int64_t first = n.start.points;
    output.setPointCount(first + n.points);
    geo::Attribute* P = output.P();
    for (const BatchLog& log : n.logs) {
        TrackedVector<int32_t> made(static_cast<size_t>(log.lanes()), 0);
        const auto& adds = log.edits->pointAdds;
        recordStretches(adds.size(), looks, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const GeoEdits::PointAdd& add = adds[i];
                // The lane is checked before it indexes made. The second test keeps a lane within
                // its own range, so it cannot write over the points of the next one.
                if (!log.validLane(add.lane) || made[add.lane] >= log.edits->added(0, add.lane)) {
                    continue;
                }
                // With 100 points at the start, a base of 2 and one point already made by this
                // lane, the new point is 103.
                const int64_t point = first + log.bases.point[add.lane] + made[add.lane]++;
                // Only points that existed before the edits serve as a source, and the copy then
                // includes the position. For any other source the recorded position is used.
                if (add.sourcePoint >= 0 && add.sourcePoint < first) {
                    copyPoint(output, add.sourcePoint, point);
                } else if (P) {
                    for (int64_t c = 0; c < std::min<int64_t>(P->tupleSize, 3); ++c) {
                        P->setFromDouble(point, c, add.position[c]);
                    }
                }
            }
        });
    }
}

// New primitives with their vertices; true when the addvertex warning is due.
bool addPrimitives(geo::Detail& output, Numbering& n, const CookStop& stop, StopCounter& looks) {
    // Vertices that never find a place keep -1 in the map.
    n.vertexMap.assign(static_cast<size_t>(n.vertices), -1);
    if (n.prims <= 0) {
        // Without new primitives, an added vertex has nothing to belong to, so any at all calls
        // for the warning.
        return n.vertices > 0;
    }
    const int64_t firstPrim = n.start.primitives;
    const int64_t pointCount = n.start.points + n.points;
    TrackedVector<uint8_t> closed(static_cast<size_t>(n.prims), 1);
    TrackedVector<int64_t> counts(static_cast<size_t>(n.prims), 0);
    const auto isNew = [&](int64_t q) {
        return q >= firstPrim && q < firstPrim + n.prims;
    };
    for (const BatchLog& log : n.logs) {
        TrackedVector<int32_t> made(static_cast<size_t>(log.lanes()), 0);
        const auto& primAdds = log.edits->primAdds;
        recordStretches(primAdds.size(), looks, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const GeoEdits::PrimAdd& add = primAdds[i];
                if (log.validLane(add.lane) && made[add.lane] < log.edits->added(1, add.lane)) {
                    closed[log.bases.prim[add.lane] + made[add.lane]++] = add.closed;
                }
            }
        });
        const auto& vertexAdds = log.edits->vertexAdds;
        recordStretches(vertexAdds.size(), looks, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const GeoEdits::VertexAdd& add = vertexAdds[i];
                const int64_t q = n.prim(log, add.lane, add.prim);
                const int64_t p = n.point(log, add.lane, add.point);
                if (isNew(q) && p >= 0 && p < pointCount) {
                    // The count must cover at least the vertices placed below, otherwise a
                    // primitive would run into the range of its neighbour.
                    ++counts[q - firstPrim];
                }
            }
        });
    }
    TrackedVector<int64_t> starts(static_cast<size_t>(n.prims), 0);
    int64_t next = n.start.vertices;
    for (int64_t i = 0; i < n.prims; ++i) {
        // A running total: from 50 existing vertices, counts of 3, 0 and 4 give the starts 50, 53
        // and 53, and a final size of 57.
        starts[i] = next;
        next += counts[i];
    }
    output.setVertexAndPrimitiveCounts(next, firstPrim + n.prims);
    for (int64_t i = 0; i < n.prims; ++i) {
        checkStretch(stop, i);
        output.setPrimitive(firstPrim + i, starts[i], static_cast<int32_t>(counts[i]), closed[i] != 0);
    }

    bool warn = false;
    TrackedVector<int64_t> placed(static_cast<size_t>(n.prims), 0);
    TrackedVector<int32_t> order;
    for (const BatchLog& log : n.logs) {
        const auto& adds = log.edits->vertexAdds;
        // Places within a primitive are handed out in the order produced here, not in the order of
        // recording.
        orderByLane(adds, log.lanes(), order, looks);
        TrackedVector<int32_t> made(static_cast<size_t>(log.lanes()), 0);
        recordStretches(order.size(), looks, [&](size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) {
                const int32_t index = order[k];
                const GeoEdits::VertexAdd& add = adds[index];
                // Counts up before any of the checks, so a vertex that is skipped still uses up
                // its number and those after it keep theirs.
                const int32_t j = made[add.lane]++;
                if (j >= log.edits->added(2, add.lane)) {
                    continue;
                }
                const int64_t running = log.bases.vertex[add.lane] + j;
                const int64_t q = n.prim(log, add.lane, add.prim);
                const int64_t p = n.point(log, add.lane, add.point);
                if (!isNew(q)) {
                    // A negative primitive number is dropped without a warning.
                    warn = warn || add.prim >= 0;
                    continue;
                }
                if (p < 0 || p >= pointCount) {
                    continue;
                }
                const int64_t vertex = starts[q - firstPrim] + placed[q - firstPrim]++;
                output.setVertexPoint(vertex, p);
                // Links the number the vertex had during numbering to its real place in the
                // output, for steps that get the Numbering later.
                n.vertexMap[running] = vertex;
            }
        });
    }
    return warn;
}

}  // namespace

// The order of the calls matters: elements must exist before anything is written to them, and the
// vertex map is complete only after addPrimitives.
void applyBatchResults(NodeBase& node, CookBuffers& buffers, geo::Detail& output, const StartCounts& start,
                       const CookStop& stop) {
    applyPrints(node, buffers);
    applyDeferredWrites(buffers, stop);
    Numbering numbering = numberAdditions(buffers, start, stop);
    // Prints and deferred writes do not depend on logs, which is why they come before this return.
    if (numbering.logs.empty()) {
        return;
    }
    StopCounter looks = recordLooks(stop);
    addAttributes(output, numbering, looks);
    addPoints(output, numbering, looks);
    const bool warn = addPrimitives(output, numbering, stop, looks);
    applyWrites(output, numbering, stop);
    if (warn) {
        addNodeMessage(node, kMessageWarning, kAddVertexWarning);
    }
    // Removals come last, since the steps above address elements by numbers derived from the
    // starting counts.
    applyRemovals(output, numbering, stop);
}

}  // namespace zv::wrangle
