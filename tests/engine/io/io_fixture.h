// A started engine I/O level for tests: a context with an active I/O
// manager whose temp folder lies in a fresh folder, put into the calling
// thread's slot, and a recorder of the file I/O events.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/user_info.h"
#include "engine/io/context_io.h"
#include "engine/io/db_file.h"
#include "tests/support/temp_dir.h"

// The file I/O events of a context, as copies.
struct IoEvents {
  struct Event {
    std::string file;
    tInfo_DataIO info;
  };
  std::vector<Event> events;
  void hnd_Event(tEventNotify& e) {
    if (e.Id != kEvFileIO) return;
    auto* info = static_cast<tInfo_DataIO*>(e.Data);
    events.push_back({std::string(info->FileName), *info});
  }
  int Count(int32_t operation) const {
    int n = 0;
    for (const Event& e : events) n += e.info.Operation == operation ? 1 : 0;
    return n;
  }
};

// One engine I/O context in this thread, activated on `root` + "/temp" with
// station `station`.
class IoContext {
 public:
  explicit IoContext(const std::string& root, const std::string& station = "ST",
                     int waitSeconds = 5, int poolKB = 32)
      : context_(new tContextIO) {
    context_->UserInfo().SetParam(tOnEventNotify::Bind<&IoEvents::hnd_Event>(&events_));
    context_->IOManager().SetParam(800, waitSeconds, 3, poolKB, root + "/temp", station);
    SetKsThreadContext(context_.get());
  }
  ~IoContext() { SetKsThreadContext(nullptr); }
  IoContext(const IoContext&) = delete;
  IoContext& operator=(const IoContext&) = delete;

  tKsStatus Activate() { return Manager().Activate(); }
  tContextIO& Context() { return *context_; }
  tDataIOManager& Manager() { return context_->IOManager(); }
  const tErrorInfo& Error() { return context_->ErrorInfo().Info(); }
  IoEvents& Events() { return events_; }
  // Frees the context (and its manager) now.
  void Reset() {
    SetKsThreadContext(nullptr);
    context_.reset();
  }

 private:
  IoEvents events_;
  Owned<tContextIO> context_;
};
