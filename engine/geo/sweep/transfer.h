#pragma once
// Carrying the attributes of the cross sections and the backbones onto the
// swept surface along the samples, float values blended and transformed by
// the frame of their row.
#include <cstdint>
#include <string_view>

#include "core/attribute.h"
#include "core/detail.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

// How a float value follows its row's frame.
enum class XKind : int32_t {
    None = 0,
    Point = 1,
    Normal = 2,
    Vector = 3,
    Quaternion = 4,
    Matrix3 = 5,
    Matrix4 = 6
};

// From the source's storage, tuple size and type info; None without rows.
XKind xkindOf(const Attribute& a, bool rows);

// The output attribute of that name and owner shaped like source (point "P"
// is the output's own), holding references to source's strings.
Attribute* matchOutputAttribute(Detail& out, AttributeOwner owner, std::string_view name,
                                const Attribute& source);

// The pair lists of the attributes whose names match the patterns, owner
// by owner (vertex, point, primitive, detail); detail values are copied at
// once. What the cross sections bring wins over the backbones. Texture
// tuples of both inputs with one name, and a "uv" while computeUvs is set,
// become texture-coordinate sources instead; overrideUvs leaves the
// inputs' "uv" out.
void pairAttributes(Detail& out, const Settings& s, std::string_view crossPattern,
                    std::string_view backbonePattern, bool computeUvs, bool overrideUvs, Scratch& scratch);

// Three float or double components marked as texture coordinates.
bool isTextureTuple(const Attribute& a);

// The group pair lists: groups whose names match the patterns, with the
// output's group of that name or a new one; internal groups and invalid
// names are left out, and the cross sections' groups win.
void pairGroups(Detail& out, const Settings& s, std::string_view crossPattern,
                std::string_view backbonePattern, Scratch& scratch);

// Memberships from the samples and the backbone tables, on the calling
// thread.
void transferGroups(Detail& out, const Scratch& scratch, const Settings& s);

// Whether a pair needs the rows' normal matrices or quaternions.
bool needsXKind(const Scratch& scratch, XKind kind, bool rows);

// Point, vertex and primitive values from the cross-section samples.
void transferCrossAttributes(Detail& out, const Scratch& scratch, const Settings& s);

// Point, vertex and primitive values from the backbones.
void transferBackboneAttributes(Detail& out, const Scratch& scratch, const Settings& s);

}  // namespace zv::geo::sweep
