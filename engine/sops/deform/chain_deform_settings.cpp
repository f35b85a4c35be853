/*
 * Translates the chain's parameters into the settings struct that the path deformation takes.
 * Numbers and text are stored in the struct, while the taper, rotation and soften ramps are parsed
 * into the caller's ChainDeformRamps and reached from the struct by reference. The caller
 * therefore has to keep both together until the deformation has run.
 */
#include "sops/deform/chain_deform_settings.h"

#include <algorithm>

#include "nodes/params/parm_reads.h"
#include "sops/deform/curve_deform_reads.h"

namespace zv::sops::deform {

namespace pd = geo::pathdeform;

pd::PathDeformSettings chainDeformSettings(const params::ParmsList& chain, bool rigidByPiece,
                                           ChainDeformRamps& ramps) {
    using sops::deform::readAlongCurve;
    using sops::deform::readCurveValue;
    pd::PathDeformSettings s;
    s.usePiece = true;
    // The geometry and the curves get the same attribute name, so copies and curves are paired on
    // one number. Copying it from s.pieceAttrib below keeps the two from drifting apart.
    s.pieceAttrib = "__curve_num_chain";
    s.curves.usePiece = true;
    s.curves.pieceAttrib = s.pieceAttrib;
    s.ranges.endUnit = params::readInt(chain, "maplengthunit");
    s.ranges.posEnd = readCurveValue(chain, "endpos", "endposoverride", "endposattrib");
    s.ranges.offsetUnit = params::readInt(chain, "posoffsetunit");
    s.ranges.posOffset = readCurveValue(chain, "posoffset", "posoffsetoverride", "posoffsetattrib");

    s.taper = readAlongCurve(chain, "taper_enable", "taper_factor", "taper_enableramp", "taper_ramp",
                             "taper_attribscale", "taper_curveattrib", ramps.taper);
    s.rotate = readAlongCurve(chain, "rotate_enable", "rotate_angle", "rotate_enableramp", "rotate_ramp",
                              "rotate_attribscale", "rotate_curveattrib", ramps.rotate);
    pd::RigidSettings& rigid = s.rigid;
    rigid.method = rigidByPiece ? pd::kRigidByPieceAttribute : pd::kRigidByGroup;
    rigid.group = "__rigid_group";
    rigid.soften = params::readToggle(chain, "soften_enable");
    rigid.softenRadius = params::readSingle(chain, "soften_radius");
    // With either toggle off the ramp is not parsed, and rigid.softenFalloff keeps the value it
    // has in a fresh settings object.
    if (rigid.soften && params::readToggle(chain, "soften_enableramp")) {
        ramps.softenFalloff = params::Ramp::fromParms(chain, "soften_fallofframp");
        rigid.softenFalloff = [&falloff = ramps.softenFalloff](double t) {
            return falloff.lookup(t);
        };
    }
    rigid.allowStretch = params::readToggle(chain, "rigid_allowstretch");
    rigid.mask = params::readToggle(chain, "rigid_enablemask");
    rigid.baseMask = params::readSingle(chain, "rigid_basemask");
    rigid.maskByAttrib = params::readInt(chain, "rigid_maskattribscale") == 1;
    rigid.maskAttrib = params::readText(chain, "rigid_maskgeoattrib");
    // The bounds are the first and last values of kCurveUpMenu, so a stored 7 reads as 4 and a
    // stored -1 as 0.
    s.curves.controlUp = std::clamp<int64_t>(params::readInt(chain, "curve_controlup"), 0, 4);
    s.curves.orientPointAttribs = params::readToggle(chain, "curve_orientpointattribs");
    s.curves.customUp = params::readVector(chain, "curve_upcustom");
    s.curves.blendStrength = 10;
    s.curves.blendIterations = 100;
    return s;
}

}  // namespace zv::sops::deform
