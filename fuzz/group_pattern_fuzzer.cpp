// Group and name patterns over a small fixed geometry. The first byte picks
// the class of elements, the group type and whether the result is ordered;
// the rest is the pattern. A pattern must select the same elements with and
// without a scratch, and a single token without separators must match a name
// as the glob rule does.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <simdjson.h>

#include "core/detail.h"
#include "core/edge_group.h"
#include "core/edge_selection.h"
#include "core/element_group.h"
#include "core/element_selection.h"
#include "core/element_selection_scratch.h"
#include "core/group_type_selection.h"
#include "core/memory_tracker.h"
#include "core/name_pattern.h"
#include "core/strings_table.h"
#include "geo/io/geometry_json_reader.h"

namespace {

using zv::geo::AttributeOwner;

// Twelve points, a quad, a triangle, an open curve and a one-vertex
// polygon, with point, vertex, primitive and edge groups.
constexpr std::string_view kScene = R"({"points": 12,
  "primitives": [
    {"type": "polygon", "counts": [4, 3], "vertices": [0, 1, 2, 3, 2, 3, 7]},
    {"type": "polygon", "closed": false, "counts": [3], "vertices": [4, 5, 6]},
    {"type": "polygon", "counts": [1], "vertices": [8]}],
  "attributes": {"point": [{"name": "P", "values": [0,0,0, 1,0,0, 1,1,0, 0,1,0, 2,0,0, 3,0,0, 4,0,0,
                                                     1,2,0, 5,5,5, 6,6,6, 7,7,7, 8,8,8]}]},
  "groups": {
    "point": [{"name": "grpA", "elements": [1, 3]}, {"name": "grpB", "ordered": true, "elements": [7, 3, 5]},
              {"name": "other", "elements": [0]}, {"name": "grp_10", "elements": [10, 11]}],
    "vertex": [{"name": "corner", "elements": [0]}, {"name": "grpA", "elements": [5, 6]}],
    "primitive": [{"name": "grpA", "elements": [1]}, {"name": "prims", "elements": [0, 2]}],
    "edge": [{"name": "seamA", "edges": [5, 4]}, {"name": "seamB", "edges": [1, 2, 0, 1]}]}})";

// Besides plain names the list holds the empty name and two with pattern characters in them, "a*b"
// and "^x", which here are literal text of the name.
const char* const kNames[] = {"", "P", "Pref", "N", "Cd", "grpA", "grp_10", "a*b", "^x", "uv"};

struct Scene {
    // The detail keeps using this table through a pointer, so the table is declared first: it is
    // built before the detail and destroyed after it.
    zv::StringsTable strings;
    zv::geo::Detail detail{&strings};

    Scene() {
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        TrackedString message;
        if (parser.parse(kScene.data(), kScene.size()).get(root) != simdjson::SUCCESS ||
            !zv::geo::readGeometryJson(root, detail, message)) {
            // The message stays empty when the JSON itself does not parse, since only the geometry
            // reader is given it.
            std::fprintf(stderr, "the scene does not read: %s\n", message.c_str());
            std::abort();
        }
    }
};

// Compares membership alone, so two ordered groups with the same elements in another order count
// as equal. Sizes are compared first, which keeps every index of the loop within both groups.
bool sameMembers(const zv::geo::ElementGroup& a, const zv::geo::ElementGroup& b) {
    if (a.bits.size() != b.bits.size()) {
        return false;
    }
    for (int64_t i = 0; i < a.bits.size(); ++i) {
        if (a.contains(i) != b.contains(i)) {
            return false;
        }
    }
    return true;
}

// Parses one pattern twice, into two groups made alike, and aborts unless the return value, the
// error text and the members agree. The scratch comes from the caller and has served earlier
// patterns, so anything they left in it that changes a result shows up here. A refused pattern is
// fine as long as both parses refuse it with the same text.
void checkElements(const Scene& scene, AttributeOwner owner, bool ordered, std::string_view pattern,
                   zv::geo::PatternScratch& scratch) {
    zv::geo::ElementGroup withScratch(nullptr, {}, owner, 0, ordered, false);
    zv::geo::ElementGroup alone(nullptr, {}, owner, 0, ordered, false);
    TrackedString errorA;
    TrackedString errorB;
    const bool a = zv::geo::parseElementPattern(scene.detail, owner, pattern, withScratch, &errorA, &scratch);
    const bool b = zv::geo::parseElementPattern(scene.detail, owner, pattern, alone, &errorB, nullptr);
    if (a != b || errorA != errorB || !sameMembers(withScratch, alone)) {
        std::fprintf(stderr, "a scratch changes the selection of \"%.*s\"\n",
                     static_cast<int>(pattern.size()), pattern.data());
        std::abort();
    }
}

void checkNames(std::string_view pattern) {
    // The two matchers are compared only for a pattern that is one plain token: "grp*" qualifies,
    // while "^grp*", "P N" and "P,N" do not. The empty test comes first because pattern[0] needs a
    // character.
    const bool token = !pattern.empty() && pattern[0] != '^' &&
                       pattern.find_first_of(" \t\n\v\f\r,") == std::string_view::npos;
    for (const char* name : kNames) {
        const bool glob = zv::geo::matchWildcard(pattern, name);
        // The result is dropped: this call only exercises the matcher with its last argument
        // false, and the comparison below uses the call with true.
        zv::geo::matchAttribPattern(pattern, name, false);
        const bool listed = zv::geo::matchAttribPattern(pattern, name, true);
        if (token && listed != glob) {
            std::fprintf(stderr, "one token and the glob rule disagree on \"%s\"\n", name);
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both statics are built on the first input and kept for the later ones. The scene is const,
    // so each input meets the same geometry, while the scratch carries its state along.
    static const Scene scene;
    static zv::geo::PatternScratch scratch;
    // The mode byte must exist before data[0] is read. An input of one byte is valid and gives an
    // empty pattern.
    if (size == 0) {
        return 0;
    }
    const uint8_t mode = data[0];
    const std::string_view pattern(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Bits 0 and 1 give the owner, bit 2 the ordered flag, and the upper five bits the group type,
    // wrapped to 0 to 4. For example 46 is binary 101110: owner 2, ordered, and type 5 % 5 = 0.
    const auto owner = static_cast<AttributeOwner>(mode & 3);
    const bool ordered = (mode & 4) != 0;
    const auto type = static_cast<zv::geo::GroupTypeParm>((mode >> 3) % 5);

    checkElements(scene, owner, ordered, pattern, scratch);
    checkNames(pattern);

    zv::geo::EdgeGroup edges(nullptr, {}, false);
    // The edge parse and the class guess have no second result to be compared with, so they only
    // have to return; what they write is not read.
    zv::geo::parseEdgePattern(scene.detail, pattern, edges, nullptr, &scratch);
    bool isEdge = false;
    bool found = false;
    zv::geo::guessGroupClass(scene.detail, pattern, owner, isEdge, &found);
    // A detail owner skips this selection, though the element check above has already run with it.
    if (owner != AttributeOwner::Detail) {
        zv::geo::ElementGroup out(nullptr, {}, owner, 0, ordered, false);
        bool all = false;
        TrackedString error;
        zv::geo::selectElements(scene.detail, pattern, type, owner, out, all, &error, &scratch);
    }
    return 0;
}
