// Geometry edit builtins. Nothing touches the geometry while a batch runs:
// each call appends one record per active lane to the executor's edit log,
// which the host applies after the batches. Only handle 0 (the output
// geometry) is edited; other handles make the lane's call a no-op.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/valid_name.h"
#include "wrangle/runtime/geo_context.h"
#include "wrangle/runtime/rt_geo_edits.h"
#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle::rt {

namespace {

// These values index both the host's intValue() and the log's addedCount(), so they cannot be
// renumbered on this side alone.
enum Added { kPoints = 0, kPrims = 1, kVertices = 2 };

// The hash node and bucket share of a name in the log's index.
constexpr uint64_t kNameIndexBytes = 80;

// Appends a record, counted against the run's memory budget first.
template <class Vec, class Record>
void keep(Executor& ex, Vec& list, Record&& record) {
    // Room is reserved before the push, so a refusal by the budget leaves the list without a
    // half-counted record.
    ex.work(kRecordSteps);
    ex.reserveList(list, list.size() + 1);
    list.push_back(std::forward<Record>(record));
}

// The name's index in the log; isNew tells whether it was appended.
int32_t keepName(Executor& ex, std::string_view name, bool* isNew = nullptr) {
    GeoEdits& edits = ex.edits;
    ex.work(name.size());
    ex.reserveList(edits.names, edits.names.size() + 1);
    // The list and the index each hold a copy of a new name.
    const uint64_t bytes = 2 * copyBytes(name.size()) + kNameIndexBytes;
    // Whether the name is new is known only after the lookup, so the full cost is charged up front
    // and given back if the name was already there or the lookup throws.
    ex.charge(bytes);
    const size_t before = edits.names.size();
    int32_t index = 0;
    try {
        index = edits.nameIndex(name);
    } catch (...) {
        ex.release(bytes);
        throw;
    }
    // The list grows only when nameIndex() appends, so comparing its size before and after tells a
    // new name from a known one.
    const bool appended = edits.names.size() != before;
    if (!appended) {
        ex.release(bytes);
    }
    if (isNew) {
        *isNew = appended;
    }
    return index;
}

// The value of a lane as the log stores it: a string in stringValues, any
// other value as its words in values. Returns the offset.
int32_t keepValue(Executor& ex, int32_t reg, Type type, int lane) {
    GeoEdits& edits = ex.edits;
    // Matches a plain string only: the array flag makes a string array a different type, which is
    // stored as words below.
    if (type == static_cast<Type>(BaseType::String)) {
        const TrackedString& text = laneString(ex, reg, lane);
        ex.work(text.size());
        ex.reserveList(edits.stringValues, edits.stringValues.size() + 1);
        ex.charge(copyBytes(text.size()));
        edits.stringValues.push_back(text);
        return static_cast<int32_t>(edits.stringValues.size() - 1);
    }
    // Taken before the pushes, so it points at the first word. With 7 words in the list and a
    // value of three registers, the offset is 7 and the list ends with 10.
    const int32_t offset = static_cast<int32_t>(edits.values.size());
    const int n = registersOf(type);
    ex.reserveList(edits.values, edits.values.size() + static_cast<uint64_t>(n));
    for (int c = 0; c < n; ++c) {
        // A missing operand is passed on as -1 for each component; adding c to it would give 0, 1
        // and so on, which are real registers.
        edits.values.push_back(laneWord(ex, reg >= 0 ? reg + c : -1, lane));
    }
    return offset;
}

bool editsOutput(const Executor& ex, int32_t geo, int lane) {
    return laneInt(ex, geo, lane) == 0;
}

// Without a host the numbering of new elements starts at 0.
int32_t contextBase(const Executor& ex, int which) {
    return ex.context ? ex.context->intValue(which) : 0;
}

// The lane's next provisional number of a kind (wrapping like the language's ints).
int32_t nextNumber(Executor& ex, int32_t base, Added kind, int lane) {
    // The count is kept per kind and lane, so two lanes can be given the same number; the lane
    // stored in each record tells them apart. With a base of 100, a lane's first two points get
    // 100 and 101. The sum is done unsigned because signed overflow would be undefined.
    int32_t& count = ex.edits.addedCount(kind, lane);
    const uint32_t number = static_cast<uint32_t>(base) + static_cast<uint32_t>(count);
    ++count;
    return static_cast<int32_t>(number);
}

// False for a name that attributes and groups cannot take; the run's host
// then gets the error the compiler gives for such a name, once per call.
class NameCheck {
public:
    explicit NameCheck(const CallDesc& call) : call_(call) {}

    // Callers skip the lane when this returns false. The flag is shared by the lanes of one call,
    // so a bad name in eight lanes gives one message but still skips all eight.
    bool accepts(Executor& ex, std::string_view name) {
        if (isValidName(name)) {
            return true;
        }
        if (!reported_ && ex.context) {
            reported_ = true;
            const std::string text = "(" + std::to_string(call_.loc.line) + "," +
                                     std::to_string(call_.loc.column) + ") Invalid arguments for function " +
                                     call_.name + "()";
            // The 1 marks an error, the same flag that message() passes for its error kind.
            ex.context->addMessage(1, text.data(), text.size());
        }
        return false;
    }

private:
    // Held by reference, so the call has to outlive the check; the builtins here create it as a
    // local for the length of one call.
    const CallDesc& call_;
    bool reported_ = false;
};

// Attribute and group writes share their operands: geo, name, element,
// vertex, value, mode.
void logWrite(Executor& ex, const CallDesc& call, bool group) {
    // Operand 0 is the geometry here, not a result: these writes return nothing to the lane.
    const int32_t geo = operandReg(call, 0), name = operandReg(call, 1), element = operandReg(call, 2);
    const int32_t vertex = operandReg(call, 3), value = operandReg(call, 4), mode = operandReg(call, 5);
    // A group write stores its value as one Int, whatever type the operand has.
    const Type type = group ? static_cast<Type>(BaseType::Int) : operandType(call, 4);
    const uint8_t owner = ownerOfClass(call.cls);
    NameCheck check(call);
    forActiveLanes(ex, [&](int lane) {
        // The handle is tested first, so a bad name aimed at another geometry is not reported.
        if (!editsOutput(ex, geo, lane) || !check.accepts(ex, laneString(ex, name, lane))) {
            return;
        }
        GeoEdits::Write w;
        w.lane = lane;
        w.owner = owner;
        w.mode = static_cast<uint8_t>(mode >= 0 ? parseWriteMode(laneString(ex, mode, lane))
                                                : GeoEdits::Mode::Set);
        w.isGroup = group ? 1 : 0;
        // The type is split in two: the low byte is the base type and the bits above it hold the
        // array flag.
        w.baseType = static_cast<uint8_t>(type & 0xFF);
        w.arrayFlag = static_cast<uint8_t>(type >> 8);
        // Name and value are stored before the record that refers to them, so an exception in
        // between can leave unused entries in the log but no record with a dangling index or
        // offset.
        w.nameIndex = keepName(ex, laneString(ex, name, lane));
        w.element = laneInt(ex, element, lane);
        // -1 stands for a call without a vertex operand.
        w.vertex = vertex >= 0 ? laneInt(ex, vertex, lane) : -1;
        w.valueOffset = keepValue(ex, value, type, lane);
        keep(ex, ex.edits.writes, w);
    });
}

}  // namespace

// Matching is exact and case-sensitive, and any text not in the table means Set: "mult" and
// "multiply" both multiply, while "Add" replaces the value.
GeoEdits::Mode parseWriteMode(std::string_view mode) {
    using Mode = GeoEdits::Mode;
    struct Entry {
        std::string_view text;
        Mode mode;
    };
    static constexpr Entry kModes[] = {{"add", Mode::Add},           {"min", Mode::Min},
                                       {"max", Mode::Max},           {"mult", Mode::Multiply},
                                       {"multiply", Mode::Multiply}, {"toggle", Mode::Toggle},
                                       {"append", Mode::Append}};
    for (const Entry& e : kModes) {
        if (e.text == mode) {
            return e.mode;
        }
    }
    return Mode::Set;
}

void geoAddAttrib(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), geo = operandReg(call, 1), name = operandReg(call, 2);
    const int32_t value = operandReg(call, 3);
    const Type type = operandType(call, 3);
    const uint8_t owner = ownerOfClass(call.cls);
    NameCheck check(call);
    forActiveLanes(ex, [&](int lane) {
        // Written before the checks, so the lane gets 1 even when the handle, the name or a repeat
        // keeps anything from being logged.
        setLaneWord(ex, result, lane, 1u);
        if (!editsOutput(ex, geo, lane) || !check.accepts(ex, laneString(ex, name, lane))) {
            return;
        }
        bool newName = false;
        const int32_t nameIndex = keepName(ex, laneString(ex, name, lane), &newName);
        // A name just added to the log cannot have an earlier record, so only a known name needs
        // the scan. The first record for a name and owner wins: if eight lanes add the same
        // attribute, the first one logs its value and the other seven return here. The same name
        // under another owner gets its own record.
        if (!newName) {
            ex.work(ex.edits.attribAdds.size());
            for (const GeoEdits::AttribAdd& a : ex.edits.attribAdds) {
                if (a.nameIndex == nameIndex && a.owner == owner) {
                    return;
                }
            }
        }
        const int32_t offset = keepValue(ex, value, type, lane);
        keep(ex, ex.edits.attribAdds, GeoEdits::AttribAdd{owner, type, nameIndex, offset});
    });
}

void geoSetAttrib(Executor& ex, const CallDesc& call) {
    logWrite(ex, call, false);
}

void geoSetGroup(Executor& ex, const CallDesc& call) {
    logWrite(ex, call, true);
}

void geoAddPoint(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), geo = operandReg(call, 1), point = operandReg(call, 2);
    // The operand's type chooses the form of the call: an Int names a point to copy, anything else
    // is read as a position in three consecutive registers.
    const bool copy = operandType(call, 2) == static_cast<Type>(BaseType::Int);
    // Read once for the whole batch; the geometry does not change meanwhile, so the base holds for
    // all lanes.
    const int32_t base = contextBase(ex, kPoints);
    forActiveLanes(ex, [&](int lane) {
        if (!editsOutput(ex, geo, lane)) {
            setLaneWord(ex, result, lane, static_cast<uint32_t>(-1));
            return;
        }
        GeoEdits::PointAdd add;
        add.lane = lane;
        if (copy) {
            add.sourcePoint = laneInt(ex, point, lane);
        } else {
            for (int c = 0; c < 3; ++c) {
                add.position[c] = laneFloat(ex, point >= 0 ? point + c : -1, lane);
            }
        }
        keep(ex, ex.edits.pointAdds, add);
        // The number is drawn after the record is kept, so if keeping it throws, the lane's count
        // does not run ahead of its records.
        setLaneWord(ex, result, lane, static_cast<uint32_t>(nextNumber(ex, base, kPoints, lane)));
    });
}

void geoAddPrim(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), geo = operandReg(call, 1), type = operandReg(call, 2);
    constexpr Type kIntArray = static_cast<Type>(BaseType::Int) | kArrayFlag;
    const int32_t base = contextBase(ex, kPrims);
    forActiveLanes(ex, [&](int lane) {
        const std::string_view kind = laneString(ex, type, lane);
        // An unknown kind logs nothing and returns -1, as another geometry does; "poly" sets the
        // record's flag to 1 and "polyline" to 0.
        if (!editsOutput(ex, geo, lane) || (kind != "poly" && kind != "polyline")) {
            setLaneWord(ex, result, lane, static_cast<uint32_t>(-1));
            return;
        }
        keep(ex, ex.edits.primAdds, GeoEdits::PrimAdd{lane, static_cast<uint8_t>(kind == "poly" ? 1 : 0)});
        const int32_t prim = nextNumber(ex, base, kPrims, lane);
        setLaneWord(ex, result, lane, static_cast<uint32_t>(prim));
        // Vertices made here have no result of their own but still advance the lane's vertex
        // count, so a later geoAddVertex numbers on from them: with a base of 20 and a primitive
        // of four points, the next vertex gets 24.
        auto addVertex = [&](int32_t point) {
            keep(ex, ex.edits.vertexAdds, GeoEdits::VertexAdd{lane, prim, point});
            ++ex.edits.addedCount(kVertices, lane);
        };
        // Operands from the fourth on are the points, in order, and single ints and int arrays may
        // be mixed. A lane with no array behind its handle adds no vertices for that operand.
        for (size_t k = 3; k < call.regs.size(); ++k) {
            const int32_t reg = call.regs[k];
            if (operandType(call, k) != kIntArray) {
                addVertex(laneInt(ex, reg, lane));
                continue;
            }
            if (const ArraySlot* points = ex.array(laneInt(ex, reg, lane))) {
                for (size_t i = 0; i < points->size(); ++i) {
                    addVertex(static_cast<int32_t>((*points)[i]));
                }
            }
        }
    });
}

void geoAddVertex(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), geo = operandReg(call, 1), prim = operandReg(call, 2);
    const int32_t point = operandReg(call, 3);
    const int32_t base = contextBase(ex, kVertices);
    forActiveLanes(ex, [&](int lane) {
        if (!editsOutput(ex, geo, lane)) {
            setLaneWord(ex, result, lane, static_cast<uint32_t>(-1));
            return;
        }
        // Primitive and point are logged as given, without a range check, so they may be
        // provisional numbers returned earlier in the same lane.
        keep(ex, ex.edits.vertexAdds,
             GeoEdits::VertexAdd{lane, laneInt(ex, prim, lane), laneInt(ex, point, lane)});
        setLaneWord(ex, result, lane, static_cast<uint32_t>(nextNumber(ex, base, kVertices, lane)));
    });
}

void geoRemove(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), geo = operandReg(call, 1), element = operandReg(call, 2);
    const int32_t flag = operandReg(call, 3);
    const uint8_t owner = ownerOfClass(call.cls);
    forActiveLanes(ex, [&](int lane) {
        if (!editsOutput(ex, geo, lane)) {
            setLaneWord(ex, result, lane, 0u);
            return;
        }
        // Leaving the flag out means the same as passing a nonzero one.
        const bool withConnected = flag < 0 || laneInt(ex, flag, lane) != 0;
        keep(ex, ex.edits.removals,
             GeoEdits::Removal{lane, owner, static_cast<uint8_t>(withConnected ? 1 : 0),
                               laneInt(ex, element, lane)});
        // 1 says that the removal was logged, not that the element exists; its number is not
        // checked here.
        setLaneWord(ex, result, lane, 1u);
    });
}

}  // namespace zv::wrangle::rt
