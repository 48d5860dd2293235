#include "uiframework/shell/program_params.h"

#include <climits>

#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "core/sys/ini_sections.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"

namespace {

constexpr char kSection[] = "Parameters";
std::string& FileOverride() {
  static std::string name;
  return name;
}

bool FindParam(const std::string& name, std::string& value) {
  for (const auto& [key, v] : ReadIniSection(ProgramParamsFile(), kSection))
    if (AnsiSameText(key, name)) {
      value = v;
      return true;
    }
  return false;
}

}  // namespace

void SetProgramParamsFile(const std::string& FileName) { FileOverride() = FileName; }
std::string ProgramParamsFile() {
  return FileOverride().empty() ? SettingsFileName() : FileOverride();
}

std::string GetParamString(const std::string& Name, const std::string& Default) {
  std::string value;
  return FindParam(Name, value) ? value : Default;
}

int32_t GetParamInteger(const std::string& Name, int32_t Default) {
  std::string text;
  int64_t n = 0;
  return FindParam(Name, text) && TryStrToInt64(text, n) && n >= INT32_MIN && n <= INT32_MAX
             ? static_cast<int32_t>(n)
             : Default;
}

double GetParamFloat(const std::string& Name, double Default) {
  std::string text;
  double d = 0;
  return FindParam(Name, text) && TryStrToFloat(text, d) ? d : Default;
}

void SetParamString(const std::string& Name, const std::string& Value) {
  const std::string file = ProgramParamsFile();
  TIniPairs pairs = ReadIniSection(file, kSection);
  bool found = false;
  for (auto& [key, v] : pairs)
    if (AnsiSameText(key, Name)) {
      v = Value;
      found = true;
    }
  if (!found) pairs.emplace_back(Name, Value);
  if (WriteIniSection(file, kSection, pairs) != 0)
    throw EError("Не удалось записать параметр программы \"" + Name + "\".");
}

void SetParamInteger(const std::string& Name, int32_t Value) {
  SetParamString(Name, std::to_string(Value));
}
void SetParamFloat(const std::string& Name, double Value) {
  SetParamString(Name, FloatToStr(Value));
}
