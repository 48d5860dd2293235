// The base of the engine context and the flat `am*` entry points that engine
// code calls without holding a context.
//
// One context serves one thread (tKsContext, ks_context.h, is the class the
// API creates; the I/O and table managers join it as further levels). It
// carries the thread's last-error record, the event hook, the memory the
// engine reckons with, and the progress indicator slots. The flat entry
// points act on the calling thread's current context (the per-thread slot of
// ks_context.h); without one they do nothing, and amMemoLeft reckons with no
// budget.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/error_info.h"
#include "engine/base/status.h"
#include "engine/base/user_info.h"
#include "platform/os/memory_status.h"
#include "platform/rtl/object.h"

inline constexpr int32_t kMiB = 1024 * 1024;
// amMemoLeft never answers less than this (640 KiB).
inline constexpr uint32_t kMinMemoLeft = 0xA0000;

// The engine's memory figures for a machine: physical memory capped at 1 GiB
// (768 MiB when the address space is small) and the budget left after the
// system's share.
struct tEngineMemory {
  int32_t memSize = 0;
  int32_t memBudget = 0;
};
tEngineMemory SizeEngineMemory(const os::MemoryStatus& status);

class tContext : public TObject {
  KALO_CLASS(tContext, TObject)
 public:
  // Sizes the memory from the machine's current figures.
  tContext();
  // Sizes the memory from `status` (tests; hosts that know better).
  explicit tContext(const os::MemoryStatus& status);
  ~tContext() override;

  bool Active() const { return active_; }
  void SetActive(bool value) { active_ = value; }
  // API calls now in progress on the owning thread.
  int16_t Depth() const { return depth_; }
  void SetDepth(int16_t value) { depth_ = value; }

  tDBErrorInfo& ErrorInfo() { return *errorInfo_; }
  tUserInfoHandler& UserInfo() { return *userInfo_; }
  int32_t MemSize() const { return memSize_; }
  int32_t MemBudget() const { return memBudget_; }
  // Memory still available to the engine: the budget minus what the memory
  // manager has handed out, at least kMinMemoLeft.
  uint32_t MemoLeft() const;

  // The progress indicator handle, owned by whoever implements the slots.
  void*& PI() { return pi_; }

  // The local time (seconds since 2000) of one wall-clock second (UTC
  // seconds, -1: none yet), kept for amEstimateDeath.
  struct tLocalSecond {
    int64_t Utc = -1;
    int64_t Local = 0;
  };
  tLocalSecond& LocalSecond() { return localSecond_; }

  // Progress slots; they do nothing here.
  virtual void StartPI(void*& pi, int16_t kind, uint32_t total, const std::string& text);
  virtual void DrawPI(void* pi, int32_t pos);
  virtual void StopPI(void*& pi);

 private:
  bool active_ = false;
  int16_t depth_ = 0;
  Owned<tDBErrorInfo> errorInfo_;
  Owned<tUserInfoHandler> userInfo_;
  int32_t memSize_ = 0;
  int32_t memBudget_ = 0;
  void* pi_ = nullptr;
  tLocalSecond localSecond_;
};

// Flat entry points on the calling thread's current context.
void amStartPI(int16_t kind, uint32_t total, const char* text);
void amDrawPI(int32_t pos);
void amStopPI();
// Progress shown for the life of the object.
class tProgressScope {
 public:
  tProgressScope(int16_t kind, uint32_t total, const std::string& name) {
    amStartPI(kind, total, name.c_str());
  }
  ~tProgressScope() { amStopPI(); }
  tProgressScope(const tProgressScope&) = delete;
  tProgressScope& operator=(const tProgressScope&) = delete;
};
// ErrorInfo().InfoMessage(kind, {a, b, name}).
void amInfoMessage(int16_t kind, int32_t a, int32_t b, const char* name);
void amSetErrorName(const char* name);
// A reporting hook without effect: engine code calls it with the status it is
// about to return.
void amMessage(int16_t code);

// Work memory of the engine. None of these raises: failure is nullptr.
// Blocks come from the C heap and go back through amMemoFree/amMemoReAlloc.
// Resizes `p` to `size` bytes (0 frees it and returns nullptr); on failure
// returns nullptr and the old block stays allocated and the caller's.
void* amMemoReAlloc(void* p, uint32_t size);
void* amMemoAlloc(uint32_t size);
// A zero-filled block.
void* amMemoCalloc(uint32_t size);
// Frees `p`; returns nullptr.
void* amMemoFree(void* p);
// A block of `size` rounded down to whole `unit`s; nullptr (after
// amMessage(-88)) when unit is 0 or the rounded size is 0. Stores the rounded
// size through `outSize` when not nullptr.
void* amMemoBound(uint32_t size, uint32_t unit, uint32_t* outSize);
// The current context's MemoLeft(); kMinMemoLeft without a context.
uint32_t amMemoLeft();
