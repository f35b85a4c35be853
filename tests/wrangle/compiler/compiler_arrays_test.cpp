#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wrangle/compiler/builtin_cases.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {
namespace {

using testing::expectFailures;
using testing::expectLanes;
using testing::expectRecords;
using testing::invalidArguments;

TEST(WrangleArrayBuiltins, CallRecords) {
    expectRecords({
        // Element types of "array".
        {"i@n = len(array());", {{rt::arrBuild, "float[] t1", 0}, {rt::arrLen, "int t2, float[] t1", 0}}},
        {"i@n = len(array(1, 2));",
         {{rt::arrBuild, "int[] t1, int 1, int 2", 0}, {rt::arrLen, "int t2, int[] t1", 0}}},
        {"i@n = len(array(1, 2.5));",
         {{rt::arrBuild, "float[] t1, float t2, float 2.5", 0}, {rt::arrLen, "int t3, float[] t1", 0}}},
        {"string s[] = array('a', 'b');",
         {{rt::arrBuild, "string[] t1, string 'a', string 'b'", 0},
          {rt::arrCopy, "string[] t2, string[] t1", 0}}},
        {"float f[] = array(1, 2);",
         {{rt::arrBuild, "float[] t1, float t2, float t3", 0}, {rt::arrCopy, "float[] t4, float[] t1", 0}}},
        {"int a[]; i@n = len(a);", {{rt::arrLen, "int t1, int[] t2", 0}}},
        // The builtins that change a variable.
        {"int a[]; push(a, 3);", {{rt::arrPush, "int[] t1, int 3", 0}}},
        {"float a[]; push(a, 3);", {{rt::arrPush, "float[] t1, float t2", 0}}},
        {"int a[]; int b[]; push(a, b);", {{rt::arrPush, "int[] t1, int[] t2", 1}}},
        {"int a[]; append(a, 3);", {{rt::arrPush, "int[] t1, int 3", 0}}},
        {"vector a[]; append(a, {1, 2, 3});", {{rt::arrPush, "vector[] t1, vector t2", 0}}},
        {"string s; append(s, 'x');", {{rt::strConcat, "string t1, string t2, string 'x'", 0}}},
        {"int a[]; insert(a, 1, 2.5);", {{rt::arrInsert, "int[] t1, int 1, int t2", 0}}},
        {"float a[]; resize(a, 3);", {{rt::arrResize, "float[] t1, int 3", 0}}},
        {"int a[]; i@x = pop(a);", {{rt::arrPop, "int t1, int[] t2, int -", 0}}},
        {"vector a[]; v@x = pop(a, 1);", {{rt::arrPop, "vector t1, vector[] t2, int 1", 0}}},
        {"string a[]; s@x = removeindex(a, 0);", {{rt::arrPop, "string t1, string[] t2, int 0", 0}}},
        {"float a[]; i@x = removevalue(a, 2);", {{rt::arrRemoveValue, "int t1, float[] t2, float t3", 0}}},
        // Searching, reordering, index tests.
        {"float a[]; i@x = find(a, 2);", {{rt::arrFind, "int t1, float[] t2, float t3", 0}}},
        {"i@x = find('abc', 'b');", {{rt::strFind, "int t1, string 'abc', string 'b'", 0}}},
        {"vector a[]; i@x = len(reverse(a));",
         {{rt::arrReverse, "vector[] t1, vector[] t2", 0}, {rt::arrLen, "int t3, vector[] t1", 0}}},
        {"string a[]; i@x = len(sort(a));",
         {{rt::arrSort, "string[] t1, string[] t2", 0}, {rt::arrLen, "int t3, string[] t1", 0}}},
        {"float a[]; i@x = len(argsort(a));",
         {{rt::arrArgsort, "int[] t1, float[] t2", 0}, {rt::arrLen, "int t3, int[] t1", 0}}},
        {"s@x = reverse('abc');", {{rt::strCase, "string t1, string 'abc'", 2}}},
        {"int a[]; i@x = isvalidindex(a, 2);", {{rt::arrValidIndex, "int t1, int[] t2, int 2", 0}}},
    });
}

TEST(WrangleArrayBuiltins, Failures) {
    expectFailures({
        {"int a[]; array(a);", invalidArguments("array")},
        {"push();", invalidArguments("push")},
        {"int a[]; push(a);", invalidArguments("push")},
        {"int a[]; push(a, 1, 2);", invalidArguments("push")},
        {"float a[]; int b[]; push(a, b);", invalidArguments("push")},
        {"int x; push(x, 1);", invalidArguments("push")},
        {"string s; push(s, 'x');", invalidArguments("push")},
        {"int a[]; push(a[0], 1);", invalidArguments("push")},
        {"push(1, 2);", "Invalid assignment target"},
        {"push(b, 2);", "Undefined variable 'b'"},
        {"int x; append(x, 1);", invalidArguments("append")},
        {"string s; append(s, 1);", invalidArguments("append")},
        {"string s; append(s);", invalidArguments("append")},
        {"int a[]; insert(a, 1);", invalidArguments("insert")},
        {"int x; insert(x, 0, 1);", invalidArguments("insert")},
        {"int a[]; resize(a);", invalidArguments("resize")},
        {"string s; resize(s, 2);", invalidArguments("resize")},
        {"pop();", invalidArguments("pop")},
        {"int a[]; pop(a, 1, 2);", invalidArguments("pop")},
        {"int x; pop(x);", invalidArguments("pop")},
        {"int a[]; removeindex(a);", invalidArguments("removeindex")},
        {"int a[]; removevalue(a);", invalidArguments("removevalue")},
        {"vector v; find(v, 1);", invalidArguments("find")},
        {"find('a', 1);", invalidArguments("find")},
        {"find('a');", invalidArguments("find")},
        {"reverse(1);", invalidArguments("reverse")},
        {"reverse();", invalidArguments("reverse")},
        {"sort('abc');", invalidArguments("sort")},
        {"int a[]; argsort(a, a);", invalidArguments("argsort")},
        {"isvalidindex(1, 2);", invalidArguments("isvalidindex")},
        {"int a[]; isvalidindex(a);", invalidArguments("isvalidindex")},
        // Array attributes are refused where they are bound.
        {"push(i[]@list, 1);", "Array attributes are not supported: @list"},
    });
}

TEST(WrangleArrayBuiltins, ResultsOnTheExecutor) {
    const std::string abc = "int a[] = array(10, 20, 30); ";
    expectLanes({
        {abc + "i@a = len(a);", {3}},
        {abc + "i@a = pop(a) * 100 + len(a);", {3002}},
        {abc + "i@a = pop(a, 0) * 100 + a[0];", {1020}},
        {abc + "i@a = removeindex(a, -2) * 100 + a[1];", {2030}},
        {"int a[]; i@a = pop(a) + len(a);", {0}},
        {"int a[] = array(3, 1, 2); int s[] = sort(a); i@a = s[0] * 100 + s[1] * 10 + s[2] + a[0] * 1000;",
         {3123}},
        {"int a[] = array(5, 1, 5, 1); int s[] = argsort(a); i@a = s[0] * 1000 + s[1] * 100 + s[2] * 10 + "
         "s[3];",
         {1302}},
        {"float a[] = array(1.5, 2, 3); i@a = find(a, 2) * 10 + find(a, 7);", {9}},
        {"i@a = find('abc', 'c') * 10 + find('abc', 'x');", {16}},
        {"int a[]; i@a = find(a, 2) * 10 + removevalue(a, 2) + len(a);", {-10}},
        {"vector a[]; i@a = find(a, {1, 2, 3}) * 10 + removevalue(a, {1, 2, 3});", {-10}},
        {"int a[]; push(a, 3); int b[] = array(4, 5); push(a, b); i@a = len(a) * 100 + a[2] * 10 + a[0];",
         {353}},
        {"int a[] = array(1); if (f@c > 0) { push(a, 2); } i@a = len(a);", {1, 2}},
        {"string s = 'ab'; append(s, 'x'); i@a = s == 'abx';", {1}},
        {"i@a = reverse('abc') == 'cba';", {1}},
        {"int a[] = array(1, 2); insert(a, -1, 9); i@a = a[1] * 10 + len(a);", {93}},
        {"int a[] = array(1, 2); resize(a, 5); i@a = len(a) * 10 + a[4];", {50}},
        {"int a[] = array(1, 2, 2); i@a = removevalue(a, 2) * 10 + len(a);", {12}},
        {"int a[] = array(1, 2); i@a = isvalidindex(a, 1) * 10 + isvalidindex(a, -1);", {10}},
        {"int a[] = reverse(array(1, 2, 3)); i@a = a[0];", {3}},
    });
}

}  // namespace
}  // namespace zv::wrangle
