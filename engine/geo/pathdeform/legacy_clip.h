#pragma once

// PathDeform's clipper at the path ends: the one-sided plane clip.

#include "geo/clip/one_side_clip.h"

namespace zv::geo::pathdeform {

using LegacyClip = clip::OneSideClip;

}  // namespace zv::geo::pathdeform
