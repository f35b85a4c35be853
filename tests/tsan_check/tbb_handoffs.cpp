// Linked into the test programs of the ThreadSanitizer tree: the hand-offs of
// oneTBB that its notices do not announce, made visible to the checker.
// - A task object comes from a pool: the block acquires what its last owner
//   released when giving it back (the collector's destroy notice).
// - A wait that ends with an exception skips the notice after the wait: the
//   waiter acquires the wait and every throw before it.
// - A worker drops its reference to a wait after its release notice, and the
//   waiter reads the count inside the library: the waiter reads it once more
//   when the wait has ended, so that the drops come before its later use of
//   that memory (the context lives on its stack, which later calls reuse).
// - The workers end before the library frees what they read when they
//   started (the process affinity mask): the program joins them at exit.
// The programs also load the collector (tbb_notices.c).
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <oneapi/tbb/detail/_small_object_pool.h>
#include <oneapi/tbb/detail/_task.h>
#include <oneapi/tbb/global_control.h>

extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);

namespace {

char thrown;

__attribute__((constructor(101))) void loadNoticeCollector() {
    setenv("INTEL_LIBITTNOTIFY64", ZV_TBB_NOTICES_LIBRARY, 0);
    setenv("INTEL_ITTNOTIFY_GROUPS", "sync", 0);
}

// Holds the scheduler from the start, so that the exit can wait for every worker.
struct WorkerJoin {
    tbb::task_scheduler_handle handle{tbb::attach{}};
    ~WorkerJoin() {
        if (!tbb::finalize(handle, std::nothrow)) {
            std::fputs("oneTBB workers still running at exit: not joined\n", stderr);
        }
    }
};
WorkerJoin workerJoin;

// The reference count follows the context's version word.
static_assert(sizeof(tbb::detail::d1::wait_context) == 2 * sizeof(std::uint64_t));
void endWait(tbb::detail::d1::wait_context& wait) {
    auto* count = reinterpret_cast<std::uint64_t*>(&wait) + 1;
    static_cast<void>(__atomic_load_n(count, __ATOMIC_ACQUIRE));
}

// The definition that these ones stand in front of.
template <typename Function>
Function nextDefinition(const char* symbol) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

}  // namespace

extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*)) {
    using Throw = void (*)(void*, void*, void (*)(void*));
    static const Throw next = nextDefinition<Throw>("__cxa_throw");
    __tsan_release(&thrown);
    next(object, type, destroy);
    __builtin_unreachable();
}

namespace tbb::detail::r1 {

void* allocate(d1::small_object_pool*& pool, std::size_t bytes, const d1::execution_data& ed) {
    using Allocate = void* (*)(d1::small_object_pool*&, std::size_t, const d1::execution_data&);
    static const Allocate next = nextDefinition<Allocate>(
        "_ZN3tbb6detail2r18allocateERPNS0_2d117small_object_poolEmRKNS2_14execution_dataE");
    void* block = next(pool, bytes, ed);
    __tsan_acquire(block);
    return block;
}

void* allocate(d1::small_object_pool*& pool, std::size_t bytes) {
    using Allocate = void* (*)(d1::small_object_pool*&, std::size_t);
    static const Allocate next =
        nextDefinition<Allocate>("_ZN3tbb6detail2r18allocateERPNS0_2d117small_object_poolEm");
    void* block = next(pool, bytes);
    __tsan_acquire(block);
    return block;
}

void execute_and_wait(d1::task& t, d1::task_group_context& taskContext, d1::wait_context& wait,
                      d1::task_group_context& waitContext) {
    using ExecuteAndWait =
        void (*)(d1::task&, d1::task_group_context&, d1::wait_context&, d1::task_group_context&);
    static const ExecuteAndWait next = nextDefinition<ExecuteAndWait>(
        "_ZN3tbb6detail2r116execute_and_waitERNS0_2d14taskERNS2_18task_group_contextERNS2_12wait_"
        "contextES6_");
    try {
        next(t, taskContext, wait, waitContext);
    } catch (...) {
        __tsan_acquire(&wait);
        __tsan_acquire(&thrown);
        endWait(wait);
        throw;
    }
    endWait(wait);
}

void wait(d1::wait_context& wait, d1::task_group_context& context) {
    using Wait = void (*)(d1::wait_context&, d1::task_group_context&);
    static const Wait next =
        nextDefinition<Wait>("_ZN3tbb6detail2r14waitERNS0_2d112wait_contextERNS2_18task_group_contextE");
    try {
        next(wait, context);
    } catch (...) {
        __tsan_acquire(&wait);
        __tsan_acquire(&thrown);
        endWait(wait);
        throw;
    }
    endWait(wait);
}

}  // namespace tbb::detail::r1
