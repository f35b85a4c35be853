/*
 * Decides whether a new parameter's name, and the further names derived from it, are free in a
 * node's list, and words the refusal. The parameter's own names are tested before those of ramp
 * instances, so a parameter that clashes in both ways reports Name.
 */
#include "session/spare_names.h"

namespace zv {

namespace {

TrackedString suffixed(std::string_view name, std::string_view suffix) {
    TrackedString out(name);
    out += suffix;
    return out;
}

// Numbers with two or more components also occupy one name per component: "t" with size 3 needs
// tx, ty and tz. The bound of 4 keeps the index within kLetters.
bool componentNamesTaken(const params::ParmsList& parms, const params::Template& t, std::string_view name,
                         int32_t ignore) {
    if ((t.type != params::kTypeInt && t.type != params::kTypeFloat) || t.size < 2) {
        return false;
    }
    constexpr std::string_view kLetters = "xyzw";
    for (int32_t c = 0; c < t.size && c < 4; ++c) {
        if (parms.nameTaken(suffixed(name, kLetters.substr(c, 1)), ignore)) {
            return true;
        }
    }
    return false;
}

}  // namespace

SpareNameClash spareNameClash(const params::ParmsList& parms, const params::Template& t,
                              std::string_view name, int32_t ignore) {
    // A folder needs a second name for its set: "main" also requires "main_folders" to be free.
    if (parms.nameTaken(name, ignore) || componentNamesTaken(parms, t, name, ignore) ||
        (t.type == params::kTypeFolder && parms.nameTaken(suffixed(name, "_folders"), ignore))) {
        return SpareNameClash::Name;
    }
    if (t.type == params::kTypeMultiparm && parms.instanceNamesTaken(t, name, ignore)) {
        return SpareNameClash::RampKeys;
    }
    return SpareNameClash::None;
}

TrackedString spareNameClashMessage(SpareNameClash clash, std::string_view name) {
    TrackedString message(clash == SpareNameClash::RampKeys ? "Names of the keys of ramp \""
                                                            : "Parameter name \"");
    message += name;
    message += clash == SpareNameClash::RampKeys ? "\" are already used by the node."
                                                 : "\" is already used by the node.";
    return message;
}

}  // namespace zv
