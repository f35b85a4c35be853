// Number texts of the wrangle language read and write as in the C locale,
// whatever locale the process or thread uses.
#pragma once

#include <locale.h>

namespace zv::wrangle {

// The process's one C locale object.
locale_t cLocale();

// Switches the calling thread to the C locale for its lifetime.
class ScopedCLocale {
public:
    ScopedCLocale() : previous_(uselocale(cLocale())) {}
    ~ScopedCLocale() { uselocale(previous_); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

}  // namespace zv::wrangle
