// The events by which progress objects, the status line and the exception
// pre-raise hook talk to whoever shows them, with their data records.
//
// The sender fills a record and the handlers answer in place; every "out"
// field holds its preset answer before the send, so that nobody answering
// is a valid outcome. Records stay in memory (they never reach a file).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Exception;
class tProgress;
struct tStandardProgressParams;

// On the application event list: create a progress object with its window.
inline constexpr std::string_view kEvCreateProgress = "FZ5DO9IMR";
struct tEvent_CreateProgress {
  const tStandardProgressParams* Params = nullptr;
  tProgress* Result = nullptr;  // out: owned by the caller of CreateProgressWindow
};

// On the progress: let the display run and say whether the user cancelled.
inline constexpr std::string_view kEvProgressUpdate = "2LK0C11S1";
struct tEvent_ProgressUpdate {
  bool ProcessMessages = false;
  bool Cancelled = false;  // out
};

// On the progress: ask the user to confirm a cancel.
inline constexpr std::string_view kEvProgressConfirmCancel = "2HH1Q0W2I";
struct tEvent_ProgressConfirmCancel {
  tProgress* Progress = nullptr;
  bool Confirmed = true;  // out
  std::string Question;
};

// On the progress: the text changed; handlers may rewrite it on its way.
inline constexpr std::string_view kEvProgressSetText = "3B2SOE2BL";
struct tEvent_ProgressSetText {
  std::string Text;
};

// On the progress: the ratio (0..1) changed; handlers may rewrite it.
inline constexpr std::string_view kEvProgressRatio = "2YBEI7K1T";
struct tEvent_ProgressRatio {
  float Ratio = 0;
};

// On the progress: read or set switch 1 (visible), 2 (cancel allowed) or 3
// (bar shown).
inline constexpr std::string_view kEvProgressSwitch1 = "16IFNB0OX";
inline constexpr std::string_view kEvProgressSwitch2 = "2BHBG430H";
inline constexpr std::string_view kEvProgressSwitch3 = "BCMJ4TFWH";
struct tEvent_ProgressSwitch {
  bool SetIt = false;  // true: set Value; false: read it into Value
  bool Value = false;  // in when setting, out when reading
};

// On the application event list: show a status-line text.
inline constexpr std::string_view kEvSetStatusText = "3Q0NDO4Z";
struct tEvent_SetStatusText {
  std::string Text;
};

// On the application event list, no data: give the status line back.
inline constexpr std::string_view kEvEnableStatus = "GHETK6ER";

// On the application event list: whether input is to be upper case.
inline constexpr std::string_view kEvUppercaseFlag = "FFR73B7ZO";
struct tEvent_UppercaseFlag {
  bool UpperCase = false;  // out
};

// On the application event list: an exception is about to be raised.
inline constexpr std::string_view kEvExceptionPreRaise = "IWOSRSOHF";
struct tEvent_ExceptionPreRaise {
  Exception* E = nullptr;
  uint32_t Value = 0;  // the raiser's second value, unchanged
};
