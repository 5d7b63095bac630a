#pragma once
// What the program asks of the system's memory allocator.

namespace corvex {

// Gives the pages that freed memory leaves in every allocator pool back to
// the system. Each call runs on a thread of its own, and each thread's pool
// would otherwise keep what its largest call built.
void ReturnFreedMemory();

}  // namespace corvex
