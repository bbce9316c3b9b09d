#pragma once

// Hands the memory a large job freed back to the system. The C library keeps freed memory in
// per-thread pools for reuse; after a one-off job of hundreds of megabytes (a menu import) that
// memory would stay with the process while the next lists are built in other pools. Blocking
// (it walks the pools): call it off the window's thread. Does nothing where the C library has
// no such call.
void returnFreedMemoryToSystem();
