// Exception reports and the extended log.
#include "lib/log/exception_report.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/streams/stream_routines.h"
#include "core/sys/files.h"
#include "lib/log/stack_trace.h"
#include "lib/progress/progress_events.h"
#include "lib/progress/static_text.h"
#include "platform/classes/handle_stream.h"
#include "platform/classes/stream.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

constexpr char kReportFailed[] = "\r\nОшибка протоколирования исключения!\r\n";
// Outer exceptions nest as deep as handlers do; a report shows this many.
constexpr int kMaxOuterDepth = 16;

// Starts not yet matched by a stop. The saved procedures below hold meaningful values only while
// this is above 0.
int gStarts = 0;
TExceptionNotifyProc gPrevNotify = nullptr;
TExtendedLoggingProc gPrevExtendedLogging = nullptr;
TGetLocationProc gPrevGetLocation = nullptr;
TAddExceptionContextProc gPrevAddContext = nullptr;
// Set while the notifier runs on this thread.
thread_local bool tInNotifier = false;

// The exception held by `p`, nullptr when it is none of ours.
const Exception* ExceptionOf(const std::exception_ptr& p) {
  // An exception_ptr cannot be looked into directly, so the exception is thrown again and caught
  // by type.
  if (!p) return nullptr;
  try {
    std::rethrow_exception(p);
  } catch (const Exception& e) {
    return &e;  // lives in the object that `p` keeps
  } catch (...) {
  }
  return nullptr;
}

// Two blanks in front, lone CRs made CR LF, two blanks after every LF.
std::string Indented(const std::string& message) {
  // "a\rb\nc" becomes "  a\r\n  b\n  c". In a CR LF pair the CR is copied as it is and the LF
  // brings the blanks, so the pair is not doubled.
  std::string out = "  ";
  for (size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (c == '\r' && (i + 1 == message.size() || message[i + 1] != '\n')) {
      out += "\r\n  ";
    } else if (c == '\n') {
      out += "\n  ";
    } else {
      out += c;
    }
  }
  return out;
}

// Replaces CR LF pairs only; a lone CR or LF is copied. Build uses it to push a nested report to
// the right.
std::string ReplaceLineEnds(const std::string& text, const std::string& with) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) {
      out += with;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The tail is joined on after formatting, so a percent sign in it is plain text.
std::string LocationLine(uintptr_t address, const std::string& tail) {
  const TCodeLocation where = LookupCodeLocation(address);
  return Format("    $%llX, %s, %s, %s, %d", static_cast<unsigned long long>(address),
                where.UnitName.c_str(), where.ProcedureName.c_str(), where.SourceName.c_str(),
                where.LineNumber) +
         tail + "\r\n";
}

// Unknown leaves the switch and shares the last return with any value outside the enumeration.
const char* FrameKindName(TExceptionFrameKind kind) {
  switch (kind) {
    case TExceptionFrameKind::Finally:
      return "finally";
    case TExceptionFrameKind::AnyException:
      return "любое исключение";
    case TExceptionFrameKind::OnException:
      return "on-исключение";
    case TExceptionFrameKind::Automatic:
      return "автоматический";
    case TExceptionFrameKind::Unknown:
      break;
  }
  return "неизвестный";
}

void AddContext(Exception& e, const std::string& where, const std::string& text) {
  e.AppendContext("  [" + where + "]\r\n    " + text + "\r\n");
}

// The source place of a caller's code address: the debug information's,
// else the one the compiler recorded at the call.
void GetLocation(const TCodeAddress& address, TLocation& location) {
  // The address is where the call returns to, which may already belong to the next statement or
  // procedure. One byte back lies inside the call: a return address of $1005 is looked up as
  // $1004.
  if (address.address != nullptr) {
    const TCodeLocation where =
        LookupCodeLocation(reinterpret_cast<uintptr_t>(address.address) - 1);
    location.SourceName = where.SourceName;
    location.LineNumber = where.LineNumber;
  }
  if (location.SourceName.empty() && address.source.line() != 0) {
    location.SourceName = address.source.file_name();
    location.LineNumber = static_cast<int>(address.source.line());
  }
}

// Runs as an exception is raised and attaches the information that Build prints later. An
// exception raised while gathering would come back here, so tInNotifier turns it away; being per
// thread, the flag does not silence other threads.
void Notify(Exception& e, const void* address) {
  if (!IsExceptionLog() || !e.GetExceptionFlag(0) || tInNotifier) return;
  tInNotifier = true;
  try {
    // An exception that already carries information keeps the address, time and trace of its
    // earlier raise.
    if (e.ExtraInfo() == nullptr) {
      auto* info = new TExceptionExtraInfo(e, address);
      // The exception holds the information through its base class, while the object has to be
      // freed as a TObject, hence the cast in the deleter.
      e.SetExtraInfo(std::shared_ptr<TExceptionExtraInfoBase>(info, [](TExceptionExtraInfoBase* p) {
        FreeObject(static_cast<TExceptionExtraInfo*>(p));
      }));
      // Held as an exception_ptr, the outer exception stays alive for Build even after its handler
      // has ended.
      info->Outer = std::current_exception();
    }
  } catch (...) {
    // A failure to gather must not replace the exception being raised, so it is noted in that
    // exception's context. The detail stays empty when the failure is not an Exception.
    std::string detail;
    if (const Exception* secondary = ExceptionOf(std::current_exception())) {
      detail = Format("Класс: %s, Сообщение: %s", secondary->ClassName().c_str(),
                      secondary->Message().c_str());
    }
    LogFailureOf("Не удалось дополнить исключение", [&] {
      AddContext(e, "Lib.JdbInit.PrepareExceptionForLog",
                 "При попытке собрать дополнительную информацию об исключении возникла "
                 "ошибка. " +
                     detail);
    });
  }
  tInNotifier = false;
}

// The description is built here, not by the sender, so a handler that takes the event over spares
// that work.
void DefaultExtendedLog(void* /*data*/, TComEvent& event) {
  const auto* data = static_cast<TEvent_ExtendedLog*>(event.Data);
  std::string text;
  GetExceptionDescription(*data->E, text);
  if (!data->Header.empty()) text = data->Header + "\r\n" + text;
  LogMessage(text);
}

void SendExtendedLog(uint8_t kind, const std::string& header, const Exception& e) {
  // Lives on this stack frame and points at the caller's exception: handlers may use it during the
  // call but must not keep it.
  TEvent_ExtendedLog data{kind, header, &e};
  SendEventEx(GetAppEventList(), kEvExtendedLog, &data, ProcToEventHandler(&DefaultExtendedLog));
}

}  // namespace

TExceptionExtraInfo::TExceptionExtraInfo(const Exception& e, const void* address)
    : Address(address), Time(os::LocalNow()), ThreadId(os::ThreadId()) {
  // When gathering is locked the trace stays empty, yet Build still prints its heading if flag 1
  // is set.
  if (ExceptionStackGatheringLocked || !e.GetExceptionFlag(0) || !e.GetExceptionFlag(1)) return;
  StackTrace = CaptureStackTrace(address);
}

TExceptionExtraInfo* ExtraInfoOf(const Exception& e) {
  // Gives nullptr both for no information and for information of another class; callers then fall
  // back to the plain message.
  return dynamic_cast<TExceptionExtraInfo*>(e.ExtraInfo());
}

void TExceptionExtraInfo::GetStackTraceAsText(std::string& text) const {
  text.clear();
  for (uintptr_t address : StackTrace) text += LocationLine(address, std::string());
}

void TExceptionExtraInfo::GetFramesDumpAsText(std::string& text) const {
  text.clear();
  for (const TExceptionFrame& frame : Frames) {
    std::string tail = std::string(", ") + FrameKindName(frame.Kind);
    if (frame.Handles) tail += ", обработка исключения";
    text += LocationLine(frame.Location, tail);
  }
}

void TExceptionExtraInfo::GetStringForLog(const Exception& e, std::string& text) const {
  text.clear();
  Build(e, text, 0);
}

// The text grows piece by piece, so a failure keeps what was already built and adds the note. Each
// nested report has its own try and its own string, so trouble in an outer exception spoils only
// that part.
void TExceptionExtraInfo::Build(const Exception& e, std::string& text, int depth) const {
  try {
    text = "\r\n" +
           Format("Дата %2.2d/%2.2d/%4.4d время %2.2d:%2.2d:%2.2d\r\n", Time.day, Time.month,
                  Time.year, Time.hour, Time.minute, Time.second) +
           Indented(ExceptionErrorMessage(e, Address));
    // The text starts with a line end, so back() has a character to look at even when the message
    // is empty.
    if (text.back() != '\n') text += "\r\n";
    text += Format("  Процесс $%8.8X Нить $%8.8X\r\n", os::ProcessId(), ThreadId);
    text += "\r\n" + e.Context() + "\r\n";
    if (e.GetExceptionFlag(1)) {
      std::string part;
      GetFramesDumpAsText(part);
      text += "  Дамп кадров исключений:\r\n" + part;
      GetStackTraceAsText(part);
      text += "  Дамп стека:\r\n" + part;
    }
    // The chain ends at the first outer exception that is foreign or has no information. Depth
    // starts at 0, so at most 16 outer reports follow the first one.
    const Exception* outer = ExceptionOf(Outer);
    const TExceptionExtraInfo* outerInfo = outer != nullptr ? ExtraInfoOf(*outer) : nullptr;
    if (outerInfo != nullptr && depth < kMaxOuterDepth) {
      std::string outerText;
      outerInfo->Build(*outer, outerText, depth + 1);
      // The outer text begins with CR LF, so its first line is shifted too. Each level adds two
      // blanks: the second outer report stands four to the right.
      text += "\r\n  Исключение произошло при обработке следующего исключения:\r\n" +
              ReplaceLineEnds(outerText, "\r\n  ");
    }
  } catch (...) {
    text += kReportFailed;
  }
}

void GetExceptionDescription(const Exception& e, std::string& text) {
  try {
    if (const TExceptionExtraInfo* info = ExtraInfoOf(e)) {
      info->GetStringForLog(e, text);
    } else {
      text = WrapStaticText(e.Message() + "\r\n" + e.Context());
    }
  } catch (...) {
    text += kReportFailed;
  }
}

TExceptionsWriter::TExceptionsWriter(TStream* stream) : stream_(stream) {
  if (stream == nullptr) {
    throw ELog(EError("Создание объекта записи исключений в поток: не указан поток"), 1);
  }
  // Ties the writer's life to the stream's. It closes itself, so it must be created with new and
  // have no other owner.
  InstallEventHandler(stream, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallAppEventHandler(kEvExceptionPreRaise,
                         TComEventHandler::Bind<&TExceptionsWriter::hnd_PreRaise>(this));
}

TExceptionsWriter::~TExceptionsWriter() {
  // Without this the next raise would call a writer that is gone.
  RemoveAppEventHandler(kEvExceptionPreRaise,
                        TComEventHandler::Bind<&TExceptionsWriter::hnd_PreRaise>(this));
}

void TExceptionsWriter::hnd_PreRaise(TComEvent& event) {
  const auto* data = static_cast<tEvent_ExceptionPreRaise*>(event.Data);
  if (data->E == nullptr || !data->E->GetExceptionFlag(0) || !IsExceptionLog()) return;
  std::string message = data->E->Message();
  // Control characters count as blank too. The cast matters: where char is signed, Cyrillic bytes
  // are negative and would be trimmed as blanks.
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!message.empty() && blank(message.back())) message.pop_back();
  size_t first = 0;
  while (first < message.size() && blank(message[first])) ++first;
  WriteLine(stream_, std::string());
  WriteLine(stream_, WrapStaticTextEx(message.substr(first), 72, 2));
}

Owned<TFileStream> OpenAppendedProtocol(const std::string& FileName) {
  // fmCreate is kept for a missing file, since it would empty an existing one.
  Owned<TFileStream> stream(new TFileStream(
      FileName, SFileExistsE(FileName) ? fmOpenReadWrite | fmShareDenyWrite : fmCreate));
  stream->Seek(0, soEnd);
  if (stream->Position() > 0) WriteLine(stream.get(), std::string());
  new TExceptionsWriter(stream.get());  // freed with the stream
  return stream;
}

void StartExceptionReports() {
  // Only the first start installs. A second pass would save our own procedures as the previous
  // ones, and the last stop would then put them back instead of removing them.
  if (gStarts++ > 0) return;
  gPrevNotify = ExceptionNotify;
  ExceptionNotify = &Notify;
  gPrevExtendedLogging = SetExtendedLoggingProc(&SendExtendedLog);
  gPrevAddContext = AddExceptionContext;
  AddExceptionContext = &AddContext;
  gPrevGetLocation = GetLocationProc;
  GetLocationProc = &GetLocation;
}

void StopExceptionReports() {
  // A stop without a start is ignored. The last one puts the saved values back without looking at
  // the current ones, so whoever hooked in later must unhook earlier.
  if (gStarts == 0 || --gStarts > 0) return;
  GetLocationProc = gPrevGetLocation;
  AddExceptionContext = gPrevAddContext;
  SetExtendedLoggingProc(gPrevExtendedLogging);
  ExceptionNotify = gPrevNotify;
}
