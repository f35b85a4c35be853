// The runtime functions that compiled programs call through their call
// descriptors. Each visits the active lanes below the executor's lane count
// and reads and writes the registers named in the descriptor's regs.
#pragma once

namespace zv::wrangle {

class Executor;
struct CallDesc;

namespace rt {

#define ZV_WRANGLE_RUNTIME(name) void name(Executor& ex, const CallDesc& call)

// Geometry reads.
ZV_WRANGLE_RUNTIME(geoCount);
ZV_WRANGLE_RUNTIME(geoAttrib);
ZV_WRANGLE_RUNTIME(geoHasAttrib);
ZV_WRANGLE_RUNTIME(geoInGroup);
ZV_WRANGLE_RUNTIME(geoGroupCount);
ZV_WRANGLE_RUNTIME(geoTopology);
ZV_WRANGLE_RUNTIME(geoTopoArray);
ZV_WRANGLE_RUNTIME(geoBBox);

// Proximity and topology queries.
ZV_WRANGLE_RUNTIME(geoNearPoint);
ZV_WRANGLE_RUNTIME(geoNearPoints);
ZV_WRANGLE_RUNTIME(geoExpandGroup);
ZV_WRANGLE_RUNTIME(geoNeighbours);
ZV_WRANGLE_RUNTIME(geoPcFind);

// Geometry edits, logged for the host.
ZV_WRANGLE_RUNTIME(geoAddAttrib);
ZV_WRANGLE_RUNTIME(geoSetAttrib);
ZV_WRANGLE_RUNTIME(geoSetGroup);
ZV_WRANGLE_RUNTIME(geoAddPoint);
ZV_WRANGLE_RUNTIME(geoAddPrim);
ZV_WRANGLE_RUNTIME(geoAddVertex);
ZV_WRANGLE_RUNTIME(geoRemove);

// Strings.
ZV_WRANGLE_RUNTIME(strConcat);
ZV_WRANGLE_RUNTIME(strCompare);
ZV_WRANGLE_RUNTIME(strLen);
ZV_WRANGLE_RUNTIME(strIndex);
ZV_WRANGLE_RUNTIME(strSprintf);
ZV_WRANGLE_RUNTIME(strItoa);
ZV_WRANGLE_RUNTIME(strAtoi);
ZV_WRANGLE_RUNTIME(strAtof);
ZV_WRANGLE_RUNTIME(strCase);
ZV_WRANGLE_RUNTIME(strStartsEnds);
ZV_WRANGLE_RUNTIME(strFind);
ZV_WRANGLE_RUNTIME(strReplace);
ZV_WRANGLE_RUNTIME(strSplit);
ZV_WRANGLE_RUNTIME(strJoin);
ZV_WRANGLE_RUNTIME(strStrip);
ZV_WRANGLE_RUNTIME(strFromNumber);

// Arrays.
ZV_WRANGLE_RUNTIME(arrBuild);
ZV_WRANGLE_RUNTIME(arrCopy);
ZV_WRANGLE_RUNTIME(arrLen);
ZV_WRANGLE_RUNTIME(arrGet);
ZV_WRANGLE_RUNTIME(arrSet);
ZV_WRANGLE_RUNTIME(arrPush);
ZV_WRANGLE_RUNTIME(arrPop);
ZV_WRANGLE_RUNTIME(arrInsert);
ZV_WRANGLE_RUNTIME(arrRemoveValue);
ZV_WRANGLE_RUNTIME(arrFind);
ZV_WRANGLE_RUNTIME(arrReverse);
ZV_WRANGLE_RUNTIME(arrSort);
ZV_WRANGLE_RUNTIME(arrArgsort);
ZV_WRANGLE_RUNTIME(arrResize);
ZV_WRANGLE_RUNTIME(arrReduce);
ZV_WRANGLE_RUNTIME(arrValidIndex);
ZV_WRANGLE_RUNTIME(arrFromVector);
ZV_WRANGLE_RUNTIME(arrToVector);
ZV_WRANGLE_RUNTIME(arrRemoveIndex);
ZV_WRANGLE_RUNTIME(arrSlice);

// Channels, ramps and messages.
ZV_WRANGLE_RUNTIME(chDynamic);
ZV_WRANGLE_RUNTIME(chRamp);
ZV_WRANGLE_RUNTIME(message);

// Noise.
ZV_WRANGLE_RUNTIME(noise);

#undef ZV_WRANGLE_RUNTIME

}  // namespace rt
}  // namespace zv::wrangle
