/*
 * Turns a requested type name into the factories that can make such a node. The name is
 * lower-cased, loses a level prefix, passes through the alias table and is then looked up in the
 * type table once for each level the prefix still allows. Both tables are constant and live as
 * long as the program, so the row pointers handed out stay valid and the lookups need no lock.
 */
#include "session/operator_catalog.h"

#include <cctype>

#include "nodes/object_factories.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr OperatorLevel kObj = OperatorLevel::Object;
constexpr OperatorLevel kSop = OperatorLevel::Sop;

// A row with a null factory is a type whose class is not built into the
// engine; it is refused like a name outside the table.
const OperatorType kTypes[] = {
    {"geo", kObj, &makeGeoObject},
    {"cam", kObj, &makeObjCamera},
    {"null", kObj, &makeObjNull},
    {"hlight", kObj, &makeObjLight},

    {"add", kSop, &makeAdd},
    {"attribblur", kSop, &makeAttribBlur},
    {"attribcreate", kSop, &makeAttribCreate},
    {"attribdelete", kSop, &makeAttribDelete},
    {"attribpromote", kSop, &makeAttribPromote},
    {"attribrandomize", kSop, &makeAttribRandomize},
    {"attribtransfer", kSop, &makeAttribTransfer},
    {"attribwrangle", kSop, &makeAttribWrangle},
    {"bend", kSop, &makeBend},
    {"blast", kSop, &makeBlast},
    {"boolean", kSop, &makeBoolean},
    {"box", kSop, &makeBox},
    {"carve", kSop, &makeCarve},
    {"chain", kSop, &makeChain},
    {"circle", kSop, &makeCircle},
    {"clip", kSop, &makeClip},
    {"color", kSop, &makeColor},
    {"color_gradient", kSop, &makeColorGradient},
    {"connectivity", kSop, &makeConnectivity},
    {"convertmeta", kSop, &makeConvertMeta},
    {"copytopoints", kSop, &makeCopyToPoints},
    {"copyxform", kSop, &makeCopyXform},
    {"dissolve", kSop, &makeDissolve},
    {"distancealonggeometry", kSop, &makeDistanceAlongGeometry},
    {"file", kSop, &makeFile},
    {"fit", kSop, &makeFit},
    {"fuse", kSop, &makeFuse},
    {"grid", kSop, &makeGrid},
    {"groupcreate", kSop, &makeGroupCreate},
    {"groupdelete", kSop, &makeGroupDelete},
    {"grouprange", kSop, &makeGroupRange},
    {"hole", kSop, &makeHole},
    {"join", kSop, &makeJoin},
    {"maps_baker", kSop, &makeMapsBaker},
    {"matchsize", kSop, &makeMatchSize},
    {"measure", kSop, &makeMeasure},
    {"merge", kSop, &makeMerge},
    {"metaball", kSop, &makeMetaball},
    {"mountain", kSop, &makeMountain},
    {"normal", kSop, &makeNormal},
    {"null", kSop, &makeNull},
    {"object_merge", kSop, &makeObjectMerge},
    {"orientalongcurve", kSop, &makeOrientAlongCurve},
    {"output", kSop, &makeOutput},
    {"pathdeform", kSop, &makePathDeform},
    {"peak", kSop, &makePeak},
    {"pointsfromvolume", kSop, &makePointsFromVolume},
    {"polybevel", kSop, &makePolyBevel},
    {"polyextrude", kSop, &makePolyExtrude},
    {"polyreduce", kSop, &makePolyReduce},
    {"polywire", kSop, &makePolyWire},
    {"ray", kSop, &makeRay},
    {"remesh", kSop, &makeRemesh},
    {"resample", kSop, &makeResample},
    {"reverse", kSop, &makeReverse},
    {"revolve", kSop, &makeRevolve},
    {"scatter", kSop, &makeScatter},
    {"skin", kSop, &makeSkin},
    {"smooth", kSop, &makeSmooth},
    {"sphere", kSop, &makeSphere},
    {"splitpoints", kSop, &makeSplitPoints},
    {"subdivide", kSop, &makeSubdivide},
    {"subnet", kSop, &makeSopSubnet},
    {"sweep", kSop, &makeSweep},
    {"switch", kSop, &makeSwitch},
    {"texture", kSop, &makeTexture},
    {"thicken", kSop, &makeThicken},
    {"torus", kSop, &makeTorus},
    {"toy", kSop, &makeToy},
    {"tube", kSop, &makeTube},
    {"voronoifracture", kSop, &makeVoronoiFracture},
    {"xform", kSop, &makeXform},
};

// Maps one complete spelling, as it stands after lower-casing and prefix removal, to a name in
// kTypes.
struct Alias {
    const char* alias;
    const char* type;
};

// Nothing strips a namespace or version by rule, so each accepted spelling needs its own row:
// "remesh::2.0" becomes "remesh", but "remesh::1.0" stays as it is and finds no type. Aliases must
// be in lower case, because the text they are compared with already is.
const Alias kAliases[] = {
    {"obj", "geo"},
    {"camera", "cam"},
    {"light", "hlight"},
    {"hlight::2.0", "hlight"},
    {"attributewrangle", "attribwrangle"},
    {"ext::color_gradient", "color_gradient"},
    {"dissolve::2.0", "dissolve"},
    {"ext::maps_baker", "maps_baker"},
    {"ext::maps_baker::5.0", "maps_baker"},
    {"objectmerge", "object_merge"},
    {"polyreduce::2.0", "polyreduce"},
    {"remesh::2.0", "remesh"},
    {"smooth::2.0", "smooth"},
    {"network", "subnet"},
    {"ext::thicken", "thicken"},
    {"ext::thicken::1.1", "thicken"},
};

constexpr std::string_view kObjectPrefix = "object/";
constexpr std::string_view kSopPrefix = "sop/";

}  // namespace

std::span<const OperatorType> operatorTypes() {
    return kTypes;
}

// The level is part of the search because a name may occur at both: "null" has an object row and a
// geometry operator row with different factories. The comparison is exact and knows no aliases, so
// names from outside should go through normaliseTypeName first.
const OperatorType* findOperatorType(std::string_view name, OperatorLevel level) {
    for (const OperatorType& type : kTypes) {
        if (type.level == level && type.factory && name == type.name) {
            return &type;
        }
    }
    return nullptr;
}

// For example, "Sop/Ext::Thicken::1.1" is lower-cased, loses "sop/", and the alias table turns
// "ext::thicken::1.1" into "thicken"; only sop is then set. An unknown name is no error here: both
// pointers stay null and text keeps the normalised spelling.
NormalisedType normaliseTypeName(std::string_view typeName) {
    NormalisedType result;
    TrackedString text(typeName);
    for (char& c : text) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char can hold for bytes above 127.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }

    bool objectOnly = false;
    bool sopOnly = false;
    // At most one prefix is removed, so "object/sop/box" leaves "sop/box", which matches no row.
    if (text.size() >= kObjectPrefix.size() && text.starts_with(kObjectPrefix)) {
        text.erase(0, kObjectPrefix.size());
        objectOnly = true;
    } else if (text.size() >= kSopPrefix.size() && text.starts_with(kSopPrefix)) {
        text.erase(0, kSopPrefix.size());
        sopOnly = true;
    }
    // The scan stops at the first match and the result is not mapped again, so an alias has to
    // name a table row directly, not another alias.
    for (const Alias& alias : kAliases) {
        if (text == alias.alias) {
            text = alias.type;
            break;
        }
    }
    // Without a prefix both lookups run: "null" fills both pointers and "box" only sop. With
    // "object/box" the operator lookup is skipped and the object lookup fails, so the type is
    // unknown.
    if (!sopOnly) {
        result.object = findOperatorType(text, OperatorLevel::Object);
    }
    if (!objectOnly) {
        result.sop = findOperatorType(text, OperatorLevel::Sop);
    }
    // Moved only after both lookups have read it; the pointers found refer to kTypes, not to this
    // text.
    result.text = std::move(text);
    return result;
}

}  // namespace zv
