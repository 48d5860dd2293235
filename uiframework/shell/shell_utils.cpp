/*
 * Replaces marker pairs in texts and keeps the program log within a configured size. The limit
 * lives in one shared LogLimit: configuration updates write it, and the logging procedure reads it
 * after each line. InitLogSizeChecking puts that procedure in front of the previous one, and
 * DoneLogSizeChecking undoes this.
 */
#include "uiframework/shell/shell_utils.h"

#include "core/bus/bus.h"
#include "lib/log/log_print.h"
#include "platform/rtl/logging.h"
#include "uiframework/datasets/fconfig.h"

bool FileOverridge = true;
uint8_t DefaultSizePage = 66;
FormFeedType DefaultFormFeed = fdAfter;

std::string ReplaceStrPairs(const std::string& Text, const std::vector<std::string>& Pairs) {
  std::string result = Text;
  for (size_t i = 0; i + 1 < Pairs.size(); i += 2) {
    const std::string& from = Pairs[i];
    const std::string& to = Pairs[i + 1];
    if (from.empty()) continue;
    std::string next;
    size_t at = 0;
    // The search goes on behind each hit in the old text, so a replacement containing its own
    // marker is not replaced again in that pass. Later pairs do see it: with a, b, b, c the text
    // "ab" becomes "bb", then "cc".
    for (size_t hit; (hit = result.find(from, at)) != std::string::npos; at = hit + from.size())
      next.append(result, at, hit - at).append(to);
    next.append(result, at, std::string::npos);
    result.swap(next);
  }
  return result;
}

namespace {

constexpr char kLogSizeDefault[] = "РазмерЛогФ";

struct LogLimit {
  bool started = false;
  uint32_t kilobytes = 0;
  TLoggingProc previous = nullptr;
};
LogLimit& Limit() {
  static LogLimit limit;
  return limit;
}

void LimitedLog(const std::string& text) {
  LogLimit& l = Limit();
  // Without a procedure before it the line would otherwise be lost.
  if (l.previous != nullptr) {
    l.previous(text);
  } else {
    LogToStandardError(text);
  }
  // A failed trim is logged through here again: that line is not trimmed
  // after, so a log that cannot be trimmed does not recurse.
  thread_local bool trimming = false;
  if (l.kilobytes == 0 || trimming) return;
  trimming = true;
  LogFailureOf("Размер лога не проверен", [&] { CheckLogSize(l.kilobytes * 1024); });
  trimming = false;
}

void OnConfigUpdated(void*, TComEvent&) {
  int32_t kb = 0;
  // Without the setting the last limit stays; zero or a negative number removes it.
  if (TryGetDefaults(kLogSizeDefault, &kb)) Limit().kilobytes = kb > 0 ? uint32_t(kb) : 0;
}

}  // namespace

uint32_t LogSizeLimit() { return Limit().kilobytes; }

void InitLogSizeChecking() {
  LogLimit& l = Limit();
  if (l.started) return;
  l.started = true;
  InstallAppEventHandler(kEvPrjConfigUpdated, ProcToEventHandler(&OnConfigUpdated));
  l.previous = SetLoggingProc(&LimitedLog);
}

void DoneLogSizeChecking() {
  LogLimit& l = Limit();
  if (!l.started) return;
  RemoveAppEventHandler(kEvPrjConfigUpdated, ProcToEventHandler(&OnConfigUpdated));
  // Must precede the reset below, which clears previous and lets Init start afresh.
  SetLoggingProc(l.previous);
  l = LogLimit();
}
