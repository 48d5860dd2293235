/*
 * Keeps the single protocol stream in one static owner through which all writing goes. The write
 * functions test it first, so a check may log whether or not a protocol is open.
 */
#include "app/integrity/integrity_log.h"

#include "core/streams/stream_routines.h"
#include "lib/log/exception_report.h"
#include "platform/classes/handle_stream.h"

namespace {

Owned<TFileStream>& Log() {
  static Owned<TFileStream> log;
  return log;
}

}  // namespace

void OpenIntegrityLog(const std::string& Path) {
  CloseIntegrityLog();
  Log() = OpenAppendedProtocol(Path);
}

// Moving the stream out empties the static owner before the stream is destroyed at the end of the
// scope.
void CloseIntegrityLog() {
  // The exception writer goes with the stream.
  Owned<TFileStream> log = std::move(Log());
}

bool IsIntegrityLogOpen() { return Log() != nullptr; }

void LogWrite(const std::string& Text) {
  if (Log()) Print(Log().get(), Text);
}

void LogWriteLine(const std::string& Text) {
  if (Log()) WriteLine(Log().get(), Text);
}

// For a text of 10 and a Width of 79, left is 34 and the right side gets 35.
std::string CentreText(const std::string& Text, int Width) {
  if (int(Text.size()) >= Width) return Text;
  const int left = (Width - int(Text.size())) / 2;
  return std::string(size_t(left), ' ') + Text +
         std::string(size_t(Width - left) - Text.size(), ' ');
}

void LogWriteCentred(const std::string& Text, int Width) { LogWriteLine(CentreText(Text, Width)); }
