// A progress display for console runs: the header of the progress text on a
// line of its own, the rest as one status line that is redrawn in place,
// and the percent at the line's end.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"
#include "platform/rtl/delegate.h"
#include "platform/rtl/object.h"

class tProgress;

// Where the status goes: 1251 text with carriage returns and backspaces.
using TConsoleStatusWriter = Delegate<void(const std::string&)>;

class tConsoleStatus : public TSBaseClass {
  KALO_CLASS(tConsoleStatus, TSBaseClass)
 public:
  // Writes to the current terminal console, or to the standard output as
  // UTF-8 when there is none; tests give a writer of their own.
  explicit tConsoleStatus(TConsoleStatusWriter Writer = {});
  // Clears the status line.
  ~tConsoleStatus() override;

  virtual void RemoveEventHandlers();
  virtual void InstallEventHandlers();
  // Follows Progress (nil: none) from now on.
  virtual void SetProgress(tProgress* Progress);
  virtual void hnd_ProgressSetRatio(TComEvent& event);

  tProgress* Progress() const { return progress_; }

 private:
  void hnd_ProgressSetText(TComEvent& event);
  void hnd_ProgressShowRatio(TComEvent& event);
  void hnd_ProgressFree(TComEvent& event);
  void Write(const std::string& text);
  void Clear();
  void DrawPercent();
  void ErasePercent();

  TConsoleStatusWriter writer_;
  tProgress* progress_ = nullptr;
  std::string header_;
  std::string status_;  // the status part of the last text
  std::string line_;    // the status line as drawn, before cutting
  uint8_t percent_ = 0;
  bool showRatio_ = false;
  bool percentDrawn_ = false;
};

// A new progress object followed by Status; a failure frees both.
Owned<tProgress> CreateProgress(Owned<tConsoleStatus>& Status);
