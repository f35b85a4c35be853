/*
 * Keeps one pointer per thread to the innermost live scope's stop; scopes nest, each destructor
 * restoring what its constructor found.
 */
#include "core/cook_stop.h"

namespace zv {

namespace {

thread_local const CookStop* t_current = nullptr;

}  // namespace

CookStop CookStop::current() noexcept {
    return t_current ? *t_current : CookStop();
}

CookStopScope::CookStopScope(const CookStop& stop) noexcept : stop_(stop), before_(t_current) {
    t_current = &stop_;
}

CookStopScope::~CookStopScope() {
    t_current = before_;
}

}  // namespace zv
