/*
 * Reads tokens by walking a raw pointer through the object's own copy of the text, up to its
 * terminating zero. The reading calls share that one position, so each continues where the last
 * one stopped. Setting a new text or new separators starts again at the front.
 */
#include "viewport/tokenizer.h"

namespace zorvan3DView {

const std::string Tokenizer::DEFAULT_DELIMITER = " \t\v\n\r\f";

Tokenizer::Tokenizer() : delimiter_(DEFAULT_DELIMITER), currPos_(buffer_.c_str()) {}

Tokenizer::Tokenizer(const std::string& text, const std::string& delimiter)
    : buffer_(text), delimiter_(delimiter), currPos_(buffer_.c_str()) {}

void Tokenizer::set(const std::string& text, const std::string& delimiter) {
    buffer_ = text;
    delimiter_ = delimiter;
    currPos_ = buffer_.c_str();
}

void Tokenizer::setString(const std::string& text) {
    buffer_ = text;
    // The assignment can move the characters, so the pointer has to be taken again.
    currPos_ = buffer_.c_str();
}

void Tokenizer::setDelimiter(const std::string& delimiter) {
    delimiter_ = delimiter;
    currPos_ = buffer_.c_str();
}

std::string Tokenizer::next() {
    if (buffer_.empty()) {
        return {};
    }
    token_.clear();
    skipDelimiter();
    while (*currPos_ != '\0' && !isDelimiter(*currPos_)) {
        token_ += *currPos_;
        ++currPos_;
    }
    return token_;
}

std::string Tokenizer::rest() {
    if (buffer_.empty()) {
        return {};
    }
    skipDelimiter();
    std::string result(currPos_);
    currPos_ = buffer_.c_str() + buffer_.size();
    return result;
}

std::vector<std::string> Tokenizer::split() {
    std::vector<std::string> tokens;
    // Separators are skipped before each token, so an empty one means the end: "a,,b" split at
    // commas gives a and b.
    for (std::string token = next(); !token.empty(); token = next()) {
        tokens.push_back(token);
    }
    return tokens;
}

void Tokenizer::skipDelimiter() {
    while (*currPos_ != '\0' && isDelimiter(*currPos_)) {
        ++currPos_;
    }
}

bool Tokenizer::isDelimiter(char c) const {
    return delimiter_.find(c) != std::string::npos;
}

}  // namespace zorvan3DView
