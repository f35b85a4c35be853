/*
 * Tells well-formed UTF-8 from broken bytes and repairs the latter. utf8Step classifies the start
 * of a text, and the whole-text check and the repair walk onward by the lengths it returns,
 * passing ASCII bytes on a short path of their own. A step over a non-empty text covers at least
 * one byte, which is what makes those walks end.
 */
#include "core/valid_utf8.h"

namespace zv {

Utf8Step utf8Step(std::string_view text) noexcept {
    if (text.empty()) {
        return {};
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return {1, true};
    }
    // The continuation bytes a lead asks for, and the range of the first of
    // them that keeps the form shortest, below the surrogates and within
    // U+10FFFF.
    std::size_t continuations = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        // E0 9F would spell a character below U+0800, which fits two bytes; ED A0 would begin the
        // surrogate U+D800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, false};
    }
    for (std::size_t k = 1; k <= continuations; ++k) {
        if (k >= text.size()) {
            return {k, false};
        }
        const auto byte = static_cast<unsigned char>(text[k]);
        if (byte < low || byte > high) {
            // The offending byte is left out because it may begin a character: E2 41 gives length
            // 1, and 41 is read next.
            return {k, false};
        }
        // Only the first continuation byte has a narrowed range.
        low = 0x80;
        high = 0xBF;
    }
    return {continuations + 1, true};
}

bool isValidUtf8(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Step step = utf8Step(text.substr(i));
        if (!step.valid) {
            return false;
        }
        i += step.length;
    }
    return true;
}

std::size_t appendUtf8Step(TrackedString& out, std::string_view text) {
    const Utf8Step step = utf8Step(text);
    if (step.valid) {
        out.append(text.data(), step.length);
    } else {
        out += kReplacementCharacter;
    }
    return step.length;
}

TrackedString toValidUtf8(std::string_view text) {
    if (isValidUtf8(text)) {
        return TrackedString(text);
    }
    TrackedString out;
    // Only a first guess: a single bad byte becomes three, so the result can outgrow it.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
        } else {
            i += appendUtf8Step(out, text.substr(i));
        }
    }
    return out;
}

}  // namespace zv
