// The waits that the data layer's retry loops run while a table or key is
// held by another station: the transaction start (TraStartWaitProc), the
// table open (AccessWaitProc), the key forming of an add and the question
// about a typed duplicate unique key (the add's repeat policies).
//
// A loop calls its wait with "going on" before each retry and once with
// false when it ends. The first call makes an indicator: a progress window
// ("Минуточку ... " and the wait's message, shown after 2 s) that counts
// the attempts; each call waits the delay (measured and slept on the
// replaceable clock of platform/os, in 100 ms steps) and answers true to
// retry, false when the attempts are used up or the user declined to go on.
// Inside an application transaction the window offers no cancel: leaving
// then would break the transaction. Without a display (nobody answers the
// progress request) the waits run on without a window and without cancel.
// One indicator per kind of wait, so two waits may show two windows. For
// the main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/object.h"

class tProgress;

// The attribute that marks a waiting indicator's progress window.
inline constexpr const char* kWaitPIAttr = "9PX4Z7L9R";

// One waiting indicator.
class tWaitPI : public TObject {
  KALO_CLASS(tWaitPI, TObject)
 public:
  // The window (nil without a display) and the attempts allowed; the window
  // is freed, and so closed, with the indicator.
  tWaitPI(const std::string& message, int32_t allowed);
  ~tWaitPI() override;
  tWaitPI(const tWaitPI&) = delete;
  tWaitPI& operator=(const tWaitPI&) = delete;

  tProgress* Progress() const { return progress_.get(); }
  int32_t Allowed() const { return allowed_; }
  int32_t Made() const { return made_; }

  // One attempt: false when the allowed ones are used up or the user
  // declined to go on waiting; true after `delayMs`.
  bool Step(int32_t delayMs);

 private:
  Owned<tProgress> progress_;
  int32_t allowed_;
  int32_t made_ = 0;
};

// The common wait over one indicator variable (see above): not going on
// frees it and answers false; otherwise it is made when missing and takes
// one step.
bool WaitStep(tWaitPI*& indicator, const std::string& message, int32_t allowed, bool goingOn,
              int32_t delayMs);

// The installed waits. The transaction start also shows `text` on the status
// line while going on and gives the line back at the end.
bool WaitForTransactionStart(bool goingOn, const std::string& text, int32_t delayMs);
bool WaitForKeyForming(bool goingOn);
// Its message carries the operation being retried (TestMess), the whole cut
// to 54 characters.
bool WaitForDataAccess(bool goingOn);
// Asks through the core's message box (Yes/No, confirmation) whether the
// user will change the typed unique key that is already taken; true on Yes.
bool AskChangeDuplicateKey();

// The progress window belongs to a waiting indicator.
bool IsWaitPIProgress(tProgress* progress);

// The message of the data-access wait for the present TestMess.
std::string DataAccessWaitMessage();

// Puts the waits into TraStartWaitProc, AccessWaitProc, RepAddSimProc and
// RepUserAddProc (the program does
// this at its start; the data layer's own defaults never wait), and takes
// them out again, ending any wait still shown.
void InstallWaitProcs();
void RemoveWaitProcs();
