#pragma once

// Calls fn(i) once for every i below n, spread over the thread pool. Each
// index is claimed through a shared counter and the calling thread takes
// whatever the pool leaves, so every index runs exactly once even when the
// pool cannot start. fn must not throw.

#include <algorithm>
#include <atomic>
#include <cstddef>

#include <tbb/info.h>
#include <tbb/parallel_for.h>

namespace zv {

template <class Fn>
void parallelEach(std::size_t n, Fn&& fn) noexcept {
    std::atomic<std::size_t> next{0};
    const auto drain = [&] {
        for (std::size_t i = next.fetch_add(1); i < n; i = next.fetch_add(1)) {
            fn(i);
        }
    };
    if (n > 1) {
        const std::size_t workers =
            std::min<std::size_t>(n, static_cast<std::size_t>(tbb::info::default_concurrency()));
        try {
            tbb::parallel_for(std::size_t{0}, workers, [&](std::size_t) { drain(); });
        } catch (...) {
        }
    }
    drain();
}

}  // namespace zv
