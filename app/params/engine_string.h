// The text behind an engine string handle, for the parameter interface editor.
#pragma once

#include <QString>

#include "engine/capi.h"

namespace ParamsPanel {

inline QString engineString(unsigned session, int handle) {
    return CApi(session).text(handle);
}

}  // namespace ParamsPanel
