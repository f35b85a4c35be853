// Every output bit of AttribWrangle over snippets whose runtime calls walk
// long arrays, strings, point trees and edit logs, pinned by digest: sorts
// with ties, signed zeros and NaNs, reversals, searches and reductions;
// joins, splits and replacements; radius searches small and large; topology
// reads; runs over vertices; and edits at the detail and per point.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/detail.h"
#include "geo/generators/grid.h"
#include "sops/attributes/attrib_wrangle.h"
#include "sops/sop_digest_table.h"

namespace zv {
namespace {

using sop_test::DigestCase;
using sop_test::ParmWrite;

// Values for the node's "class" parameter, which selects the elements a snippet runs over.
// wrangleCase writes them as doubles because parameter writes carry numbers in that form.
constexpr int kOverDetail = 0;
constexpr int kOverPoints = 2;
constexpr int kOverVertices = 3;

// A bumpy 150 x 150 grid of quads: 22,500 points.
void buildWrangleInput(geo::Detail& d) {
    // The pinned digests depend on this input, so changing the shape or the bump formula changes
    // the expected result of the cases and means pinning them again.
    geo::generators::GridShape shape;
    shape.rows = 150;
    shape.cols = 150;
    shape.size[0] = 3;
    shape.size[1] = 2;
    geo::generators::buildGrid(d, shape, nullptr);
    geo::Attribute* P = d.P();
    // Component 1 is replaced by a height that follows the point number: point 0 gets 0 and point
    // 1 gets 0.1 * sin(0.37), about 0.036. Heights stay within 0.1 of zero, and they make the
    // radius searches depend on more than the regular grid spacing.
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        P->setFromDouble(p, 1, 0.1 * std::sin(0.37 * static_cast<double>(p)));
    }
}

// Packs one snippet into a table entry with two parameter writes. "class" uses the number field;
// "snippet" uses the text field and leaves the number at 0.
DigestCase wrangleCase(const char* label, int runOver, const char* snippet, uint64_t digest) {
    return {label, {{"class", 0, static_cast<double>(runOver)}, {"snippet", 0, 0, snippet}}, digest};
}

// The sorted values and the order of a of 20,000 elements as point attributes.
#define ZV_STORE_SORTS                     \
    "int o[] = argsort(a); s = sort(a);"   \
    "for (int i = 0; i < 20000; i++) {"    \
    "  setpointattrib(0, \"s\", i, s[i]);" \
    "  setpointattrib(0, \"o\", i, o[i]);" \
    "}"

// Builds the table on the first call and returns the same one afterwards. Snippets are adjacent
// string literals that the compiler joins. ZV_STORE_SORTS is one such piece and needs an array "a"
// of 20,000 elements and an array "s" of the same type declared before it; it declares "o" itself.
// It writes one element per point, which fits because the grid has 22,500 points.
const std::vector<DigestCase>& wrangleCases() {
    // The formulas are chosen for many ties, which makes the order from argsort matter. In the int
    // case, (i * 7919) % 1000 - 500 takes each value from -500 to 499 exactly 20 times, so the sum
    // is -10,000, the search for 499 hits and the one for 12345 misses. In the signed zero case a
    // remainder of 50 gives zero, and negating where i % 3 is 0 gives -0.0 as well. The NaN case
    // has 207 NaNs, at i = 5, 102, 199 and so on. The vector case repeats 105 different vectors.
    static const std::vector<DigestCase> table = {
        wrangleCase("int arrays sorted, reversed, searched and reduced", kOverDetail,
                    "int a[]; for (int i = 0; i < 20000; i++) push(a, (i * 7919) % 1000 - 500);"
                    "int s[];" ZV_STORE_SORTS "int r[] = reverse(a);"
                    "for (int i = 0; i < 20000; i++) setpointattrib(0, \"r\", i, r[i]);"
                    "i@f = find(a, 499); i@g = find(a, 12345); i@sum = sum(a); i@lo = min(a);"
                    "i@hi = max(a); f@mean = avg(a); i@gone = removevalue(a, 3); i@n = len(a);",
                    0x5a8341725db55643),
        wrangleCase("float arrays with ties and signed zeros", kOverDetail,
                    "float a[]; for (int i = 0; i < 20000; i++) {"
                    "  float v = ((i * 7919) % 101 - 50) * 0.25; push(a, i % 3 == 0 ? -v : v); }"
                    "float s[];" ZV_STORE_SORTS
                    "f@sum = sum(a); f@lo = min(a); f@hi = max(a); f@mean = avg(a); i@f = find(a, -0.0);",
                    0x774da1c654f828cf),
        wrangleCase("float arrays with NaNs", kOverDetail,
                    "float a[]; for (int i = 0; i < 20000; i++) {"
                    "  float v = ((i * 7919) % 101 - 50) * 0.5; push(a, i % 97 == 5 ? atof(\"nan\") : v); }"
                    "float s[];" ZV_STORE_SORTS "f@lo = min(a); f@hi = max(a);",
                    0xcd84edf607808409),
        wrangleCase("vector arrays with ties", kOverDetail,
                    "vector a[]; for (int i = 0; i < 20000; i++)"
                    "  push(a, set((i * 13) % 7, (i * 7919) % 5 - 2, i % 3));"
                    "vector s[];" ZV_STORE_SORTS "vector r[] = reverse(a);"
                    "for (int i = 0; i < 20000; i++) setpointattrib(0, \"r\", i, r[i]);"
                    "v@sum = sum(a); i@f = find(a, {3, 1, 2});",
                    0x6bd4852b2aeff276),
        wrangleCase("string arrays sorted, joined and split", kOverDetail,
                    "string a[]; for (int i = 0; i < 20000; i++) push(a, itoa((i * 7919) % 500));"
                    "string s[];" ZV_STORE_SORTS
                    "string j = join(a, \", \"); string parts[] = split(j, \", \");"
                    "i@n = len(parts); s@last = parts[-1]; i@at = find(a, \"499\");"
                    "s@up = toupper(j + \"abc\"); s@low = tolower(\"ABC\" + j);"
                    "s@rep = replace(j, \"1\", \"one\"); s@none = replace(j, \"x\", \"y\");"
                    "s@strip = strip(\" \\t \" + j + \"  \\n\"); s@rev = reverse(j);"
                    "i@less = j < s@rep; i@same = j == join(a, \", \"); i@where = find(j, \"499, 1\");"
                    "i@starts = startswith(j, \"0, 419\"); i@ends = endswith(j, j);",
                    0x9a6cdb01b3ab6148),
        wrangleCase("small searches from every point", kOverPoints,
                    "int n[] = nearpoints(0, @P, 0.05, 10); i@nn = len(n);"
                    "i@n0 = len(n) ? n[0] : -1; i@nl = len(n) ? n[-1] : -1;"
                    "int q[] = pcfind(0, \"P\", @P, 0.06, 12); i@pq = len(q); i@p1 = len(q) > 1 ? q[1] : -1;"
                    "i@near = nearpoint(0, @P + {0.013, 0, 0.007});",
                    0xafcec0a5471e97b0),
        wrangleCase("searches that keep most points", kOverDetail,
                    "int n[] = nearpoints(0, {0.3, 0, 0.2}, 1e9, 20000);"
                    "for (int i = 0; i < len(n); i++) setpointattrib(0, \"rank\", n[i], i);"
                    "int q[] = pcfind(0, \"P\", {-1, 0, 0.5}, 2.5, 15000);"
                    "for (int i = 0; i < len(q); i++) setpointattrib(0, \"pc\", q[i], i);"
                    "i@nn = len(n); i@nq = len(q);",
                    0x9ef40263c78d80e9),
        wrangleCase("topology reads", kOverPoints,
                    "int nb[] = neighbours(0, @ptnum); i@nc = len(nb); i@ns = sum(nb);"
                    "int pp[] = pointprims(0, @ptnum); i@pp = len(pp) ? pp[-1] : -1;"
                    "int pv[] = pointvertices(0, @ptnum); i@pv = len(pv) ? pv[0] : -1;"
                    "i@vp = vertexprim(0, @ptnum * 3); i@cnt = neighbourcount(0, @ptnum);",
                    0x384df3237c90c0b4),
        wrangleCase("a run over vertices", kOverVertices,
                    "i@code = @ptnum * 3 + @primnum; f@u = @vtxnum * 0.5 + vertexprimindex(0, @vtxnum);",
                    0x28501d4c8bbf1521),
        wrangleCase("edits at the detail", kOverDetail,
                    "for (int i = 0; i < 20000; i++) {"
                    "  int p = addpoint(0, set(i * 0.01, 1, 0)); setpointattrib(0, \"w\", p, i); }"
                    "for (int i = 0; i < 3000; i++) {"
                    "  int q = addprim(0, \"poly\", i, i + 1, i + 2); setprimattrib(0, \"k\", q, i); }"
                    "for (int i = 0; i < 22500; i += 7) removepoint(0, i);"
                    "for (int i = 0; i < 20000; i += 3) setpointgroup(0, \"g\", i, 1);",
                    0x0f5500af08ff3efb),
        wrangleCase("edits per point", kOverPoints,
                    "if (@ptnum % 5 == 0) { int p = addpoint(0, @P + {0, 1, 0}); addprim(0, \"polyline\", "
                    "@ptnum, p); }"
                    "if (@ptnum % 11 == 0) removepoint(0, @ptnum);"
                    "setpointgroup(0, \"g\", @ptnum, @ptnum % 3 == 0); s@name = itoa(@ptnum % 17);"
                    "setpointattrib(0, \"m\", (@ptnum * 7) % @numpt, @ptnum, \"max\");",
                    0x2ceb270fcdec3b89),
    };
    // A reference is enough, since the static table lives until the program ends.
    return table;
}

#undef ZV_STORE_SORTS

// A digest shows that some output bit changed, but not which one. The labels tell the cases apart,
// and each case keeps to one family of functions, which narrows down the place to look. Edits that
// are meant to alter results need new digests in the table.
TEST(AttribWrangleDigest, CasesMatchPinnedDigests) {
    // The input builder is passed as a function, not as a finished detail, so the helper itself
    // can produce the grid that the snippets run on.
    sop_test::expectDigests<AttribWrangle>(wrangleCases(), buildWrangleInput, 7, "attribwrangle1");
}

}  // namespace
}  // namespace zv
