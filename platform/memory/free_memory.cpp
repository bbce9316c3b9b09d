#include "platform/memory/free_memory.h"

// Under AddressSanitizer the C library's allocator is not the one in use: its pools are empty
// and were never set up, and two threads trimming them first at once race inside the C library
// (seen as a crash at address 0x8 during a menu import). Nothing to hand back there.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define VANDRELL_TRIM_MALLOC 1
#include <malloc.h>
#endif

void returnFreedMemoryToSystem() {
#if defined(VANDRELL_TRIM_MALLOC)
    malloc_trim(0);
#endif
}
