/* Compiled as C: the public header must stay usable by C hosts, with the
   record layouts callers rely on. */
#include <stddef.h>

#include "zorvan.h"

/* These checks run at compile time only: a changed layout stops the build of this file. Hosts
   compiled against the header have the sizes and offsets built in, so a change here breaks them
   even if the source still compiles. */
_Static_assert(sizeof(ZV_Result) == 4, "ZV_Result is 32-bit");
_Static_assert(sizeof(ZV_CookOptions) == 32, "ZV_CookOptions is 32 bytes");
/* Room for three 8-byte values: the frame rate, the start and the end. */
_Static_assert(sizeof(ZV_TimelineOptions) == 24, "ZV_TimelineOptions is 24 bytes");
_Static_assert(sizeof(ZV_Transform) == 56, "ZV_Transform is 56 bytes");
_Static_assert(sizeof(ZV_ConsoleMessage) == 32, "ZV_ConsoleMessage is 32 bytes");
/* A size is a multiple of the record's alignment, and 68 is not a multiple of 8. A member that
   needs 8-byte alignment would therefore pad the record to at least 72. */
_Static_assert(sizeof(ZV_NodeInfo) == 68, "ZV_NodeInfo is 68 bytes");
/* Size alone misses two members of equal width trading places; the offsets catch that. */
_Static_assert(offsetof(ZV_NodeInfo, cookCount) == 20, "ZV_NodeInfo.cookCount at 20");
_Static_assert(offsetof(ZV_NodeInfo, outputCount) == 60, "ZV_NodeInfo.outputCount at 60");
_Static_assert(sizeof(ZV_PartInfo) == 44, "ZV_PartInfo is 44 bytes");
_Static_assert(offsetof(ZV_PartInfo, hasGeoChanged) == 40, "ZV_PartInfo.hasGeoChanged at 40");
_Static_assert(sizeof(ZV_CurveInfo) == 28, "ZV_CurveInfo is 28 bytes");
_Static_assert(offsetof(ZV_CurveInfo, order) == 20, "ZV_CurveInfo.order at 20");
/* Only a member with one-byte alignment can sit at an odd offset, so widening this flag to an int
   would move it. */
_Static_assert(offsetof(ZV_CurveInfo, isClosed) == 25, "ZV_CurveInfo.isClosed at 25");
_Static_assert(sizeof(ZV_GeoInfo) == 36, "ZV_GeoInfo is 36 bytes");
_Static_assert(offsetof(ZV_GeoInfo, isDisplayed) == 14, "ZV_GeoInfo.isDisplayed at 14");
_Static_assert(offsetof(ZV_GeoInfo, partCount) == 32, "ZV_GeoInfo.partCount at 32");
_Static_assert(sizeof(ZV_BoundingBox) == 28, "ZV_BoundingBox is 28 bytes");
_Static_assert(offsetof(ZV_BoundingBox, max) == 16, "ZV_BoundingBox.max at 16");
_Static_assert(sizeof(ZV_AttributeInfo) == 40, "ZV_AttributeInfo is 40 bytes");
/* The 8 bytes from here to typeInfo at 32 leave room for a 64-bit count. */
_Static_assert(offsetof(ZV_AttributeInfo, totalValueCount) == 24, "ZV_AttributeInfo.totalValueCount at 24");
_Static_assert(offsetof(ZV_AttributeInfo, typeInfo) == 32, "ZV_AttributeInfo.typeInfo at 32");
_Static_assert(sizeof(ZV_ImageInfo) == 32, "ZV_ImageInfo is 32 bytes");
_Static_assert(offsetof(ZV_ImageInfo, interleaved) == 16, "ZV_ImageInfo.interleaved at 16");
_Static_assert(offsetof(ZV_ImageInfo, packing) == 20, "ZV_ImageInfo.packing at 20");
_Static_assert(offsetof(ZV_ImageInfo, reserved) == 24, "ZV_ImageInfo.reserved at 24");
/* The offsets below cut this long record into stretches, so the first that fails shows where the
   change lies. If defaults still sits at 32 but hasRange has left 96, something within those 64
   bytes changed. */
_Static_assert(sizeof(ZV_SpareParmTemplate) == 168, "ZV_SpareParmTemplate is 168 bytes");
_Static_assert(offsetof(ZV_SpareParmTemplate, defaults) == 32, "ZV_SpareParmTemplate.defaults at 32");
_Static_assert(offsetof(ZV_SpareParmTemplate, hasRange) == 96, "ZV_SpareParmTemplate.hasRange at 96");
_Static_assert(offsetof(ZV_SpareParmTemplate, minIsStrict) == 120, "ZV_SpareParmTemplate.minIsStrict at 120");
_Static_assert(offsetof(ZV_SpareParmTemplate, menuItemCount) == 124,
               "ZV_SpareParmTemplate.menuItemCount at 124");
_Static_assert(offsetof(ZV_SpareParmTemplate, folderType) == 144, "ZV_SpareParmTemplate.folderType at 144");
_Static_assert(offsetof(ZV_SpareParmTemplate, labelNone) == 149, "ZV_SpareParmTemplate.labelNone at 149");
_Static_assert(offsetof(ZV_SpareParmTemplate, hideWhen) == 160, "ZV_SpareParmTemplate.hideWhen at 160");
_Static_assert(sizeof(ZV_ParmInfo) == 144, "ZV_ParmInfo is 144 bytes");
_Static_assert(offsetof(ZV_ParmInfo, minIsStrict) == 52, "ZV_ParmInfo.minIsStrict at 52");
_Static_assert(offsetof(ZV_ParmInfo, hidden) == 72, "ZV_ParmInfo.hidden at 72");
_Static_assert(offsetof(ZV_ParmInfo, intValueStart) == 80, "ZV_ParmInfo.intValueStart at 80");
_Static_assert(offsetof(ZV_ParmInfo, isInstanceChild) == 104, "ZV_ParmInfo.isInstanceChild at 104");
_Static_assert(offsetof(ZV_ParmInfo, instanceNumber) == 108, "ZV_ParmInfo.instanceNumber at 108");
_Static_assert(offsetof(ZV_ParmInfo, hideWhenHandle) == 128, "ZV_ParmInfo.hideWhenHandle at 128");
_Static_assert(offsetof(ZV_ParmInfo, tagCount) == 140, "ZV_ParmInfo.tagCount at 140");
_Static_assert(sizeof(ZV_ParmChoiceInfo) == 12, "ZV_ParmChoiceInfo is 12 bytes");
_Static_assert(sizeof(ZV_KeyframeEx) == 72, "ZV_KeyframeEx is 72 bytes");
/* The tail adds up without gaps: 4 bytes to function at 60, 4 to functionParameter at 64, and 8
   more to the end at 72. */
_Static_assert(offsetof(ZV_KeyframeEx, tieValue) == 56, "ZV_KeyframeEx.tieValue at 56");
_Static_assert(offsetof(ZV_KeyframeEx, function) == 60, "ZV_KeyframeEx.function at 60");
_Static_assert(offsetof(ZV_KeyframeEx, functionParameter) == 64, "ZV_KeyframeEx.functionParameter at 64");
_Static_assert(sizeof(ZV_Keyframe) == 16, "ZV_Keyframe is 16 bytes");
_Static_assert(sizeof(ZV_KeyframeFunction) == 4, "ZV_KeyframeFunction is 32-bit");
/* C leaves the width of an enum to the compiler, and some options shrink it to a single byte,
   which would shift the members after it in a record. */
_Static_assert(sizeof(ZV_ParmType) == 4 && sizeof(ZV_PrmScriptType) == 4, "enums are 32-bit");
_Static_assert(sizeof(ZV_AttributeOwner) == 4 && sizeof(ZV_StorageType) == 4, "enums are 32-bit");
_Static_assert(sizeof(ZV_AttributeTypeInfo) == 4 && sizeof(ZV_GroupType) == 4, "enums are 32-bit");
_Static_assert(sizeof(ZV_PartType) == 4 && sizeof(ZV_CurveType) == 4, "enums are 32-bit");

/* Calling the function, not just including the header, also makes the linker find it under its C
   name. The result is the major version, or -1 if the call fails. */
int zvHeaderCompilesAsC(void) {
    int32_t major = 0;
    return zvGetVersion(&major, 0, 0) == ZV_RESULT_SUCCESS ? major : -1;
}

/* A C caller may pass any int as an enum: status type -1 on a session id
   that names no session. */
int zvStatusOfNegativeTypeFromC(void) {
    /* Where the enum has a 32-bit unsigned type, -1 arrives as 4294967295 instead of a negative
       number. The result code goes back to the caller unchanged, and the value written, if any, is
       dropped. */
    int32_t value = 0;
    return zvGetStatus(0xFFFFFFFFu, (ZV_StatusType)-1, &value);
}
