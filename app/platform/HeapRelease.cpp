#include "HeapRelease.h"

#include <QThreadPool>

#include <algorithm>
#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vigil {

void releaseFreeHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void keepLargeBlocksApart() {
#if defined(__GLIBC__)
    // glibc's own starting bound; set, it no longer moves.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

void keepFewPainterThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::min(pool->maxThreadCount(), 2));
}

} // namespace vigil
