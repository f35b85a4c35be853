// Node indices by path: lookups, overwrites, growth and clearing against a map.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "codegen/path_index.h"

namespace codegen {
namespace {

// One test walks a few paths through insertion, overwriting, lookup and clearing; the other
// applies the same writes to a PathIndex and a std::map and expects equal sizes and values after
// each growth pattern.
TEST(PathIndex, FindsWhatWasSetAndNothingElse) {
    PathIndex index;
    EXPECT_EQ(index.find("/obj/a"), index.end());
    EXPECT_THROW(index.at("/obj/a"), std::out_of_range);
    index["/obj/a"] = 3;
    // Naming a path without assigning still adds it, with the value 0 that at() returns below.
    index["/obj/b"];
    index["/obj/a"] = 7;
    EXPECT_EQ(index.size(), 2u);
    ASSERT_NE(index.find("/obj/a"), index.end());
    EXPECT_EQ(index.find("/obj/a")->first, "/obj/a");
    EXPECT_EQ(index.find("/obj/a")->second, 7u);
    EXPECT_EQ(index.at("/obj/b"), 0u);
    EXPECT_EQ(index.find("/obj"), index.end());
    EXPECT_EQ(index.find(""), index.end());
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.find("/obj/a"), index.end());
    index["/obj/b"] = 1;
    EXPECT_EQ(index.at("/obj/b"), 1u);
}

TEST(PathIndex, AgreesWithAMapThroughGrowth) {
    std::vector<std::string> paths;
    // 1700 and 3 share no factor, so a pair of remainders would repeat only after 5100 steps and
    // all 5000 paths differ.
    for (int i = 0; i < 5000; ++i) {
        paths.push_back("/obj/geo" + std::to_string(i % 1700) + "/n" + std::to_string(i % 3));
    }
    // Covers growth from nothing, growth past a small reservation, and room for everything up
    // front.
    for (const std::size_t reserved : {std::size_t(0), std::size_t(10), paths.size()}) {
        PathIndex index;
        index.reserve(reserved);
        std::map<std::string, std::size_t> expected;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            index[paths[i]] = i;
            expected[paths[i]] = i;
            ASSERT_EQ(index.size(), expected.size()) << i;
        }
        for (const auto& [path, value] : expected) {
            ASSERT_NE(index.find(path), index.end()) << path;
            EXPECT_EQ(index.find(path)->second, value) << path;
        }
        // The remainders stop at 1699, so this path was not added.
        EXPECT_EQ(index.find("/obj/geo1700/n0"), index.end());
    }
}

}  // namespace
}  // namespace codegen
