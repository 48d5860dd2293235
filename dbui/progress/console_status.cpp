#include "dbui/progress/console_status.h"

#include <unistd.h>

#include <cmath>

#include "core/bus/bus.h"
#include "lib/console/terminal_driver.h"
#include "lib/progress/progress.h"
#include "lib/progress/progress_events.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {

constexpr size_t kStatusWidth = 72;
const std::string kTail(5, ' ');
const std::string kBackspaces(5, '\b');

void WriteStandard(void*, const std::string& text) {
  if (tTerminalConsole* console = tTerminalConsole::Current())
    return console->WriteConsoleStr(text);
  std::string utf8 = os::Cp1251ToUtf8(text);
  for (size_t done = 0; done < utf8.size();) {
    ssize_t n = ::write(STDOUT_FILENO, utf8.data() + done, utf8.size() - done);
    if (n <= 0) return;  // a closed output loses the status, not the work
    done += size_t(n);
  }
}

}  // namespace

tConsoleStatus::tConsoleStatus(TConsoleStatusWriter Writer)
    : writer_(Writer ? Writer : TConsoleStatusWriter::FromFunction<&WriteStandard>()) {}

tConsoleStatus::~tConsoleStatus() {
  SetProgress(nullptr);
  Clear();
}

void tConsoleStatus::Write(const std::string& text) { writer_(text); }

void tConsoleStatus::RemoveEventHandlers() {
  if (!progress_) return;
  RemoveEventHandler(progress_, kEvProgressSetText,
                     TComEventHandler::Bind<&tConsoleStatus::hnd_ProgressSetText>(this));
  RemoveEventHandler(progress_, kEvProgressRatio,
                     TComEventHandler::Bind<&tConsoleStatus::hnd_ProgressSetRatio>(this));
  RemoveEventHandler(progress_, kEvProgressSwitch3,
                     TComEventHandler::Bind<&tConsoleStatus::hnd_ProgressShowRatio>(this));
  RemoveEventHandler(progress_, kEvBeforeFree,
                     TComEventHandler::Bind<&tConsoleStatus::hnd_ProgressFree>(this));
}

void tConsoleStatus::InstallEventHandlers() {
  InstallEventHandler(progress_, kEvProgressSetText,
                      TComEventHandler::Bind<&tConsoleStatus::hnd_ProgressSetText>(this));
  InstallEventHandler(progress_, kEvProgressRatio,
                      TComEventHandler::Bind<&tConsoleStatus::hnd_ProgressSetRatio>(this));
  InstallEventHandler(progress_, kEvProgressSwitch3,
                      TComEventHandler::Bind<&tConsoleStatus::hnd_ProgressShowRatio>(this));
  InstallEventHandler(progress_, kEvBeforeFree,
                      TComEventHandler::Bind<&tConsoleStatus::hnd_ProgressFree>(this));
}

void tConsoleStatus::SetProgress(tProgress* Progress) {
  RemoveEventHandlers();
  progress_ = Progress;
  if (progress_) InstallEventHandlers();
}

void tConsoleStatus::hnd_ProgressFree(TComEvent&) {
  RemoveEventHandlers();
  progress_ = nullptr;
}

void tConsoleStatus::Clear() {
  if (line_.empty()) return;
  Write("\r" + std::string(line_.size() + 5, ' ') + "\r");
}

void tConsoleStatus::ErasePercent() { Write(kBackspaces + kTail + kBackspaces); }

void tConsoleStatus::DrawPercent() {
  ErasePercent();
  Write(Format("%4d%%", int(percent_)));
}

void tConsoleStatus::hnd_ProgressSetText(TComEvent& event) {
  const std::string& text = static_cast<tEvent_ProgressSetText*>(event.Data)->Text;
  std::string header, status = text;
  size_t cr = text.find('\r');
  if (cr != std::string::npos) {
    header = text.substr(0, cr);
    size_t rest = cr + 1 + (cr + 1 < text.size() && text[cr + 1] == '\n' ? 1 : 0);
    status = text.substr(rest);
  }
  if (header != header_ && !header.empty()) {
    Clear();
    Write(header + "\r\n");
  }
  header_ = header;
  if (status == status_ && !line_.empty()) return;
  status_ = status;
  Clear();
  line_ = status.empty() ? std::string("Обработка...") : status + kTail;
  Write(line_.size() > kStatusWidth ? line_.substr(0, kStatusWidth) + "..." + kTail : line_);
  if (percentDrawn_ && showRatio_) DrawPercent();
}

void tConsoleStatus::hnd_ProgressSetRatio(TComEvent& event) {
  float ratio = static_cast<tEvent_ProgressRatio*>(event.Data)->Ratio;
  long rounded = std::lround(double(ratio) * 100.0);
  auto percent = uint8_t(rounded < 0 ? 0 : (rounded > 100 ? 100 : rounded));
  if (percent == percent_) return;
  percent_ = percent;
  percentDrawn_ = true;
  showRatio_ = true;
  DrawPercent();
}

void tConsoleStatus::hnd_ProgressShowRatio(TComEvent& event) {
  auto* data = static_cast<tEvent_ProgressSwitch*>(event.Data);
  if (!data->SetIt) {
    data->Value = showRatio_;
    return;
  }
  if (showRatio_ && !data->Value) ErasePercent();
  showRatio_ = data->Value;
}

Owned<tProgress> CreateProgress(Owned<tConsoleStatus>& Status) {
  try {
    auto progress = MakeOwned<tProgress>();
    Status->SetProgress(progress.get());
    return progress;
  } catch (...) {
    Status.reset();
    throw;
  }
}
