// Reading engine string handles.
#pragma once

#include <QString>

namespace ParamsPanel {

// The session string with that handle, UTF-8 decoded; empty for a negative or unreadable handle.
QString engineString(unsigned session, int handle);

}  // namespace ParamsPanel
