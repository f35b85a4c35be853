// The generator's own reader of graph documents: numbers stay the characters the document wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace codegen {

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolValue = false;
    // A string's decoded bytes, or a number's characters as written.
    std::string text;
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;

    // The value of the first member whose key is exactly `key`, or null.
    const JsonValue* find(std::string_view key) const;
    JsonValue* find(std::string_view key);
};

// One member of an object: its key and its value.
struct JsonMember {
    std::string first;
    JsonValue second;
};

// The items of one array member of the root object, handed over one at a time as they are read
// instead of kept in the tree (the member then holds an empty array). Every item is read into the
// same value, which `take` may move from.
struct JsonItemSink {
    std::string_view key;
    std::function<void(JsonValue&)> take;
};

class JsonReader {
public:
    // Arrays and objects nested deeper than this fail at the opening bracket.
    static constexpr int maxDepth = 512;

    explicit JsonReader(const std::string& text) : text_(text) {}

    // One value from the start, then only whitespace to the end; on failure `errorOffset`
    // is the byte offset where reading stopped and `out` holds what was read up to there.
    // With `sink`, the first `sink->key` member of a root object whose value is an array hands
    // its items to `sink->take`.
    static bool parseDocument(const std::string& text, JsonValue& out, std::size_t& errorOffset,
                              const JsonItemSink* sink = nullptr);

    // Replaces `out` with the next value, keeping the capacity of its containers.
    bool parseValue(JsonValue& out, int depth = 0);
    bool parseString(std::string& out);
    bool parseHex4(std::uint32_t& out);

    std::size_t position() const { return pos_; }

private:
    void skipWhitespace();
    bool parseArray(JsonValue& out, int depth, bool handOver = false);
    bool parseObject(JsonValue& out, int depth);
    bool parseMemberValue(const std::string& key, JsonValue& value, int depth);

    const std::string& text_;
    std::size_t pos_ = 0;
    const JsonItemSink* sink_ = nullptr;
};

// The shortest "%.*g" text that reads back as the same double (or float); texts without
// ".", "e" or "E" are returned unchanged.
std::string normalizeNumberText(const std::string& text, bool singlePrecision);

// Replaces `out` with the normalised text of the object's first `key` member when that is a number.
void memberNumberText(const JsonValue& object, const std::string& key, std::string& out);

}  // namespace codegen
