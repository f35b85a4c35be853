// Number reading that ignores the process locale: texts the engine declares
// itself (conditions, menu tokens) always use a decimal point.
#pragma once

#include <locale.h>

#include <string_view>

namespace zv::params {

// The process's one C locale object.
locale_t cLocale();

// The whole of `text` as strtod reads it in the C locale; false when the text
// is empty or anything is left over.
bool parseWholeDouble(std::string_view text, double& out);

// sscanf in the C locale, whatever the locale of the process or the thread.
int scanCLocale(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

}  // namespace zv::params
