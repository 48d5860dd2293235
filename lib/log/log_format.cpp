// Texts of the program log's headers, footers and markers.
#include "lib/log/log_format.h"

#include <algorithm>
#include <cctype>

#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {

// Matches anywhere in the name, so "-Keyboard" counts as secret as well. The name is a copy and is
// lowered in place; the unsigned char keeps tolower defined for bytes above 127.
bool IsSecretOptionName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* word : {"pass", "pwd", "psw", "key", "secret"}) {
    if (name.find(word) != std::string::npos) return true;
  }
  return false;
}

// An empty argument becomes a pair of quotes, so its place stays visible in the line.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

// Converted once, on the first call; the reference stays good until static objects are destroyed.
const std::string& LogStartMarker() {
  static const std::string text = os::Cp1251ToUtf8(
      "-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- Старт программы -- --\r\n");
  return text;
}

const std::string& LogFinishMarker() {
  static const std::string text = os::Cp1251ToUtf8(
      "-- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- Финиш программы -- --\r\n");
  return text;
}

const std::string& LogEllipsisLine() {
  static const std::string text =
      " ...   ...   ...   ...   ...   ...   ...   ...   ...   ...   ...   ...   ...\r\n";
  return text;
}

const std::string& LogStartedText() {
  static const std::string text = os::Cp1251ToUtf8("Запуск произведен");
  return text;
}

const std::string& LogDateTimeGlue() {
  static const std::string text = os::Cp1251ToUtf8(" в ");
  return text;
}

std::string FormatLogVersionLine(int major, int minor, int release, int build,
                                 const std::string& suffix, const std::string& buildDate) {
  if (major == 0 && minor == 0 && release == 0 && build == 0 && buildDate.empty()) return "";
  // Converted after formatting, because the suffix and the date are in code page 1251 like the
  // format.
  return os::Cp1251ToUtf8(Format("Версия программы: %d.%d.%d.%d%s от %s\r\n", major, minor, release,
                                 build, suffix.c_str(), buildDate.c_str()));
}

std::string FormatLogStartHeader(const LogRunInfo& info) {
  // Only the format is converted, as the arguments are UTF-8 already and would be encoded twice.
  // The start line must agree with LogStartedText and LogDateTimeGlue: the log search skips the
  // first text and one blank, reads 10 characters of date, skips the glue and reads 8 of time.
  static const std::string format = os::Cp1251ToUtf8(
      "\r\nПротокол выполнения %s\r\n%sКомандная строка: %s\r\nЗапуск произведен %s в "
      "%s\r\nСлужебная информация: процесс $%8.8X нить $%8.8X\r\n\r\n");
  return LogStartMarker() + Format(format.c_str(), info.programPath.c_str(),
                                   info.versionLine.c_str(), info.commandLine.c_str(),
                                   info.date.c_str(), info.time.c_str(), info.processId,
                                   info.threadId);
}

std::string FormatLogFinishFooter(const std::string& date, const std::string& time,
                                  uint32_t processId, uint32_t threadId) {
  static const std::string format = os::Cp1251ToUtf8(
      "\r\nФиниш %s в %s\r\nСлужебная информация: процесс $%8.8X нить $%8.8X\r\n\r\n");
  return Format(format.c_str(), date.c_str(), time.c_str(), processId, threadId) +
         LogFinishMarker();
}

std::string MaskCommandLine(const std::vector<std::string>& args) {
  std::string out;
  bool maskNext = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // An argument starting with "-" is taken for the next option, not for the value: in "-pwd -v"
    // the "-v" stays readable and is examined itself. One starting with "/" is masked, as it may
    // be a path.
    if (maskNext && !arg.empty() && arg[0] != '-') {
      arg = "***";
      maskNext = false;
    } else if (i > 0) {
      // The program's own name, argument 0, is never examined. A pending mask reaches one argument
      // and no further.
      maskNext = false;
      const size_t nameStart = arg.find_first_not_of("-/");
      const size_t sep = arg.find_first_of("=:", nameStart == std::string::npos ? 0 : nameStart);
      const bool isOption = nameStart != 0 && nameStart != std::string::npos;
      if (sep != std::string::npos && nameStart != std::string::npos &&
          IsSecretOptionName(arg.substr(nameStart, sep - nameStart))) {
        // For "-pass=abc" the name starts at 1 and the separator is at 5, so six characters are
        // kept: "-pass=***". No leading dash is required here, which covers "password=abc".
        arg = arg.substr(0, sep + 1) + "***";
      } else if (isOption && sep == std::string::npos &&
                 IsSecretOptionName(arg.substr(nameStart))) {
        maskNext = true;
      }
    }
    // Quoted never returns an empty string, so out is empty only before the first argument.
    if (!out.empty()) out += ' ';
    out += Quoted(arg);
  }
  return out;
}
