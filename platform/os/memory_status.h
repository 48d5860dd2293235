// The machine's memory figures and the heap in use by this process.
#pragma once

#include <cstdint>

namespace os {

struct MemoryStatus {
  uint64_t totalPhysical = 0;  // bytes of physical memory of the machine
  uint64_t freePhysical = 0;   // bytes of it not in use
  uint64_t totalVirtual = 0;   // bytes of the process's virtual address space
};

// The current figures; zeros where the system does not tell.
MemoryStatus QueryMemoryStatus();

// Bytes that the process's memory manager (malloc) has handed out and not
// taken back; 0 where the allocator does not tell (for example under a
// sanitizer that replaces it).
uint64_t AllocatedHeapBytes();

}  // namespace os
