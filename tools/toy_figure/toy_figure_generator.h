/*
 * Computes the figure's geometry from fixed formulas and turns it into C++ source text, without
 * touching the disk. buildLevel asks detail::buildMesh for a mesh with an exact number of points,
 * stretches it to the box and rounds it to integers; generateFiles then prints the finished
 * levels. The pieces are appended one after another to a single Mesh, so each takes its first
 * point index from the mesh's current size and settles the winding of its own triangles before the
 * next is added.
 */
#pragma once

// The toy figure: a small standing doll made of seven closed pieces (body,
// head, two arms, two feet and a ring floating above the head), built as
// lattices at three levels of detail, quantized, and written as the
// engine's constant tables. Standard C++ only, so that the generator and
// the tests that rerun it need nothing of the engine.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace toy_figure {

using Vec = std::array<double, 3>;

// The box the figure is fitted into: it stands on y = 0.
inline constexpr Vec kBoxMin = {-0.641961217, 0.0, -0.256975442};
inline constexpr Vec kBoxMax = {0.262406826, 1.053982097, 0.321968218};

// Palette indices by part of the figure.
enum Colour : uint8_t {
    kSkin = 0,
    kHair = 1,
    kShoe = 2,
    kBelly = 3,
    kBelt = 4,
    kEye = 5,
    kGlove = 6,
    kCheek = 7,
    kMouth = 8,
    kRing = 9,
    kSole = 10,
    kSleeve = 11,
    kBuckle = 12,
};

// positions and normals hold three values per point, corners three point indices per triangle,
// colours one palette index per triangle. A position is read back per axis as origin + step *
// stored value.
struct Level {
    const char* name;
    int32_t points = 0;
    int32_t triangles = 0;
    float origin[3] = {0, 0, 0};
    float step[3] = {0, 0, 0};
    std::vector<uint16_t> positions;
    std::vector<int16_t> normals;
    // 16 bits per index limit a level to 65536 points.
    std::vector<uint16_t> corners;
    std::vector<uint8_t> colours;
};

namespace detail {

// colours runs parallel to triangles, one entry each; whoever adds a triangle must add its colour
// in the same step.
struct Mesh {
    std::vector<Vec> positions;
    std::vector<Vec> normals;
    std::vector<std::array<int32_t, 3>> triangles;
    std::vector<uint8_t> colours;
};

// Where a triangle lies on its piece's lattice: u runs 0 .. 1 from the first
// lattice row to the last, v 0 .. 1 around.
using Paint = uint8_t (*)(double u, double v);

// The length must not be zero, or the components become NaN.
Vec normalised(const Vec& v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

// Rotation about z by `angle` radians.
Vec rotateZ(const Vec& v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {v[0] * c - v[1] * s, v[0] * s + v[1] * c, v[2]};
}

// tilt is in radians about z and turns the piece around its own centre, because the centre is
// added after the rotation.
struct Ellipsoid {
    Vec centre;
    Vec radii;
    double tilt;
    Paint paint;
};

// major is the distance from the axis to the middle of the tube, minor the tube's radius. For this
// piece paint gets u around the tube and v around the axis.
struct Ring {
    Vec centre;
    double major, minor;
    Paint paint;
};

// Triangles [first, end) of one closed piece turned, where needed, to run
// clockwise seen from outside: (b - a) x (c - a) points inwards, so the
// signed volume sum of a . (b x c) is negative.
void windClockwise(Mesh& m, std::size_t first) {
    // Six times the signed volume, of which only the sign matters. For a closed surface the sum
    // does not depend on where the origin lies, so pieces away from it work too. Corners (1,0,0),
    // (0,1,0), (0,0,1) add +1, and -1 once two of them are swapped.
    double volume = 0;
    for (std::size_t t = first; t < m.triangles.size(); ++t) {
        const Vec& a = m.positions[m.triangles[t][0]];
        const Vec& b = m.positions[m.triangles[t][1]];
        const Vec& c = m.positions[m.triangles[t][2]];
        volume += a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
                  a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    // One decision for the whole piece, so its triangles must already agree with each other in
    // direction. Swapping corners leaves the order of the triangles, and with it their colours,
    // untouched.
    if (volume > 0) {
        for (std::size_t t = first; t < m.triangles.size(); ++t) {
            std::swap(m.triangles[t][1], m.triangles[t][2]);
        }
    }
}

// A latitude-longitude ellipsoid: a pole, rows rings of cols points, a pole.
void addEllipsoid(Mesh& m, const Ellipsoid& e, int32_t rows, int32_t cols) {
    // Taken before any point is added, so that this piece's indices follow those of the pieces
    // before it.
    const auto base = static_cast<int32_t>(m.positions.size());
    const std::size_t firstTriangle = m.triangles.size();
    auto add = [&](double theta, double phi) {
        const Vec d = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
        const Vec p = rotateZ({d[0] * e.radii[0], d[1] * e.radii[1], d[2] * e.radii[2]}, e.tilt);
        m.positions.push_back({p[0] + e.centre[0], p[1] + e.centre[1], p[2] + e.centre[2]});
        // The normal of an ellipsoid is the direction divided by the radii, not multiplied as for
        // the position: with radii 2 and 1, the direction (1, 1) gives a normal along (0.5, 1),
        // leaning towards the short axis. It turns with the tilt but takes no centre.
        m.normals.push_back(
            normalised(rotateZ({d[0] / e.radii[0], d[1] / e.radii[1], d[2] / e.radii[2]}, e.tilt)));
    };
    // Each pole is a single point, which makes rows * cols + 2 points in all; buildMesh counts on
    // that sum.
    add(0, 0);
    for (int32_t i = 1; i <= rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) {
            // Dividing by rows + 1 keeps the rings off the poles: three rows lie at 45, 90 and 135
            // degrees.
            add(std::numbers::pi * i / (rows + 1), 2 * std::numbers::pi * j / cols);
        }
    }
    add(std::numbers::pi, 0);
    const int32_t top = base;
    // With 3 rows of 4 columns the rings take base + 1 to base + 12 and the bottom pole base + 13.
    const int32_t bottom = base + rows * cols + 1;
    // Rows count from 1. The remainder closes the seam: column cols is column 0 again, so no
    // points are doubled there.
    auto at = [&](int32_t i, int32_t j) {
        return base + 1 + (i - 1) * cols + (j % cols);
    };
    auto tri = [&](int32_t a, int32_t b, int32_t c, double u, double v) {
        m.triangles.push_back({a, b, c});
        m.colours.push_back(e.paint(u, v));
    };
    const double du = 1.0 / (rows + 1);
    for (int32_t j = 0; j < cols; ++j) {
        const double v = (j + 0.5) / cols;
        tri(top, at(1, j), at(1, j + 1), du / 2, v);
        // rows rings have rows - 1 bands between them. Both triangles of a quad get the same u and
        // v, hence the same colour; with the two fans this makes 2 * rows * cols triangles.
        for (int32_t i = 1; i < rows; ++i) {
            const double u = (i + 0.5) * du;
            tri(at(i, j), at(i + 1, j), at(i + 1, j + 1), u, v);
            tri(at(i, j), at(i + 1, j + 1), at(i, j + 1), u, v);
        }
        // The fan at the bottom pole is painted at the middle of the last band, as the top fan is
        // at the middle of the first.
        tri(at(rows, j), bottom, at(rows, j + 1), 1 - du / 2, v);
    }
    windClockwise(m, firstTriangle);
}

// A ring around the y axis: around points around the axis, across points
// around the tube.
void addRing(Mesh& m, const Ring& r, int32_t around, int32_t across) {
    const auto base = static_cast<int32_t>(m.positions.size());
    const std::size_t firstTriangle = m.triangles.size();
    for (int32_t i = 0; i < around; ++i) {
        const double phi = 2 * std::numbers::pi * i / around;
        for (int32_t j = 0; j < across; ++j) {
            const double theta = 2 * std::numbers::pi * j / across;
            // Distance from the y axis. minor has to stay below major for the hole to remain open;
            // the figure's 0.12 and 0.04 give 0.08 to 0.16.
            const double rho = r.major + r.minor * std::cos(theta);
            m.positions.push_back({r.centre[0] + rho * std::cos(phi), r.centre[1] + r.minor * std::sin(theta),
                                   r.centre[2] + rho * std::sin(phi)});
            // Already of length 1, since the squares of the sines and cosines add up to 1.
            m.normals.push_back(
                {std::cos(theta) * std::cos(phi), std::sin(theta), std::cos(theta) * std::sin(phi)});
        }
    }
    // Both directions wrap, as a ring has no poles: around * across points and twice as many
    // triangles.
    auto at = [&](int32_t i, int32_t j) {
        return base + (i % around) * across + (j % across);
    };
    for (int32_t i = 0; i < around; ++i) {
        for (int32_t j = 0; j < across; ++j) {
            const double u = (j + 0.5) / across, v = (i + 0.5) / around;
            m.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            m.colours.push_back(r.paint(u, v));
            m.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            m.colours.push_back(r.paint(u, v));
        }
    }
    windClockwise(m, firstTriangle);
}

// Angles around an ellipsoid: v = 0.25 faces +z (the front).
bool near(double value, double centre, double halfWidth) {
    return std::fabs(value - centre) <= halfWidth;
}

// u is the angle from the top as a share of 180 degrees. The belt covers 0.585 to 0.655 all the
// way around, the buckle its part with v from 0.21 to 0.29, and the belly ends above it at 0.58.
uint8_t paintBody(double u, double v) {
    if (near(u, 0.62, 0.035)) {
        return near(v, 0.25, 0.04) ? kBuckle : kBelt;
    }
    if (near(u, 0.42, 0.16) && near(v, 0.25, 0.09)) {
        return kBelly;
    }
    return kSkin;
}

// The eyes and the cheeks lie in pairs at equal distances from v = 0.25, so the face is symmetric.
// Hair reaches 0.22 * 180 = 39.6 degrees down from the top.
uint8_t paintHead(double u, double v) {
    if (u < 0.22) {
        return kHair;
    }
    if (near(u, 0.45, 0.06) && (near(v, 0.21, 0.03) || near(v, 0.29, 0.03))) {
        return kEye;
    }
    if (near(u, 0.58, 0.05) && (near(v, 0.15, 0.03) || near(v, 0.35, 0.03))) {
        return kCheek;
    }
    if (near(u, 0.68, 0.04) && near(v, 0.25, 0.05)) {
        return kMouth;
    }
    return kSkin;
}

uint8_t paintLeftArm(double u, double v) {
    (void)u;
    // Arms lie along x: the rows run from the shoulder's far side round.
    return v < 0.12 || v > 0.88 ? kGlove : kSleeve;
}

// Sleeve for v from 0.12 to 0.88; the glove is the remaining strip on both sides of the seam.
uint8_t paintRightArm(double u, double v) {
    (void)u;
    return near(v, 0.5, 0.38) ? kSleeve : kGlove;
}

// u above 0.8 is the cap around the bottom pole, so the sole faces the ground.
uint8_t paintFoot(double u, double v) {
    (void)v;
    return u > 0.8 ? kSole : kShoe;
}

uint8_t paintRing(double, double) {
    return kRing;
}

// Sphere lattice of about `target` points: rows rings of cols ≈ 2 rows.
std::array<int32_t, 2> sphereLattice(int32_t target) {
    // target must be at least 3, or rows becomes 0 and the next line divides by it. Rounding makes
    // the result only approximate: 7040 gives 59 rows of 119, which is 7023 points with the poles,
    // so callers must count what they really get.
    const auto rows = static_cast<int32_t>(std::lround(std::sqrt((target - 2) / 2.0)));
    const auto cols = static_cast<int32_t>(std::lround(static_cast<double>(target - 2) / rows));
    return {rows, cols};
}

Mesh buildMesh(int32_t points) {
    const double tilt = 10 * std::numbers::pi / 180;
    const Ellipsoid body{{-0.19, 0.36, 0.0}, {0.22, 0.27, 0.257}, 0, paintBody};
    const Ellipsoid head{{-0.19, 0.78, 0.0}, {0.17, 0.17, 0.17}, 0, paintHead};
    const Ellipsoid leftArm{{-0.49, 0.52, 0.0}, {0.155, 0.05, 0.05}, -tilt, paintLeftArm};
    const Ellipsoid rightArm{{0.14, 0.50, 0.0}, {0.125, 0.05, 0.05}, tilt, paintRightArm};
    const Ellipsoid leftFoot{{-0.30, 0.06, 0.162}, {0.085, 0.06, 0.16}, 0, paintFoot};
    const Ellipsoid rightFoot{{-0.08, 0.06, 0.162}, {0.085, 0.06, 0.16}, 0, paintFoot};
    const Ring ring{{-0.19, 1.014, 0.0}, 0.12, 0.04, paintRing};

    // In the order of fixed below; the two arrays are read with the same index. The shares add up
    // to 0.49.
    const std::array<double, 5> shares = {0.22, 0.065, 0.055, 0.075, 0.075};
    const Ellipsoid* fixed[5] = {&head, &leftArm, &rightArm, &leftFoot, &rightFoot};
    std::array<std::array<int32_t, 2>, 5> lattices;
    int32_t used = 0;
    for (int i = 0; i < 5; ++i) {
        lattices[i] = sphereLattice(static_cast<int32_t>(points * shares[i]));
        // Counts the rounded lattices rather than the shares, so that the body can make up the
        // difference exactly.
        used += lattices[i][0] * lattices[i][1] + 2;
    }
    // The ring takes about a tenth; the body takes the rest exactly, as rows
    // × cols with cols between 1.5 and 3 times rows.
    const auto across0 = static_cast<int32_t>(std::lround(std::sqrt(points * 0.1 / 3)));
    // Each try changes the ring a little and so the number left for the body, until that number
    // splits into a usable grid. For 32000 points the first try, 33 by 97, leaves 13086, which has
    // no divisor from 66 to 93, so the search goes on.
    for (int32_t across = across0; across < across0 + 64; ++across) {
        const int32_t around = static_cast<int32_t>(std::lround(points * 0.1 / across));
        // The 2 are the body's poles, which lie outside its rows and columns.
        const int32_t rest = points - used - around * across - 2;
        for (int32_t rows = static_cast<int32_t>(std::sqrt(rest / 3.0)); rows * 1.5 * rows <= rest; ++rows) {
            // rows can start at 0 for a small rest, and the remainder would then divide by zero.
            if (rows > 0 && rest % rows == 0) {
                Mesh m;
                addEllipsoid(m, body, rows, rest / rows);
                for (int i = 0; i < 5; ++i) {
                    addEllipsoid(m, *fixed[i], lattices[i][0], lattices[i][1]);
                }
                addRing(m, ring, around, across);
                return m;
            }
        }
    }
    // A new point count can end here, as nothing guarantees that one of the 64 tries divides
    // evenly.
    throw std::runtime_error("no lattice fits the point count");
}

}  // namespace detail

// One level of detail with exactly `points` points.
inline Level buildLevel(const char* name, int32_t points) {
    const detail::Mesh m = detail::buildMesh(points);
    // Measured from the points themselves, not from the radii, since a lattice need not hit the
    // outermost spot of a surface. This way the extreme points land exactly on the faces of the
    // box.
    Vec lo = m.positions[0], hi = m.positions[0];
    for (const Vec& p : m.positions) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    Level level;
    level.name = name;
    level.points = points;
    level.triangles = static_cast<int32_t>(m.triangles.size());
    double scale[3];
    for (int k = 0; k < 3; ++k) {
        // Each axis gets its own factor, so the figure is stretched to the box rather than kept in
        // proportion.
        scale[k] = (kBoxMax[k] - kBoxMin[k]) / (hi[k] - lo[k]);
        level.origin[k] = static_cast<float>(kBoxMin[k]);
        // 65535 steps span the box, so 0 stands for its lower face and 65535 for the upper one.
        level.step[k] = static_cast<float>((kBoxMax[k] - kBoxMin[k]) / 65535.0);
    }
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        Vec n;
        for (int k = 0; k < 3; ++k) {
            const double unit = (m.positions[i][k] - lo[k]) / (hi[k] - lo[k]);
            // unit lies between 0 and 1, so the result fits 16 bits; 0.5 gives 32767.5 and rounds
            // to 32768.
            level.positions.push_back(static_cast<uint16_t>(std::lround(unit * 65535.0)));
            // Positions are multiplied by scale, so normals must be divided by it to stay at right
            // angles to the stretched surface.
            n[k] = m.normals[i][k] / scale[k];
        }
        // The division changed the length; without this step a component could leave -1 to 1 and
        // overflow the 16 bits below.
        n = detail::normalised(n);
        for (int k = 0; k < 3; ++k) {
            level.normals.push_back(static_cast<int16_t>(std::lround(n[k] * 32767.0)));
        }
    }
    for (const auto& t : m.triangles) {
        for (const int32_t c : t) {
            level.corners.push_back(static_cast<uint16_t>(c));
        }
    }
    level.colours = m.colours;
    return level;
}

// The names end up in array names and, in lower case, in file names, so they must be distinct and
// valid in identifiers.
inline std::vector<Level> buildLevels() {
    return {buildLevel("High", 32000), buildLevel("Medium", 12000), buildLevel("Low", 4000)};
}

// path is relative to the repository root; the caller puts the root in front and writes the text.
struct GeneratedFile {
    std::string path;
    std::string text;
};

namespace detail {

constexpr const char* kHeader =
    "// Generated by tools/toy_figure; rerun it instead of editing.\n// clang-format off\n";

template <class T>
void appendArray(std::string& out, const char* type, const std::string& name, const std::vector<T>& values) {
    // A const array at namespace scope is private to its source file unless declared extern first;
    // the level records in another file need to link to it.
    out += "extern const " + std::string(type) + " " + name + "[];\n";
    out += "const " + std::string(type) + " " + name + "[] = {\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        // to_string takes a uint8_t as an int, so colours come out as numbers, not characters.
        out += std::to_string(values[i]);
        // Breaks the line after every 24th value and after the last; C++ allows the comma before
        // the closing brace.
        out += (i + 1) % 24 == 0 || i + 1 == values.size() ? ",\n" : ",";
    }
    out += "};\n";
}

// Nine significant digits are enough to read back the same float. %g prints 0 as "0", and since
// "0f" is no valid literal, a value without point or exponent gets ".0" first.
std::string floatLiteral(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string literal = text;
    if (literal.find_first_of(".e") == std::string::npos) {
        literal += ".0";
    }
    return literal + "f";
}

}  // namespace detail

// The table sources: one file per level and the level records.
inline std::vector<GeneratedFile> generateFiles(const std::vector<Level>& levels) {
    std::vector<GeneratedFile> files;
    // Grows alongside the level files and is added last: first declarations of the arrays, then
    // the records that point to them.
    std::string lods = detail::kHeader;
    lods += "#include \"geo/generators/toy_figure.h\"\n\nnamespace zv::toy {\n\n";
    for (const Level& l : levels) {
        const std::string n = l.name;
        std::string text = detail::kHeader;
        text += "#include <cstdint>\n\nnamespace zv::toy {\n\n";
        detail::appendArray(text, "uint16_t", "k" + n + "Positions", l.positions);
        detail::appendArray(text, "int16_t", "k" + n + "Normals", l.normals);
        detail::appendArray(text, "uint16_t", "k" + n + "Triangles", l.corners);
        detail::appendArray(text, "uint8_t", "k" + n + "Colours", l.colours);
        text += "\n}  // namespace zv::toy\n";
        std::string lower = n;
        // tolower is defined for unsigned char values, hence the parameter type. "High" gives
        // lod_high.cpp.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        files.push_back({"engine/geo/generators/toy_figure/lod_" + lower + ".cpp", text});
        lods += "extern const uint16_t k" + n + "Positions[];\nextern const int16_t k" + n +
                "Normals[];\nextern const uint16_t k" + n + "Triangles[];\nextern const uint8_t k" + n +
                "Colours[];\n";
    }
    // The size is fixed, so levels should hold three entries: a fourth would not compile, and a
    // shorter list would leave zeroed records at the end. Their order becomes the index in kLods.
    lods += "\nconst LodMesh kLods[3] = {\n";
    for (const Level& l : levels) {
        const std::string n = l.name;
        // The values are written by position, without field names, so their order has to follow
        // the members of LodMesh.
        lods += "    {" + std::to_string(l.points) + ", " + std::to_string(l.triangles) + ", {" +
                detail::floatLiteral(l.origin[0]) + ", " + detail::floatLiteral(l.origin[1]) + ", " +
                detail::floatLiteral(l.origin[2]) + "}, {" + detail::floatLiteral(l.step[0]) + ", " +
                detail::floatLiteral(l.step[1]) + ", " + detail::floatLiteral(l.step[2]) + "}, k" + n +
                "Positions, k" + n + "Normals, k" + n + "Triangles, k" + n + "Colours},\n";
    }
    lods += "};\n\n}  // namespace zv::toy\n";
    files.push_back({"engine/geo/generators/toy_figure/lods.cpp", lods});
    return files;
}

}  // namespace toy_figure
