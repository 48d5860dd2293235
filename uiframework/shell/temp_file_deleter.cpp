// The queue's times are ticks of the replaceable clock, so a change of the
// wall clock neither hurries nor holds back a deletion. The idle client is
// held back while a connection runs a background request.
#include "uiframework/shell/temp_file_deleter.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "platform/os/file.h"
#include "platform/os/ticks.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/input/idle_vcl.h"

namespace {

struct TDeleteEntry {
  std::string FileName;
  uint64_t QueuedAt = 0;
  uint32_t Delay = 0;
  bool OnExit = false;
};

bool DeleteFileNow(const std::string& FileName) {
  const int err = os::CurrentFileSystem()->Unlink(FileName);
  return err == 0 || err == ENOENT;
}

class TTempFileDeleter : public TSBaseClass {
  KALO_CLASS(TTempFileDeleter, TSBaseClass)
 public:
  static TTempFileDeleter*& Instance() {
    static TTempFileDeleter* instance = nullptr;
    return instance;
  }
  static TTempFileDeleter* Get() {
    if (Instance() == nullptr) Instance() = new TTempFileDeleter;
    return Instance();
  }

  ~TTempFileDeleter() override {
    DeleteAll();
    FreeObject(client_);
    Instance() = nullptr;
  }

  void Add(const std::string& FileName, uint32_t Delay, bool OnExit) {
    entries_.push_back({FileName, os::TickCount(), Delay, OnExit});
  }

  void DeleteAll() {
    for (const TDeleteEntry& entry : entries_) DeleteFileNow(entry.FileName);
    entries_.clear();
  }

  const std::vector<TDeleteEntry>& Entries() const { return entries_; }

 private:
  TTempFileDeleter()
      : client_(new TIdleClient(GetIdleManager(nullptr),
                                TIdleMethod::Bind<&TTempFileDeleter::IdlePass>(this))) {
    InstallEventHandler(GetAppEventList(), kEvBeforeFree,
                        TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    new TIdleProcBlockerOnAsyncReq(client_, nullptr);
  }

  void IdlePass() {
    if (!IsComeBackgroundTime(kDeleterInactivityMs))
      return client_->Wait(ComeBackgroundTimeDue(kDeleterInactivityMs));
    const uint64_t now = os::TickCount();
    uint64_t nextDue = kIdleNoDue;
    std::erase_if(entries_, [&](const TDeleteEntry& entry) {
      if (entry.OnExit) return false;
      const uint64_t due = entry.QueuedAt + entry.Delay + 1;  // more than the delay
      if (now < due) {
        nextDue = std::min(nextDue, due);
        return false;
      }
      if (DeleteFileNow(entry.FileName)) return true;
      // Still open elsewhere, most likely: tried again a little later.
      nextDue = std::min(nextDue, now + kRetryMs);
      return false;
    });
    client_->Wait(nextDue);
  }

  static constexpr uint64_t kRetryMs = 1000;

  TIdleClient* client_;
  std::vector<TDeleteEntry> entries_;
};

}  // namespace

void AddTempFileToDelete(const std::string& FileName, uint32_t DelayMs) {
  TTempFileDeleter::Get()->Add(FileName, DelayMs, false);
}

void AddTempFileToDeleteOnExit(const std::string& FileName) {
  TTempFileDeleter::Get()->Add(FileName, 0, true);
}

std::vector<std::string> TempFilesToDelete() {
  std::vector<std::string> names;
  if (TTempFileDeleter::Instance() != nullptr)
    for (const auto& entry : TTempFileDeleter::Instance()->Entries())
      names.push_back(entry.FileName);
  return names;
}

void DeleteAllTempFiles() {
  if (TTempFileDeleter::Instance() != nullptr) TTempFileDeleter::Instance()->DeleteAll();
}
