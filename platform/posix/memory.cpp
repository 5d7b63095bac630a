/*
 * Returns freed heap memory through glibc's malloc_trim.
 */
#include "platform/memory.h"

#include <malloc.h>

namespace corvex {

// Zero asks for no spare padding at the heap's top.
void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace corvex
