// The threading-tool collector that oneTBB loads (INTEL_LIBITTNOTIFY64, with the sync
// group): it passes the library's hand-off notices to ThreadSanitizer, which cannot
// see oneTBB's own synchronisation because the library is not instrumented.
void __tsan_acquire(void* addr);
void __tsan_release(void* addr);

// Looked up by oneTBB's loader: the collector takes notices one call each.
int __itt_api_version = 1;

// A task spawned, a reference count dropped.
void __itt_sync_releasing(void* addr) {
    __tsan_release(addr);
}

// A task taken to run, a wait ended.
void __itt_sync_acquired(void* addr) {
    __tsan_acquire(addr);
}

// A task object given back to oneTBB's pool; its next owner acquires it on allocation.
void __itt_sync_destroy(void* addr) {
    __tsan_release(addr);
}
