#include "dblayer/startup/sys_parms.h"

#include <cerrno>
#include <cstdlib>

#include "core/exceptions/exceptions.h"
#include "core/streams/cache_routines.h"
#include "core/sys/files.h"
#include "core/text/strings.h"
#include "lib/log/log_print.h"
#include "platform/os/memory_status.h"
#include "platform/os/process_info.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

namespace {

constexpr const char* kOption = "/CNF:";
constexpr size_t kOptionLength = 5;
constexpr uint64_t kMiB = uint64_t{1} << 20;

bool SameAscii(const std::string& a, const std::string& b) { return AnsiSameText(a, b); }

std::string ReadText(const std::string& name) {
  Owned<TStream> file(CreateFileStream(name, fmOpenRead, false));
  std::string text(static_cast<size_t>(file->Size()), '\0');
  if (!text.empty()) file->ReadBuffer(text.data(), static_cast<int32_t>(text.size()));
  return text;
}

// A whole decimal number of MiB; 0 for anything else (overflow included).
int64_t MemoryMiB(std::string text) {
  if (text.size() > 255) text.resize(255);
  text = TrimSp(text);
  if (text.empty()) return 0;
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return 0;
  return value;
}

}  // namespace

bool ParamIniFileName(const std::vector<std::string>& args, std::string& name) {
  name.clear();
  for (const std::string& arg : args) {
    if (arg.size() < kOptionLength || !SameAscii(arg.substr(0, kOptionLength), kOption)) continue;
    name = arg.substr(kOptionLength);
    if (!SFileExistsE(name)) throw ELog(EError("Не найден файл с системными настройками " + name), 1);
    return true;
  }
  return false;
}

std::string IniValue(const std::string& text, const std::string& section, const std::string& key) {
  bool inSection = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = TrimSp(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line = TrimSp(line.substr(0, line.size() - 1));
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      inSection = SameAscii(TrimSp(line.substr(1, line.size() - 2)), section);
      continue;
    }
    size_t equals = line.find('=');
    if (inSection && equals != std::string::npos && SameAscii(TrimSp(line.substr(0, equals)), key))
      return TrimSp(line.substr(equals + 1));
  }
  return {};
}

CnfMemory EvalCnfParams(const std::vector<std::string>& args) {
  std::string name;
  if (!ParamIniFileName(args, name)) return CnfMemory::NoSettings;
  int64_t mib = MemoryMiB(IniValue(ReadText(name), "PARAMETERS", "MEMORY"));
  if (mib <= 0) return CnfMemory::NoLimit;
  // 64 bits: a limit of 2 GiB and more must not wrap.
  uint64_t limit = static_cast<uint64_t>(mib) * kMiB;
  if (static_cast<uint64_t>(mib) > UINT64_MAX / kMiB || os::SystemMemory::installed() < limit) {
    LogPrintLine("Указанный в системных настройках объем ОЗУ превышает\r\nобъем ОЗУ на компьютере");
    return CnfMemory::AboveInstalled;
  }
  os::SystemMemory::setLimit(limit);
  LogPrintLine("Установка системных настроек:");
  LogPrintLine(Format("Объем ОЗУ, доступный программе %llu байт",
                      static_cast<unsigned long long>(os::QueryMemoryStatus().totalPhysical)));
  return CnfMemory::Applied;
}

CnfMemory EvalCnfParams() {
  std::vector<std::string> args = os::CommandLineArgs();
  if (!args.empty()) args.erase(args.begin());
  return EvalCnfParams(args);
}
