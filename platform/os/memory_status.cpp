// Memory figures from sysinfo, the address-space limit and malloc's counters.
#include "platform/os/memory_status.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <atomic>

namespace os {

namespace {
std::atomic<uint64_t> gLimit{0};
}  // namespace

uint64_t SystemMemory::installed() {
  struct sysinfo info {};
  return sysinfo(&info) == 0 ? static_cast<uint64_t>(info.totalram) * info.mem_unit : 0;
}

uint64_t SystemMemory::total() {
  uint64_t limit = gLimit.load();
  return limit != 0 ? limit : installed();
}

void SystemMemory::setLimit(uint64_t bytes) { gLimit.store(bytes); }

MemoryStatus QueryMemoryStatus() {
  MemoryStatus status;
  struct sysinfo info {};
  if (sysinfo(&info) == 0) {
    status.totalPhysical = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    status.freePhysical = static_cast<uint64_t>(info.freeram) * info.mem_unit;
  }
  if (uint64_t limit = gLimit.load(); limit != 0) {
    status.totalPhysical = limit;
    status.freePhysical = std::min(status.freePhysical, limit);
  }
  // The user part of the address space (128 TiB on 64-bit Linux, 2 GiB taken
  // for 32-bit builds), less when the process runs under an address-space
  // limit.
  status.totalVirtual = sizeof(void*) >= 8 ? uint64_t{1} << 47 : uint64_t{1} << 31;
  struct rlimit limit {};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < status.totalVirtual) {
    status.totalVirtual = limit.rlim_cur;
  }
  return status;
}

uint64_t AllocatedHeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace os
