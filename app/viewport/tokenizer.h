// Splits a text into tokens at a set of separator characters; runs of separators count as one.
#pragma once

#include <string>
#include <vector>

namespace zorvan3DView {

class Tokenizer {
public:
    // Space, tab, vertical tab, newline, carriage return and form feed.
    static const std::string DEFAULT_DELIMITER;

    Tokenizer();
    Tokenizer(const std::string& text, const std::string& delimiter);
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    // Each of these resets the read position to the start of the text.
    void set(const std::string& text, const std::string& delimiter);
    void setString(const std::string& text);
    void setDelimiter(const std::string& delimiter);

    // The next token; empty at the end.
    std::string next();
    // Everything after the separators at the read position, up to the end of the text.
    std::string rest();
    // Every remaining token in order.
    std::vector<std::string> split();

    void skipDelimiter();
    bool isDelimiter(char c) const;

private:
    std::string buffer_;
    std::string token_;
    std::string delimiter_;
    const char* currPos_;
};

}  // namespace zorvan3DView
