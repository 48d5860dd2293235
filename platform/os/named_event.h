// Events shared by processes: the Windows event over a small shared file.
//
// A named event is a 4-byte state word (0 not signalled, 1 signalled) at
// offset 0 of the file "event-<name>" in the run-time folder
// (runtime_folder.h), mapped shared by every process that opens the name; an
// unnamed event uses a private unlinked file. The word is changed only with
// atomic operations, so an auto-reset event lets exactly one waiter through
// per signal. Waiting polls the word (wait_objects.h). Whether an event
// resets itself is the choice of each opener. Event files are never deleted:
// a process that opens the name later must find the same word.
#pragma once

#include <memory>
#include <string>

#include "platform/os/file.h"
#include "platform/os/wait_objects.h"

namespace os {

class NamedEvent : public WaitObject {
 public:
  // Creates (not signalled) or opens the event; returns 0 and *event or an
  // errno.
  static int Open(const std::string& name, bool manualReset, std::unique_ptr<NamedEvent>* event);
  ~NamedEvent() override;

  void Signal();
  void Reset();
  bool IsSignalled() const;
  // Waits up to timeoutMs (kWaitInfinite: without limit); true when
  // signalled (an auto-reset event is reset by the wait that sees it).
  bool Wait(uint32_t timeoutMs);

  bool TryTake() override;
  void Untake() override;

 private:
  NamedEvent(std::unique_ptr<File> file, void* view, bool manualReset)
      : file_(std::move(file)), state_(static_cast<unsigned*>(view)), manualReset_(manualReset) {}

  std::unique_ptr<File> file_;
  unsigned* state_;
  bool manualReset_;
};

}  // namespace os
