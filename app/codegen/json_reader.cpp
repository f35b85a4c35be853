#include "codegen/json_reader.h"

#include <algorithm>

#include "codegen/c_numbers.h"

namespace codegen {

namespace {

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isNumberByte(char c) {
    return isAsciiDigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' ||
           c == 'E';
}

// The significant digits of a short "[-]digits.digits" text, 0 for any other text or zero. The
// length bound keeps the value well inside the normal range of a float.
std::size_t plainDecimalDigits(const std::string& text) {
    if (text.size() > 32) {
        return 0;
    }
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    std::size_t first = std::string::npos;
    std::size_t last = 0;
    std::size_t points = 0;
    std::size_t pointAt = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            ++points;
            pointAt = i;
        } else if (!isAsciiDigit(static_cast<unsigned char>(c))) {
            return 0;
        } else if (c != '0') {
            first = std::min(first, i);
            last = i;
        }
    }
    if (points != 1 || first == std::string::npos) {
        return 0;
    }
    return last - first + 1 - (first < pointAt && pointAt < last ? 1 : 0);
}

}  // namespace

const JsonValue* JsonValue::find(std::string_view key) const {
    for (const auto& member : members) {
        if (member.first == key) {
            return &member.second;
        }
    }
    return nullptr;
}

JsonValue* JsonValue::find(std::string_view key) {
    return const_cast<JsonValue*>(static_cast<const JsonValue&>(*this).find(key));
}

bool JsonReader::parseDocument(const std::string& text, JsonValue& out, std::size_t& errorOffset,
                               const JsonItemSink* sink) {
    JsonReader reader(text);
    reader.sink_ = sink;
    if (!reader.parseValue(out)) {
        errorOffset = reader.pos_;
        return false;
    }
    reader.skipWhitespace();
    if (reader.pos_ != text.size()) {
        errorOffset = reader.pos_;
        return false;
    }
    return true;
}

void JsonReader::skipWhitespace() {
    while (pos_ < text_.size() && isAsciiSpace(static_cast<unsigned char>(text_[pos_]))) {
        ++pos_;
    }
}

bool JsonReader::parseValue(JsonValue& out, int depth) {
    // `out` may hold an earlier value: its containers are reused for their capacity.
    out.kind = JsonValue::Kind::Null;
    out.boolValue = false;
    out.text.clear();
    skipWhitespace();
    if (pos_ >= text_.size()) {
        return false;
    }
    const char c = text_[pos_];
    if (c == '[' || c == '{') {
        if (depth >= maxDepth) {
            return false;
        }
        return c == '[' ? parseArray(out, depth + 1) : parseObject(out, depth + 1);
    }
    out.items.clear();
    out.members.clear();
    if (c == '"') {
        out.kind = JsonValue::Kind::String;
        return parseString(out.text);
    }
    const std::size_t left = text_.size() - pos_;
    if (left >= 4 && text_.compare(pos_, 4, "true") == 0) {
        out.kind = JsonValue::Kind::Bool;
        out.boolValue = true;
        pos_ += 4;
        return true;
    }
    if (left >= 5 && text_.compare(pos_, 5, "false") == 0) {
        out.kind = JsonValue::Kind::Bool;
        pos_ += 5;
        return true;
    }
    if (left >= 4 && text_.compare(pos_, 4, "null") == 0) {
        pos_ += 4;
        return true;
    }
    std::size_t end = pos_;
    while (end < text_.size() && isNumberByte(text_[end])) {
        ++end;
    }
    if (end == pos_) {
        return false;
    }
    out.kind = JsonValue::Kind::Number;
    out.text.assign(text_, pos_, end - pos_);
    pos_ = end;
    return true;
}

bool JsonReader::parseArray(JsonValue& out, int depth, bool handOver) {
    out.kind = JsonValue::Kind::Array;
    out.members.clear();
    if (!handOver && out.items.empty()) {
        out.items.reserve(4);
    }
    ++pos_;
    skipWhitespace();
    std::size_t count = 0;
    if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        out.items.clear();
        return true;
    }
    // Handed-over items are read into one value, in turn.
    JsonValue handed;
    while (true) {
        if (!handOver && count == out.items.size()) {
            out.items.emplace_back();
        }
        JsonValue& item = handOver ? handed : out.items[count];
        if (!parseValue(item, depth)) {
            return false;
        }
        if (handOver) {
            sink_->take(item);
        } else {
            ++count;
        }
        skipWhitespace();
        if (pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
            continue;
        }
        out.items.resize(count);
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        return false;
    }
}

bool JsonReader::parseObject(JsonValue& out, int depth) {
    out.kind = JsonValue::Kind::Object;
    out.items.clear();
    if (out.members.empty()) {
        out.members.reserve(4);
    }
    ++pos_;
    skipWhitespace();
    std::size_t count = 0;
    if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        out.members.clear();
        return true;
    }
    while (true) {
        skipWhitespace();
        if (count == out.members.size()) {
            out.members.emplace_back();
        }
        JsonMember& member = out.members[count++];
        member.first.clear();
        if (!parseString(member.first)) {
            return false;
        }
        skipWhitespace();
        if (pos_ >= text_.size() || text_[pos_] != ':') {
            return false;
        }
        ++pos_;
        if (!parseMemberValue(member.first, member.second, depth)) {
            return false;
        }
        skipWhitespace();
        if (pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
            continue;
        }
        out.members.resize(count);
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        return false;
    }
}

bool JsonReader::parseMemberValue(const std::string& key, JsonValue& value, int depth) {
    // Depth 1 is the root object; only its first member of the key goes to the sink.
    if (depth != 1 || !sink_ || key != sink_->key) {
        return parseValue(value, depth);
    }
    skipWhitespace();
    const bool array = depth < maxDepth && pos_ < text_.size() && text_[pos_] == '[';
    const bool read = array ? parseArray(value, depth + 1, true) : parseValue(value, depth);
    sink_ = nullptr;
    return read;
}

bool JsonReader::parseString(std::string& out) {
    if (pos_ >= text_.size() || text_[pos_] != '"') {
        return false;
    }
    ++pos_;
    while (pos_ < text_.size()) {
        std::size_t plain = pos_;
        while (plain < text_.size() && text_[plain] != '"' && text_[plain] != '\\') {
            ++plain;
        }
        if (plain == text_.size()) {
            pos_ = text_.size();
            return false;
        }
        out.append(text_, pos_, plain - pos_);
        pos_ = plain + 1;
        if (text_[plain] == '"') {
            return true;
        }
        if (pos_ >= text_.size()) {
            return false;
        }
        const char escape = text_[pos_++];
        switch (escape) {
            case '"':
            case '/':
            case '\\':
                out += escape;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t unit = 0;
                if (!parseHex4(unit)) {
                    return false;
                }
                std::uint32_t cp = unit;
                if (unit >= 0xD800 && unit <= 0xDBFF && text_.size() - pos_ >= 2 && text_[pos_] == '\\' &&
                    text_[pos_ + 1] == 'u') {
                    pos_ += 2;
                    std::uint32_t low = 0;
                    if (!parseHex4(low)) {
                        return false;
                    }
                    cp = (unit << 10) + low - 0x35FDC00;
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return false;
        }
    }
    return false;
}

bool JsonReader::parseHex4(std::uint32_t& out) {
    if (text_.size() - pos_ < 4) {
        return false;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = text_[pos_++];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        value = (value << 4) | digit;
    }
    out = value;
    return true;
}

std::string normalizeNumberText(const std::string& text, bool singlePrecision) {
    if (text.find_first_of(".eE") == std::string::npos) {
        return text;
    }
    const double value = readDouble(text);
    // Distinct decimals of at most DBL_DIG (FLT_DIG) significant digits read as distinct doubles
    // (floats), so a short decimal text needs exactly its own digits.
    const std::size_t digits = plainDecimalDigits(text);
    if (digits > 0 && digits <= (singlePrecision ? 6u : 15u)) {
        return formatGeneral(value, int(digits));
    }
    return shortestGeneral(value, singlePrecision);
}

void memberNumberText(const JsonValue& object, const std::string& key, std::string& out) {
    const JsonValue* member = object.find(key);
    if (member && member->kind == JsonValue::Kind::Number) {
        out = normalizeNumberText(member->text, false);
    }
}

}  // namespace codegen
