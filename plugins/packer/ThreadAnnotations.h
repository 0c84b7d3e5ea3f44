// Tells ThreadSanitizer about orderings it cannot see. OpenMP's barriers in
// GCC's runtime are not instrumented, so the hand-over of task slots between
// the calling thread and the workers is announced explicitly. Without
// ThreadSanitizer these do nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
inline void announceRelease(const void* address)
{
    __tsan_release(const_cast<void*>(address));
}
inline void announceAcquire(const void* address)
{
    __tsan_acquire(const_cast<void*>(address));
}
#else
inline void announceRelease(const void*) {}
inline void announceAcquire(const void*) {}
#endif
