// Number texts of the wrangle language read and write as in the C locale,
// whatever locale the process or thread uses.
#pragma once

#include <locale.h>

#include "nodes/params/c_locale.h"

namespace zv::wrangle {

// Switches the calling thread to the C locale for its lifetime.
class ScopedCLocale {
public:
    ScopedCLocale() : previous_(uselocale(params::cLocale())) {}
    ~ScopedCLocale() { uselocale(previous_); }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

}  // namespace zv::wrangle
