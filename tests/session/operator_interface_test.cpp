// Every geometry operator's parameter templates, as text, against the file
// tests/sops/interfaces/<type>.txt. After a deliberate change to a
// declaration, rewrite the files with
//   ZV_WRITE_INTERFACES=1 build/release/tests/session_tests --gtest_filter='*OperatorInterface*'
// and review their diff before committing it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "nodes/node_factories.h"
#include "session/interface_text.h"
#include "session/line_diff.h"
#include "session/operator_catalog.h"

namespace zv::test {
namespace {

// Built from a path fixed at compile time, so the tests find the files from any working directory.
const std::filesystem::path kFolder = std::filesystem::path(ZV_SOURCE_ROOT) / "tests/sops/interfaces";

// Exactly "1" turns writing on. An unset variable or any other value keeps the comparison.
bool writing() {
    const char* value = std::getenv("ZV_WRITE_INTERFACES");
    return value && std::string(value) == "1";
}

// Types without a factory are left out, because renderType() calls the factory without checking
// it.
std::vector<std::string> sopTypes() {
    std::vector<std::string> names;
    for (const OperatorType& type : operatorTypes()) {
        if (type.level == OperatorLevel::Sop && type.factory) {
            names.emplace_back(type.name);
        }
    }
    return names;
}

// The name must come from sopTypes(), since the lookup result is used unchecked.
std::string renderType(const std::string& name) {
    const OperatorType* type = findOperatorType(name, OperatorLevel::Sop);
    // Declared before the node, so the table outlives the node that is given its address.
    StringsTable strings;
    const TrackedString nodeName("node");
    const TrackedPtr<NodeBase> node = type->factory(NodeArgs{1, nodeName, &strings, -1});
    return "# " + name + "\n" + interfaceText(*node);
}

// Binary mode keeps line endings as stored. A file that cannot be opened reads as empty, which is
// why the caller checks that it exists first.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class OperatorInterface : public testing::TestWithParam<std::string> {};

TEST_P(OperatorInterface, MatchesItsFile) {
    const std::filesystem::path path = kFolder / (GetParam() + ".txt");
    const std::string actual = renderType(GetParam());
    // Writing replaces the file and ends the test without comparing. The temporary stream is
    // closed at the end of its statement.
    if (writing()) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; write it with ZV_WRITE_INTERFACES=1";
    const std::string diff = lineDiff(readFile(path), actual);
    EXPECT_TRUE(diff.empty()) << "the declaration differs from " << path
                              << " (line: - file, + declaration):\n"
                              << diff;
}

// The type name is used directly as the test name, so it must be unique and made of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Sops, OperatorInterface, testing::ValuesIn(sopTypes()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The reverse check: it catches a file left behind when an operator is removed or renamed. Any
// other entry in the folder fails too.
TEST(OperatorInterfaceFiles, EachNamesAnOperator) {
    std::set<std::string> known;
    for (const std::string& name : sopTypes()) {
        known.insert(name + ".txt");
    }
    for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
        EXPECT_TRUE(known.count(entry.path().filename().string())) << entry.path() << " names no operator";
    }
}

TEST(OperatorInterfaceDiff, ShowsChangedLinesWithContext) {
    EXPECT_EQ(lineDiff("a\nb\nc\n", "a\nb\nc\n"), "");
    EXPECT_EQ(lineDiff("a\nb\nc\nd\ne\nf\n", "a\nb\nc\nX\ne\nf\n"),
              "...\n2   b\n3   c\n4 - d\n5 + X\n5   e\n6   f\n");
    EXPECT_EQ(lineDiff("1\n2\n3\n4\n5\n6\n7\n8\n9\n", "0\n1\n2\n3\n4\n5\n6\n7\n8\n"),
              "1 + 0\n1   1\n2   2\n...\n7   7\n8   8\n9 - 9\n");
}

}  // namespace
}  // namespace zv::test
