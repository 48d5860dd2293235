// Named events over a shared state word.
#include "platform/os/named_event.h"

#include "platform/os/mapping.h"
#include "platform/os/runtime_folder.h"

namespace os {

namespace {
constexpr size_t kEventFileSize = 4096;
}

int NamedEvent::Open(const std::string& name, bool manualReset,
                     std::unique_ptr<NamedEvent>* event) {
  std::unique_ptr<File> file;
  int err = 0;
  if (name.empty()) {
    err = OpenMappingBacking(std::string(), &file);
  } else {
    std::string folder;
    err = RuntimeFolder(&folder);
    if (err == 0) {
      err = CurrentFileSystem()->Open(folder + "/" + RuntimeObjectFileName("event", name),
                                      kOpenReadWrite | kOpenCreate, 0600, &file);
    }
  }
  if (err != 0) return err;
  uint64_t size = 0;
  err = file->Size(&size);
  // A new file is all zeros: not signalled. Growing never disturbs the word
  // of an event that another process already uses.
  if (err == 0 && size < kEventFileSize) err = file->Truncate(kEventFileSize);
  void* view = nullptr;
  if (err == 0) err = MapView(file->Fd(), 0, kEventFileSize, true, &view);
  if (err != 0) return err;
  event->reset(new NamedEvent(std::move(file), view, manualReset));
  return 0;
}

NamedEvent::~NamedEvent() { UnmapView(state_, kEventFileSize); }

void NamedEvent::Signal() { __atomic_store_n(state_, 1u, __ATOMIC_SEQ_CST); }

void NamedEvent::Reset() { __atomic_store_n(state_, 0u, __ATOMIC_SEQ_CST); }

bool NamedEvent::IsSignalled() const { return __atomic_load_n(state_, __ATOMIC_SEQ_CST) == 1u; }

bool NamedEvent::TryTake() {
  if (manualReset_) return IsSignalled();
  unsigned expected = 1;
  return __atomic_compare_exchange_n(state_, &expected, 0u, false, __ATOMIC_SEQ_CST,
                                     __ATOMIC_SEQ_CST);
}

void NamedEvent::Untake() {
  if (!manualReset_) Signal();
}

bool NamedEvent::Wait(uint32_t timeoutMs) {
  return WaitForObjects({this}, false, timeoutMs, false) == kWaitObject0;
}

}  // namespace os
