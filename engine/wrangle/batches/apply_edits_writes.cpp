// Attribute and group writes of the edit logs: per batch in lane order, so
// that a later call of a lane and a higher lane win.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "wrangle/batches/apply_edits_steps.h"
#include "wrangle/batches/wrangle_attribute.h"

namespace zv::wrangle {

namespace {

using Mode = GeoEdits::Mode;

// floor(v + 0.5) in 64 bits, saturating; NaN gives 0.
int64_t roundToInt64(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    const double r = std::floor(v + 0.5);
    // The bound is 2^63, which a double holds exactly while the largest int64 does not. Casting a
    // value at or past it would be undefined, hence >= here and a strict < for -2^63, which still
    // fits.
    if (r >= 9223372036854775808.0) {
        return std::numeric_limits<int64_t>::max();
    }
    if (r < -9223372036854775808.0) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(r);
}

// v is the written value and cur the stored one. If either is NaN, the comparisons of Min and Max
// fail and v is returned.
double combine(Mode mode, double v, double cur) {
    switch (mode) {
        case Mode::Add:
            return v + cur;
        case Mode::Min:
            return cur <= v ? cur : v;
        case Mode::Max:
            return v <= cur ? cur : v;
        case Mode::Multiply:
            return v * cur;
        default:
            return v;
    }
}

void storeNumber(geo::Attribute& a, int64_t element, int64_t c, double value) {
    switch (a.storage) {
        case geo::Storage::Int:
            // Saturates to 64 bits and then keeps the low 32, so 4294967297 stores 1 and 1e19,
            // clamped to the largest int64, stores -1.
            std::get<0>(a.values).set(
                element, c,
                static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(roundToInt64(value)))));
            break;
        case geo::Storage::Int64:
            std::get<1>(a.values).set(element, c, static_cast<long long>(roundToInt64(value)));
            break;
        default:
            a.setFromDouble(element, c, value);
            break;
    }
}

// Ids a string attribute may gain over what it held at its last sweep
// before the ids that writes replaced are given back.
constexpr size_t kSweepSlack = 1024;

// Carries the writes of all logs into the output, one record at a time, so each write sees the
// results of those before it. Numbers and group membership are stored at once, while string text
// waits in pending_ until a write to another string element, the creation of an attribute or
// finish(). One instance serves all batches, so a run of appends may cross from one batch into the
// next.
class WriteApplier {
public:
    WriteApplier(geo::Detail& output, const Numbering& numbering, const CookStop& stop)
        : out_(output), n_(numbering), looks_(recordLooks(stop)) {}

    void apply(const BatchLog& log) {
        const GeoEdits& e = *log.edits;
        orderByLane(e.writes, log.lanes(), order_, looks_);
        // Name indices belong to one log, so the lookups start empty for each batch; four slots
        // per name, one for each owner.
        attributes_.assign(e.names.size() * 4, nullptr);
        groups_.assign(e.names.size() * 4, nullptr);
        recordStretches(order_.size(), looks_, [&](size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) {
                const int32_t index = order_[k];
                const GeoEdits::Write& w = e.writes[index];
                // Must come before any use of slot(), which indexes the lookup tables with
                // nameIndex and owner unchecked.
                if (w.nameIndex < 0 || static_cast<size_t>(w.nameIndex) >= e.names.size() || w.owner > 3) {
                    continue;
                }
                const int64_t element = resolve(log, w);
                const auto owner = static_cast<geo::AttributeOwner>(w.owner);
                // Read again for each record, and the detail counts as a single element, number 0.
                const int64_t count =
                    owner == geo::AttributeOwner::Detail ? 1 : out_.attributes(owner).elementCount;
                if (element < 0 || element >= count) {
                    continue;
                }
                if (w.isGroup) {
                    writeGroup(e, w, owner, element);
                } else {
                    writeAttribute(e, w, owner, element);
                }
            }
        });
    }

    // Stores what the last writes left pending.
    void finish() { flushText(); }

private:
    // The element a write names, -1 when it names none.
    int64_t resolve(const BatchLog& log, const GeoEdits::Write& w) const {
        switch (static_cast<geo::AttributeOwner>(w.owner)) {
            case geo::AttributeOwner::Point:
                return n_.point(log, w.lane, w.element);
            case geo::AttributeOwner::Primitive:
                return n_.prim(log, w.lane, w.element);
            case geo::AttributeOwner::Detail:
                return 0;
            case geo::AttributeOwner::Vertex:
                break;
        }
        // A negative vertex means that element is itself a vertex number; otherwise element is a
        // primitive and vertex a position within it.
        if (w.vertex < 0) {
            if (w.element < n_.start.vertices) {
                return w.element;
            }
            const int64_t running = n_.addedVertex(log, w.lane, w.element);
            // Added vertices go through vertexMap, because their final number is not the start
            // count plus the running number.
            return running >= 0 ? n_.vertexMap[running] : -1;
        }
        const int64_t q = n_.prim(log, w.lane, w.element);
        if (q < 0 || q >= out_.primitiveCount()) {
            return -1;
        }
        const geo::PrimitiveInfo info = out_.primitiveInfo(q);
        // For a primitive whose vertices start at 12 and number 4, position 2 names vertex 14 and
        // position 4 names none.
        return w.vertex < info.vertexCount ? info.start + w.vertex : -1;
    }

    void writeGroup(const GeoEdits& e, const GeoEdits::Write& w, geo::AttributeOwner owner, int64_t element) {
        if (owner == geo::AttributeOwner::Detail || w.valueOffset < 0 ||
            static_cast<size_t>(w.valueOffset) >= e.values.size()) {
            return;
        }
        // A reference into the lookup table, so the group found or added below is remembered for
        // later writes of this batch.
        geo::ElementGroup*& group = groups_[slot(w)];
        if (!group) {
            const std::string_view name = e.names[w.nameIndex];
            group = out_.groupTables[static_cast<size_t>(owner)].find(name);
            if (!group) {
                group = out_.addGroup(owner, name, false, false);
            }
        }
        if (!group) {
            return;
        }
        const bool value = e.values[w.valueOffset] != 0;
        const bool member = group->contains(element);
        // Toggle flips membership only for a nonzero value; a zero leaves it as it is. In the
        // other modes the value itself decides membership.
        if (static_cast<Mode>(w.mode) == Mode::Toggle) {
            if (value && member) {
                group->remove(element);
            } else if (value) {
                group->add(element);
            }
        } else if (value) {
            group->add(element);
        } else if (member) {
            group->remove(element);
        }
    }

    void writeAttribute(const GeoEdits& e, const GeoEdits::Write& w, geo::AttributeOwner owner,
                        int64_t element) {
        const Type type = static_cast<Type>(w.baseType | (w.arrayFlag << 8));
        geo::Attribute* a = attributes_[slot(w)];
        if (!a) {
            const std::string_view name = e.names[w.nameIndex];
            a = out_.findAttribute(owner, name);
            if (!a) {
                // Making an attribute may retire one of another owner.
                flushText();
                // Cached pointers of this batch could name the retired attribute, so all of them
                // are dropped and looked up again on demand.
                std::fill(attributes_.begin(), attributes_.end(), nullptr);
                a = createWrangleAttribute(out_, owner, name, type);
            }
            attributes_[slot(w)] = a;
        }
        const bool stringValue = w.baseType == static_cast<uint8_t>(BaseType::String) && w.arrayFlag == 0;
        const bool stringAttribute = a->storage == geo::Storage::String;
        // Text goes only into string attributes and numbers only into numeric ones; a mismatched
        // write is skipped. A string array counts as a non-string value here.
        if (stringValue != stringAttribute) {
            return;
        }
        const Mode mode = static_cast<Mode>(w.mode);
        if (stringValue) {
            if (w.valueOffset < 0 || static_cast<size_t>(w.valueOffset) >= e.stringValues.size()) {
                return;
            }
            const bool appends = mode == Mode::Append || mode == Mode::Add;
            // Example: an element holds "ab" and gets appends of "c" and "d". The first loads "ab"
            // and makes "abc", the second only extends it, and "abcd" is stored once. The flush
            // has to come before the id is read, since it stores the previous element's text and
            // may release unused ids.
            if (pending_.attribute != a || pending_.element != element) {
                flushText();
                pending_.attribute = a;
                pending_.element = element;
                pending_.text.clear();
                const int32_t id = std::get<0>(a->values).get(element, 0);
                if (appends && (!a->strings || !a->strings->get(id, pending_.text))) {
                    pending_.text.clear();
                }
            } else if (!appends) {
                // A plain set discards what is pending for this element; a later append continues
                // from the new text.
                pending_.text.clear();
            }
            pending_.text += e.stringValues[w.valueOffset];
            return;
        }
        // The narrower side decides: three components written to an attribute of two store the
        // first two, and extra attribute components keep their values.
        const int64_t n = std::min<int64_t>(registersOf(type), a->tupleSize);
        if (w.valueOffset < 0 || static_cast<size_t>(w.valueOffset) + n > e.values.size()) {
            return;
        }
        const bool isInt = type == static_cast<Type>(BaseType::Int);
        for (int64_t c = 0; c < n; ++c) {
            const uint32_t word = e.values[w.valueOffset + c];
            // The words are raw 32-bit registers, read as a signed integer or as the bits of a
            // float depending on the written type, not on the attribute's storage.
            const double v = isInt ? static_cast<double>(static_cast<int32_t>(word))
                                   : static_cast<double>(std::bit_cast<float>(word));
            // The current value is read just before each store, so additive writes pile up: 10
            // with Add 1 and Add 2 becomes 11, then 13.
            storeNumber(*a, element, c, combine(mode, v, a->getAsDouble(element, c)));
        }
    }

    // Stores the pending text; a string attribute that took many new ids
    // since its last sweep gives back those no element holds any more.
    void flushText() {
        geo::Attribute* a = pending_.attribute;
        if (!a) {
            return;
        }
        // Marks nothing as pending, so a second flush does nothing. The text itself remains until
        // the next string write clears or replaces it.
        pending_.attribute = nullptr;
        setText(*a, pending_.element, 0, pending_.text);
        auto it =
            std::find_if(swept_.begin(), swept_.end(), [&](const auto& entry) { return entry.first == a; });
        if (it == swept_.end()) {
            swept_.emplace_back(a, 0);
            it = swept_.end() - 1;
        }
        // A first sweep comes once the attribute holds more than 1024 ids. If 500 remain after it,
        // the next waits until there are more than 2024, so sweeps grow rarer as the live set
        // grows.
        if (a->stringIds.size() > 2 * it->second + kSweepSlack) {
            a->releaseUnusedStrings();
            it->second = a->stringIds.size();
        }
    }

    // Lookups of the current batch by name and owner.
    static size_t slot(const GeoEdits::Write& w) { return static_cast<size_t>(w.nameIndex) * 4 + w.owner; }

    // The text of the last string write, stored when a write goes to
    // another element, so that a run of appends to one element builds its
    // text once and keeps no text in between.
    struct PendingText {
        // Null while no text is waiting.
        geo::Attribute* attribute = nullptr;
        int64_t element = -1;
        std::string text;
    };

    geo::Detail& out_;
    // Held by reference, as is the output, so both must outlive the applier.
    const Numbering& n_;
    StopCounter looks_;
    TrackedVector<int32_t> order_;
    TrackedVector<geo::Attribute*> attributes_;
    TrackedVector<geo::ElementGroup*> groups_;
    PendingText pending_;
    // Each written string attribute with its id count after its last sweep.
    TrackedVector<std::pair<geo::Attribute*, size_t>> swept_;
};

}  // namespace

void applyWrites(geo::Detail& output, const Numbering& numbering, const CookStop& stop) {
    WriteApplier applier(output, numbering, stop);
    for (const BatchLog& log : numbering.logs) {
        applier.apply(log);
    }
    // Without this the text of the last string write would never reach its attribute.
    applier.finish();
}

}  // namespace zv::wrangle
