/*
 * Builds the shared C locale on first use and never frees it.
 */
#include "wrangle/c_locale.h"

namespace zv::wrangle {

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace zv::wrangle
