// Geometry JSON: read a document into a container; one that reads must write a
// text that reads again, and from then on the text must reproduce itself
// (the first write may still fold spellings, such as -0 read as an integer).

#include <cstddef>
#include <cstdint>
#include <string>

#include <simdjson.h>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "fail.h"
#include "geo/io/geometry_json.h"
#include "geo/io/geometry_json_reader.h"

namespace {

[[noreturn]] void fail(const char* what, const TrackedString& a, const TrackedString& b) {
    fuzz::fail(what, std::string(a.begin(), a.end()), std::string(b.begin(), b.end()));
}

// Reads text into a new container and writes it back into out; false when
// the text is no JSON, the reader refuses it or its text would pass the
// writer's limit.
bool rewrite(simdjson::dom::parser& parser, zv::StringsTable& strings, const char* text, size_t size,
             TrackedString& out, TrackedString& message) {
    simdjson::dom::element root;
    if (parser.parse(text, size).get(root) != simdjson::SUCCESS) {
        return false;
    }
    zv::geo::Detail detail(&strings);
    if (!zv::geo::readGeometryJson(root, detail, message)) {
        return false;
    }
    out.clear();
    if (!zv::geo::writeGeometryJson(out, detail)) {
        message = "the written text passes its limit";
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zv::StringsTable strings;
    simdjson::dom::parser parser;
    TrackedString message;
    TrackedString first;
    if (!rewrite(parser, strings, reinterpret_cast<const char*>(data), size, first, message)) {
        return 0;
    }
    TrackedString second;
    if (!rewrite(parser, strings, first.data(), first.size(), second, message)) {
        fail(message.c_str(), first, second);
    }
    TrackedString third;
    if (!rewrite(parser, strings, second.data(), second.size(), third, message)) {
        fail(message.c_str(), second, third);
    }
    if (third != second) {
        fail("a written document does not write itself", second, third);
    }
    return 0;
}
