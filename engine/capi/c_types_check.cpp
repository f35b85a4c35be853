// The engine's own types carry the values and layouts of the C API's.
#include <cstddef>

#include "core/type_info.h"
#include "geo/input/input_geo_records.h"
#include "nodes/cook_options.h"
#include "session/console_log.h"
#include "session/node_flags.h"
#include "session/result.h"
#include "session/spare_parm_template.h"
#include "session/status_kinds.h"
#include "session/timeline_options.h"
#include "zorvan.h"

namespace zv::capi {
namespace {

// Compares the engine's constants and record layouts with those of the C header while compiling.
// Nothing here runs or is called from elsewhere: one failed assertion stops the build. The casts
// and byte copies in c_types.h depend on these checks, because they pass numbers and bytes on
// without translating them. Values go through one helper that accepts any pair of enum or integer
// types, while records are compared by size and by the offsets of chosen fields.
template <class Engine, class C>
constexpr bool same(Engine engine, C c) {
    // Scoped enums don't convert to integers by themselves, and the two sides have different
    // types, so both are widened to one signed type first. The sign counts: -1 held as a signed
    // value and 4294967295 held as an unsigned 32-bit one are not the same here.
    return static_cast<int64_t>(engine) == static_cast<int64_t>(c);
}

// Result values.
static_assert(same(Result::Success, ZV_RESULT_SUCCESS));
// toC casts a Result straight to ZV_Result, so these equalities are what make a returned code mean
// the same to the caller. An enumerator added to one side alone doesn't fail the build; it needs a
// line of its own here.
static_assert(same(Result::Failure, ZV_RESULT_FAILURE));
static_assert(same(Result::ExpressionRejected, ZV_RESULT_EXPRESSION_REJECTED));
static_assert(same(Result::InvalidArgument, ZV_RESULT_INVALID_ARGUMENT));
static_assert(same(Result::NoCookedGeometry, ZV_RESULT_NO_COOKED_GEOMETRY));
static_assert(same(Result::InvalidNode, ZV_RESULT_INVALID_NODE));
static_assert(same(Result::WaitTimeout, ZV_RESULT_WAIT_TIMEOUT));
static_assert(same(Result::InvalidSession, ZV_RESULT_INVALID_SESSION));

// Node flags.
static_assert(same(kFlagDisplay, ZV_NODEFLAGS_DISPLAY));
// Each flag is compared only with its C counterpart. That two flags don't share a bit is not
// tested, so a new flag has to be checked against the others by hand.
static_assert(same(kFlagRender, ZV_NODEFLAGS_RENDER));
static_assert(same(kFlagSetGeometry, ZV_NODEFLAGS_SET_GEOMETRY));
static_assert(same(kFlagNetwork, ZV_NODEFLAGS_NETWORK));
static_assert(same(kFlagObjectNetwork, ZV_NODEFLAGS_OBJECT_NETWORK));
static_assert(same(kFlagCamera, ZV_NODEFLAGS_CAMERA));
static_assert(same(kFlagLight, ZV_NODEFLAGS_LIGHT));
static_assert(same(kFlagAny, ZV_NODEFLAGS_ANY));
static_assert(same(kFlagSubnetInput, ZV_NODEFLAGS_SUBNET_INPUT));

// Status kinds.
static_assert(same(kStatusCallResult, ZV_STATUSTYPE_CALL_RESULT));
static_assert(same(kStatusCookResult, ZV_STATUSTYPE_COOK_RESULT));
static_assert(same(kStatusCookState, ZV_STATUSTYPE_COOK_STATE));

// Verbosities.
static_assert(same(kVerbosityErrors, ZV_STATUSVERBOSITY_ERRORS));
// Equal numbers also keep the order of the levels, so a less-than comparison gives the same answer
// with either set of constants.
static_assert(same(kVerbosityWarnings, ZV_STATUSVERBOSITY_WARNINGS));
static_assert(same(kVerbosityAll, ZV_STATUSVERBOSITY_ALL));

// Console message types.
static_assert(same(ConsoleMessageType::Info, ZV_CONSOLEMSG_INFO));
// copyToC casts the message type without a switch, so a renumbered type would reach the caller as
// a different kind of message.
static_assert(same(ConsoleMessageType::Warning, ZV_CONSOLEMSG_WARNING));
static_assert(same(ConsoleMessageType::Error, ZV_CONSOLEMSG_ERROR));

// Attribute type info.
static_assert(same(geo::kTypeInfoInvalid, ZV_TYPEINFO_INVALID));
// The typeInfo field of an input attribute arrives through a raw byte copy in fromC, so the number
// the caller wrote is the number the engine reads. Renumbering one side would change the meaning
// of the attribute without any conversion failing.
static_assert(same(geo::kTypeInfoNone, ZV_TYPEINFO_NONE));
static_assert(same(geo::kTypeInfoPoint, ZV_TYPEINFO_POINT));
static_assert(same(geo::kTypeInfoHPoint, ZV_TYPEINFO_HPOINT));
static_assert(same(geo::kTypeInfoVector, ZV_TYPEINFO_VECTOR));
static_assert(same(geo::kTypeInfoNormal, ZV_TYPEINFO_NORMAL));
static_assert(same(geo::kTypeInfoColor, ZV_TYPEINFO_COLOR));
static_assert(same(geo::kTypeInfoQuaternion, ZV_TYPEINFO_QUATERNION));
static_assert(same(geo::kTypeInfoMatrix3, ZV_TYPEINFO_MATRIX3));
static_assert(same(geo::kTypeInfoMatrix, ZV_TYPEINFO_MATRIX));
static_assert(same(geo::kTypeInfoSt, ZV_TYPEINFO_ST));
static_assert(same(geo::kTypeInfoHidden, ZV_TYPEINFO_HIDDEN));
static_assert(same(geo::kTypeInfoBox2, ZV_TYPEINFO_BOX2));
static_assert(same(geo::kTypeInfoBox, ZV_TYPEINFO_BOX));
static_assert(same(geo::kTypeInfoTexture, ZV_TYPEINFO_TEXTURE));

// Spare parameter types.
static_assert(same(kSpareInt, ZV_PARMTYPE_INT));
// This numbering is separate from the script types below. Toggle, button and label occur in both
// sets, and nothing here ties one set to the other, so a constant of one must not stand in for the
// other.
static_assert(same(kSpareMultiparmList, ZV_PARMTYPE_MULTIPARMLIST));
static_assert(same(kSpareToggle, ZV_PARMTYPE_TOGGLE));
static_assert(same(kSpareButton, ZV_PARMTYPE_BUTTON));
static_assert(same(kSpareFloat, ZV_PARMTYPE_FLOAT));
static_assert(same(kSpareColor, ZV_PARMTYPE_COLOR));
static_assert(same(kSpareString, ZV_PARMTYPE_STRING));
static_assert(same(kSparePathFile, ZV_PARMTYPE_PATH_FILE));
static_assert(same(kSparePathFileGeo, ZV_PARMTYPE_PATH_FILE_GEO));
static_assert(same(kSparePathFileImage, ZV_PARMTYPE_PATH_FILE_IMAGE));
static_assert(same(kSpareFolderSet, ZV_PARMTYPE_FOLDERSET));
static_assert(same(kSpareSwitcher, ZV_PARMTYPE_SWITCHER));
static_assert(same(kSpareFolder, ZV_PARMTYPE_FOLDER));
static_assert(same(kSpareLabel, ZV_PARMTYPE_LABEL));
static_assert(same(kSpareSeparator, ZV_PARMTYPE_SEPARATOR));
static_assert(same(kSparePathFileDir, ZV_PARMTYPE_PATH_FILE_DIR));

// Spare folder and ramp kinds.
static_assert(same(kScriptInt, ZV_PRM_SCRIPT_TYPE_INT));
// The list runs over plain values, vectors, colors and menus too, not only folders and ramps.
static_assert(same(kScriptFloat, ZV_PRM_SCRIPT_TYPE_FLOAT));
static_assert(same(kScriptString, ZV_PRM_SCRIPT_TYPE_STRING));
static_assert(same(kScriptFile, ZV_PRM_SCRIPT_TYPE_FILE));
static_assert(same(kScriptDirectory, ZV_PRM_SCRIPT_TYPE_DIRECTORY));
static_assert(same(kScriptImage, ZV_PRM_SCRIPT_TYPE_IMAGE));
static_assert(same(kScriptGeometry, ZV_PRM_SCRIPT_TYPE_GEOMETRY));
static_assert(same(kScriptToggle, ZV_PRM_SCRIPT_TYPE_TOGGLE));
static_assert(same(kScriptButton, ZV_PRM_SCRIPT_TYPE_BUTTON));
static_assert(same(kScriptVector2, ZV_PRM_SCRIPT_TYPE_VECTOR2));
static_assert(same(kScriptVector3, ZV_PRM_SCRIPT_TYPE_VECTOR3));
static_assert(same(kScriptVector4, ZV_PRM_SCRIPT_TYPE_VECTOR4));
static_assert(same(kScriptIntVector2, ZV_PRM_SCRIPT_TYPE_INTVECTOR2));
static_assert(same(kScriptIntVector3, ZV_PRM_SCRIPT_TYPE_INTVECTOR3));
static_assert(same(kScriptIntVector4, ZV_PRM_SCRIPT_TYPE_INTVECTOR4));
static_assert(same(kScriptColor, ZV_PRM_SCRIPT_TYPE_COLOR));
static_assert(same(kScriptColorAlpha, ZV_PRM_SCRIPT_TYPE_COLORALPHA));
static_assert(same(kScriptSeparator, ZV_PRM_SCRIPT_TYPE_SEPARATOR));
static_assert(same(kScriptLabel, ZV_PRM_SCRIPT_TYPE_LABEL));
static_assert(same(kScriptMenu, ZV_PRM_SCRIPT_TYPE_MENU));
static_assert(same(kScriptRampFlt, ZV_PRM_SCRIPT_TYPE_RAMP_FLT));
static_assert(same(kScriptRampRgb, ZV_PRM_SCRIPT_TYPE_RAMP_RGB));
static_assert(same(kScriptGroupSwitcher, ZV_PRM_SCRIPT_TYPE_GROUPSWITCHER));
static_assert(same(kScriptGroupCollapsible, ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE));
static_assert(same(kScriptGroupSimple, ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE));
static_assert(same(kScriptGroupTabs, ZV_PRM_SCRIPT_TYPE_GROUPTABS));

// Records copied field by field.
static_assert(sizeof(CookOptions) == sizeof(ZV_CookOptions));
// The conversions assign these fields by name and would survive a reordering; the offsets matter
// to code that views one struct as the other. The reserved fields aren't compared here, but
// c_types.h names each of them, so removing one breaks the build there.
static_assert(offsetof(CookOptions, refineCurves) == offsetof(ZV_CookOptions, refineCurves) &&
              offsetof(CookOptions, refineDensity) == offsetof(ZV_CookOptions, refineDensity) &&
              offsetof(CookOptions, maxFaceSize) == offsetof(ZV_CookOptions, maxFaceSize));
// Only the total size is compared. A field that widens one record is caught, but one that fits
// into existing padding is not, and copyToC has to be extended by hand in either case.
static_assert(sizeof(ConsoleMessageInfo) == sizeof(ZV_ConsoleMessage));
// Size alone is compared here as well: swapping two members of equal size on one side still
// passes, so a change of order has to be made on both sides together.
static_assert(sizeof(SpareParmTemplate) == sizeof(ZV_SpareParmTemplate));

// Records the parameter calls fill in the caller's memory.
static_assert(sizeof(ZV_ParmInfo) == 144 && offsetof(ZV_ParmInfo, hidden) == 72 &&
              offsetof(ZV_ParmInfo, intValueStart) == 80 && offsetof(ZV_ParmInfo, isInstanceChild) == 104 &&
              offsetof(ZV_ParmInfo, tagCount) == 140);
// The fixed number sets the step of an array of choices: element 3 starts at byte 36. A different
// size would put each element after the first at the wrong place for callers built with the old
// one.
static_assert(sizeof(ZV_ParmChoiceInfo) == 12);

// The input-geometry records, copied whole.
static_assert(sizeof(geo::input::InputPartInfo) == sizeof(ZV_PartInfo) && sizeof(ZV_PartInfo) == 44 &&
              offsetof(geo::input::InputPartInfo, type) == offsetof(ZV_PartInfo, type) &&
              offsetof(geo::input::InputPartInfo, faceCount) == offsetof(ZV_PartInfo, faceCount) &&
              offsetof(geo::input::InputPartInfo, vertexCount) == offsetof(ZV_PartInfo, vertexCount) &&
              offsetof(geo::input::InputPartInfo, pointCount) == offsetof(ZV_PartInfo, pointCount) &&
              offsetof(geo::input::InputPartInfo, hasGeoChanged) == offsetof(ZV_PartInfo, hasGeoChanged));
// Equality alone would still hold if both structs grew together. The literal 28 catches that case
// too, which matters to programs already compiled against the smaller record.
static_assert(sizeof(geo::input::InputCurveInfo) == sizeof(ZV_CurveInfo) && sizeof(ZV_CurveInfo) == 28 &&
              offsetof(geo::input::InputCurveInfo, curveType) == offsetof(ZV_CurveInfo, curveType) &&
              offsetof(geo::input::InputCurveInfo, curveCount) == offsetof(ZV_CurveInfo, curveCount) &&
              offsetof(geo::input::InputCurveInfo, isPeriodic) == offsetof(ZV_CurveInfo, isPeriodic) &&
              offsetof(geo::input::InputCurveInfo, order) == offsetof(ZV_CurveInfo, order) &&
              offsetof(geo::input::InputCurveInfo, hasKnots) == offsetof(ZV_CurveInfo, hasKnots) &&
              offsetof(geo::input::InputCurveInfo, isClosed) == offsetof(ZV_CurveInfo, isClosed));
// Matching offsets put each listed field in the right place after the byte copy; for typeInfo, the
// value checks above also keep its meaning.
static_assert(sizeof(geo::input::InputAttributeInfo) == sizeof(ZV_AttributeInfo) &&
              sizeof(ZV_AttributeInfo) == 40 &&
              offsetof(geo::input::InputAttributeInfo, owner) == offsetof(ZV_AttributeInfo, owner) &&
              offsetof(geo::input::InputAttributeInfo, storage) == offsetof(ZV_AttributeInfo, storage) &&
              offsetof(geo::input::InputAttributeInfo, tupleSize) == offsetof(ZV_AttributeInfo, tupleSize) &&
              offsetof(geo::input::InputAttributeInfo, typeInfo) == offsetof(ZV_AttributeInfo, typeInfo));
// These compare values, not layout. The three are joined, so a single mismatch fails the whole
// assertion.
static_assert(same(geo::input::kInputGroupPoint, ZV_GROUPTYPE_POINT) &&
              same(geo::input::kInputGroupPrimitive, ZV_GROUPTYPE_PRIM) &&
              same(geo::input::kInputGroupEdge, ZV_GROUPTYPE_EDGE));

}  // namespace
}  // namespace zv::capi
