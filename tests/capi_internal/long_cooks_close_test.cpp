// Long cooks and bakes that only a close ends, each closed half a second
// after it starts (a tenth of a second for the cooks that a fast machine may
// end within half a second): the session's stop reaches the operator's loops, the cook
// (or the bake call) fails with the interruption text, the close returns at
// once and the session leaves no memory behind.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "capi/session_table.h"
#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "support/scratch_files.h"
#include "zorvan.h"

namespace zv {
namespace {

using Clock = std::chrono::steady_clock;

// Generous against a loaded machine: the stops come within milliseconds. The
// checkers slow every loop between two stop checks five to fifteen times.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kCloseLimit = std::chrono::seconds(15);
#else
// Measured from the stop request to the return of zvCloseSession, so it covers the operator's
// reaction, the reading of its report and the freeing of the session.
constexpr auto kCloseLimit = std::chrono::seconds(3);
#endif
constexpr auto kRunBeforeClose = std::chrono::milliseconds(500);
constexpr auto kShortRunBeforeClose = std::chrono::milliseconds(100);

// Cook starts with zvCookNode, which returns while the work goes on; Render uses
// zvRenderTextureToImage, which blocks its caller. runAndClose handles the two differently for
// that reason.
enum class Run { Cook, Render };

// One row of the table: a graph, the way to run its last node and the time to let it run. The text
// in what also becomes the test's name, so it must stay distinct after rowName has replaced its
// punctuation.
struct LongCook {
    const char* what;
    // The nodes of /obj/g; the last one is cooked or rendered.
    std::string nodes;
    // Also decides where the interruption is looked for: in the node's cook result for Cook, in
    // the call result for Render.
    Run run;
    // Rows that leave this out get half a second. It must be shorter than the run itself on the
    // fastest machine, or the check before the close fails.
    std::chrono::milliseconds runBeforeClose = kRunBeforeClose;
};

// /obj/g/tris: 50,000 triangles, each on three points of its own at random
// places in the unit cube.
const std::string kLooseTriangles =
    R"({"path": "/obj/g/grid", "type": "grid", "parms": {"surftype": 3, "rows": 126, "cols": 201}}, )"
    R"({"path": "/obj/g/split", "type": "splitpoints", "inputs": [{"input": 0, "from": "/obj/g/grid", )"
    R"("output": 0}]}, {"path": "/obj/g/tris", "type": "attribwrangle", "parms": {"snippet": "@P = )"
    R"(set(rand(@ptnum * 3.1), rand(@ptnum * 3.1 + 1.3), rand(@ptnum * 3.1 + 2.7));"}, "inputs": )"
    R"([{"input": 0, "from": "/obj/g/split", "output": 0}]}, )";
// /obj/g/ring: one closed polygon of 100,000 points on a circle.
const std::string kRing = R"({"path": "/obj/g/ring", "type": "circle", "parms": {"divs": 100000}}, )";
// /obj/g/grid: a grid of that many rows and columns of quads.
std::string grid(int size) {
    // The fragment ends in a comma and a space, as the other input fragments do, so that op() can
    // be appended directly. grid(2000) makes 4,000,000 points and 1999 * 1999 = 3,996,001 quads.
    const std::string n = std::to_string(size);
    return R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": )" + n + R"(, "cols": )" + n + "}}, ";
}
// /obj/g/pts: 3,000,000 points without primitives.
const std::string kLoosePoints =
    R"({"path": "/obj/g/g", "type": "grid", "parms": {"rows": 1732, "cols": 1733}}, {"path": "/obj/g/pts", )"
    R"("type": "add", "parms": {"keep": 1}, "inputs": [{"input": 0, "from": "/obj/g/g", "output": 0}]}, )";

// /obj/g/cubes: side x side closed cubes of six quads, apart from one another.
std::string separateCubes(int side) {
    // Copies one small box onto each point of a side x side grid. The box's edge of 0.005 has to
    // stay below the spacing of the grid's points, or neighbouring cubes would touch and no longer
    // be separate pieces.
    const std::string n = std::to_string(side);
    return R"({"path": "/obj/g/cube", "type": "box", "parms": {"size": [0.005, 0.005, 0.005], "divrate": )"
           R"([2, 2, 2]}}, {"path": "/obj/g/pts", "type": "grid", "parms": {"rows": )" +
           n + R"(, "cols": )" + n +
           R"(}}, {"path": "/obj/g/cubes", "type": "copytopoints", "inputs": [{"input": 0, "from": )"
           R"("/obj/g/cube", "output": 0}, {"input": 1, "from": "/obj/g/pts", "output": 0}]}, )";
}
// 1000 x 1000 cubes, which makes 6,000,000 quads in a million unconnected pieces. Built once, as
// several rows share the text.
const std::string kCubes = separateCubes(1000);

// "{bigobj}" in a case's nodes stands for an OBJ file of 200 MB: points with
// long mantissas, which the reader parses slowest.
constexpr char kBigObj[] = "{bigobj}";

// Builds one block of whole lines and writes it 200 times, which keeps the memory needed at about
// a megabyte and joins the blocks at line ends. Its assertions return from this function only, so
// the caller goes on after a failure, with the failure recorded.
void writeBigObj(const std::string& path) {
    std::string line = "v 0.";
    for (int i = 0; i < 60; ++i) {
        // Steps through the digits 3, 0, 7, 4, 1, 8, 5, 2, 9, 6 and repeats them, giving a
        // mantissa of 60 digits, far more than a double can hold.
        line += static_cast<char>('0' + (i * 7 + 3) % 10);
    }
    line += " 1.5 -2.25\n";
    std::string block;
    // A line is 4 + 60 + 11 = 75 bytes, so the loop stops after 13,982 lines at 1,048,650 bytes,
    // just past one MiB. 200 blocks come to 209,730,000 bytes and almost 2.8 million points.
    while (block.size() < (1u << 20)) {
        block += line;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < 200; ++i) {
        // A short write, as on a full disk, would leave a smaller file that might be read before
        // the close comes.
        ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
    }
    // Closing flushes the last buffered bytes, so a write error can still show up here.
    ASSERT_EQ(std::fclose(file), 0);
}

// The inputs of /obj/g/op, each from the node of that name.
std::string inputs(std::initializer_list<const char*> from) {
    // A name's place in the list is its input number: {"grid", "sites"} connects input 0 to
    // /obj/g/grid and input 1 to /obj/g/sites. The same name may appear more than once, which
    // feeds one node to several inputs.
    std::string text = R"("inputs": [)";
    int index = 0;
    for (const char* name : from) {
        // The comma goes in front of every entry but the first, since JSON allows none after the
        // last.
        if (index > 0) {
            text += ", ";
        }
        text +=
            R"({"input": )" + std::to_string(index) + R"(, "from": "/obj/g/)" + name + R"(", "output": 0})";
        ++index;
    }
    return text + "]";
}

// /obj/g/op of that type, with parameters (a JSON object) and inputs.
std::string op(const char* type, const char* parms, std::initializer_list<const char*> from) {
    // The result has no comma at its end, so it has to be the last piece of a row's nodes;
    // runAndClose also takes the last node as the one to run. The parameters are pasted in as they
    // are and must be a complete JSON object, "{}" for the defaults.
    return std::string(R"({"path": "/obj/g/op", "type": ")") + type + R"(", "parms": )" + parms + ", " +
           inputs(from) + "}";
}

// /obj/g/op, a generator of that type with parameters (a JSON object).
std::string generator(const char* type, const char* parms) {
    // Leaves the inputs out, so the result can be a row's whole node list.
    return std::string(R"({"path": "/obj/g/op", "type": ")") + type + R"(", "parms": )" + parms + "}";
}

// In each row the node under test comes last and its inputs come before it. The inputs must finish
// by themselves, because they are cooked to the end first; only the last node has to outlast the
// wait. The bake row shows how the load is made: 41 x 51 points give 40 * 50 = 2000 quads, and
// quad t gets the UV tile (t % 10, t / 10) to itself, with corners at 0.3 and 0.7 inside it. Quad
// 1234 lands in tile (4, 123), so the baker has 2000 separate tiles to work through.
const LongCook kLongCooks[] = {
    {"remesh rounds",
     R"({"path": "/obj/g/s", "type": "sphere"}, {"path": "/obj/g/op", "type": "remesh", "parms": )"
     R"({"iterations": 2147483647}, "inputs": [{"input": 0, "from": "/obj/g/s", "output": 0}]})",
     Run::Cook},
    {"blur rounds",
     R"({"path": "/obj/g/s", "type": "box"}, {"path": "/obj/g/op", "type": "attribblur", "parms": )"
     R"({"iterations": 2147483647}, "inputs": [{"input": 0, "from": "/obj/g/s", "output": 0}]})",
     Run::Cook},
    {"points from a finely divided volume",
     R"({"path": "/obj/g/s", "type": "sphere"}, {"path": "/obj/g/op", "type": "pointsfromvolume", "parms": )"
     R"({"particlesep": 0.004}, "inputs": [{"input": 0, "from": "/obj/g/s", "output": 0}]})",
     Run::Cook},
    // 72 million candidates on one lattice, each tested against the torus's
    // triangles.
    {"dense points inside a torus at a separation of 0.005",
     R"({"path": "/obj/g/torus", "type": "torus", "parms": {"rows": 100, "cols": 100}}, )" +
         op("pointsfromvolume", R"({"particlesep": 0.005, "pointmethod": 0, "converttofog": 0})", {"torus"}),
     Run::Cook},
    {"bevel of 1500 divisions",
     R"({"path": "/obj/g/s", "type": "box"}, {"path": "/obj/g/op", "type": "polybevel", "parms": )"
     R"({"divisions": 1500}, "inputs": [{"input": 0, "from": "/obj/g/s", "output": 0}]})",
     Run::Cook},
    {"fracture by 100000 sites on the surface",
     R"({"path": "/obj/g/s", "type": "sphere"}, {"path": "/obj/g/p", "type": "scatter", "parms": )"
     R"({"npts": 100000}, "inputs": [{"input": 0, "from": "/obj/g/s", "output": 0}]}, {"path": "/obj/g/op", )"
     R"("type": "voronoifracture", "inputs": [{"input": 0, "from": "/obj/g/s", "output": 0}, {"input": 1, )"
     R"("from": "/obj/g/p", "output": 0}]})",
     Run::Cook},
    // The middle cell takes a fifth of the grid and is cut by 250 planes.
    {"fracture of a 1200 x 1200 grid by a site ringed by 250 others",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 1200, "cols": 1200}}, )"
     R"({"path": "/obj/g/ring", "type": "circle", "parms": {"divs": 250}}, {"path": "/obj/g/sites", "type": )"
     R"("attribwrangle", "parms": {"snippet": "float a = @ptnum * 0.025132741; @P = @ptnum == 0 ? set(0, 0, 0) )"
     R"(: set(4.8 * cos(a), 0, 4.8 * sin(a));"}, "inputs": [{"input": 0, "from": "/obj/g/ring", "output": 0}]}, )" +
         op("voronoifracture", "{}", {"grid", "sites"}),
     Run::Cook},
    {"a million points relaxed 100 times",
     R"({"path": "/obj/g/s", "type": "sphere"}, {"path": "/obj/g/op", "type": "scatter", "parms": )"
     R"({"npts": 1000000, "relaxpoints": 1, "relaxiterations": 100}, "inputs": [{"input": 0, "from": )"
     R"("/obj/g/s", "output": 0}]})",
     Run::Cook},
    // Every point walks the whole polyline, in each pass over the points.
    {"scatter over an open polyline of 600,000 points",
     R"({"path": "/obj/g/line", "type": "circle", "parms": {"divs": 600000, "arc": 1}}, )" +
         op("scatter", "{}", {"line"}),
     Run::Cook},
    {"conversion of a metaball at a step of 0.002",
     R"({"path": "/obj/g/ball", "type": "metaball"}, )" +
         op("convertmeta", R"({"s": [0.002, 0.002, 0.002]})", {"ball"}),
     Run::Cook},
    {"a bake of 2000 tiles",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 41, "cols": 51}}, {"path": "/obj/g/uv", )"
     R"("type": "attribwrangle", "parms": {"class": 3, "snippet": "int t = @primnum; int c = )"
     R"(vertexprimindex(0, @vtxnum); v@uv = set(t % 10 + 0.3 + 0.4 * (c == 1 || c == 2), t / 10 + 0.3 + )"
     R"(0.4 * (c >= 2), 0);"}, "inputs": [{"input": 0, "from": "/obj/g/grid", "output": 0}]}, {"path": )"
     R"("/obj/g/op", "type": "maps_baker", "parms": {"i2Resolution": [64, 64], "outputudims": 1}, "inputs": )"
     R"([{"input": 0, "from": "/obj/g/uv", "output": 0}]})",
     Run::Render},
    {"occlusion of 100000 rays a texel",
     R"({"path": "/obj/g/grid", "type": "grid"}, {"path": "/obj/g/uv", "type": "texture", "inputs": )"
     R"([{"input": 0, "from": "/obj/g/grid", "output": 0}]}, {"path": "/obj/g/op", "type": "maps_baker", )"
     R"("parms": {"i2Resolution": [64, 64], "numrays": 100000}, "inputs": [{"input": 0, "from": "/obj/g/uv", )"
     R"("output": 0}]})",
     Run::Render},
    {"fit of a closed polygon of 100,000 points", kRing + op("fit", "{}", {"ring"}), Run::Cook},
    // Silhouette weights above 1: weights of at most 1 change nothing and
    // leave the view passes out.
    {"reduction of 50,000 loose triangles, their own rest and view",
     kLooseTriangles + op("polyreduce", R"({"silhouetteweight": 2})", {"tris", "tris", "tris"}), Run::Cook},
    {"reduction of a polygon of 100,000 points, its own rest and view",
     kRing + op("polyreduce", R"({"frontfacingweight": 2})", {"ring", "ring", "ring"}), Run::Cook},
    {"remesh of 50,000 loose triangles", kLooseTriangles + op("remesh", "{}", {"tris"}), Run::Cook},
    {"holes among 50,000 loose triangles", kLooseTriangles + op("hole", "{}", {"tris"}), Run::Cook},
    {"39,601 holes bridged into one outline",
     R"({"path": "/obj/g/outline", "type": "grid", "parms": {"rows": 2, "cols": 2, "size": [12, 12]}}, )"
     R"({"path": "/obj/g/holes", "type": "grid", "parms": {"rows": 200, "cols": 200}}, {"path": "/obj/g/all", )"
     R"("type": "merge", "inputs": [{"input": 0, "from": "/obj/g/outline", "output": 0}, {"input": 1, "from": )"
     R"("/obj/g/holes", "output": 0}]}, )" +
         op("hole", "{}", {"all"}),
     Run::Cook},
    {"chain of 50,000 loose triangles along themselves",
     kLooseTriangles + op("chain", "{}", {"tris", "tris"}), Run::Cook},
    {"holes among the 16 million quads of a 4000 x 4000 grid",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 4000, "cols": 4000}}, )" +
         op("hole", "{}", {"grid"}),
     Run::Cook},
    {"chain of a 1500 by 1500 grid along itself",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 1500, "cols": 1500}}, )" +
         op("chain", "{}", {"grid", "grid"}),
     Run::Cook},
    {"dissolve of every edge of a 600 x 600 grid",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 600, "cols": 600}}, )" +
         op("dissolve", "{}", {"grid"}),
     Run::Cook},
    {"fuse of a 300 x 300 grid within 10",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 300, "cols": 300}}, )" +
         op("fuse", R"({"tol3d": 10})", {"grid"}),
     Run::Cook},
    {"smooth of a 1500 x 1500 grid, strong and of high filter quality",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 1500, "cols": 1500}}, )" +
         op("smooth", R"({"filterquality": 5, "strength": 50})", {"grid"}),
     Run::Cook},
    {"a 200 MB OBJ file",
     std::string(R"({"path": "/obj/g/op", "type": "file", "parms": {"file": ")") + kBigObj + R"("}})",
     Run::Cook},
    {"reduction of a 2000 x 2000 grid",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 2000, "cols": 2000}}, )" +
         op("polyreduce", "{}", {"grid"}),
     Run::Cook, kShortRunBeforeClose},
    {"remesh of a 2000 x 2000 grid",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 2000, "cols": 2000}}, )" +
         op("remesh", "{}", {"grid"}),
     Run::Cook},
    {"principal curvatures per piece of the points of a 2000 x 2000 grid",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 2000, "cols": 2000}}, )" +
         op("measure", R"({"grouptype": 0, "measure": 4, "curvaturetype": 2, "integrationdomain": 1})",
            {"grid"}),
     Run::Cook, kShortRunBeforeClose},
    {"two subdivisions of a 1100 x 1100 grid",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 1100, "cols": 1100}}, )" +
         op("subdivide", R"({"iterations": 2})", {"grid"}),
     Run::Cook},
    {"blur of a 2000 x 2000 grid, its border pinned", grid(2000) + op("attribblur", "{}", {"grid"}),
     Run::Cook},
    {"heat distances over a 1500 x 1500 grid",
     grid(1500) + op("distancealonggeometry", R"({"distmetric": 2})", {"grid"}), Run::Cook},
    {"rays of a 1500 x 1500 grid along its own plane",
     grid(1500) + op("ray", R"({"dirmethod": 0, "dir": [0, 0, 1]})", {"grid", "grid"}), Run::Cook},
    {"edges of a 2500 x 2500 grid grouped by a box",
     grid(2500) + op("groupcreate", R"({"groupbounding": 1, "grouptype": 2, "groupbase": 0})", {"grid"}),
     Run::Cook},
    {"string pieces of 3,000,000 loose points",
     kLoosePoints + op("connectivity", R"({"attribtype": 1})", {"pts"}), Run::Cook},
    {"connected ranges of a 2000 x 2000 grid",
     grid(2000) + op("grouprange", R"({"connectedgeo1": 1, "method1": 2, "length1": 5})", {"grid"}),
     Run::Cook},
    {"transfer from a torus of 1000 x 1000 onto a grid of 1000 x 1000",
     grid(1000) +
         R"({"path": "/obj/g/t", "type": "torus", "parms": {"rows": 1000, "cols": 1000}}, {"path": "/obj/g/a", )"
         R"("type": "attribwrangle", "parms": {"snippet": "f@a = @P.x; v@N = @P;"}, "inputs": [{"input": 0, )"
         R"("from": "/obj/g/t", "output": 0}]}, )" +
         op("attribtransfer",
            R"({"pointattriblist": "a N", "primattriblist": "", "kernelradius": 0.5, )"
            R"("maxsamplecount": 8})",
            {"grid", "a"}),
     Run::Cook, kShortRunBeforeClose},
    {"path deform of the 4,000,000 rigid pieces of a 2000 x 2000 grid",
     grid(2000) +
         R"({"path": "/obj/g/named", "type": "connectivity", "parms": {"connecttype": 1, "attribname": "name"}, )"
         R"("inputs": [{"input": 0, "from": "/obj/g/grid", "output": 0}]}, {"path": "/obj/g/curve", "type": )"
         R"("circle", "parms": {"divs": 1000, "arc": 1}}, )" +
         op("pathdeform", R"({"usepiece": 1, "pieceattrib": "name", "rigid_enable": 1})", {"named", "curve"}),
     Run::Cook},
    {"mode of the 6,000,000 positions of a polyline in the detail",
     R"({"path": "/obj/g/line", "type": "circle", "parms": {"divs": 6000000, "arc": 1}}, )" +
         op("attribpromote", R"({"inname": "P", "inclass": 2, "outclass": 0, "method": 3})", {"line"}),
     Run::Cook},
    {"boolean of a torus of 100 x 100 on itself",
     R"({"path": "/obj/g/torus", "type": "torus", "parms": {"rows": 100, "cols": 100}}, )" +
         op("boolean", "{}", {"torus", "torus"}),
     Run::Cook},
    {"carve of a 500 x 500 grid into 20 points a primitive",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 500, "cols": 500}}, )" +
         op("carve", R"({"stdswitcher1": 1, "secondu": 1, "divsu": 20})", {"grid"}),
     Run::Cook},
    {"carve of a polyline of 3,000,000 points at its middle",
     R"({"path": "/obj/g/line", "type": "circle", "parms": {"divs": 3000000, "arc": 1}}, )" +
         op("carve", "{}", {"line"}),
     Run::Cook, kShortRunBeforeClose},
    {"wire of 20 divisions along a polyline of 700,000 points",
     R"({"path": "/obj/g/line", "type": "circle", "parms": {"divs": 700000, "arc": 1}}, )" +
         op("polywire", R"({"div": 20})", {"line"}),
     Run::Cook},
    {"orientation along a polyline of 10,000,000 points, stretched, twisted and bent",
     R"({"path": "/obj/g/line", "type": "circle", "parms": {"divs": 10000000, "arc": 1}}, )" +
         op("orientalongcurve",
            R"({"stretcharoundturns": 1, "adjustupcurvature": 1, "upvectoratstart": 0, "applyroll": 1, )"
            R"("roll": 10, "incroll": 90, "rollper": 2})",
            {"line"}),
     Run::Cook},
    {"extrusion of a polyline of 2,000,000 points in 20 divisions",
     R"({"path": "/obj/g/line", "type": "circle", "parms": {"divs": 2000000, "arc": 1}}, )" +
         op("polyextrude", R"({"dist": 0.1, "divs": 20})", {"line"}),
     Run::Cook, kShortRunBeforeClose},
    {"thickening of a polyline of 1,500,000 points",
     R"({"path": "/obj/g/line", "type": "circle", "parms": {"divs": 1500000, "arc": 1}}, )" +
         op("thicken", "{}", {"line"}),
     Run::Cook},
    {"resample of a 1000 x 1000 grid as interpolating curves, finely",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 1000, "cols": 1000}}, )" +
         op("resample", R"({"treatpolysas": 2, "length": 0.0007})", {"grid"}),
     Run::Cook, kShortRunBeforeClose},
    // Four points and a quad a piece: the count of the plan passes the
    // element limit after 537 million pieces.
    {"sweep of 1100 two-point sections along each of a million two-point lines",
     R"({"path": "/obj/g/dots", "type": "grid", "parms": {"surftype": 0, "rows": 1100, "cols": 2}}, )"
     R"({"path": "/obj/g/lines", "type": "grid", "parms": {"surftype": 0, "rows": 1000000, "cols": 2}}, )" +
         op("sweep", "{}", {"lines", "dots"}),
     Run::Cook},
    // No two vertices of a point differ: the six passes make no point.
    {"split of a 2500 x 2500 grid by six vertex attributes that agree everywhere",
     grid(2500) +
         R"({"path": "/obj/g/same", "type": "attribwrangle", "parms": {"class": 3, "snippet": "i@a = 1; )"
         R"(i@b = 2; i@c = 3; i@d = 4; i@e = 5; i@f = 6;"}, "inputs": [{"input": 0, "from": "/obj/g/grid", )"
         R"("output": 0}]}, )" +
         op("splitpoints", R"({"useattrib": 1, "attribname": "*"})", {"same"}),
     Run::Cook},
    // Its operand preparation cuts the star into ears.
    {"boolean of a star polygon of a million points on itself",
     R"({"path": "/obj/g/circle", "type": "circle", "parms": {"divs": 1000000}}, {"path": "/obj/g/star", )"
     R"("type": "attribwrangle", "parms": {"snippet": "@P *= (@ptnum % 2 == 0) ? 1.0 : 0.5;"}, "inputs": )"
     R"([{"input": 0, "from": "/obj/g/circle", "output": 0}]}, )" +
         op("boolean", "{}", {"star", "star"}),
     Run::Cook},
    {"clip filled across 6400 holes",
     R"({"path": "/obj/g/slab", "type": "box", "parms": {"size": [400, 2, 400]}}, {"path": "/obj/g/small", )"
     R"("type": "box", "parms": {"size": [0.5, 0.5, 0.5]}}, {"path": "/obj/g/pts", "type": "grid", "parms": )"
     R"({"rows": 80, "cols": 80, "size": [79, 79]}}, {"path": "/obj/g/boxes", "type": "copytopoints", )"
     R"("inputs": [{"input": 0, "from": "/obj/g/small", "output": 0}, {"input": 1, "from": "/obj/g/pts", )"
     R"("output": 0}]}, {"path": "/obj/g/inward", "type": "reverse", "inputs": [{"input": 0, "from": )"
     R"("/obj/g/boxes", "output": 0}]}, {"path": "/obj/g/all", "type": "merge", "inputs": [{"input": 0, )"
     R"("from": "/obj/g/slab", "output": 0}, {"input": 1, "from": "/obj/g/inward", "output": 0}]}, )" +
         op("clip", R"({"dir": [0, 1, 0], "dofill": 1})", {"all"}),
     Run::Cook},
    {"wrangle at the detail sorting 40,000,000 numbers over and over",
     R"({"path": "/obj/g/grid", "type": "grid"}, )" +
         op("attribwrangle",
            R"({"class": 0, "snippet": "float a[]; resize(a, 40000000); while (1) a = sort(a);"})", {"grid"}),
     Run::Cook},
    {"remesh of a million separate cubes", kCubes + op("remesh", "{}", {"cubes"}), Run::Cook},
    {"blur of a million separate cubes", kCubes + op("attribblur", "{}", {"cubes"}), Run::Cook},
    {"split of the points of half a million separate cubes by their vertex normals",
     separateCubes(707) +
         R"({"path": "/obj/g/n", "type": "normal", "parms": {"type": 1}, "inputs": [{"input": 0, "from": )"
         R"("/obj/g/cubes", "output": 0}]}, )" +
         op("splitpoints", R"({"useattrib": 1, "promote": 1})", {"n"}),
     Run::Cook, kShortRunBeforeClose},
    {"chain of a million separate cubes along themselves, ten times",
     kCubes + op("chain", R"({"numrepeats": 10})", {"cubes", "cubes"}), Run::Cook},
    {"fit of a 2000 x 2000 grid at order 11 along its rows",
     grid(2000) + op("fit", R"({"orderu": 11})", {"grid"}), Run::Cook},
    {"box of 3000 divisions on each axis, in rows",
     generator("box", R"({"divrate": [3000, 3000, 3000], "surftype": 0})"), Run::Cook, kShortRunBeforeClose},
    {"tube of 7000 x 7000 with caps", generator("tube", R"({"rows": 7000, "cols": 7000, "cap": 1})"),
     Run::Cook},
    {"geodesic sphere of frequency 2500", generator("sphere", R"({"type": 0, "freq": 2500})"), Run::Cook},
    {"nurbs arc through 20,000,000 samples",
     generator("circle", R"({"type": 1, "divs": 20000000, "arc": 1})"), Run::Cook},
    {"bezier circle through 8,000,000 samples", generator("circle", R"({"type": 2, "divs": 8000000})"),
     Run::Cook},
    {"polygons of 10,000,000 loose points by their positions",
     R"({"path": "/obj/g/g", "type": "grid", "parms": {"rows": 2500, "cols": 4000}}, {"path": "/obj/g/pts", )"
     R"("type": "add", "parms": {"keep": 1}, "inputs": [{"input": 0, "from": "/obj/g/g", "output": 0}]}, )" +
         op("add", R"({"switcher1": 1, "add": 4, "attrname": "P"})", {"pts"}),
     Run::Cook},
    {"wrangle over 10,000 points, each in an endless loop",
     R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 100, "cols": 100}}, )" +
         op("attribwrangle", R"({"class": 2, "snippet": "while (1) @P.y += 1e-9;"})", {"grid"}),
     Run::Cook},
};

// Fetches a status text in two calls, first the length and then the characters. The buffer holds
// at least one zero byte, so a length of 0 or a failed call still gives a readable, empty string.
std::string text(uint32_t session, ZV_StatusType type) {
    int32_t length = 0;
    EXPECT_EQ(zvGetStatusStringBufLength(session, type, ZV_STATUSVERBOSITY_ALL, &length), ZV_RESULT_SUCCESS);
    std::string out(static_cast<size_t>(length > 0 ? length : 1), '\0');
    EXPECT_EQ(zvGetStatusString(session, type, out.data(), length), ZV_RESULT_SUCCESS);
    // Building the result from c_str() cuts it at the first zero byte, so the terminator and
    // unused bytes do not end up in the string and spoil comparisons.
    return out.c_str();
}

// The first call composes the text for one node and the second fetches it without naming a node,
// so nothing else may compose a result in this session between the two.
std::string cookResult(uint32_t session, ZV_NodeId node) {
    int32_t length = 0;
    EXPECT_EQ(zvComposeNodeCookResult(session, node, ZV_STATUSVERBOSITY_ALL, &length), ZV_RESULT_SUCCESS);
    std::string out(static_cast<size_t>(length > 0 ? length : 1), '\0');
    EXPECT_EQ(zvGetComposedNodeCookResult(session, out.data(), length), ZV_RESULT_SUCCESS);
    return out.c_str();
}

// The checks below read 3 as finished without error, 4 as ended with an error, and 2 or less as
// not finished yet.
int32_t cookState(uint32_t session, ZV_NodeId node) {
    int32_t state = -1;
    EXPECT_EQ(zvGetCookState(session, node, &state), ZV_RESULT_SUCCESS);
    return state;
}

// Loads the case into a new session, cooks the operator's inputs and starts
// its cook or bake; closes it when the row says (the stop as the close gives it, then the close) and
// checks what the stopped run reported.
void runAndClose(const LongCook& c) {
    // Declared first and therefore destroyed last, so the big file stays in place for as long as
    // this function runs.
    test::ScratchDir dir;
    std::string nodes = c.nodes;
    // Only rows that contain the mark pay for writing the file. Just the first mark is replaced,
    // so a row can use it once.
    if (const size_t at = nodes.find(kBigObj); at != std::string::npos) {
        const std::string path = dir.file("big.obj");
        writeBigObj(path);
        // sizeof counts the terminating zero of the array: 9 - 1 = 8 characters of "{bigobj}" are
        // replaced.
        nodes.replace(at, sizeof kBigObj - 1, path);
    }
    int32_t id = -1;
    ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
    const auto session = static_cast<uint32_t>(id);
    // The rows describe only what lies inside /obj/g, so its geo node is put in front and the
    // brackets are closed here.
    const std::string doc =
        R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )" + nodes +
        "]}";
    ASSERT_EQ(zvLoadGraphString(session, doc.c_str(), 0), ZV_RESULT_SUCCESS);
    int32_t count = 0;
    // The list holds /obj/g itself as well as the nodes inside it, which is why the loop below has
    // to tell them apart. The count from this call sizes the array for the next.
    ASSERT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
    std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
    ASSERT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
    // Relies on the list following the order of the document, where the operator is written last.
    const ZV_NodeId node = ids.back();
    // The operator's inputs cook first, so that the close lands in the
    // operator itself: a large input may take longer than the wait.
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
        ZV_NodeInfo info{};
        ASSERT_EQ(zvGetNodeInfo(session, ids[i], &info), ZV_RESULT_SUCCESS);
        // Skips /obj/g: it has children, and cooking the container could set off the operator too
        // early.
        if (info.childCount == 0) {
            ASSERT_EQ(zvCookNode(session, ids[i], nullptr), ZV_RESULT_SUCCESS);
            // zvCookNode only starts the cook, so each input is waited for, without a time limit,
            // before the next one begins.
            ASSERT_EQ(zvWaitCook(session, ids[i], -1), ZV_RESULT_SUCCESS);
            // The wait alone does not tell whether the cook succeeded. A failed input would make
            // the operator fail for a reason other than the close.
            ASSERT_EQ(cookState(session, ids[i]), 3);
        }
    }

    // Atomic because this thread reads it while the bake runs. The result and the message beside
    // it are plain variables and are read only after the join.
    std::atomic<bool> rendered{false};
    ZV_Result renderResult = ZV_RESULT_SUCCESS;
    std::string renderMessage;
    std::thread render;
    if (c.run == Run::Cook) {
        ASSERT_EQ(zvCookNode(session, node, nullptr), ZV_RESULT_SUCCESS);
    } else {
        // The bake call returns only when the bake has ended, so it needs a thread of its own to
        // leave this one free for the close.
        render = std::thread([&] {
            renderResult = zvRenderTextureToImage(session, node, -1);
            // Read on the thread that made the call, straight after it, while the session is still
            // open.
            renderMessage = text(session, ZV_STATUSTYPE_CALL_RESULT);
            // Set last, so that true means the call has returned and its message has been fetched.
            rendered = true;
        });
    }
    std::this_thread::sleep_for(c.runBeforeClose);
    // A run that ended before the close would show nothing about stopping. This is an expectation
    // and not an assertion because returning here would destroy a render thread that is still
    // joinable, and that ends the whole process.
    EXPECT_TRUE(c.run == Run::Cook ? cookState(session, node) <= 2 : !rendered.load())
        << "the run ended before the close";

    // Taken before the stop is requested, so the limit covers everything the close has to wait
    // for.
    const auto start = Clock::now();
    // Gives the stop on its own, ahead of zvCloseSession. The session can still be found in
    // between, so the cook state and the report can be read; once the close is done, its id is no
    // longer accepted.
    capi::sessionTable().find(session)->beginClose();
    if (c.run == Run::Cook) {
        // Keeps the test from hanging when the cook does not react. A wait that runs into this
        // minute has already passed kCloseLimit, so the last check fails.
        const auto deadline = start + std::chrono::minutes(1);
        while (cookState(session, node) != 4 && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The operator was cooking: it alone reports.
        std::vector<std::string> reports;
        // Asks every node, not just the operator. An input that cooked again and was stopped would
        // add a second report and break the comparison.
        for (const ZV_NodeId n : ids) {
            if (std::string report = cookResult(session, n); !report.empty()) {
                reports.push_back(report);
            }
        }
        // Requires exactly one report, with the interruption text behind the "Error: " prefix that
        // cook results carry. Any other cook error fails here, even if it came in time.
        EXPECT_EQ(reports, std::vector<std::string>{std::string("Error: ") + kCookInterrupted});
    } else {
        // After the join the bake thread's result and message can be read without a race.
        render.join();
        EXPECT_EQ(renderResult, ZV_RESULT_FAILURE);
        // The call result carries the bare text, without the prefix seen in a cook result.
        EXPECT_EQ(renderMessage, kCookInterrupted);
    }
    // Closed only after the reports have been read, since they go with the session.
    EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
    const auto took = Clock::now() - start;
    EXPECT_LT(took, kCloseLimit) << std::chrono::duration<double>(took).count() << " s";
}

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of LongCook.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const LongCook& c, std::ostream* out) {
    *out << c.what;
}

// Keeps no state between rows; everything a row needs comes in its parameter.
class LongCooksClose : public testing::TestWithParam<LongCook> {};

// Cooks and closes a small session first, then compares the tracked memory before and after the
// long run. Whatever the process sets up once and keeps is thereby part of the starting value and
// is not mistaken for a leak of the row.
TEST_P(LongCooksClose, EachStopsWithinASecondAndLeavesNothing) {
    // The first cook makes the process-wide registry's map, which lives
    // until unload.
    int32_t warm = -1;
    ASSERT_EQ(zvCreateSession(&warm), ZV_RESULT_SUCCESS);
    ZV_NodeId geo = -1;
    ZV_NodeId sphere = -1;
    ASSERT_EQ(zvCreateNode(static_cast<uint32_t>(warm), 0, "geo", "g", 0, &geo), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvCreateNode(static_cast<uint32_t>(warm), geo, "sphere", "s", 0, &sphere), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvCookNode(static_cast<uint32_t>(warm), sphere, nullptr), ZV_RESULT_SUCCESS);
    // The warm-up cook has to finish before the close; a cook that was cut short might not have
    // set up what stays for the whole process.
    ASSERT_EQ(zvWaitCook(static_cast<uint32_t>(warm), sphere, -1), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvCloseSession(static_cast<uint32_t>(warm)), ZV_RESULT_SUCCESS);
    // Read after the warm session is closed, so its own memory is not part of the starting value.
    const uint64_t before = MemoryTracker::liveBytes();
    runAndClose(GetParam());
    // Compared exactly, so even a single tracked byte left from the stopped operator's half-built
    // output fails the row. It also requires the session's memory to be released by the time
    // zvCloseSession has returned.
    EXPECT_EQ(MemoryTracker::liveBytes(), before);
}

// A row's name: its text with every run of other characters than letters
// and digits as one underscore.
std::string rowName(const testing::TestParamInfo<LongCook>& row) {
    // GoogleTest accepts only letters, digits and underscores in these names and needs each to be
    // unique. "39,601 holes bridged into one outline" becomes
    // "39_601_holes_bridged_into_one_outline".
    std::string name;
    for (const char ch : std::string_view(row.param.what)) {
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can have.
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            name += ch;
        } else if (!name.empty() && name.back() != '_') {
            // Reached only when the name is not empty and does not end in an underscore, so there
            // is none at the start and a run such as ", " gives just one.
            name += '_';
        }
    }
    return name;
}

// Each row runs in a process of its own, so that the rows spread over the
// processors.
INSTANTIATE_TEST_SUITE_P(Rows, LongCooksClose, testing::ValuesIn(kLongCooks), rowName);

}  // namespace
}  // namespace zv
