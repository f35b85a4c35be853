/*
 * Each test writes OBJ text to a scratch file, reads it through geo::readObj into the fixture's
 * Detail and compares counts, topology and flattened attribute values. The reader answers null on
 * success and a message on failure, which the fixture turns into a string. Several tests read more
 * than once into the same Detail, so they also show that a good read replaces the earlier contents
 * and a failed or stopped one keeps them. Two parametrised suites cover statement forms and error
 * messages, and the last tests use files of several MiB to exercise reading in chunks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/io/obj_reader.h"
#include "support/scratch_files.h"
#include "support/stop_requests.h"

namespace zv::test {
namespace {

using geo::AttributeOwner;

struct ObjFile : testing::Test {
    // Reads text as an OBJ file into d; the reader's message or "".
    std::string read(const std::string& text, geo::ObjReadBuffers* buffers = nullptr) {
        // The file name is the same for each call, so a second read in a test replaces the text of
        // the first.
        const std::string path = dir.file("t.obj");
        writeFile(path, text);
        const char* message = geo::readObj(path, d, buffers);
        return message ? message : "";
    }

    // Flattens an attribute element by element, with all components of element 0 first. A missing
    // attribute gives an empty vector, so a comparison with expected numbers fails instead of
    // dereferencing null. Stored floats come back widened to double, which is why expected values
    // such as 0.1f carry the suffix: plain 0.1 would differ.
    std::vector<double> values(AttributeOwner owner, const char* name) const {
        std::vector<double> out;
        const geo::Attribute* a = d.findAttribute(owner, name);
        if (!a) {
            return out;
        }
        // Any owner other than Point is counted as vertices, so this helper suits only point and
        // vertex attributes.
        const int64_t n = owner == AttributeOwner::Point ? d.pointCount() : d.vertexCount();
        for (int64_t i = 0; i < n; ++i) {
            for (int64_t c = 0; c < a->tupleSize; ++c) {
                out.push_back(a->getAsDouble(i, c));
            }
        }
        return out;
    }

    // Lists the point of each vertex over all primitives in one run, without marking where one
    // primitive ends. Tests that care about the boundaries check the vertex counts as well.
    std::vector<int64_t> vertexPoints() const {
        std::vector<int64_t> out;
        for (int64_t v = 0; v < d.vertexCount(); ++v) {
            out.push_back(d.vertexPoint.get(v, 0));
        }
        return out;
    }

    ScratchDir dir;
    StringsTable strings;
    // Built with a pointer to strings, so it must stay declared after it: members are constructed
    // in this order and destroyed in reverse.
    geo::Detail d{&strings};
};

TEST_F(ObjFile, EmptyOrCommentOnlyFilesGiveNothing) {
    for (const char* text : {"", "# only a comment\n\n   \n", "o name\ng group\ns 1\nusemtl m\n"}) {
        // Gives the container points beforehand, so the zero counts show that the read cleared it
        // and not merely that it began empty.
        d.setPointCount(4);
        EXPECT_EQ(read(text), "") << text;
        EXPECT_EQ(d.pointCount(), 0);
        EXPECT_EQ(d.vertexCount(), 0);
        EXPECT_EQ(d.primitiveCount(), 0);
    }
}

// One input text and the topology expected from it. counts and closed run in parallel, one entry
// per primitive, while vertexPoints joins the vertices of all of them.
struct ShapeCase {
    const char* text;
    std::vector<int64_t> vertexPoints;
    std::vector<int32_t> counts;
    std::vector<bool> closed;
};

class ObjShapes : public ObjFile, public testing::WithParamInterface<ShapeCase> {};

// A closed face keeps its first vertex and reverses the rest, so f 1 2 3 4 gives points 0 3 2 1.
// An open line is reversed as a whole, so l 1 2 3 gives 2 1 0.
TEST_P(ObjShapes, VertexListsAreReversedAfterTheFirst) {
    const ShapeCase& c = GetParam();
    ASSERT_EQ(read(c.text), "");
    EXPECT_EQ(vertexPoints(), c.vertexPoints);
    // Must be an ASSERT: the loop below asks for one primitive per expected count and may not run
    // past those that exist.
    ASSERT_EQ(d.primitiveCount(), static_cast<int64_t>(c.counts.size()));
    for (size_t p = 0; p < c.counts.size(); ++p) {
        const geo::PrimitiveInfo info = d.primitiveInfo(static_cast<int64_t>(p));
        EXPECT_EQ(info.vertexCount, c.counts[p]);
        EXPECT_EQ(info.closed, c.closed[p]);
    }
}

constexpr const char* kFour = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// The less obvious cases: negative indices count back from the newest point, so -1 -2 -3 of three
// points is 2 1 0 before the reversal. A face without indices makes no primitive. A backslash also
// continues a comment, which then swallows the face on the next line. A continuation onto an empty
// line ends the statement there, so f 1 stays a face of one vertex. CRLF line ends and a last line
// without a newline are accepted.
INSTANTIATE_TEST_SUITE_P(
    Statements, ObjShapes,
    testing::Values(ShapeCase{"v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", {0, 3, 2, 1}, {4}, {true}},
                    ShapeCase{"v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\n", {2, 1, 0}, {3}, {false}},
                    ShapeCase{"v 0 0 0\nv 1 0 0\nv 1 1 0\nf -1 -2 -3\n", {2, 0, 1}, {3}, {true}},
                    ShapeCase{"v 0 0 0\nv 1 0 0\nv 1 1 0\nfo +1 +2 +3\n", {0, 2, 1}, {3}, {true}},
                    ShapeCase{"v 0 0 0\nv 1 0 0\nf 1\nl 1 2\nf\n", {0, 1, 0}, {1, 2}, {true, false}},
                    ShapeCase{"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 \\\n3\n", {0, 2, 1}, {3}, {true}},
                    ShapeCase{"v 0 0 0\nv 1 0 0\nv 1 1 0\n# note \\\nf 1 2 3\nl 1 2\n", {1, 0}, {2}, {false}},
                    ShapeCase{"v 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nf 1 2 \\\r\n 3\r\nl 1 2",
                              {0, 2, 1, 1, 0},
                              {3, 2},
                              {true, false}},
                    ShapeCase{
                        "v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 \\\n\nf 2 3\n", {0, 1, 2}, {1, 2}, {true, true}}));

struct ErrorCase {
    const char* text;
    const char* message;
};

class ObjErrors : public ObjFile, public testing::WithParamInterface<ErrorCase> {};

// Reads a good square first, then a failing text that begins with the same four points. The point
// count would be 4 either way, so the data ids of P and of the topology are compared too.
TEST_P(ObjErrors, FailWithTheirMessageAndLeaveTheContainer) {
    ASSERT_EQ(read(kFour + std::string("f 1 2 3 4\n")), "");
    const int64_t pId = d.P()->dataId();
    const int64_t topologyId = d.vertexPoint.dataId();
    EXPECT_EQ(read(std::string(kFour) + GetParam().text), GetParam().message);
    EXPECT_EQ(d.pointCount(), 4);
    EXPECT_EQ(d.vertexCount(), 4);
    EXPECT_EQ(d.primitiveCount(), 1);
    EXPECT_EQ(d.P()->dataId(), pId);
    EXPECT_EQ(d.vertexPoint.dataId(), topologyId);
}

// Indices start at 1, so 0 is invalid, and so is -5 with only four points, while 9 is out of
// range. Texture and normal indices share the vertex messages. A colour's sixth number must parse,
// but text after it is ignored: in the last case the error comes from the face index that
// overflows.
INSTANTIATE_TEST_SUITE_P(
    Messages, ObjErrors,
    testing::Values(ErrorCase{"f 0 1 2\n", "Invalid vertex index in OBJ file"},
                    ErrorCase{"f 1 2 9\n", "Vertex index out of range in OBJ file"},
                    ErrorCase{"f 1/5 2 3\nvt 0 0\n", "Vertex index out of range in OBJ file"},
                    ErrorCase{"f 1//3 2 3\nvn 0 0 1\n", "Vertex index out of range in OBJ file"},
                    ErrorCase{"f -5 1 2\n", "Invalid vertex index in OBJ file"},
                    ErrorCase{"f /1 2 3\n", "Invalid vertex index in OBJ file"},
                    ErrorCase{"f 1 2 3x\n", "Invalid vertex index in OBJ file"},
                    ErrorCase{"f 1 2 ++3\n", "Invalid vertex index in OBJ file"},
                    ErrorCase{"f 1/a 2 3\n", "Invalid vertex index in OBJ file"},
                    ErrorCase{"v 1x 2 3\n", "Invalid number in OBJ file"},
                    ErrorCase{"v 1 2 3 4 5 nan\n", "Invalid number in OBJ file"},
                    ErrorCase{"vt .\n", "Invalid number in OBJ file"},
                    ErrorCase{"vn 1 0x1 0\n", "Invalid number in OBJ file"},
                    ErrorCase{"v 1 2 3 4 5 6 junk-after-the-sixth\nf 1 2 99999999999999999999\n",
                              "Invalid vertex index in OBJ file"}));

TEST_F(ObjFile, OpenAndReadFailures) {
    EXPECT_STREQ(geo::readObj(dir.file("missing.obj"), d, nullptr), "Unable to open file");
    // A directory can be opened but not read as a file, hence the other message.
    EXPECT_STREQ(geo::readObj(dir.path.string(), d, nullptr), "Unable to read file");
    // A FIFO without a writer opens at once and is not read.
    ASSERT_EQ(mkfifo(dir.file("fifo.obj").c_str(), 0600), 0);
    EXPECT_STREQ(geo::readObj(dir.file("fifo.obj"), d, nullptr), "Unable to read file");
    EXPECT_STREQ(geo::readObj("/dev/null", d, nullptr), "Unable to read file");
    // The file "a" exists, and a C string would end at the embedded NUL and open it. The name as a
    // whole must be refused instead.
    writeFile(dir.file("a"), "v 1 2 3\n");
    const std::string withNul = dir.file("a") + std::string(1, '\0') + "b";
    EXPECT_STREQ(geo::readObj(withNul, d, nullptr), "Unable to open file");
}

TEST_F(ObjFile, NumbersFollowTheGrammar) {
    // Covers a trailing point, a leading point, an explicit plus and both cases of the exponent
    // letter. The last line gives only x, and its y and z become 0.
    ASSERT_EQ(read("v 1. 2.e1 +3\nv -0.5e-1 1E2 .25\nv 1\n"), "");
    EXPECT_EQ(values(AttributeOwner::Point, "P"),
              (std::vector<double>{1, 20, 3, -0.05f, 100, 0.25, 1, 0, 0}));
}

// Short mantissas take an exact path, long ones and large exponents the
// general conversion; both round like the C library's conversion.
TEST_F(ObjFile, NumbersRoundCorrectly) {
    // The list sits on the edges of the conversion: 9007199254740993 is 2^53 + 1, which no double
    // holds; 1e22 is the largest power of ten that a double holds exactly and 1e23 the first that
    // it doesn't; 1e39 is beyond the float range and -2.5e-45 is in its denormals.
    const std::vector<std::string> numbers = {"0.1",
                                              "-0",
                                              "123456789012345678",
                                              "9007199254740993",
                                              "1e-30",
                                              "3.4028235e38",
                                              "1e39",
                                              "-2.5e-45",
                                              "0.000123456789",
                                              "1e22",
                                              "1e23",
                                              "4.35",
                                              "0.30000000000000004441",
                                              "7.e-3",
                                              "+12.5E+1"};
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        // Each number is the x of its own point, so number i is found at p[i * 3].
        text += "v " + numbers[i] + "\n";
    }
    ASSERT_EQ(read(text), "");
    const std::vector<double> p = values(AttributeOwner::Point, "P");
    for (size_t i = 0; i < numbers.size(); ++i) {
        std::string c = numbers[i];
        // The expected value is rounded twice, to double by strtod and then to float, and the
        // reader has to give the same result.
        EXPECT_EQ(p[i * 3], static_cast<double>(static_cast<float>(std::strtod(c.c_str(), nullptr)))) << c;
    }
    // Equality treats -0 and 0 as the same, so the sign needs its own check. p[3] is the x of the
    // second number.
    EXPECT_TRUE(std::signbit(p[3])) << "-0 keeps its sign";
}

TEST_F(ObjFile, ColoursCountOnlyWithSixNumbers) {
    // One line with six numbers is enough to create Cd, and points without a colour get zeros.
    ASSERT_EQ(read("v 0 0 0\nv 1 2 3 0.5 0.5 0.5\nv 1 1 1\n"), "");
    EXPECT_EQ(values(AttributeOwner::Point, "Cd"), (std::vector<double>{0, 0, 0, 0.5, 0.5, 0.5, 0, 0, 0}));
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "Cd")->typeInfo, 5);
    // Lines of four and five numbers carry no colour; their extra numbers are dropped and Cd from
    // the first read is gone.
    ASSERT_EQ(read("v 1 2 3 1\nv 1 2 3 1 1\n"), "");
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    EXPECT_EQ(values(AttributeOwner::Point, "P"), (std::vector<double>{1, 2, 3, 1, 2, 3}));
}

// A vt with one number still takes up an index, or 2/2 would be out of range here, but its value
// reads as zeros.
TEST_F(ObjFile, TextureCoordinatesNeedTwoNumbers) {
    ASSERT_EQ(read("v 0 0 0\nv 1 0 0\nvt 0.5\nvt 0.5 0.25\nl 1/1 2/2\n"), "");
    const geo::Attribute* uv = d.findAttribute(AttributeOwner::Point, "uv");
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->typeInfo, 13);
    EXPECT_EQ(values(AttributeOwner::Point, "uv"), (std::vector<double>{0, 0, 0, 0.5, 0.25, 0}));
}

TEST_F(ObjFile, MixedFormsGiveMissingValuesAsZero) {
    ASSERT_EQ(read("v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0.1 0.2\nvt 0.3 0.4\nvt 0.5 0.6\nvn 0 0 1\nvn 0 1 0\n"
                   "f 1/1/1 2//2 3/3\nf 1/2 2 3\n"),
              "");
    // Point 0 has texture coordinate 1 in the first face and 2 in the second. One value per point
    // can't hold both, so uv goes on the vertices, listed in the reversed order 0 2 1.
    EXPECT_EQ(vertexPoints(), (std::vector<int64_t>{0, 2, 1, 0, 2, 1}));
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "uv"), nullptr);
    EXPECT_EQ(values(AttributeOwner::Vertex, "uv"),
              (std::vector<double>{0.1f, 0.2f, 0, 0.5, 0.6f, 0, 0, 0, 0, 0.3f, 0.4f, 0, 0, 0, 0, 0, 0, 0}));
    // Normals: point 0 has (0, 0, 1) and none, point 1 (0, 1, 0) and none.
    EXPECT_EQ(values(AttributeOwner::Vertex, "N"),
              (std::vector<double>{0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ObjFile, NormalsGoOnPointsWhenEveryPointHasOne) {
    const std::string square = std::string(kFour) + "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n";
    ASSERT_EQ(read(square + "f 1//1 2//2 3//3\nf 1//1 3//3 4//4\n"), "");
    EXPECT_EQ(d.findAttribute(AttributeOwner::Vertex, "N"), nullptr);
    EXPECT_EQ(values(AttributeOwner::Point, "N").size(), 12u);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "N")->typeInfo, 4);
    // Same values under different indices still agree.
    ASSERT_EQ(read(square + "f 1//1 2//2 3//3\nf 1//4 3//3 4//4\n"), "");
    EXPECT_NE(d.findAttribute(AttributeOwner::Point, "N"), nullptr);
    // Points 0 and 2 get normal 1 from one face and normal 2 from the other. The values differ, so
    // N moves to the vertices: 2 faces x 3 vertices x 3 components = 18 numbers.
    ASSERT_EQ(read(std::string(kFour) + "vn 0 0 1\nvn 1 0 0\nf 1//1 2//1 3//1\nf 1//2 3//2 4//2\n"), "");
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "N"), nullptr);
    EXPECT_EQ(values(AttributeOwner::Vertex, "N").size(), 18u);
}

// The vt line alone brings the attribute into being, although no element uses it. With no conflict
// between vertices it stays on the points, 2 points x 3 zeros.
TEST_F(ObjFile, UnreferencedValuesGiveAPointAttributeOfZeros) {
    ASSERT_EQ(read("v 0 0 0\nv 1 0 0\nvt 0.5 0.5\nl 1 2\n"), "");
    EXPECT_EQ(values(AttributeOwner::Point, "uv"), (std::vector<double>{0, 0, 0, 0, 0, 0}));
}

TEST_F(ObjFile, OldAttributesAndGroupsAreRetired) {
    ASSERT_EQ(read("v 0 0 0\nv 1 2 3 0.5 0.5 0.5\nvt 1 1\nl 1/1 2/1\n"), "");
    // Adds a group and a primitive attribute that no OBJ statement made, to show that a read
    // removes foreign data as well as its own.
    d.addGroup(AttributeOwner::Point, "g", false, false);
    d.addAttribute(AttributeOwner::Primitive, "pa", geo::Storage::Float, 1, 0, nullptr);
    ASSERT_EQ(read("v 0 0 0\nl 1\n"), "");
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "uv"), nullptr);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Primitive, "pa"), nullptr);
    EXPECT_EQ(d.groupTables[0].find("g"), nullptr);
    EXPECT_NE(d.P(), nullptr);
    EXPECT_EQ(d.pointCount(), 1);
}

TEST_F(ObjFile, BuffersKeepNothingOfAnEarlierRead) {
    geo::ObjReadBuffers buffers;
    ASSERT_EQ(read("v 0 0 0 1 1 1\nvt 1 1\nvn 0 0 1\nf 1/1/1\n", &buffers), "");
    // The second text has no colours, texture coordinates or normals, so anything left in the
    // reused buffers would show up as Cd, uv or N.
    ASSERT_EQ(read("v 5 5 5\nl 1\n", &buffers), "");
    EXPECT_EQ(values(AttributeOwner::Point, "P"), (std::vector<double>{5, 5, 5}));
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "Cd"), nullptr);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "uv"), nullptr);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "N"), nullptr);
    // Buffers must stay usable after a release.
    buffers.release();
    ASSERT_EQ(read("v 1 1 1\n", &buffers), "");
    EXPECT_EQ(d.pointCount(), 1);
}

// Lines and continued lines cross the 1 MiB chunk edges at many offsets.
TEST_F(ObjFile, LargeFileReadsLikeTheSameLinesInAShortOne) {
    std::string big;
    std::vector<double> positions;
    std::vector<int64_t> expectedVertices;
    int64_t points = 0;
    // Goes on past 3 MiB so that the text has several chunk edges. The line lengths vary with i,
    // which moves the edges to different places within a statement.
    for (int i = 0; big.size() < 3 * 1024 * 1024 + 1000; ++i) {
        const std::string x = std::to_string(i % 1000) + "." + std::to_string(i % 7);
        // The z value stands on a continued line, so an edge can also fall between the two halves
        // of one point.
        big += "v " + x + " " + std::to_string(i % 13) + " \\\n  -" + std::to_string(i % 5) + "\n";
        positions.insert(positions.end(),
                         {std::stod(x), static_cast<double>(i % 13), -static_cast<double>(i % 5)});
        ++points;
        if (i % 3 == 2) {
            // Indices -1 -2 -3 count back from the points read so far, not from the end of the
            // file. The backslash after -2 is followed by a space and still continues the line,
            // and the comment grows from 0 to 96 characters.
            big += "f -1 \\\n -2 \\ \n\t-3   # tri " + std::string(static_cast<size_t>(i % 97), 'c') + "\n";
            // The newest point stays first and the other two are swapped: with 3 points read, -1
            // -2 -3 is 2 1 0 and is stored as 2 0 1.
            expectedVertices.insert(expectedVertices.end(), {points - 1, points - 3, points - 2});
        }
    }
    ASSERT_EQ(read(big), "");
    EXPECT_EQ(d.pointCount(), points);
    EXPECT_EQ(d.primitiveCount(), static_cast<int64_t>(expectedVertices.size() / 3));
    EXPECT_EQ(vertexPoints(), expectedVertices);
    const std::vector<double> p = values(AttributeOwner::Point, "P");
    ASSERT_EQ(p.size(), positions.size());
    for (size_t i = 0; i < p.size(); ++i) {
        ASSERT_EQ(p[i], static_cast<float>(positions[i])) << i;
    }
}

// The parse looks at the stop before each chunk of the file: a stop leaves
// the container as it was, and one that never comes changes nothing.
TEST_F(ObjFile, StopsBetweenChunksAndLeavesTheGeometryAlone) {
    std::string text;
    for (int i = 0; text.size() < 3u * 1024 * 1024; ++i) {
        text += "v " + std::to_string(i) + " 0.5 " + std::to_string(i % 7) + "\nf 1 2 3\n";
    }
    const std::string path = dir.file("chunks.obj");
    writeFile(path, text);
    // The read without a stop supplies the topology and positions that the last read must match.
    ASSERT_EQ(geo::readObj(path, d, nullptr), nullptr);
    const std::vector<int64_t> whole = vertexPoints();
    const std::vector<double> positions = values(AttributeOwner::Point, "P");
    // The text is longer than three chunks of 1 MiB, so there are at least three looks at the stop
    // and each of these counts ends the read before it is complete. Each round uses a fresh
    // container with 3 points, which must survive.
    for (const int64_t polls : {0, 1, 2}) {
        geo::Detail kept(&strings);
        kept.setPointCount(3);
        const StopAfterPolls stop(polls);
        EXPECT_TRUE(stopsInterrupted([&] { geo::readObj(path, kept, nullptr, stop.stop()); })) << polls;
        EXPECT_EQ(kept.pointCount(), 3);
        EXPECT_EQ(kept.primitiveCount(), 0);
    }
    const StopAfterPolls never(1 << 30);
    ASSERT_EQ(geo::readObj(path, d, nullptr, never.stop()), nullptr);
    EXPECT_EQ(vertexPoints(), whole);
    EXPECT_EQ(values(AttributeOwner::Point, "P"), positions);
}

TEST_F(ObjFile, OneContinuedLineLongerThanAChunk) {
    std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nl";
    // Each index adds 5 bytes, so 450000 of them make 2250000, more than the 2097152 of two
    // chunks. The whole statement therefore can't fit in one chunk, nor in two.
    const int n = 450000;
    for (int i = 0; i < n; ++i) {
        text += " " + std::to_string(i % 3 + 1) + " \\\n";
    }
    text += "1\n";
    ASSERT_GT(text.size(), 2u * 1024 * 1024);
    ASSERT_EQ(read(text), "");
    EXPECT_EQ(d.vertexCount(), n + 1);
    EXPECT_EQ(d.primitiveCount(), 1);
}

}  // namespace
}  // namespace zv::test
