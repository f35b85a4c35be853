#include "sops/deform/chain_deform_settings.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "nodes/params/parm_reads.h"

namespace zv {

namespace {

constexpr const char* kRamps[] = {"taper_ramp", "rotate_ramp", "soften_fallofframp"};

// Values read from the chain and written to the same or another name of the
// deformer, each with the write of its kind.
class Transfer {
public:
    Transfer(const params::ParmsList& chain, InternalNode<PathDeform>& deformer)
        : chain_(chain), deformer_(deformer) {}

    void toggle(const char* to, const char* from) {
        deformer_.setToggle(to, 0, params::readToggle(read(from)));
    }
    void toggle(const char* name) { toggle(name, name); }
    void number(const char* to, const char* from, int32_t c = 0) {
        deformer_.setFloat(to, c, params::readSingle(read(from), c));
    }
    void number(const char* name) { number(name, name); }
    void integer(const char* to, const char* from) {
        deformer_.setNumeric(to, 0, static_cast<double>(params::readInt(read(from))));
    }
    void integer(const char* name) { integer(name, name); }
    void text(const char* to, const char* from) {
        deformer_.setString(to, 0, params::readText(read(from)).c_str());
    }
    void text(const char* name) { text(name, name); }

    // The deformer's ramp gets exactly the chain's keys, key by key.
    void ramp(const char* name) {
        const int64_t count = std::clamp<int64_t>(params::readInt(read(name)), 0, params::kMaxInstanceCount);
        deformer_.setInstanceCount(name, static_cast<int32_t>(count));
        for (int64_t k = 1; k <= count; ++k) {
            const std::string key = name + std::to_string(k);
            number((key + "pos").c_str());
            number((key + "value").c_str());
            integer((key + "interp").c_str());
        }
    }

    // Components 1 and 2 are read only when the chain's parameter has them.
    void vector(const char* name) {
        const params::Parm* source = read(name);
        const int32_t size = source ? source->size : 0;
        for (int32_t c = 0; c < 3; ++c) {
            if (c == 0 || c < size) {
                number(name, name, c);
            }
        }
    }

private:
    const params::Parm* read(const char* name) const { return chain_.findParm(name); }

    const params::ParmsList& chain_;
    InternalNode<PathDeform>& deformer_;
};

}  // namespace

void writePlacementSettings(const params::ParmsList& chain, InternalNode<PathDeform>& deformer) {
    Transfer t(chain, deformer);
    deformer.setToggle("usepiece", 0, true);
    deformer.setString("pieceattrib", 0, "__curve_num_chain");
    t.integer("curve_endunit", "maplengthunit");
    t.number("curve_posend", "endpos");
    t.toggle("curve_posendoverride", "endposoverride");
    t.text("curve_posendattrib", "endposattrib");
    t.integer("curve_posoffsetunit", "posoffsetunit");
    t.number("curve_posoffset", "posoffset");
    t.toggle("curve_posoffsetoverride", "posoffsetoverride");
    t.text("curve_posoffsetattrib", "posoffsetattrib");
}

void copyDeformSettings(const params::ParmsList& chain, InternalNode<PathDeform>& deformer,
                        bool rigidByPiece) {
    Transfer t(chain, deformer);
    t.toggle("taper_enable");
    t.number("taper_factor");
    t.integer("taper_attribscale");
    t.text("taper_curveattrib");
    t.toggle("taper_enableramp");
    t.toggle("rotate_enable");
    t.number("rotate_angle");
    t.integer("rotate_attribscale");
    t.text("rotate_curveattrib");
    t.toggle("rotate_enableramp");
    for (const char* name : kRamps) {
        t.ramp(name);
    }
    deformer.setNumeric("rigid_method", 0, rigidByPiece ? 2.0 : 0.0);
    deformer.setString("rigid_group", 0, "__rigid_group");
    t.toggle("soften_enable");
    t.integer("soften_metric");
    t.number("soften_radius");
    t.toggle("soften_enableramp");
    t.toggle("rigid_allowstretch");
    t.toggle("rigid_enablemask");
    t.number("rigid_basemask");
    t.integer("rigid_maskattribscale");
    t.text("rigid_maskgeoattrib");
    t.integer("curve_controlup");
    t.toggle("curve_orientpointattribs");
    t.vector("curve_upcustom");
    deformer.setFloat("tangentblendstrength", 0, 10.0);
    deformer.setNumeric("tangentblenditer", 0, 100.0);
}

}  // namespace zv
