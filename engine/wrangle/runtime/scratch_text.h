// A text that a runtime function builds: its block counts against the
// executor's budget while it grows, and goes to the string pool with its
// count (Executor::addString) or is given back when the text dies.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/memory_tracker.h"
#include "wrangle/runtime/executor.h"
#include "wrangle/runtime/memory_budget.h"

namespace zv::wrangle {

class ScratchText {
public:
    explicit ScratchText(Executor& ex) : ex_(ex) {}
    ~ScratchText() { ex_.release(charged_); }
    ScratchText(const ScratchText&) = delete;
    ScratchText& operator=(const ScratchText&) = delete;

    // Room for n characters: exactly n when the text has none yet, else at
    // least twice the block it has.
    void reserve(uint64_t n);
    void append(std::string_view piece) {
        reserve(text_.size() + piece.size());
        text_.append(piece);
    }
    void append(uint64_t count, char c) {
        reserve(text_.size() + count);
        text_.append(static_cast<size_t>(count), c);
    }
    void push_back(char c) {
        reserve(text_.size() + 1);
        text_.push_back(c);
    }
    // Appends count zero bytes and gives their place, to be written.
    char* extend(uint64_t count) {
        const size_t start = text_.size();
        append(count, '\0');
        return text_.data() + start;
    }
    // Cuts the text to n characters; the block stays.
    void truncate(size_t n) {
        if (n < text_.size()) {
            text_.resize(n);
        }
    }
    // Empties the text and keeps its block.
    void clear() { text_.clear(); }

    size_t size() const { return text_.size(); }
    const char* data() const { return text_.data(); }
    const TrackedString& text() const { return text_; }
    operator std::string_view() const { return text_; }

    // The text and its count, for the string pool.
    TrackedString take(uint64_t& charged) {
        charged = charged_;
        charged_ = 0;
        return std::move(text_);
    }

private:
    Executor& ex_;
    TrackedString text_;
    uint64_t charged_ = 0;
};

inline void ScratchText::reserve(uint64_t n) {
    const uint64_t capacity = text_.capacity();
    if (n <= capacity) {
        return;
    }
    const uint64_t grown = charged_ == 0 ? n : std::max(n, capacity * 2);
    const uint64_t bytes = blockBytes(grown + 1, 1);
    ex_.charge(bytes);
    try {
        text_.reserve(static_cast<size_t>(grown));
    } catch (...) {
        ex_.release(bytes);
        throw;
    }
    ex_.release(charged_);
    charged_ = bytes;
    // The string may take a larger block than asked for.
    const uint64_t held = textBytes(text_);
    if (held > bytes) {
        ex_.charge(held - bytes);
        charged_ = held;
    }
}

}  // namespace zv::wrangle
