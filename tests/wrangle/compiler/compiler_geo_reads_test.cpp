/*
 * Compiles short snippets that call geometry functions and checks the runtime calls they turn
 * into; the programs are inspected, not run. A table row pairs a snippet with the text of its call
 * records: the runtime function, a cls number that picks the variant, an optional name, then
 * operands as value:type. In that text a constant prints its value, r stands for a register that
 * holds no constant and - for an operand left out. Results come first, the geometry input next.
 * The first test takes one record apart field by field; later ones cover output variables,
 * geometry arguments and error messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/compile_rig.h"
#include "wrangle/compiler/compiler_listing.h"
#include "wrangle/compiler/compiler_types.h"
#include "wrangle/compiler/geo_builtin_rig.h"

namespace zv::wrangle {
namespace {

using testing::expectErrors;
using testing::expectRecords;
using testing::invalidArgs;
using testing::SnippetRun;

// The declared type of v decides what is read, so point() fills a whole vector with one call and
// needs no conversion afterwards. The operands run: result, geometry input, element number, second
// index, success flag.
TEST(WrangleGeoReads, PointReadIntoAVectorIsOneExactRecord) {
    SnippetRun run("vector v = point(0, \"P\", 3);");
    ASSERT_TRUE(run.ok()) << run.error();
    const Program& program = run.program();
    // A second call here would mean that the read was split up, for instance into one call per
    // component.
    ASSERT_EQ(program.calls.size(), 1u);
    const CallDesc& call = program.calls[0];
    EXPECT_EQ(call.fn, &rt::geoAttrib);
    ASSERT_EQ(call.regs.size(), 5u);
    // types runs parallel to regs, with one entry per operand however many registers that operand
    // spans: the vector fills three registers but has a single entry.
    EXPECT_EQ(call.types,
              (std::vector<Type>{typeOf(BaseType::Vector), kIntType, kIntType, kIntType, kIntType}));
    EXPECT_EQ(testing::operandText(program, call.regs[1], kIntType), "0");
    EXPECT_EQ(testing::operandText(program, call.regs[2], kIntType), "3");
    // A point read has no second index, so its slot carries the int constant -1; vertex(0, "uv",
    // 2, 1) in the table below puts 1 there.
    EXPECT_EQ(testing::operandText(program, call.regs[3], kIntType), "-1");
    // This -1 is the register number itself, not a constant of that value. The snippet passes no
    // variable for the success flag, so the operand has no register, which the record text shows
    // as a dash.
    EXPECT_EQ(call.regs[4], -1);
    EXPECT_EQ(call.cls, 0);
    // A name known at compile time is stored in the record itself, nameIsOperand stays 0 and no
    // sixth operand is added. A name held in a variable goes the other way; see the row with
    // name=operand below.
    EXPECT_EQ(call.nameIsOperand, 0);
    EXPECT_EQ(call.name, "P");
    EXPECT_EQ(call.loc.line, 1);
    // Columns count from 1: the text before the call takes 11 characters, so the function name
    // starts at 12.
    EXPECT_EQ(call.loc.column, 12);
    // Three result registers, not constants.
    for (int i = 0; i < 3; ++i) {
        // The components of a vector sit in consecutive registers, so regs[0] + i is component i.
        EXPECT_EQ(testing::operandText(program, call.regs[0] + i, kIntType), "r");
    }
}

// For these readers cls is 0 for points, 1 for primitives, 2 for vertices and 3 for detail, and
// attrib() maps its class word to the same numbers. A call with no target type reads a float. One
// vertex index leaves the second slot at -1, two fill both slots, and detail passes element 0. A
// constant of another type is converted first and so becomes a register: 2.0 as an element number
// shows r:int. A name held in a variable follows the success flag as a sixth operand.
TEST(WrangleGeoReads, AttributeReaders) {
    expectRecords(
        {
            {"vector v = point(0, \"P\", 3);",
             "geoAttrib cls=0 name=\"P\" r:vector 0:int 3:int -1:int -:int"},
            {"point(0, \"P\", 3);", "geoAttrib cls=0 name=\"P\" r:float 0:int 3:int -1:int -:int"},
            {"string s = point(1, \"name\", 2);",
             "geoAttrib cls=0 name=\"name\" r:string 1:int 2:int -1:int -:int"},
            {"prim(0, \"Cd\", 2);", "geoAttrib cls=1 name=\"Cd\" r:float 0:int 2:int -1:int -:int"},
            {"vertex(0, \"uv\", 5);", "geoAttrib cls=2 name=\"uv\" r:float 0:int 5:int -1:int -:int"},
            {"vertex(0, \"uv\", 2, 1);", "geoAttrib cls=2 name=\"uv\" r:float 0:int 2:int 1:int -:int"},
            {"detail(0, \"count\");", "geoAttrib cls=3 name=\"count\" r:float 0:int 0:int -1:int -:int"},
            {"attrib(0, \"primitive\", \"Cd\", 4);",
             "geoAttrib cls=1 name=\"Cd\" r:float 0:int 4:int -1:int -:int"},
            {"attrib(0, \"prim\", \"Cd\", 4);",
             "geoAttrib cls=1 name=\"Cd\" r:float 0:int 4:int -1:int -:int"},
            {"attrib(0, \"point\", \"Cd\", 4);",
             "geoAttrib cls=0 name=\"Cd\" r:float 0:int 4:int -1:int -:int"},
            {"attrib(0, \"vertex\", \"uv\", 2, 1);",
             "geoAttrib cls=2 name=\"uv\" r:float 0:int 2:int 1:int -:int"},
            {"attrib(0, \"global\", \"n\");", "geoAttrib cls=3 name=\"n\" r:float 0:int 0:int -1:int -:int"},
            {"attrib(0, \"detail\", \"n\");", "geoAttrib cls=3 name=\"n\" r:float 0:int 0:int -1:int -:int"},
            {"int ok; pointattrib(0, \"id\", 5, ok);",
             "geoAttrib cls=0 name=\"id\" r:float 0:int 5:int -1:int r:int"},
            {"primattrib(0, \"id\", 5);", "geoAttrib cls=1 name=\"id\" r:float 0:int 5:int -1:int -:int"},
            {"vertexattrib(0, \"uv\", 4);", "geoAttrib cls=2 name=\"uv\" r:float 0:int 4:int -1:int -:int"},
            // The element argument of detailattrib is not passed.
            {"int ok; detailattrib(0, \"n\", 7, ok);",
             "geoAttrib cls=3 name=\"n\" r:float 0:int 0:int -1:int r:int"},
            {"string s = \"P\"; vector v = point(0, s, 1);",
             "geoAttrib cls=0 name=operand r:vector 0:int 1:int -1:int -:int r:string"},
            {"int i = point(0, \"id\", 2.0);", "geoAttrib cls=0 name=\"id\" r:int 0:int r:int -1:int -:int"},
        },
        false);
}

// An output argument is a store: the call writes the flag to one register, and a kernel then
// copies it into the register bound to ok, replacing the 5 assigned before.
TEST(WrangleGeoReads, SuccessFlagIsStoredIntoTheVariable) {
    SnippetRun run("i@ok = 5; pointattrib(0, \"id\", 5, i@ok);");
    ASSERT_TRUE(run.ok()) << run.error();
    const Binding* ok = run.binding("ok");
    // The binding is dereferenced below, so a missing one has to end the test here.
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->written);
    ASSERT_EQ(run.program().calls.size(), 1u);
    // Operand 4 is the success flag, the slot that holds -1 when the snippet passes no variable
    // for it.
    const int32_t success = run.program().calls[0].regs[4];
    // The flag register is moved into the binding after the call.
    bool moved = false;
    // The search goes by registers and accepts whichever kernel does the copy. The store of 5 does
    // not count, because its source is not the flag's register.
    for (const Instr& in : run.program().instrs) {
        moved =
            moved || (in.kind == static_cast<uint16_t>(Op::Kernel) && in.a == success && in.dst == ok->reg);
    }
    EXPECT_TRUE(moved);
}

// cls has its own meaning per runtime function: for geoCount it is the element class, for
// geoTopology one of seven lookups (0 to 6), for geoBBox min, max, center or size (0 to 3), and
// for geoNeighbours it decides between an array and a count. Synonyms such as primvertex and
// vertexindex give equal records for equal arguments. Unlike in geoAttrib, attribute and group
// names are string operands here.
TEST(WrangleGeoReads, QueriesAndSearches) {
    // Omitted arguments still fill their slots, so the operand layout stays fixed:
    // primvertexcount(0, 3) passes 0 as the second index, pcfind without a group still passes a
    // string in the group slot, nearpoint gets 1e+30 as its distance and nearpoints 1073741824 (2
    // to the 30th) as its count. getbbox needs two records, min then max, while relbbox asks for
    // min and size. In pcfind_radius the float 2.0 stays a constant, but the int 2 is converted
    // and shows r:float.
    expectRecords(
        {
            {"int n = npoints(0);", "geoCount cls=0 r:int 0:int"},
            {"nprims(1);", "geoCount cls=1 r:int 1:int"},
            {"nvertices(0);", "geoCount cls=2 r:int 0:int"},
            {"nprimitives(0);", "geoCount cls=1 r:int 0:int"},
            {"haspointattrib(0, \"N\");", "geoHasAttrib cls=0 r:int 0:int \"N\":string"},
            {"hasprimattrib(0, \"N\");", "geoHasAttrib cls=1 r:int 0:int \"N\":string"},
            {"hasvertexattrib(0, \"N\");", "geoHasAttrib cls=2 r:int 0:int \"N\":string"},
            {"hasdetailattrib(0, \"N\");", "geoHasAttrib cls=3 r:int 0:int \"N\":string"},
            {"inpointgroup(0, \"g\", 4);", "geoInGroup cls=0 r:int 0:int \"g\":string 4:int"},
            {"inprimgroup(0, \"g\", 4);", "geoInGroup cls=1 r:int 0:int \"g\":string 4:int"},
            {"invertexgroup(0, \"g\", 4);", "geoInGroup cls=2 r:int 0:int \"g\":string 4:int"},
            {"npointsgroup(0, \"g\");", "geoGroupCount cls=0 r:int 0:int \"g\":string"},
            {"nprimsgroup(0, \"g\");", "geoGroupCount cls=1 r:int 0:int \"g\":string"},
            {"nverticesgroup(0, \"g\");", "geoGroupCount cls=2 r:int 0:int \"g\":string"},
            {"primpoint(0, 1, 2);", "geoTopology cls=0 r:int 0:int 1:int 2:int"},
            {"primvertex(0, 1, 2);", "geoTopology cls=1 r:int 0:int 1:int 2:int"},
            {"vertexindex(0, 1, 2);", "geoTopology cls=1 r:int 0:int 1:int 2:int"},
            {"primvertexcount(0, 3);", "geoTopology cls=2 r:int 0:int 3:int 0:int"},
            {"vertexpoint(0, 3);", "geoTopology cls=3 r:int 0:int 3:int 0:int"},
            {"vertexprim(0, 3);", "geoTopology cls=4 r:int 0:int 3:int 0:int"},
            {"vertexprimindex(0, 3);", "geoTopology cls=5 r:int 0:int 3:int 0:int"},
            {"pointvertex(0, 3);", "geoTopology cls=6 r:int 0:int 3:int 0:int"},
            {"primpoints(0, 1);", "geoTopoArray cls=0 r:int[] 0:int 1:int"},
            {"primvertices(0, 1);", "geoTopoArray cls=1 r:int[] 0:int 1:int"},
            {"pointprims(0, 1);", "geoTopoArray cls=2 r:int[] 0:int 1:int"},
            {"pointvertices(0, 1);", "geoTopoArray cls=3 r:int[] 0:int 1:int"},
            {"getbbox_min(0);", "geoBBox cls=0 r:vector 0:int"},
            {"getbbox_max(0);", "geoBBox cls=1 r:vector 0:int"},
            {"getbbox_center(0);", "geoBBox cls=2 r:vector 0:int"},
            {"getbbox_size(0);", "geoBBox cls=3 r:vector 0:int"},
            {"getpointbbox_min(1);", "geoBBox cls=0 r:vector 1:int"},
            {"getpointbbox_max(1);", "geoBBox cls=1 r:vector 1:int"},
            {"getpointbbox_center(1);", "geoBBox cls=2 r:vector 1:int"},
            {"getpointbbox_size(1);", "geoBBox cls=3 r:vector 1:int"},
            {"expandpointgroup(0, \"g\");", "geoExpandGroup cls=0 r:int[] 0:int \"g\":string"},
            {"expandprimgroup(0, \"g\");", "geoExpandGroup cls=1 r:int[] 0:int \"g\":string"},
            {"expandvertexgroup(0, \"g\");", "geoExpandGroup cls=2 r:int[] 0:int \"g\":string"},
            {"neighbours(0, 3);", "geoNeighbours cls=0 r:int[] 0:int 3:int"},
            {"neighbors(0, 3);", "geoNeighbours cls=0 r:int[] 0:int 3:int"},
            {"neighbourcount(0, 3);", "geoNeighbours cls=1 r:int 0:int 3:int"},
            {"neighborcount(0, 3);", "geoNeighbours cls=1 r:int 0:int 3:int"},
            {"vector p; pcfind(0, \"P\", p, 1.0, 10);",
             "geoPcFind cls=0 r:int[] 0:int \"\":string \"P\":string \"\":string 0:float r:vector 1:float "
             "10:int "
             "-:float[]"},
            {"vector p; pcfind(0, \"grp\", \"P\", p, 1.0, 10);",
             "geoPcFind cls=0 r:int[] 0:int \"grp\":string \"P\":string \"\":string 0:float r:vector 1:float "
             "10:int -:float[]"},
            {"vector p; pcfind_radius(0, \"P\", \"pscale\", 2.0, p, 1.0, 10);",
             "geoPcFind cls=0 r:int[] 0:int \"\":string \"P\":string \"pscale\":string 2:float r:vector "
             "1:float "
             "10:int -:float[]"},
            {"vector p; pcfind_radius(0, \"grp\", \"P\", \"pscale\", 2, p, 1.0, 10);",
             "geoPcFind cls=0 r:int[] 0:int \"grp\":string \"P\":string \"pscale\":string r:float r:vector "
             "1:float 10:int -:float[]"},
            {"vector lo, hi; getbbox(0, lo, hi);",
             "geoBBox cls=0 r:vector 0:int; geoBBox cls=1 r:vector 0:int"},
            {"vector lo, hi; getpointbbox(1, lo, hi);",
             "geoBBox cls=0 r:vector 1:int; geoBBox cls=1 r:vector 1:int"},
            {"vector p; relbbox(0, p);", "geoBBox cls=0 r:vector 0:int; geoBBox cls=3 r:vector 0:int"},
            {"vector p; nearpoint(0, p);", "geoNearPoint cls=0 r:int 0:int r:vector 1e+30:float"},
            // The maximum count of nearpoint is compiled and not passed.
            {"vector p; nearpoint(0, p, 2, 5);", "geoNearPoint cls=0 r:int 0:int r:vector r:float"},
            {"vector p; nearpoints(0, p, 2.0);",
             "geoNearPoints cls=0 r:int[] 0:int r:vector 2:float 1073741824:int"},
            {"vector p; nearpoints(0, p, 2.0, 8);",
             "geoNearPoints cls=0 r:int[] 0:int r:vector 2:float 8:int"},
        },
        false);
}

// The optional last argument of pcfind receives the distances. It is recognised by its type,
// float[], and fills the operand that is a dash in the rows above.
TEST(WrangleGeoReads, PcfindFillsADistancesVariable) {
    SnippetRun run("vector p; float d[]; pcfind(0, \"P\", p, 1.0, 10, d);");
    ASSERT_TRUE(run.ok()) << run.error();
    const Program& program = run.program();
    ASSERT_FALSE(program.calls.empty());
    // Other calls, such as the final array copy, share the list, so the search record is picked by
    // its function.
    const CallDesc* search = nullptr;
    for (const CallDesc& call : program.calls) {
        search = call.fn == &rt::geoPcFind ? &call : search;
    }
    ASSERT_NE(search, nullptr);
    // With d given, the last operand has a register and reads r:float[] instead of -:float[].
    EXPECT_EQ(
        testing::callText(program, *search),
        "geoPcFind cls=0 r:int[] 0:int \"\":string \"P\":string \"\":string 0:float r:vector 1:float 10:int "
        "r:float[]");
    // The distances array is copied into d after the search.
    const CallDesc& last = program.calls.back();
    // Operand 1 of arrCopy is its source. regs[9] is the tenth operand of the search, counted from
    // the int[] result at 0, and holds the distances.
    EXPECT_EQ(last.fn, &rt::arrCopy);
    ASSERT_EQ(last.regs.size(), 2u);
    EXPECT_EQ(last.regs[1], search->regs[9]);

    // An int[] is no distances output: it is taken as the maximum count.
    SnippetRun notFloats("vector p; int d[]; pcfind(0, \"P\", p, 1.0, 10, d);");
    // The form with a group also has six arguments and ends with the maximum count, which is why
    // the message speaks of a conversion to int and not of invalid arguments.
    EXPECT_EQ(notFloats.error(), "Cannot convert int[] to int");
}

// The getpointbbox_ names are plain synonyms of the getbbox_ ones, so both must give the same code
// down to the register numbers.
TEST(WrangleGeoReads, PointBoxNamesCompileLikeBoxNames) {
    for (const char* part : {"min", "max", "center", "size"}) {
        SCOPED_TRACE(part);
        SnippetRun box(std::string("vector v = getbbox_") + part + "(0);");
        SnippetRun pointBox(std::string("vector v = getpointbbox_") + part + "(0);");
        // Two failed compilations could compare equal, so both snippets have to compile before
        // their programs are compared.
        ASSERT_TRUE(box.ok() && pointBox.ok());
        // The listing pins instructions and registers, but it leaves out cls and prints ? for
        // geoBBox, which its name table does not hold. The call texts on the next line cover both.
        EXPECT_EQ(testing::listing(box.program()), testing::listing(pointBox.program()));
        EXPECT_EQ(testing::callsText(box.program()), testing::callsText(pointBox.program()));
    }
}

// relbbox is (p - min) / size per component, built from kernels around the two geoBBox results:
// three subtractions, divisions, equality tests and selections. The test reads the instructions
// and evaluates no box. On an axis where min and max are both 2 the size is 0, the equality test
// holds, and the selection puts 0.5 in place of the quotient.
TEST(WrangleGeoReads, RelbboxGivesHalfOnFlatAxes) {
    SnippetRun run("vector p; v@r = relbbox(0, p);");
    ASSERT_TRUE(run.ok()) << run.error();
    const Program& program = run.program();
    EXPECT_EQ(testing::countKernel(program, Kernel::kFSub), 3);
    EXPECT_EQ(testing::countKernel(program, Kernel::kFDiv), 3);
    EXPECT_EQ(testing::countKernel(program, Kernel::kFEq), 3);
    int selects = 0;
    for (const Instr& in : program.instrs) {
        // The kernel field has a meaning for Kernel instructions, so the kind is checked along
        // with it.
        if (in.kind == static_cast<uint16_t>(Op::Kernel) &&
            in.kernel == static_cast<uint16_t>(Kernel::kSel)) {
            ++selects;
            EXPECT_EQ(testing::operandText(program, in.b, kFloatType), "0.5");
            // The quotient is already in dst, so the other choice c names that same register: on
            // an axis that is not flat the value stays as it is.
            EXPECT_EQ(in.c, in.dst);
        }
    }
    EXPECT_EQ(selects, 3);
}

// A string "opinput:N" becomes an int constant at compile time. Digits are read up to the first
// other character, so 12ab gives 12, and no digits give 0, as with x or with nothing after the
// colon. A number too large for an int is held at 2147483647. An int variable is passed as a
// register, and geoself() is the constant 0.
TEST(WrangleGeoReads, GeometryArgumentForms) {
    expectRecords(
        {
            {"npoints(\"opinput:1\");", "geoCount cls=0 r:int 1:int"},
            {"npoints(\"opinput:12ab\");", "geoCount cls=0 r:int 12:int"},
            {"npoints(\"opinput:x\");", "geoCount cls=0 r:int 0:int"},
            {"npoints(\"opinput:\");", "geoCount cls=0 r:int 0:int"},
            {"npoints(\"opinput:99999999999999\");", "geoCount cls=0 r:int 2147483647:int"},
            {"int k = 2; npoints(k);", "geoCount cls=0 r:int r:int"},
            {"npoints(geoself());", "geoCount cls=0 r:int 0:int"},
            {"vector v = point(\"opinput:3\", \"P\", 0);",
             "geoAttrib cls=0 name=\"P\" r:vector 3:int 0:int -1:int -:int"},
        },
        false);
    // A float variable is accepted as an input number and costs one conversion from float to int.
    SnippetRun fromFloat("float f = 1; npoints(f);");
    ASSERT_TRUE(fromFloat.ok()) << fromFloat.error();
    EXPECT_EQ(testing::countKernel(fromFloat.program(), Kernel::kF2I), 1);

    // geoself() needs no runtime call, and storing its result does not mark the program as one
    // that edits geometry.
    SnippetRun self("i@g = geoself();");
    ASSERT_TRUE(self.ok()) << self.error();
    EXPECT_TRUE(self.program().calls.empty());
    EXPECT_FALSE(self.program().editsGeometry);

    // The colon belongs to the prefix: "opinput:" alone is input 0 above, while "opinput" is
    // refused. addpoint, which is not a reader, holds its geometry argument to the same rule.
    expectErrors({
        {"npoints(\"foo\");", "Only input numbers and \"opinput:N\" are supported as geometry"},
        {"npoints(\"opinput\");", "Only input numbers and \"opinput:N\" are supported as geometry"},
        {"point(\"first\", \"P\", 0);", "Only input numbers and \"opinput:N\" are supported as geometry"},
        {"addpoint(\"in\", 3);", "Only input numbers and \"opinput:N\" are supported as geometry"},
    });
}

// The class word picks cls at compile time, so a string variable is refused even when its value
// would fit. Case matters: Point fails where point works. The same message covers an unknown word,
// a number in place of the class, and a call with just two arguments even though its class is
// valid.
TEST(WrangleGeoReads, ClassMessageOfAttrib) {
    const std::string message = "attrib(): the attribute class must be a constant string";
    expectErrors({
        {"string cls = \"prim\"; attrib(0, cls, \"Cd\", 0);", message},
        {"attrib(0, \"edge\", \"Cd\", 0);", message},
        {"attrib(0, \"Point\", \"Cd\", 0);", message},
        {"attrib(0, \"point\");", message},
        {"attrib(0, 1, \"Cd\", 0);", message},
    });
}

// A wrong count or a name that is not a string gives the message with the function name as it was
// called, so synonyms such as neighbours and neighbors report themselves. Two rows differ: a
// constant where an output variable belongs gives "Invalid assignment target".
TEST(WrangleGeoReads, WrongArgumentsPerName) {
    // For attrib() the accepted count depends on the class: point needs one element number and
    // refuses a second index, which vertex takes, and detail refuses both. detailattrib() requires
    // its element argument although the record does not carry it.
    expectErrors({
        {"npoints();", invalidArgs("npoints")},
        {"nprims(0, 1);", invalidArgs("nprims")},
        {"nvertices();", invalidArgs("nvertices")},
        {"nprimitives(0, 1);", invalidArgs("nprimitives")},
        {"point(0, \"P\", 1, 2);", invalidArgs("point")},
        {"point(0, \"P\");", invalidArgs("point")},
        {"point(0, 5, 1);", invalidArgs("point")},
        {"prim(0, \"Cd\", 1, 2);", invalidArgs("prim")},
        {"vertex(0, \"uv\", 1, 2, 3);", invalidArgs("vertex")},
        {"detail(0, \"n\", 1);", invalidArgs("detail")},
        {"attrib(0, \"point\", \"P\");", invalidArgs("attrib")},
        {"attrib(0, \"point\", \"P\", 1, 2);", invalidArgs("attrib")},
        {"attrib(0, \"detail\", \"n\", 1);", invalidArgs("attrib")},
        {"pointattrib(0, \"id\");", invalidArgs("pointattrib")},
        {"int ok; primattrib(0, \"id\", 1, ok, 2);", invalidArgs("primattrib")},
        {"vertexattrib(0, \"uv\");", invalidArgs("vertexattrib")},
        {"detailattrib(0, \"n\");", invalidArgs("detailattrib")},
        {"pointattrib(0, \"id\", 5, 3);", "Invalid assignment target"},
        {"haspointattrib(0);", invalidArgs("haspointattrib")},
        {"hasprimattrib(0, 1);", invalidArgs("hasprimattrib")},
        {"hasvertexattrib(0, \"a\", 1);", invalidArgs("hasvertexattrib")},
        {"hasdetailattrib();", invalidArgs("hasdetailattrib")},
        {"inpointgroup(0, \"g\");", invalidArgs("inpointgroup")},
        {"inprimgroup(0, 5, 1);", invalidArgs("inprimgroup")},
        {"invertexgroup(0, \"g\", 1, 2);", invalidArgs("invertexgroup")},
        {"npointsgroup(0);", invalidArgs("npointsgroup")},
        {"nprimsgroup(0, 1);", invalidArgs("nprimsgroup")},
        {"nverticesgroup(0, \"g\", 1);", invalidArgs("nverticesgroup")},
        {"primpoint(0, 1);", invalidArgs("primpoint")},
        {"primvertex(0, 1);", invalidArgs("primvertex")},
        {"vertexindex(0, 1, 2, 3);", invalidArgs("vertexindex")},
        {"primvertexcount(0, 1, 2);", invalidArgs("primvertexcount")},
        {"vertexpoint(0);", invalidArgs("vertexpoint")},
        {"vertexprim(0, 1, 2);", invalidArgs("vertexprim")},
        {"vertexprimindex(0);", invalidArgs("vertexprimindex")},
        {"pointvertex(0, 1, 2);", invalidArgs("pointvertex")},
        {"primpoints(0);", invalidArgs("primpoints")},
        {"primvertices(0, 1, 2);", invalidArgs("primvertices")},
        {"pointprims(0);", invalidArgs("pointprims")},
        {"pointvertices(0, 1, 2);", invalidArgs("pointvertices")},
        {"getbbox_min();", invalidArgs("getbbox_min")},
        {"getbbox_max(0, 1);", invalidArgs("getbbox_max")},
        {"getbbox_center();", invalidArgs("getbbox_center")},
        {"getbbox_size(0, 1);", invalidArgs("getbbox_size")},
        {"getpointbbox_min();", invalidArgs("getpointbbox_min")},
        {"getpointbbox_max(0, 1);", invalidArgs("getpointbbox_max")},
        {"getpointbbox_center();", invalidArgs("getpointbbox_center")},
        {"getpointbbox_size(0, 1);", invalidArgs("getpointbbox_size")},
        {"geoself(0);", invalidArgs("geoself")},
        {"expandpointgroup(0);", invalidArgs("expandpointgroup")},
        {"expandprimgroup(0, 1);", invalidArgs("expandprimgroup")},
        {"expandvertexgroup(0, \"g\", 1);", invalidArgs("expandvertexgroup")},
        {"neighbours(0);", invalidArgs("neighbours")},
        {"neighbourcount(0, 1, 2);", invalidArgs("neighbourcount")},
        {"neighbors(0);", invalidArgs("neighbors")},
        {"neighborcount(0, 1, 2);", invalidArgs("neighborcount")},
        {"vector p; pcfind(0, \"P\", p, 1.0);", invalidArgs("pcfind")},
        {"vector p; pcfind(0, \"g\", \"P\", p, 1.0, 10, 20);", invalidArgs("pcfind")},
        {"vector p; pcfind(0, 1, p, 1.0, 10);", invalidArgs("pcfind")},
        {"vector p; pcfind_radius(0, \"P\", p, 1.0, 10);", invalidArgs("pcfind_radius")},
        {"vector p; pcfind_radius(0, \"P\", 3, 1.0, p, 1.0, 10);", invalidArgs("pcfind_radius")},
        {"vector lo; getbbox(0, lo);", invalidArgs("getbbox")},
        {"vector lo; getpointbbox(0, lo, lo, lo);", invalidArgs("getpointbbox")},
        {"vector lo; getbbox(0, lo, 3);", "Invalid assignment target"},
        {"relbbox(0);", invalidArgs("relbbox")},
        {"nearpoint(0);", invalidArgs("nearpoint")},
        {"vector p; nearpoint(0, p, 1, 2, 3);", invalidArgs("nearpoint")},
        {"vector p; nearpoints(0, p);", invalidArgs("nearpoints")},
        {"vector p; nearpoints(0, p, 1, 2, 3);", invalidArgs("nearpoints")},
    });
}

}  // namespace
}  // namespace zv::wrangle
