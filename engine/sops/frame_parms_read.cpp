/*
 * Turns a node's parameter values into curve-frame settings: menu numbers clamped to their tables,
 * degrees converted to radians, and attribute names resolved to attributes of the given detail.
 * Reader wraps the parameter lookups, and readFrameParms makes one pass over them. Order matters
 * within that pass: the increments come before the attribute lookups that test them, and the up
 * vector comes before the end up vector that may copy it.
 */
#include "sops/frame_parms_read.h"

#include <algorithm>
#include <cstdint>

#include "nodes/params/parm_reads.h"

namespace zv::frame {

namespace {

constexpr double kD2R = 3.14159265358979323846 / 180.0;

class Reader {
public:
    explicit Reader(const NodeBase& node) : list_(node.parms()) {}

    int64_t integer(const char* name) const { return params::readInt(list_, name); }
    bool toggle(const char* name) const { return integer(name) != 0; }
    // Narrowed to single precision, as the parameters store it.
    double real(const char* name, int32_t i = 0) const {
        return static_cast<double>(params::readSingle(list_, name, i));
    }
    math::Vec3d vector(const char* name) const { return {real(name, 0), real(name, 1), real(name, 2)}; }
    const TrackedString& text(const char* name) const { return params::readText(list_, name); }

private:
    const params::ParmsList& list_;
};

// Clamps in 64 bits before narrowing, so a huge stored value lands on hi instead of wrapping:
// 4294967297 with range 0 to 4 gives 4, not 1.
int32_t clampInt(int64_t v, int32_t lo, int32_t hi) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

// Axis numbers in rotation order, one row per kRotateOrderMenu entry, with 0 for x, 1 for y and 2
// for z.
constexpr int32_t kRotateOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

constexpr int32_t kUpNormal = 0;
constexpr int32_t kUpAttrib = 4;
constexpr int32_t kUpCustom = 5;

}  // namespace

void readFrameParms(const NodeBase& node, const geo::Detail& d, FrameParms& p) {
    const Reader r(node);
    p.tangentType = clampInt(r.integer("tangenttype"), 0, 4);
    p.extrapolateEndTangents = r.toggle("extrapolateendtangents");
    p.transformByAttribs = r.toggle("transformbyattribs");
    const int32_t order = clampInt(r.integer("rOrd"), 0, 5);
    std::copy(kRotateOrders[order], kRotateOrders[order] + 3, p.rotateOrder);
    const bool applyPitch = r.toggle("applypitch");
    const bool applyYaw = r.toggle("applyyaw");
    const bool applyRoll = r.toggle("applyroll");
    p.pitch = applyPitch ? r.real("pitch") * kD2R : 0.0;
    p.yaw = applyYaw ? r.real("yaw") * kD2R : 0.0;
    p.roll = applyRoll ? r.real("roll") * kD2R : 0.0;
    p.incPitch = applyPitch ? r.real("incpitch") * kD2R : 0.0;
    p.incYaw = applyYaw ? r.real("incyaw") * kD2R : 0.0;
    // Each full twist adds 360 degrees before conversion: incroll 10 with fulltwists 2 gives 730
    // degrees, about 12.74 radians. With roll off, the twists drop out as well.
    p.incRoll =
        applyRoll ? (r.real("incroll") + 360.0 * static_cast<double>(r.integer("fulltwists"))) * kD2R : 0.0;

    const char* perNames[3] = {"pitchper", "yawper", "rollper"};
    const char* attribNames[3] = {"pitchattrib", "yawattrib", "rollattrib"};
    const double increments[3] = {p.incPitch, p.incYaw, p.incRoll};
    for (int i = 0; i < 3; ++i) {
        p.rotatePer[i] = clampInt(r.integer(perNames[i]), 0, 4);
        // Skipped axes keep the attribute fields the caller passed in, since nothing below runs
        // for them.
        if (p.rotatePer[i] != kPerAttrib || increments[i] == 0.0) {
            continue;
        }
        int32_t owner = p.rotateAttribOwner[i];
        const geo::Attribute* a = findRotateAttrib(d, r.text(attribNames[i]).c_str(), owner);
        p.rotateAttrib[i] = a;
        if (a != nullptr) {
            p.rotateAttribOwner[i] = owner;
        }
        p.hasRotateAttrib[i] = a != nullptr;
        p.rotateAttribPerPoint[i] =
            a != nullptr && (owner == static_cast<int32_t>(geo::AttributeOwner::Point) ||
                             owner == static_cast<int32_t>(geo::AttributeOwner::Vertex));
    }

    const int64_t t = r.integer("upvectortype");
    const int32_t upType = t <= 0 ? kUpNormal : (t > kUpCustom ? kUpCustom : static_cast<int32_t>(t));
    // Indexed by upType 0 to 3. Row 0, for the curve normal, is y, the same vector as row 2;
    // upIsCurveNormal tells the two apart.
    static constexpr math::Vec3d kAxes[4] = {{0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (upType == kUpCustom) {
        p.upVector = r.vector("upvector");
    } else if (upType == kUpAttrib) {
        p.upVector = {0, 1, 0};
        bool found = false;
        p.upVectorAttrib = bindUpAttrib(d, r.text("upvectorattrib").c_str(), p.upVector, found);
    } else {
        p.upVector = kAxes[upType];
    }
    p.upIsCurveNormal = upType == kUpNormal;
    p.upVectorAtStart = r.toggle("upvectoratstart");
    p.continuousClosed = r.toggle("continuousclosed");
    if (p.upVectorAtStart && r.toggle("useendupvector")) {
        p.useEndUpVector = true;
        if (upType == kUpCustom) {
            p.endUpVector = r.vector("endupvector");
        } else if (upType == kUpAttrib) {
            p.endUpVector = {0, 1, 0};
            bool found = false;
            p.endUpVectorAttrib = bindUpAttrib(d, r.text("endupvectorattrib").c_str(), p.endUpVector, found);
            // Without its attribute the end vector is switched off instead of falling back to the
            // y axis set above.
            if (!found) {
                p.useEndUpVector = false;
            }
        } else {
            p.endUpVector = p.upVector;
        }
    }
}

}  // namespace zv::frame
