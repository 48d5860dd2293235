#include "app/integrity/integrity_log.h"

#include <memory>

#include "guestdomain/common/log_writer.h"

namespace {

std::unique_ptr<TLogWriter>& Log() {
  static std::unique_ptr<TLogWriter> log;
  return log;
}

}  // namespace

void OpenIntegrityLog(const std::string& Path) {
  CloseIntegrityLog();
  const bool existed = CalcEndFile(Path) > 0;
  auto log = std::make_unique<TLogWriter>(Path);
  log->Open();
  if (existed) log->Write("");
  Log() = std::move(log);
}

void CloseIntegrityLog() {
  std::unique_ptr<TLogWriter> log = std::move(Log());
  if (log) log->Close();
}

bool IsIntegrityLogOpen() { return Log() != nullptr; }

void LogWriteLine(const std::string& Text) {
  if (Log()) Log()->Write(Text);
}

std::string CentreText(const std::string& Text, int Width) {
  if (int(Text.size()) >= Width) return Text;
  const int left = (Width - int(Text.size())) / 2;
  return std::string(size_t(left), ' ') + Text +
         std::string(size_t(Width - left) - Text.size(), ' ');
}

void LogWriteCentred(const std::string& Text, int Width) { LogWriteLine(CentreText(Text, Width)); }
