#pragma once

// What a bake asks of the maps baker's parameters: the maps to bake with the
// warnings for unsupported requests, the resolution, and the kernel and
// finishing settings, all read at the current time into plain records.

#include <cstdint>

#include "core/memory_tracker.h"
#include "geo/bake/bake_settings.h"
#include "geo/bake/maps_bake.h"
#include "nodes/params/parms_list.h"

namespace zv::sops::bake {

// The parameter that names the one map to bake: its index in the list, or
// -1 for every enabled map, and that parameter's name.
struct MapSelection {
    int32_t index = -1;
    TrackedString name;
};

// Whether the row of that toggle and name parameter is baked: by name when
// a parameter is selected, else when the toggle is an integer-valued
// parameter whose component 0 is not 0.
bool mapRequested(const params::ParmsList& list, const char* toggle, const char* nameParm,
                  const MapSelection& selection);

// The maps to bake in bake order, appending warnings for enabled material
// maps and opacity tracing. False with "Material maps are not supported."
// when the selected parameter is a material map's, or "The parameter is not
// a map of this node." when it names no map.
bool buildMapList(const params::ParmsList& list, const MapSelection& selection, geo::bake::MapList& out,
                  TrackedVector<TrackedString>& warnings, TrackedString& message);

// "i2Resolution" at "samplesscalar"; false with "The resolution is too
// large." over the sample limit.
bool readResolution(const params::ParmsList& list, geo::bake::Resolution& out, TrackedString& message);

geo::bake::KernelSettings readKernelSettings(const params::ParmsList& list);
geo::bake::FinishSettings readFinishSettings(const params::ParmsList& list);

}  // namespace zv::sops::bake
