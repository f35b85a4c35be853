/*
 * Plans which piece goes where along each curve, without changing any geometry. planPattern
 * measures the classes of the pieces and builds the weighted or cyclic pattern; planPlacements
 * lays that pattern along the curves, trims incomplete cycles, adds end caps and lists what is
 * kept. The stages share one ChainPlan and depend on their order: laying needs the width tables,
 * an end cap starts where trimming left the curve, and the kept list needs both. Failures travel
 * up as a text pointer, with null for success.
 */
#include "geo/deform/chain_pattern.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>

#include "core/container_to_string.h"
#include "core/cook_stop_work.h"
#include "core/page_values.h"
#include "geo/curve/basis.h"
#include "geo/curve/basis_of.h"
#include "geo/curve/control_points.h"
#include "geo/curve/evaluate.h"
#include "geo/deform/chain_classes.h"

namespace zv::geo::deform {

namespace {

constexpr const char* kNoPattern = "Unable to create pattern. All pattern pieces have zero width.";
constexpr const char* kTooMany = "Too many pieces along the curve.";
// Chords per knot span when curveLength measures a curve; more chords come closer to the true
// length at a higher cost.
constexpr int32_t kSamplesPerSpan = 128;

// A decimal class text as strtol reads it, saturated to int.
int32_t decimalClass(const TrackedString& text) {
    // Text that does not begin with a number gives 0, and "7b" gives 7.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(
        std::clamp<long long>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t primitiveClass(const Attribute* cls, int64_t prim) {
    return cls ? fromDouble<int>(cls->getAsDouble(prim, 0)) : 0;
}

// A class text as the settings read it; false when the class map lacks it.
bool classOfText(const ChainPatternSettings& s, const TrackedString& text, int32_t& cls) {
    if (!s.byAttribute) {
        cls = decimalClass(text);
        return true;
    }
    if (!s.classMap) {
        return false;
    }
    const auto it = s.classMap->find(text);
    if (it == s.classMap->end()) {
        return false;
    }
    cls = it->second;
    return true;
}

// A range of Z values. The first value sets both ends, so the initial 0 does not count as
// measured; a range that saw nothing stays 0 to 0.
struct Range {
    float low = 0.0f;
    float high = 0.0f;
    bool seen = false;

    void widen(float z) {
        if (!seen) {
            low = high = z;
            seen = true;
        } else {
            low = std::min(low, z);
            high = std::max(high, z);
        }
    }
};

// Measures the classes in passes over the primitives: weights first, then the highest class number
// to size the tables, then each class's first primitive, weight and Z ranges. A last loop over the
// classes writes the records in ascending class order.
void buildClassTable(const Detail& pieces, const ChainPatternSettings& s, ChainPlan& plan) {
    const int64_t prims = pieces.primitiveCount();
    const Attribute* clsAttrib = pieces.findAttribute(AttributeOwner::Primitive, "__class");
    const Attribute* rawAttrib = pieces.findAttribute(AttributeOwner::Primitive, "__class_raw");
    const ElementGroup* bounds = pieces.groupTables[2].find("__bounds_group");
    TrackedVector<float> weights;
    // Modes from kRepeatRandom upward draw by weight. Each primitive weighs 1 unless the mode
    // reads an attribute; if that attribute is missing, the classes all weigh 0 and buildPattern
    // ends up with no pattern.
    bool hasWeights = s.repeat >= kRepeatRandom;
    if (hasWeights) {
        weights.assign(static_cast<size_t>(prims), 1.0f);
        if (s.repeat == kRepeatAttribute) {
            const Attribute* w = pieces.findAttribute(AttributeOwner::Primitive, s.weightAttrib);
            hasWeights = w != nullptr;
            for (int64_t p = 0; w && p < prims; ++p) {
                checkStretch(s.stop, p);
                weights[p] = static_cast<float>(attributeValueAsDouble(*w, p));
            }
        }
    }
    // One more than the highest class number, not the number of distinct classes: classes 0 and 5
    // give 6 slots, of which four get no record.
    int32_t classCount = 0;
    for (int64_t p = 0; p < prims; ++p) {
        checkStretch(s.stop, p);
        classCount = std::max(classCount, primitiveClass(clsAttrib, p) + 1);
    }
    TrackedVector<int64_t> first(static_cast<size_t>(classCount), -1);
    TrackedVector<float> classWeight(static_cast<size_t>(classCount), 0.0f);
    TrackedVector<Range> all(static_cast<size_t>(classCount));
    TrackedVector<Range> inBounds(static_cast<size_t>(classCount));
    const Attribute* P = pieces.P();
    for (int64_t p = 0; p < prims; ++p) {
        checkStretch(s.stop, p);
        const int32_t c = primitiveClass(clsAttrib, p);
        // A negative class would index before the start of the tables, so its primitives take no
        // part in the plan.
        if (c < 0) {
            continue;
        }
        if (first[c] < 0) {
            first[c] = p;
            classWeight[c] = hasWeights ? weights[p] : 0.0f;
        } else if (hasWeights) {
            // A class weighs as much as its heaviest primitive: 0.2 and 0.5 give 0.5.
            classWeight[c] = std::max(classWeight[c], weights[p]);
        }
        // Without "__bounds_group" each primitive counts towards the bounds, so both ranges agree
        // and the offset is 0.
        const bool member = !bounds || bounds->contains(p);
        const PrimitiveInfo info = pieces.primitiveInfo(p);
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            const float z = static_cast<float>(P->getAsDouble(pieces.vertexPoint.get(info.start + v, 0), 2));
            all[c].widen(z);
            if (member) {
                inBounds[c].widen(z);
            }
        }
    }
    plan.classes.clear();
    plan.widthByClass.assign(static_cast<size_t>(classCount), 0.0f);
    plan.offsetByClass.assign(static_cast<size_t>(classCount), 0.0f);
    for (int32_t c = 0; c < classCount; ++c) {
        checkStretch(s.stop, c);
        if (first[c] < 0) {
            continue;
        }
        ChainClass record;
        record.cls = c;
        record.name = rawAttrib ? attributeValueText(*pieces.strings(), *rawAttrib, first[c]) : toString(c);
        // Bounds from 1 to 3 with a spacing of 0.5 give 2.5. A spacing of -3 would give -1 and is
        // held at 0, so the cursor does not run backwards.
        record.width = std::max(0.0f, (inBounds[c].high - inBounds[c].low) + s.pieceSpacing);
        // The distance from the centre of the bounds to the centre of the whole class. With the
        // whole from 0 to 10 and the bounds from 2 to 4 it is 5 - 3 = 2: a piece whose whole
        // extent is centred 2 past a spot has its bounds centred on the spot, which suits the
        // library, where the whole extent is centred on 0.
        record.offset = (all[c].low + all[c].high) * 0.5f - (inBounds[c].low + inBounds[c].high) * 0.5f;
        record.weight = classWeight[c];
        plan.widthByClass[c] = record.width;
        plan.offsetByClass[c] = record.offset;
        plan.classes.push_back(std::move(record));
    }
}

// A class outside the table has width 0, so a number typed in a pattern without matching pieces
// takes no room on the curve.
float widthOf(const ChainPlan& plan, int32_t c) {
    return c >= 0 && c < static_cast<int32_t>(plan.widthByClass.size()) ? plan.widthByClass[c] : 0.0f;
}

float offsetOf(const ChainPlan& plan, int32_t c) {
    return c >= 0 && c < static_cast<int32_t>(plan.offsetByClass.size()) ? plan.offsetByClass[c] : 0.0f;
}

// Needs the class records to be in place. A cap text the class map lacks falls back to class 0,
// and a cap class without a record keeps width 0.
void readCaps(const ChainPatternSettings& s, ChainPlan& plan) {
    int32_t cls = 0;
    plan.startCapClass = classOfText(s, s.startCapClass, cls) ? cls : 0;
    plan.endCapClass = classOfText(s, s.endCapClass, cls) ? cls : 0;
    plan.startCapWidth = 0.0f;
    plan.endCapWidth = 0.0f;
    for (const ChainClass& record : plan.classes) {
        if (record.cls == plan.startCapClass) {
            plan.startCapWidth = record.width;
        }
        if (record.cls == plan.endCapClass) {
            plan.endCapWidth = record.width;
        }
    }
}

// Splits the text at white space into one record per word, repeats included: "0 0 2" gives three
// records. Words the class map lacks are skipped.
void explicitPattern(const ChainPatternSettings& s, ChainPlan& plan) {
    const TrackedString& text = s.classPattern;
    size_t i = 0;
    while (i < text.size()) {
        // The cast is needed because isspace is undefined for negative char values.
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        if (end > i) {
            ChainClass record;
            record.name = text.substr(i, end - i);
            if (classOfText(s, record.name, record.cls)) {
                record.width = widthOf(plan, record.cls);
                record.offset = offsetOf(plan, record.cls);
                plan.pattern.push_back(std::move(record));
            }
        }
        i = end;
    }
}

void weightsFromList(const ChainPatternSettings& s, ChainPlan& plan) {
    const size_t n = std::min(s.weights.size(), plan.pattern.size());
    std::map<TrackedString, float, std::less<>, TrackingAllocator<std::pair<const TrackedString, float>>>
        byText;
    for (size_t i = 0; i < n; ++i) {
        TrackedString text = s.weights[i].piece;
        if (s.byAttribute) {
            int32_t cls = 0;
            if (!classOfText(s, text, cls)) {
                continue;
            }
            // With classes named by attribute, the name is replaced by its class number as text,
            // the key the loop over the pattern looks up.
            text = toString(cls);
        }
        // When a piece is listed twice, the later entry wins.
        byText[text] = s.weights[i].weight;
    }
    for (ChainClass& record : plan.pattern) {
        const auto it = byText.find(toString(record.cls));
        // A class the list does not mention weighs 0, and buildPattern then drops it in the
        // weighted modes.
        record.weight = it == byText.end() ? 0.0f : it->second;
    }
}

// Filters first and normalises last, so that the weights of the records that remain add up to 1.
// Weights 1, 3 and 4, where the last belongs to an ignored cap class, become 0.25 and 0.75.
const char* buildPattern(const ChainPatternSettings& s, ChainPlan& plan) {
    plan.pattern.clear();
    if (s.repeat == kRepeatClasses) {
        explicitPattern(s, plan);
    } else {
        plan.pattern = plan.classes;
    }
    if (s.repeat == kRepeatWeighted) {
        weightsFromList(s, plan);
    }
    auto& pattern = plan.pattern;
    if (s.repeat >= kRepeatRandom) {
        std::erase_if(pattern, [](const ChainClass& r) { return r.weight == 0.0f; });
    }
    // Applies to caps in use only; a cap class whose cap is switched off stays in the pattern.
    if (s.ignoreStartEnd) {
        std::erase_if(pattern, [&](const ChainClass& r) {
            return (s.useStartCap && r.cls == plan.startCapClass) ||
                   (s.useEndCap && r.cls == plan.endCapClass);
        });
    }
    if (pattern.empty()) {
        return kNoPattern;
    }
    float sum = 0.0f;
    float widest = 0.0f;
    for (const ChainClass& r : pattern) {
        sum += r.weight;
        widest = std::max(widest, r.width);
    }
    // The cyclic modes can get here with weights that sum to 0, and the guard keeps the division
    // out of that case.
    if (sum > 0.0f) {
        for (ChainClass& r : pattern) {
            r.weight /= sum;
        }
    }
    // If no piece has width, the cursor in layCurve would not advance and the curve would not
    // fill, so this counts as failure too.
    return widest == 0.0f ? kNoPattern : nullptr;
}

// The work of laying the pieces, counted over all curves: the curves and
// placements laid, and the pattern records that random choices walk.
struct LayoutWork {
    explicit LayoutWork(const CookStop& stop) : laid(stop, kStopStretch), walked(stop, kSkipsPerLook) {}

    StopCounter laid;
    StopCounter walked;
};

// Lays the pieces of one curve.
class CurveLayout {
public:
    CurveLayout(const ChainPatternSettings& s, ChainPlan& plan, ChainCurve& curve, uint32_t stream,
                LayoutWork& work)
        : s_(s), plan_(plan), curve_(curve), stream_(stream), work_(work) {
        const auto size = static_cast<int64_t>(plan.pattern.size());
        // Brings the offset into [0, size). For a size of 3 and an offset of -1 the remainder is
        // -1, which becomes 2, so the curve starts with the last entry.
        if (s.repeat <= kRepeatClasses && size > 0) {
            const int64_t shift = s.patternOffset % size;
            cycle_ = shift < 0 ? shift + size : shift;
        }
    }

    // Appends one piece at the cursor. With the cursor at 4, width 2 and offset 0.5 the piece runs
    // from 4.5 to 6.5 with its centre at 5.5, and the cursor moves to 6: the offset shifts the
    // piece but not its successors. False means the plan, over all curves, has passed the bound;
    // the piece has been added by then.
    bool place(int32_t cls, float width, float offset) {
        ChainPlacement p;
        p.cls = cls;
        p.width = width;
        p.index = curve_.count;
        p.start = cursor_ + offset;
        p.end = cursor_ + width + offset;
        p.centre = cursor_ + width * 0.5f + offset;
        // Read before the push, while the size is still the position the new placement will take.
        curve_.placements.push_back(static_cast<int32_t>(plan_.placements.size()));
        pushBackLooking(plan_.placements, p, s_.stop);
        work_.laid.add(1);
        cursor_ += width;
        ++curve_.count;
        return static_cast<int64_t>(plan_.placements.size()) <= kMaxChainPlacements;
    }

    // The pattern record of the next piece; null gives class 0. Piece k of
    // a cycle takes entry (k + offset) mod size.
    const ChainClass* choose() {
        const auto& pattern = plan_.pattern;
        if (s_.repeat <= kRepeatClasses) {
            const ChainClass* record = &pattern[static_cast<size_t>(cycle_)];
            cycle_ = cycle_ + 1 == static_cast<int64_t>(pattern.size()) ? 0 : cycle_ + 1;
            return record;
        }
        // The draw depends on the piece count and the stream alone, so a curve's choices do not
        // depend on the curves laid before it. The count moves on in place(), so a second call
        // without it repeats the draw.
        const float u = unitRandom(static_cast<uint32_t>(curve_.count), stream_);
        float sum = 0.0f;
        const ChainClass* chosen = nullptr;
        for (const ChainClass& r : pattern) {
            sum += r.weight;
            // Takes the first record whose running sum reaches u: with weights 0.25 and 0.75, u =
            // 0.2 picks the first and 0.6 the second. Rounding can leave the full sum just under
            // u, and then chosen stays null.
            if (sum >= u) {
                chosen = &r;
                break;
            }
        }
        work_.walked.add(chosen ? chosen - pattern.data() + 1 : static_cast<int64_t>(pattern.size()));
        return chosen;
    }

    float cursor() const { return cursor_; }

private:
    const ChainPatternSettings& s_;
    ChainPlan& plan_;
    ChainCurve& curve_;
    uint32_t stream_;
    // Sum of the widths laid so far, without offsets.
    float cursor_ = 0.0f;
    // The next pattern entry in the cyclic modes, kept within [0, size).
    int64_t cycle_ = 0;
    LayoutWork& work_;
};

// The class widths as the bound test of every curve needs them: the largest
// magnitude, and whether some width is not a number.
struct WidestClass {
    explicit WidestClass(const ChainPlan& plan) {
        for (const float width : plan.widthByClass) {
            // Noted separately because std::max would silently keep the old magnitude when
            // compared with a width that is not a number.
            if (std::isnan(width)) {
                notANumber = true;
            } else {
                magnitude = std::max(magnitude, std::fabs(width));
            }
        }
        any = !plan.widthByClass.empty();
    }

    float magnitude = 0.0f;
    bool notANumber = false;
    bool any = false;
};

// Whether laying pieces of this scale (above 0) up to `available` certainly
// passes the bound: each step moves the cursor by at most twice the widest
// scaled piece (a rounded float sum), so the layout would run into it
// anyway. Rounding keeps the order of magnitudes, so the widest scaled piece
// is the widest piece scaled; a width that scales to no finite number gives
// false.
bool passesBound(const WidestClass& widest, float scale, float available) {
    // Without classes each piece has width 0, so any length above 0 would go on taking pieces
    // until the bound.
    if (!widest.any) {
        return static_cast<double>(available) > 0.0;
    }
    const double w = static_cast<double>(widest.magnitude * scale);
    if (widest.notANumber || !std::isfinite(w)) {
        return false;
    }
    // The factor 4 is twice the largest step, which leaves a margin. With w = 1 and a bound of N,
    // N + 2 steps cover at most 2 (N + 2), while the test asks for more than 4 (N + 2).
    return static_cast<double>(available) > 4.0 * w * static_cast<double>(kMaxChainPlacements + 2);
}

// Lays the start cap, then either n pieces or as many as fit, and leaves the end cap's width,
// offset and the used length in the curve record. The end cap itself is not placed here, since
// trimming may still shorten the curve.
const char* layCurve(const ChainPatternSettings& s, ChainPlan& plan, const WidestClass& widest,
                     ChainCurve& curve, float length, int64_t n, uint32_t seedMix, LayoutWork& work) {
    const float scale = curve.scale;
    // Mixes the curve number with the seed, so curves draw different sequences and the same seed
    // repeats them. Changing these constants changes the random choices for each seed.
    const uint32_t stream = lowbias32(static_cast<uint32_t>(curve.curve) ^ seedMix) * 0x9E3779B9u;
    CurveLayout layout(s, plan, curve, stream, work);
    if (s.useStartCap) {
        const int32_t c = plan.startCapClass;
        if (!layout.place(c, widthOf(plan, c) * scale, offsetOf(plan, c) * scale)) {
            return kTooMany;
        }
    }
    const float endWidth = s.useEndCap ? widthOf(plan, plan.endCapClass) * scale : 0.0f;
    const auto next = [&](float& w, float& o) {
        const ChainClass* r = layout.choose();
        const int32_t c = r ? r->cls : 0;
        w = widthOf(plan, c) * scale;
        o = offsetOf(plan, c) * scale;
        return c;
    };
    float w = 0.0f;
    float o = 0.0f;
    if (s.explicitCount) {
        // Tested before the loop, which is why the loop can ignore the result of place().
        if (static_cast<int64_t>(plan.placements.size()) + n > kMaxChainPlacements) {
            return kTooMany;
        }
        for (int64_t i = 0; i < n; ++i) {
            const int32_t c = next(w, o);
            layout.place(c, w, o);
        }
        // Not negative, so trimCurves leaves the curve alone.
        curve.trim = static_cast<int32_t>(n);
    } else {
        // The end cap's room is set aside first: length 10, fraction 0.5 and a cap of width 1
        // leave 4 for the start cap and the pieces.
        const float available = length * s.curveLengthFraction - endWidth;
        // Caught up front, before any fitting is done. The infinite case is tested on its own
        // because passesBound answers false when a width is not a number.
        if (available == std::numeric_limits<float>::infinity() || passesBound(widest, scale, available)) {
            return kTooMany;
        }
        for (;;) {
            const int32_t c = next(w, o);
            // Written as a negated comparison so that a value that is not a number ends the loop.
            // A piece ending exactly at the limit is left out: pieces of width 2 in a room of 6
            // give two, not three.
            if (!(layout.cursor() + w < available)) {
                break;
            }
            if (!layout.place(c, w, o)) {
                return kTooMany;
            }
        }
        // Random modes have no cycle to complete; a period of 1 makes the remainder 0, so nothing
        // is trimmed.
        const int64_t period = s.repeat <= kRepeatClasses ? static_cast<int64_t>(plan.pattern.size()) : 1;
        if (s.exactPatternLength && period != 0) {
            // The start cap is not part of a cycle. A cap and 7 pieces with a pattern of 3 count
            // 8, so m is 7 mod 3 = 1 and trim becomes -1.
            int64_t m = (curve.count - (s.useStartCap ? 1 : 0)) % period;
            curve.trim = static_cast<int32_t>(-(m < 0 ? m + period : m));
        }
    }
    curve.endCapWidth = endWidth;
    curve.endCapOffset = s.useEndCap ? offsetOf(plan, plan.endCapClass) * scale : 0.0f;
    curve.usedLength = layout.cursor();
    return nullptr;
}

// A curve that takes pieces: its primitive, scale and length (0 for
// explicit counts).
struct CurveInput {
    int64_t prim = 0;
    float scale = 0.0f;
    float length = 0.0f;
};

// The placements to reserve: the explicit counts, or each curve's fitted
// length over the pattern's mean width, with the caps; none when that
// passes the bound.
size_t expectedPlacements(const ChainPatternSettings& s, const ChainPlan& plan,
                          const TrackedVector<CurveInput>& inputs, int64_t n) {
    // Only sizes a reservation, so a poor estimate costs memory or reallocation, not correctness.
    // A length of 10 with fraction 1, mean width 2, scale 1 and one cap expects 6 placements.
    const auto caps = static_cast<double>((s.useStartCap ? 1 : 0) + (s.useEndCap ? 1 : 0));
    double mean = 0.0;
    for (const ChainClass& r : plan.pattern) {
        const double width = widthOf(plan, r.cls);
        // Cycles use their entries equally, so a plain average serves; random modes have weights
        // that sum to 1, which makes this the weighted mean.
        mean +=
            s.repeat <= kRepeatClasses ? width / static_cast<double>(plan.pattern.size()) : width * r.weight;
    }
    double expected = 0.0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        checkStretch(s.stop, static_cast<int64_t>(i));
        const CurveInput& input = inputs[i];
        double count = static_cast<double>(n) + caps;
        if (!s.explicitCount) {
            count =
                mean > 0.0
                    ? static_cast<double>(input.length) * s.curveLengthFraction / (mean * input.scale) + caps
                    : 0.0;
        }
        // Also drops a count that is not a number, which would spoil the sum.
        if (count > 0.0) {
            expected += count;
        }
    }
    return expected <= static_cast<double>(kMaxChainPlacements) ? static_cast<size_t>(expected) : 0;
}

// Marks pieces as removed instead of erasing them, because the curves refer to placements by
// position and erasing would shift those positions.
void trimCurves(ChainPlan& plan, const CookStop& stop) {
    for (size_t r = 0; r < plan.curves.size(); ++r) {
        checkStretch(stop, static_cast<int64_t>(r));
        ChainCurve& curve = plan.curves[r];
        if (curve.trim >= 0) {
            continue;
        }
        // Fixed before the loop, which lowers curve.count as it goes. A count of 8 and a trim of
        // -1 give 7, so the piece with index 7 goes. The start cap has index 0 and is out of
        // reach, as the trim does not exceed the number of pieces after it.
        const int32_t first = curve.count + curve.trim;
        for (int32_t index : curve.placements) {
            ChainPlacement& p = plan.placements[index];
            if (p.index >= first) {
                p.removed = true;
                --curve.count;
                // Shortens the used length, so the end cap closes up to the last piece that stays.
                curve.usedLength -= p.width;
            }
        }
    }
}

// Runs after trimCurves, whose count and used length give the cap its index and position. With 6
// used and a cap of width 1 and offset 0, the cap runs from 6 to 7 with its centre at 6.5.
void addEndCaps(const ChainPatternSettings& s, ChainPlan& plan) {
    // -1 marks a curve without an end cap, which is what orderKept tests.
    plan.endCaps.assign(plan.curves.size(), -1);
    if (!s.useEndCap) {
        return;
    }
    for (size_t r = 0; r < plan.curves.size(); ++r) {
        checkStretch(s.stop, static_cast<int64_t>(r));
        ChainCurve& curve = plan.curves[r];
        ChainPlacement p;
        p.cls = plan.endCapClass;
        p.width = curve.endCapWidth;
        p.index = curve.count;
        p.start = curve.usedLength + curve.endCapOffset;
        p.end = curve.usedLength + curve.endCapWidth + curve.endCapOffset;
        p.centre = curve.usedLength + curve.endCapWidth * 0.5f + curve.endCapOffset;
        // The cap is recorded here and not in curve.placements, so orderKept has to add it
        // separately.
        plan.endCaps[r] = static_cast<int32_t>(plan.placements.size());
        plan.placements.push_back(p);
        curve.usedLength += curve.endCapWidth;
        ++curve.count;
    }
}

// By curve, then class, then creation. The curve records run in ascending
// curve number, each with its placements in creation order and its end cap
// created after them, so sorting each record's run by class orders them all.
void orderKept(ChainPlan& plan, const CookStop& stop) {
    plan.kept.clear();
    plan.kept.reserve(plan.placements.size());
    const auto byClass = [&](const ChainKept& a, const ChainKept& b) {
        return plan.placements[a.placement].cls < plan.placements[b.placement].cls;
    };
    for (size_t r = 0; r < plan.curves.size(); ++r) {
        checkStretch(stop, static_cast<int64_t>(r));
        const auto curve = static_cast<int32_t>(r);
        const size_t first = plan.kept.size();
        for (const int32_t index : plan.curves[r].placements) {
            if (!plan.placements[index].removed) {
                plan.kept.push_back({index, curve});
            }
        }
        if (plan.endCaps[r] >= 0) {
            plan.kept.push_back({plan.endCaps[r], curve});
        }
        const auto run = plan.kept.begin() + static_cast<std::ptrdiff_t>(first);
        // A run already in order skips the sort. Otherwise stability keeps creation order within a
        // class: placements 0 to 3 with classes 0, 1, 0, 1 become 0, 2, 1, 3.
        if (!std::is_sorted(run, plan.kept.end(), byClass)) {
            std::stable_sort(run, plan.kept.end(), byClass);
        }
    }
}

}  // namespace

// Each step can be undone in 32-bit wrapping arithmetic, since the multipliers are odd, so
// different inputs give different outputs. Zero maps to zero.
uint32_t lowbias32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// The shift keeps 24 bits, which a float holds exactly, so the result lies in [0, 1). Converting
// all 32 bits could round up to 1.
float unitRandom(uint32_t count, uint32_t stream) {
    return static_cast<float>(lowbias32(lowbias32(count) ^ stream) >> 8) * 0x1p-24f;
}

// Sums straight chords in double and rounds to float at the end. Primitives with curve data are
// sampled span by span; others are measured along their vertices. The chords of a bent curve come
// out slightly shorter than the curve.
float curveLength(const Detail& curves, int64_t prim) {
    double length = 0.0;
    if (curves.hasCurveData() && curves.primitiveKind(prim) != 0) {
        curve::Basis basis;
        if (!curve::basisOf(curves, prim, basis)) {
            // A curve whose basis cannot be built counts as having no length.
            return 0.0f;
        }
        curve::ControlPoints cps;
        curve::controlPoints(curves, basis, cps);
        TrackedVector<int64_t> spans;
        basis.spans(spans);
        math::Vec3d last = curve::evaluate(basis, cps, basis.knots[basis.order - 1]);
        for (int64_t span : spans) {
            const double u0 = basis.knots[span];
            const double u1 = basis.knots[span + 1];
            for (int32_t i = 1; i <= kSamplesPerSpan; ++i) {
                // The last sample takes the span's end knot itself, since the interpolated value
                // could miss it by rounding.
                const double u = i == kSamplesPerSpan ? u1 : u0 + i * (u1 - u0) / kSamplesPerSpan;
                const math::Vec3d point = curve::evaluate(basis, cps, u);
                length += math::length(point - last);
                last = point;
            }
        }
        return static_cast<float>(length);
    }
    const PrimitiveInfo info = curves.primitiveInfo(prim);
    if (info.vertexCount < 2) {
        return 0.0f;
    }
    const Attribute* P = curves.P();
    const auto at = [&](int32_t v) {
        const int64_t point = curves.vertexPoint.get(info.start + v, 0);
        return math::Vec3<float>{static_cast<float>(P->getAsDouble(point, 0)),
                                 static_cast<float>(P->getAsDouble(point, 1)),
                                 static_cast<float>(P->getAsDouble(point, 2))};
    };
    // A closed primitive has one more edge, from the last vertex back to the first: four vertices
    // give 4 edges closed and 3 open. The modulo below wraps that edge.
    const int32_t edges = info.closed ? info.vertexCount : info.vertexCount - 1;
    for (int32_t i = 0; i < edges; ++i) {
        length += math::length(at((i + 1) % info.vertexCount) - at(i));
    }
    return static_cast<float>(length);
}

// Starts from an empty plan, so nothing of an earlier run remains. The tables come first because
// caps and pattern take their widths from them.
const char* planPattern(const Detail& pieces, const ChainPatternSettings& s, ChainPlan& plan) {
    plan = ChainPlan();
    buildClassTable(pieces, s, plan);
    readCaps(s, plan);
    return buildPattern(s, plan);
}

// Expects a plan for which planPattern returned null: the choice of a piece in the cyclic modes
// indexes the pattern without testing for an empty one. On failure the plan keeps what was laid so
// far and is not ready for use.
const char* planPlacements(const Detail& curves, const ChainPatternSettings& s, ChainPlan& plan) {
    const uint32_t seedMix = static_cast<uint32_t>(s.seed) * 0x85EBCA6Bu;
    const int64_t caps = (s.useStartCap ? 1 : 0) + (s.useEndCap ? 1 : 0);
    // The caps count towards the repeats asked for: 5 with both caps leaves 3 pieces, and 1 with
    // both caps leaves 0.
    const int64_t n = s.numRepeats > caps ? s.numRepeats - caps : 0;
    const Attribute* scaleAttrib =
        s.scaleAttrib.empty() ? nullptr : curves.findAttribute(AttributeOwner::Primitive, s.scaleAttrib);
    TrackedVector<CurveInput> inputs;
    for (int64_t c = 0; c < curves.primitiveCount(); ++c) {
        checkStretch(s.stop, c);
        float scale = s.uniformScale;
        if (scaleAttrib) {
            scale *= static_cast<float>(scaleAttrib->getAsDouble(c, 0));
        }
        // A scale that is zero, negative or not a number gives the curve no record, so a position
        // in plan.curves is not a primitive number; ChainCurve::curve holds that.
        if (scale > 0.0f) {
            inputs.push_back({c, scale, s.explicitCount ? 0.0f : curveLength(curves, c)});
        }
    }
    plan.placements.reserve(plan.placements.size() + expectedPlacements(s, plan, inputs, n));
    plan.curves.reserve(inputs.size());
    const WidestClass widest(plan);
    LayoutWork work(s.stop);
    for (const CurveInput& input : inputs) {
        work.laid.add(1);
        ChainCurve curve;
        curve.curve = static_cast<int32_t>(input.prim);
        curve.scale = input.scale;
        if (const char* failure = layCurve(s, plan, widest, curve, input.length, n, seedMix, work)) {
            return failure;
        }
        plan.curves.push_back(std::move(curve));
    }
    // The order is fixed: trimming sets the length at which the caps start, and the kept list
    // reads the removed marks and the caps.
    trimCurves(plan, s.stop);
    addEndCaps(s, plan);
    orderKept(plan, s.stop);
    // Degrees to radians, computed in double: 90 becomes about 1.5708.
    plan.rotation = static_cast<float>(static_cast<double>(s.pieceRotation) * 3.141592653589793 / 180.0);
    return nullptr;
}

// Runs both halves, and stops before the curves are looked at when the pieces give no usable
// pattern.
const char* planChain(const Detail& pieces, const Detail& curves, const ChainPatternSettings& s,
                      ChainPlan& plan) {
    if (const char* failure = planPattern(pieces, s, plan)) {
        return failure;
    }
    return planPlacements(curves, s, plan);
}

}  // namespace zv::geo::deform
