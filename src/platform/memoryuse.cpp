#include "platform/memoryuse.h"

#include <malloc.h>

void givebacklargeblocks() {
    // glibc's starting threshold, fixed: smaller blocks (file buffers of 64 KB) stay in the
    // heap, where they are used again without a system call.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}
