#include "engine/base/Memory.h"

#include <cstdlib>  // defines __GLIBC__ where it is the C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

void keepLargeBuffersOutOfHeap() {
#if defined(__GLIBC__)
    // Setting it fixes it: the library no longer moves it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace eng
