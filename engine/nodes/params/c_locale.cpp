/*
 * Reads numbers the same way under any process locale. Both readers share one C locale object,
 * created on the first call and never freed: parseWholeDouble hands it to strtod_l, while
 * scanCLocale installs it on the calling thread for the length of one vsscanf.
 */
#include "nodes/params/c_locale.h"

#include <locale.h>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/memory_tracker.h"

namespace zv::params {

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) {
        throw std::bad_alloc();
    }
    return locale;
}

bool parseWholeDouble(std::string_view text, double& out) {
    if (text.empty()) {
        return false;
    }
    // strtod needs a terminated text (short ones are copied to the stack); an
    // embedded NUL leaves something unread.
    char shortCopy[64];
    TrackedString longCopy;
    const char* begin = shortCopy;
    if (text.size() < sizeof shortCopy) {
        std::memcpy(shortCopy, text.data(), text.size());
        shortCopy[text.size()] = '\0';
    } else {
        longCopy.assign(text.data(), text.size());
        begin = longCopy.c_str();
    }
    char* end = nullptr;
    const double value = strtod_l(begin, &end, cLocale());
    // strtod skips leading white space but not trailing, so " 1.5" passes and "1.5 " fails here.
    if (end != begin + text.size()) {
        return false;
    }
    out = value;
    return true;
}

int scanCLocale(const char* text, const char* format, ...) {
    const locale_t previous = uselocale(cLocale());
    va_list args;
    va_start(args, format);
    const int fields = std::vsscanf(text, format, args);
    va_end(args);
    // uselocale changes the calling thread only; without putting the previous locale back, later
    // formatting on this thread would stay in the C locale.
    uselocale(previous);
    return fields;
}

}  // namespace zv::params
