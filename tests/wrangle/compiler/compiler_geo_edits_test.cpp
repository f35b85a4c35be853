/*
 * Checks how the builtins that change geometry are lowered to runtime calls. Many names share one
 * runtime function: the element class goes into the record as a number, and the builtin's own name
 * is kept beside it. The first test compares the full records, defaults for omitted arguments
 * included. The others cover the value type that is stored, the constant class of addattrib, and
 * the argument lists that are refused, each with its message.
 */
#include <gtest/gtest.h>

#include <string>

#include "wrangle/compiler/compiler_types.h"
#include "wrangle/compiler/geo_builtin_rig.h"

namespace zv::wrangle {
namespace {

using testing::expectErrors;
using testing::expectRecords;
using testing::invalidArgs;
using testing::SnippetRun;

TEST(WrangleGeoEdits, EditRecordsSetEditsGeometry) {
    // Classes are 0 for point, 1 for primitive, 2 for vertex and 3 for detail, which addattrib
    // calls "global". In a record, r is a value in a register rather than a constant. The add and
    // remove calls start with an int result; the set calls have none. A set call holds two element
    // numbers: setvertexattrib fills both, points and primitives have -1 as the second, and detail
    // uses 0 and -1. An omitted mode shows as a bare dash. "opinput:1" is turned into input number
    // 1, and removepoint without a third argument passes 1.
    expectRecords(
        {
            {"addpointattrib(0, \"w\", 1.0);",
             "geoAddAttrib cls=0 name=\"addpointattrib\" r:int 0:int \"w\":string 1:float"},
            {"addprimattrib(0, \"w\", 1);",
             "geoAddAttrib cls=1 name=\"addprimattrib\" r:int 0:int \"w\":string 1:int"},
            {"addvertexattrib(0, \"w\", \"x\");",
             "geoAddAttrib cls=2 name=\"addvertexattrib\" r:int 0:int \"w\":string \"x\":string"},
            {"adddetailattrib(0, \"w\", 2.0);",
             "geoAddAttrib cls=3 name=\"adddetailattrib\" r:int 0:int \"w\":string 2:float"},
            {"vector c; addattrib(0, \"primitive\", \"Cd\", c);",
             "geoAddAttrib cls=1 name=\"addattrib\" r:int 0:int \"Cd\":string r:vector"},
            {"addattrib(0, \"global\", \"n\", 3);",
             "geoAddAttrib cls=3 name=\"addattrib\" r:int 0:int \"n\":string 3:int"},
            {"addattrib(0, \"vertex\", \"n\", 3);",
             "geoAddAttrib cls=2 name=\"addattrib\" r:int 0:int \"n\":string 3:int"},
            {"matrix m; addattrib(0, \"point\", \"m\", m);",
             "geoAddAttrib cls=0 name=\"addattrib\" r:int 0:int \"m\":string r:matrix"},
            {"int pt; vector c; setpointattrib(0, \"Cd\", pt, c);",
             "geoSetAttrib cls=0 name=\"setpointattrib\" 0:int \"Cd\":string r:int -1:int r:vector -:string"},
            {"setprimattrib(0, \"n\", 2, 5, \"add\");",
             "geoSetAttrib cls=1 name=\"setprimattrib\" 0:int \"n\":string 2:int -1:int 5:int "
             "\"add\":string"},
            {"setvertexattrib(0, \"uv\", 2, 1, 0.5);",
             "geoSetAttrib cls=2 name=\"setvertexattrib\" 0:int \"uv\":string 2:int 1:int 0.5:float "
             "-:string"},
            {"setdetailattrib(0, \"s\", \"text\", \"append\");",
             "geoSetAttrib cls=3 name=\"setdetailattrib\" 0:int \"s\":string 0:int -1:int \"text\":string "
             "\"append\":string"},
            {"setpointgroup(0, \"g\", 4, 1);",
             "geoSetGroup cls=0 name=\"setpointgroup\" 0:int \"g\":string 4:int -1:int 1:int -:string"},
            {"setprimgroup(0, \"g\", 4, 0, \"toggle\");",
             "geoSetGroup cls=1 name=\"setprimgroup\" 0:int \"g\":string 4:int -1:int 0:int "
             "\"toggle\":string"},
            {"setvertexgroup(0, \"g\", 2, 1, 1);",
             "geoSetGroup cls=2 name=\"setvertexgroup\" 0:int \"g\":string 2:int 1:int 1:int -:string"},
            {"setpointgroup(0, \"g\", 4, 0.5);",
             "geoSetGroup cls=0 name=\"setpointgroup\" 0:int \"g\":string 4:int -1:int r:int -:string"},
            {"addpoint(0, 7);", "geoAddPoint cls=0 r:int 0:int 7:int"},
            {"addpoint(0, {0, 1, 0});", "geoAddPoint cls=0 r:int 0:int r:vector"},
            {"addpoint(0, 1.5);", "geoAddPoint cls=0 r:int 0:int r:vector"},
            {"int pts[]; addprim(0, \"poly\", 1, pts, 2.5);",
             "geoAddPrim cls=0 r:int 0:int \"poly\":string 1:int r:int[] r:int"},
            {"addprim(0, \"polyline\");", "geoAddPrim cls=0 r:int 0:int \"polyline\":string"},
            {"addvertex(0, 2, 5);", "geoAddVertex cls=0 r:int 0:int 2:int 5:int"},
            {"removepoint(0, 3);", "geoRemove cls=0 r:int 0:int 3:int 1:int"},
            {"removepoint(0, 3, 0);", "geoRemove cls=0 r:int 0:int 3:int 0:int"},
            {"removeprim(0, 3, 1);", "geoRemove cls=1 r:int 0:int 3:int 1:int"},
            {"removeprim(\"opinput:1\", 3, 1);", "geoRemove cls=1 r:int 1:int 3:int 1:int"},
        },
        true);
}

TEST(WrangleGeoEdits, SetValuesKeepTheirOwnType) {
    SnippetRun run("matrix3 m; setpointattrib(0, \"xf\", 1, m);");
    ASSERT_TRUE(run.ok()) << run.error();
    ASSERT_EQ(run.program().calls.size(), 1u);
    // With no result in front, index 4 is the value, after the geometry, the name and the two
    // element numbers. It must still be matrix3, as the runtime function is the same for all value
    // types and the call's type list is what tells them apart.
    EXPECT_EQ(run.program().calls[0].types[4], typeOf(BaseType::Matrix3));
}

TEST(WrangleGeoEdits, ClassMessageOfAddattrib) {
    // The class has to be known while compiling, because it becomes a number in the record. A
    // variable is therefore refused even if it was just set to "point", and so is an unknown word
    // such as "edge". A wrong argument count gives this message too, while a bad value after a
    // valid class gives the general one, as tested below.
    const std::string message = "addattrib(): the attribute class must be a constant string";
    expectErrors({
        {"addattrib(0, \"point\", \"w\");", message},
        {"addattrib(0, \"point\", \"w\", 1, 2);", message},
        {"addattrib(0, \"edge\", \"w\", 1);", message},
        {"string cls = \"point\"; addattrib(0, cls, \"w\", 1);", message},
    });
}

TEST(WrangleGeoEdits, WrongArgumentsPerName) {
    // Arrays are refused as attribute values, and the mode after the value must be a string.
    // setvertexattrib and setvertexgroup need two element numbers before the value, so four
    // arguments are one too few. removeprim has no default for its third argument, unlike
    // removepoint. The last case has an acceptable list of arguments and fails only when the
    // vertex point is converted to int, hence the different message.
    expectErrors({
        {"addpointattrib(0, \"w\");", invalidArgs("addpointattrib")},
        {"addprimattrib(0, 1, 2);", invalidArgs("addprimattrib")},
        {"int a[]; addvertexattrib(0, \"w\", a);", invalidArgs("addvertexattrib")},
        {"adddetailattrib(0, \"w\", 1, 2);", invalidArgs("adddetailattrib")},
        {"int a[]; addattrib(0, \"point\", \"w\", a);", invalidArgs("addattrib")},
        {"vector c; setpointattrib(0, \"Cd\", 1, c, 5);", invalidArgs("setpointattrib")},
        {"setpointattrib(0, \"Cd\", 1);", invalidArgs("setpointattrib")},
        {"setprimattrib(0, \"Cd\", 1, 2, \"add\", 3);", invalidArgs("setprimattrib")},
        {"int a[]; setprimattrib(0, \"Cd\", 1, a);", invalidArgs("setprimattrib")},
        {"setvertexattrib(0, \"uv\", 1, 2);", invalidArgs("setvertexattrib")},
        {"setdetailattrib(0, \"n\");", invalidArgs("setdetailattrib")},
        {"setdetailattrib(0, 1, 2);", invalidArgs("setdetailattrib")},
        {"setpointgroup(0, \"g\", 1);", invalidArgs("setpointgroup")},
        {"setprimgroup(0, 3, 1, 1);", invalidArgs("setprimgroup")},
        {"setprimgroup(0, \"g\", 1, 1, 2);", invalidArgs("setprimgroup")},
        {"setvertexgroup(0, \"g\", 1, 2);", invalidArgs("setvertexgroup")},
        {"addpoint(0);", invalidArgs("addpoint")},
        {"addpoint(0, 1, 2);", invalidArgs("addpoint")},
        {"addprim(0);", invalidArgs("addprim")},
        {"addprim(0, 3, 1);", invalidArgs("addprim")},
        {"addvertex(0, 1);", invalidArgs("addvertex")},
        {"removepoint(0);", invalidArgs("removepoint")},
        {"removepoint(0, 1, 1, 1);", invalidArgs("removepoint")},
        {"removeprim(0, 1);", invalidArgs("removeprim")},
        {"addprim(0, \"poly\", \"a\");", "Cannot convert string to int"},
    });
}

}  // namespace
}  // namespace zv::wrangle
