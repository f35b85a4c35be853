// Channel, ramp and message builtins: the host answers channel and ramp
// requests and takes errors and warnings; print lines stay in the executor.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "nodes/params/numeric.h"
#include "wrangle/runtime/format.h"
#include "wrangle/runtime/geo_context.h"
#include "wrangle/runtime/rt_lanes.h"
#include "wrangle/runtime/runtime.h"
#include "wrangle/runtime/scratch_text.h"

namespace zv::wrangle::rt {

namespace {

// Sizes the stack array that chDynamic passes to the host; the component count is clamped to it,
// so the count sent along never exceeds the array's length.
constexpr int kChannelComponents = 16;

// Compared with CallDesc::cls in message(), so these numbers have to agree with the ones stored in
// the call.
enum MessageKind { kError = 0, kWarning = 1, kPrint = 2 };

}  // namespace

// The type of operand 0, the result, picks the path: a string result asks the host for text, any
// other type for doubles that are then converted one by one.
void chDynamic(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), name = operandReg(call, 1);
    const BaseType base = baseTypeOf(operandType(call, 0));
    if (base == BaseType::String) {
        std::string value;
        forActiveLanes(ex, [&](int lane) {
            value.clear();
            const TrackedString& text = laneString(ex, name, lane);
            ex.work(kHostSteps + text.size());
            // A failed lookup may have left partial text, so it is dropped; with no host the lane
            // also gets an empty string.
            if (ex.context && !ex.context->channelString(text.data(), text.size(), value)) {
                value.clear();
            }
            setLaneWord(ex, result, lane, static_cast<uint32_t>(ex.addString(value)));
        });
        return;
    }
    const int n = std::min(componentCount(base), kChannelComponents);
    if (result < 0 || n == 0) {
        return;
    }
    forActiveLanes(ex, [&](int lane) {
        // Zeroed for each lane, so a run without a host yields 0 in every component and no value
        // carries over from the lane before.
        double values[kChannelComponents] = {};
        if (ex.context) {
            const TrackedString& text = laneString(ex, name, lane);
            ex.work(kHostSteps + text.size());
            ex.context->channelValue(text.data(), text.size(), values, n);
        }
        // Component k goes to register result + k: for an Int result 2.9 is stored as 2 and -2.9
        // as -2, while other types keep the bits of the value narrowed to float.
        for (int k = 0; k < n; ++k) {
            // Truncated toward zero and saturated, NaN giving 0.
            const uint32_t word = base == BaseType::Int
                                      ? static_cast<uint32_t>(params::toInt32(values[k]))
                                      : std::bit_cast<uint32_t>(static_cast<float>(values[k]));
            setLaneWord(ex, result + k, lane, word);
        }
    });
}

void chRamp(Executor& ex, const CallDesc& call) {
    const int32_t result = operandReg(call, 0), name = operandReg(call, 1), position = operandReg(call, 2);
    const BaseType base = baseTypeOf(operandType(call, 0));
    // Ramps give one value or at most three; a wider result type has only its first three
    // registers written.
    const int n = base == BaseType::Float ? 1 : std::min(componentCount(base), 3);
    if (result < 0 || n == 0) {
        return;
    }
    forActiveLanes(ex, [&](int lane) {
        float values[4] = {};
        if (ex.context) {
            const TrackedString& text = laneString(ex, name, lane);
            ex.work(kHostSteps + text.size());
            ex.context->rampValue(text.data(), text.size(), values, n, laneFloat(ex, position, lane));
        }
        for (int k = 0; k < n; ++k) {
            setLaneWord(ex, result + k, lane, std::bit_cast<uint32_t>(values[k]));
        }
    });
}

void message(Executor& ex, const CallDesc& call) {
    ScratchText text(ex);
    if (call.cls == kPrint) {
        forActiveLanes(ex, [&](int lane) {
            // Tested before formatting, so a dropped line costs no formatting work. A negative
            // limit counts as 0, since the cast to size_t would turn it into a huge one. With a
            // limit of 2, no lines yet and five active lanes, two lines are kept and droppedPrints
            // grows by 3.
            if (ex.printSuppressed ||
                ex.printLines.size() >= static_cast<size_t>(std::max(ex.printLimit, 0))) {
                ++ex.droppedPrints;
                return;
            }
            formatPrintf(text, ex, call, 0, lane);
            ex.addPrintLine(text);
        });
        return;
    }
    // Only errors and warnings need the host; without one their text is not even formatted.
    if (!ex.context) {
        return;
    }
    // Errors and warnings show every conversion they cannot make as written.
    const uint8_t error = call.cls == kError ? 1 : 0;
    forActiveLanes(ex, [&](int lane) {
        formatPrintf(text, ex, call, 0, lane, OtherConversions::Literal);
        // The host copies the text, hashes it and compares it with those it keeps.
        ex.work(kHostSteps + 4 * text.size());
        ex.context->addMessage(error, text.data(), text.size());
    });
}

}  // namespace zv::wrangle::rt
