// The machine's memory figures and the heap in use by this process.
#pragma once

#include <cstdint>

namespace os {

struct MemoryStatus {
  uint64_t totalPhysical = 0;  // bytes of physical memory of the machine
  uint64_t freePhysical = 0;   // bytes of it not in use
  uint64_t totalVirtual = 0;   // bytes of the process's virtual address space
};

// The current figures; zeros where the system does not tell. The total
// physical memory is the one SystemMemory gives (the settings may lower it),
// the free part never more than that.
MemoryStatus QueryMemoryStatus();

// The total physical memory that the program's own memory sizing sees: the
// machine's, or a lower limit that the system settings set.
class SystemMemory {
 public:
  // The limit when one is set, else the installed memory.
  static uint64_t total();
  // The machine's physical memory (sysinfo); 0 when the system does not
  // tell.
  static uint64_t installed();
  // 0 clears the limit. The caller checks that it is not above the
  // installed memory.
  static void setLimit(uint64_t bytes);
};

// Bytes that the process's memory manager (malloc) has handed out and not
// taken back; 0 where the allocator does not tell (for example under a
// sanitizer that replaces it).
uint64_t AllocatedHeapBytes();

}  // namespace os
