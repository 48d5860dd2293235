// Exception reports: what is gathered when an exception is raised (time,
// thread, stack trace), the report text that the program log receives, and
// the extended logging that sends each report through the application event
// list first.
//
// Gathering happens for exceptions raised through RaiseAnnounced
// (platform/rtl/exception.h) that are marked for the log (flag 0); the stack
// trace only when flag 1 (dump) is set too. The exception-frame list of
// other platforms has no counterpart here: its section stays empty.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/os/local_clock.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/object.h"

class TFileStream;
class TStream;

// Kinds of exception frames.
enum class TExceptionFrameKind { Unknown, Finally, AnyException, OnException, Automatic };

struct TExceptionFrame {
  uintptr_t Location = 0;
  bool Handles = false;  // this frame handles the exception
  TExceptionFrameKind Kind = TExceptionFrameKind::Unknown;
};

class TExceptionExtraInfo : public TObject, public TExceptionExtraInfoBase {
  KALO_CLASS(TExceptionExtraInfo, TObject)
 public:
  // Stores the address, the local time and the thread; gathers the stack
  // trace unless gathering is locked or e lacks flag 0 or 1.
  TExceptionExtraInfo(const Exception& e, const void* address);

  // The report text of `e` (whose information this is). Never raises: a
  // failure on the way ends the text with a note.
  void GetStringForLog(const Exception& e, std::string& text) const;
  // "    $<address>, <module>, <procedure>, <source>, <line>" lines.
  void GetStackTraceAsText(std::string& text) const;
  void GetFramesDumpAsText(std::string& text) const;

  const void* Address = nullptr;
  // The exception that the thread was handling when this one was raised.
  std::exception_ptr Outer;
  os::LocalDateTime Time;
  uint32_t ThreadId = 0;
  std::vector<uintptr_t> StackTrace;  // innermost first
  std::vector<TExceptionFrame> Frames;

 private:
  void Build(const Exception& e, std::string& text, int depth) const;
};

// The extra information of `e`, nullptr when none was gathered.
TExceptionExtraInfo* ExtraInfoOf(const Exception& e);

// The report of `e` when it has extra information, else its message and
// context wrapped for reading. Never raises.
void GetExceptionDescription(const Exception& e, std::string& text);

// On the application event list: an exception is being logged. A handler
// that sets Handled replaces writing the report into the program log.
inline constexpr std::string_view kEvExtendedLog = "EXIEBIE64";
struct TEvent_ExtendedLog {
  uint8_t Kind = 0;
  std::string Header;
  const Exception* E = nullptr;
};

// Writes the messages of logged exceptions into a text stream, as they are
// raised. Dies with its stream.
class TExceptionsWriter : public TSBaseClass {
  KALO_CLASS(TExceptionsWriter, TSBaseClass)
 public:
  // A nil stream raises a logged EError.
  explicit TExceptionsWriter(TStream* stream);
  ~TExceptionsWriter() override;
  TExceptionsWriter(const TExceptionsWriter&) = delete;
  TExceptionsWriter& operator=(const TExceptionsWriter&) = delete;

  void hnd_PreRaise(TComEvent& event);

 private:
  TStream* stream_;
};

// A text protocol that runs append to, its logged exceptions written into
// it: FileName opened at its end (created when missing), an empty line
// parting this run from the previous one when the file held any, and a
// TExceptionsWriter on the stream. Raises the file layer's open errors.
Owned<TFileStream> OpenAppendedProtocol(const std::string& FileName);

// Nested starts and stops: the raise notifier, the extended logging
// procedure and the core's location and context procedures.
void StartExceptionReports();
void StopExceptionReports();
