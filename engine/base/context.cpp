// The engine context base and the flat entry points.
#include "engine/base/context.h"

#include <cstdlib>

#include "engine/base/ks_context.h"

tEngineMemory SizeEngineMemory(const os::MemoryStatus& status) {
  constexpr uint64_t kGiB = 1024ull * 1024 * 1024;
  const uint64_t limit = status.totalVirtual / 2 > kGiB ? kGiB : 768ull * kMiB;
  const uint64_t physical = status.totalPhysical < limit ? status.totalPhysical : limit;
  tEngineMemory m;
  m.memSize = static_cast<int32_t>(physical);
  const int32_t mem = m.memSize;
  if (mem >= 96 * kMiB) {
    m.memBudget = mem - 24 * kMiB;
  } else if (mem >= 64 * kMiB) {
    m.memBudget = mem - 16 * kMiB;
  } else {
    m.memBudget = mem / 4;
  }
  return m;
}

tContext::tContext() : tContext(os::QueryMemoryStatus()) {}

tContext::tContext(const os::MemoryStatus& status)
    : errorInfo_(MakeOwned<tDBErrorInfo>()), userInfo_(MakeOwned<tUserInfoHandler>()) {
  const tEngineMemory m = SizeEngineMemory(status);
  memSize_ = m.memSize;
  memBudget_ = m.memBudget;
}

tContext::~tContext() = default;

uint32_t tContext::MemoLeft() const {
  const uint64_t allocated = os::AllocatedHeapBytes();
  const auto budget = static_cast<uint64_t>(memBudget_ < 0 ? 0 : memBudget_);
  if (allocated >= budget) return kMinMemoLeft;
  const uint64_t left = budget - allocated;
  return left > kMinMemoLeft ? static_cast<uint32_t>(left) : kMinMemoLeft;
}

void tContext::StartPI(void*&, int16_t, uint32_t, const std::string&) {}
void tContext::DrawPI(void*, int32_t) {}
void tContext::StopPI(void*&) {}

void amStartPI(int16_t kind, uint32_t total, const char* text) {
  if (tContext* c = KsThreadContext())
    c->StartPI(c->PI(), kind, total, text != nullptr ? text : "");
}

void amDrawPI(int32_t pos) {
  if (tContext* c = KsThreadContext()) c->DrawPI(c->PI(), pos);
}

void amStopPI() {
  if (tContext* c = KsThreadContext()) c->StopPI(c->PI());
}

void amInfoMessage(int16_t kind, int32_t a, int32_t b, const char* name) {
  if (tContext* c = KsThreadContext()) {
    c->ErrorInfo().InfoMessage(kind,
                               {int64_t{a}, int64_t{b}, std::string(name != nullptr ? name : "")});
  }
}

void amSetErrorName(const char* name) {
  if (tContext* c = KsThreadContext()) c->ErrorInfo().SetErrorName(name != nullptr ? name : "");
}

void amMessage(int16_t) {}

void* amMemoReAlloc(void* p, uint32_t size) {
  if (size == 0) {
    std::free(p);
    return nullptr;
  }
  return std::realloc(p, size);
}

void* amMemoAlloc(uint32_t size) { return amMemoReAlloc(nullptr, size); }

void* amMemoCalloc(uint32_t size) { return size == 0 ? nullptr : std::calloc(1, size); }

void* amMemoFree(void* p) { return amMemoReAlloc(p, 0); }

void* amMemoBound(uint32_t size, uint32_t unit, uint32_t* outSize) {
  const uint32_t rounded = unit == 0 ? 0 : size / unit * unit;
  if (rounded == 0) {
    amMessage(kKsEmptyDataArray);
    return nullptr;
  }
  if (outSize != nullptr) *outSize = rounded;
  return amMemoAlloc(rounded);
}

uint32_t amMemoLeft() {
  const tContext* c = KsThreadContext();
  return c != nullptr ? c->MemoLeft() : kMinMemoLeft;
}
