// Checking a spare parameter record and turning it into a parameter template.
#pragma once

#include <string_view>

#include "core/memory_tracker.h"
#include "nodes/params/template.h"
#include "session/spare_parm_template.h"

namespace zv {

// Builds the template a spare record asks for, without placing it; false with
// the refusal message when the record breaks a rule of its own (name, size,
// menu, range, folder or ramp kind, type, a text that is not UTF-8).
bool spareTemplateFromRecord(const SpareParmTemplate& spare, params::Template& out, TrackedString& refusal);

}  // namespace zv
