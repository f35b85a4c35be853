// A fixture for the geometry JSON reader tests: parses a document text and
// reads it into a container, and writes containers back to text.
#pragma once

#include <gtest/gtest.h>

#include <simdjson.h>

#include <string>
#include <string_view>

#include "core/detail.h"
#include "core/detail_test_support.h"
#include "geo/io/geometry_json.h"
#include "geo/io/geometry_json_reader.h"

namespace zv::geo {

class GeometryJsonReaderTest : public testing::ContainerTest {
protected:
    static constexpr const char* kUntouched = "untouched";

    // Reads json into d. message starts as kUntouched, so a call that does
    // not report leaves it so.
    bool read(std::string_view json, Detail& d, std::string& message) {
        simdjson::dom::element root;
        const simdjson::error_code parsed = parser_.parse(simdjson::padded_string(json)).get(root);
        EXPECT_EQ(parsed, simdjson::SUCCESS) << "not JSON: " << json;
        if (parsed != simdjson::SUCCESS) {
            return false;
        }
        TrackedString text(kUntouched);
        const bool ok = readGeometryJson(root, d, text);
        message.assign(text.data(), text.size());
        return ok;
    }

    // The message of a read that must fail.
    std::string failure(std::string_view json) {
        Detail d(&strings);
        std::string message;
        EXPECT_FALSE(read(json, d, message)) << json;
        return message;
    }

    static std::string write(const Detail& d) {
        TrackedString out;
        writeGeometryJson(out, d);
        return std::string(out.data(), out.size());
    }

    // The text of d written, read into a new container and written again.
    std::string rewrite(const std::string& text) {
        Detail back(&strings);
        std::string message;
        EXPECT_TRUE(read(text, back, message)) << message;
        return write(back);
    }

private:
    simdjson::dom::parser parser_;
};

}  // namespace zv::geo
