/*
 * Compares saved graph documents with expected texts byte for byte, then checks how they are
 * written to disk. The writer fixture's buildNetwork() has to run before its ids and innerName are
 * used, since the expected text contains that name. The file fixture gives each test a directory
 * of its own, so counting the entries shows whether a temporary file stayed behind. The failure
 * tests check that an earlier file survives a save that didn't succeed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "geo/io/geometry_json_locale.h"
#include "nodes/object_node.h"
#include "session/graph_test_support.h"
#include "session/graph_writer.h"
#include "sops/network/subnet_input.h"

namespace zv::test {
namespace {

class GraphWriterTest : public GraphTest {
protected:
    // geo1 with a changed translate, menu, toggle, string, float and an
    // expression; inside it subnet1 (display) feeds subnet2 (render), and
    // subnet3 inside subnet1 reads subnet1's first input node.
    void buildNetwork() {
        geo1 = geo("geo1");
        parm(geo1, "t").setNumeric(1, 2.5);
        parm(geo1, "xOrd").setNumeric(0, 2);
        parm(geo1, "keeppos").setNumeric(0, 1);
        parm(geo1, "scale").setNumeric(0, 0.1);
        parm(geo1, "constraints_path").setString(0, TrackedString("a\"b\\\tc\x01\xc3\xa9"));
        ASSERT_TRUE(
            session.channels().setExpression(session.getNode(geo1), &parm(geo1, "r"), 2, "$T*2", nullptr));
        math::Mat4 pre;
        pre.m[12] = 1;
        pre.m[13] = 2;
        pre.m[14] = 3;
        node<ObjectNode>(geo1).setPreTransform(pre);
        subnet1 = create(geo1, "subnet", "subnet1");
        subnet2 = create(geo1, "subnet", "subnet2");
        subnet3 = create(subnet1, "subnet", "subnet3");
        ASSERT_EQ(session.setNodeFlag(subnet1, kFlagDisplay, true), Result::Success);
        ASSERT_EQ(session.setNodeFlag(subnet2, kFlagRender, true), Result::Success);
        ASSERT_EQ(session.connectInput(subnet2, 0, subnet1, 0), Result::Success);
        const SubnetInput* input = node<SopSubnet>(subnet1).innerInput(0);
        ASSERT_NE(input, nullptr);
        int32_t inner = -1;
        {
            std::lock_guard lock(session.nodeTableMutex());
            inner = session.nodeIdLocked(input);
        }
        // The expected text takes the input node's name from here, so the test doesn't depend on
        // how a subnet names its input nodes.
        innerName = std::string(session.getNode(inner)->name());
        ASSERT_EQ(session.connectInput(subnet3, 0, inner, 0), Result::Success);
    }

    int32_t geo1 = -1, subnet1 = -1, subnet2 = -1, subnet3 = -1;
    std::string innerName;
};

TEST_F(GraphWriterTest, EmptySessionGivesTheFixedDocument) {
    EXPECT_EQ(document(), kEmptyGraph);
    // Saving twice gives the same text, so a save leaves nothing in the session that a later one
    // would write.
    EXPECT_EQ(document(), document());
}

TEST_F(GraphWriterTest, HeaderCarriesTimeAndTimeline) {
    // The values probe the number format: -1e15 is written out without an exponent, and 0.1 gets
    // 17 significant digits, enough to read back the same double.
    const TimelineOptions timeline{24, -1e15, 0.1};
    ASSERT_EQ(session.setTimelineOptions(&timeline), Result::Success);
    session.setTime(2.5);
    EXPECT_EQ(document(),
              "{\n  \"format\": \"zorvan.graph\",\n  \"version\": 1,\n  \"time\": 2.5,\n"
              "  \"timeline\": {\"fps\": 24, \"start\": -1000000000000000, \"end\": 0.10000000000000001},\n"
              "  \"nodes\": []\n}\n");
}

TEST_F(GraphWriterTest, NodesCarryValuesExpressionsConnectionsAndFlags) {
    buildNetwork();
    // Nodes come level by level, so subnet3 follows subnet2 although it lies in subnet1, and a
    // parent always stands before its children. Only changed parameters are written, but a vector
    // is written whole, with an expression in the place of its component. The menu value 2 appears
    // as its token "rst". subnet3 carries both flags without having been given them, as the only
    // node created in subnet1.
    const std::string expected =
        "{\n  \"format\": \"zorvan.graph\",\n  \"version\": 1,\n  \"time\": 0,\n"
        "  \"timeline\": {\"fps\": 60, \"start\": 0, \"end\": 4},\n  \"nodes\": [\n"
        R"(    {"path": "/obj/geo1", "type": "geo", "parms": {"xOrd": "rst", "t": [0, 2.5, 0], "r": [0, 0, {"expr": "$T*2"}], )"
        R"("scale": 0.10000000000000001, "keeppos": true, "constraints_path": "a\"b\\\tc\u0001)"
        "\xc3\xa9"
        R"("}, )"
        R"("pretransform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1]},)"
        "\n"
        R"(    {"path": "/obj/geo1/subnet1", "type": "subnet", "parms": {}, "flags": {"display": true}},)"
        "\n"
        R"(    {"path": "/obj/geo1/subnet2", "type": "subnet", "parms": {}, "inputs": [{"input": 0, "from": "/obj/geo1/subnet1", "output": 0}], "flags": {"render": true}},)"
        "\n"
        R"(    {"path": "/obj/geo1/subnet1/subnet3", "type": "subnet", "parms": {}, "inputs": [{"input": 0, "from": "/obj/geo1/subnet1/)" +
        innerName +
        R"(", "output": 0}], "flags": {"display": true, "render": true}})"
        "\n  ]\n}\n";
    EXPECT_EQ(document(), expected);
}

TEST_F(GraphWriterTest, ObjectFlagsAndNearIdentityPreTransform) {
    const int32_t g = geo("g");
    math::Mat4 nearly;
    // An entry 1e-13 away from the identity still counts as identity, so no "pretransform" is
    // expected in the text.
    nearly.m[3] = 1e-13;
    node<ObjectNode>(g).setPreTransform(nearly);
    ASSERT_EQ(session.setNodeFlag(g, kFlagDisplay, false), Result::Success);
    EXPECT_NE(
        document().find(R"({"path": "/obj/g", "type": "geo", "parms": {}, "flags": {"display": false}})"),
        std::string::npos)
        << document();
    // For an object "display" is written when it is off and "render" when it is on, so a plain geo
    // node has no "flags" member at all.
    session.getNode(g)->setRenderFlag(true);
    EXPECT_NE(document().find(R"("flags": {"display": false, "render": true}})"), std::string::npos)
        << document();
}

TEST_F(GraphWriterTest, InputNodesCarryTheirSetGeometry) {
    const int32_t g = geo("g");
    const int32_t marked = sop(g, "marked");
    const int32_t holder = sop(g, "holder");
    // The two nodes show the two forms: a marked input writes "input": true without geometry, and
    // a node that uses its set geometry writes the geometry itself.
    node(marked).setEditableInput(true);
    auto geometry = std::make_shared<geo::Detail>(&session.strings());
    geometry->setPointCount(2);
    // This sets component 0 of point 1 to 0.5, which is the fourth number in the expected list 0,
    // 0, 0, 0.5, 0, 0.
    geometry->P()->setFromDouble(1, 0, 0.5);
    node(holder).setGeometry() = geometry;
    node(holder).setUseSetGeometry(true);
    const std::string text = document();
    EXPECT_NE(
        text.find(
            R"({"path": "/obj/g/marked", "type": "testsop", "parms": {}, "input": true, "flags": {"display": true, "render": true}})"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find(
            R"({"path": "/obj/g/holder", "type": "testsop", "parms": {}, "geometry": {"points": 2, "primitives": [], )"
            R"("attributes": {"point": [{"name": "P", "values": [0, 0, 0, 0.5, 0, 0]}]}, "groups": {}}})"),
        std::string::npos)
        << text;
}

TEST_F(GraphWriterTest, SpareParameterDefinitions) {
    const int32_t g = geo("g");
    params::ParmsList& parms = session.getNode(g)->parms();
    parms.openFolder("outer", "Outer", params::kFolderCollapsible, nullptr);
    // openFolder() gives no access to the template it adds, so it is taken from the end of the
    // list and marked as spare there, before anything else is added.
    parms.templateAt(parms.count() - 1)->spare = true;
    parms.openFolder("inner", "Inner", params::kFolderSimple, nullptr);
    parms.templateAt(parms.count() - 1)->spare = true;
    // The third number makes the lower bound strict and the fourth leaves the upper one open, so
    // the text has "minStrict" but no member for the maximum.
    params::Range range{0, 5, 1, 0};
    // One default is given for two components, and the document fills up the missing one, as [1.5,
    // 0].
    params::Template amount(params::kTypeFloat, 2, "amount", "Amount", TrackedVector<double>{1.5}, &range);
    amount.spare = true;
    amount.joinNext = true;
    amount.disableWhen = "{ x == 1 }";
    parms.add(std::move(amount));
    // This closes "inner", so "mode" below belongs to "outer". After the second endFolder() the
    // parameters have no parent, and the text leaves the member out.
    parms.endFolder();
    params::MenuItems items;
    // The items' numbers 0 and 4 don't appear in the document. A menu is written as pairs of token
    // and label.
    items.push_back({0, TrackedString("lo"), TrackedString("Low")});
    items.push_back({4, TrackedString("hi"), TrackedString("High")});
    params::Template mode(params::kTypeMenu, 1, "mode", "Mode", TrackedVector<double>{0}, &range, &items);
    mode.spare = true;
    // A menu writes no "range", even with this set and a range passed in.
    mode.hasRange = true;
    parms.add(std::move(mode));
    parms.endFolder();
    params::Template file(params::kTypeString, 1, "tex", "Texture", TrackedString("a.png"));
    file.spare = true;
    file.fileKind = 3;
    file.labelNone = true;
    file.hideWhen = "{ y }";
    parms.add(std::move(file));
    params::Template separator(params::kTypeSeparator, 0, "sep", "ignored", TrackedVector<double>());
    // A separator is written with name and type only, so its label must not show up.
    separator.spare = true;
    parms.add(std::move(separator));
    // The button is absent from the expected text: the list closes right after the separator.
    params::Template button(params::kTypeButton, 1, "press", "Press", TrackedVector<double>());
    button.spare = true;
    parms.add(std::move(button));

    const std::string text = document();
    const std::string spare =
        R"("spare": [{"name": "outer", "type": "folder", "label": "Outer", "folder": "collapsible"}, )"
        R"({"name": "inner", "type": "folder", "label": "Inner", "folder": "simple", "parent": "outer"}, )"
        R"({"name": "amount", "type": "float", "label": "Amount", "parent": "inner", "size": 2, "default": [1.5, 0], )"
        R"("range": {"min": 0, "max": 5, "minStrict": true}, "joinNext": true, "disableWhen": "{ x == 1 }"}, )"
        R"({"name": "mode", "type": "menu", "label": "Mode", "parent": "outer", "default": [0], "menu": [["lo", "Low"], ["hi", "High"]]}, )"
        R"({"name": "tex", "type": "string", "label": "Texture", "default": ["a.png"], "file": "image", "labelNone": true, "hideWhen": "{ y }"}, )"
        R"({"name": "sep", "type": "separator"}], "parms": {)";
    EXPECT_NE(text.find(spare), std::string::npos) << text;
}

TEST_F(GraphWriterTest, DecimalCommaLocaleChangesNoByte) {
    buildNetwork();
    const TimelineOptions timeline{29.97, 0.5, 10.25};
    ASSERT_EQ(session.setTimelineOptions(&timeline), Result::Success);
    // The expected text is made before the locale changes. The rate 29.97 and the fractions 0.5
    // and 10.25 would show a decimal comma if the writer followed the locale.
    const std::string expected = document();
    ASSERT_NE(expected.find("\"fps\": 29.969999999999999"), std::string::npos) << expected;
    zv::locale_test::ScopedCommaLocale locale;
    if (!locale.enable()) {
        GTEST_SKIP() << "no decimal-comma locale could be made";
    }
    EXPECT_EQ(document(), expected);
}

class GraphFileTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        // The process id and the test's name keep the directories of tests and of parallel runs
        // apart, so entries() counts only files of this test.
        dir = std::filesystem::temp_directory_path() /
              ("zv_graph_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    size_t entries() const {
        // A default-constructed directory_iterator is the end iterator, so the distance is the
        // number of entries.
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }

    std::filesystem::path dir;
};

TEST_F(GraphFileTest, SaveWritesTheDocumentAndReplacesAnOldFile) {
    const std::filesystem::path target = dir / "scene.zvg";
    { std::ofstream(target) << "old contents that are longer than nothing"; }
    geo("geo1");
    ASSERT_EQ(saveGraphFile(session, target.c_str()), Result::Success);
    EXPECT_EQ(read(target), document());
    // A single entry means that the save left no temporary file beside its target.
    EXPECT_EQ(entries(), 1u);
}

TEST_F(GraphFileTest, BadPathsAreRefused) {
    EXPECT_EQ(saveGraphFile(session, nullptr), Result::InvalidArgument);
    EXPECT_EQ(saveGraphFile(session, ""), Result::InvalidArgument);
    // A missing directory is not created. The path as such is well formed, so the result is
    // Failure and not InvalidArgument.
    EXPECT_EQ(saveGraphFile(session, (dir / "missing" / "scene.zvg").c_str()), Result::Failure);
}

TEST_F(GraphFileTest, FailedWriteKeepsThePreviousFile) {
    const std::filesystem::path target = dir / "scene.zvg";
    const std::string previous = "previous";
    { std::ofstream(target) << previous; }
    for (int i = 0; i < 20; ++i) {
        geo();
    }
    // Writes past 64 bytes fail, for root too.
    struct sigaction ignore {};
    // A write past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write returns an error that the saver can report.
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &saved), 0);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, since a process without
    // privileges couldn't raise it again afterwards.
    const rlimit small{64, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that the limit and the signal handler are restored
    // before an expectation writes any output.
    const Result result = saveGraphFile(session, target.c_str());
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_EQ(result, Result::Failure);
    EXPECT_EQ(read(target), previous);
    EXPECT_EQ(entries(), 1u) << "the temporary file was left behind";
}

TEST_F(GraphFileTest, UnwritableDirectoryKeepsThePreviousFile) {
    // Root may write despite the missing permission, so the save would succeed and the test would
    // show nothing.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "directory permissions do not bind root";
    }
    const std::filesystem::path target = dir / "scene.zvg";
    { std::ofstream(target) << "previous"; }
    // Without write permission on the directory no file can be created, renamed or removed in it,
    // though existing ones can still be opened.
    std::filesystem::permissions(dir,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const Result result = saveGraphFile(session, target.c_str());
    // The permissions come back before the checks, and TearDown() needs them too in order to empty
    // the directory.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    EXPECT_EQ(result, Result::Failure);
    EXPECT_EQ(read(target), "previous");
}

}  // namespace
}  // namespace zv::test
