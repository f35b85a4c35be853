// Engine string handles read into toolkit strings.
#pragma once

#include <QString>

namespace ParamsPanel {

// The session string with that handle, UTF-8 decoded; empty for a negative
// handle or one that cannot be read.
QString engineString(unsigned session, int handle);

}  // namespace ParamsPanel
