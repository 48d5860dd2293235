// The exception that the layers above raise for a failed engine call.
#include <algorithm>
#include <cstdlib>

#include "engine/api/api_call.h"

namespace {

struct tComposed {
  std::string message;
  int32_t osCode = 0;
  int32_t operation = 0;
  std::string name;
};

void AppendNamed(std::string& msg, const char* label, const std::string& name) {
  if (!name.empty()) msg += label + name + ".";
}

// The message: the status text and code, then what the failure concerns: for
// an I/O failure the file (or the given table) and the system details, for
// a file that is not the engine's or of another version the file, else the
// table.
tComposed Compose(int32_t code, const std::string& tableName) {
  const int32_t c = std::abs(code);
  std::string t;
  ksMessage(static_cast<int16_t>(std::min(c, 0x7FFF)), t);
  if (!t.empty()) t = "\r" + t;
  tComposed r;
  r.message = "Ошибка Kestar" + t + ".\rКод: " + std::to_string(c) + ".";
  tErrorInfo info;
  ksExtError(info);
  r.name = c == 1 ? info.FileName : info.ErrorName;
  switch (c) {
    case 1:
      r.osCode = info.OsCode;
      r.operation = info.Operation;
      if (!tableName.empty()) r.name = tableName;
      AppendNamed(r.message, "  Таблица: ", r.name);
      if (r.osCode != 0 || r.operation != 0) {
        r.message += '\r';
        if (r.osCode != 0) r.message += "Код ОС: " + std::to_string(r.osCode) + ".";
        if (r.operation != 0) {
          if (r.osCode != 0) r.message += ' ';
          r.message += "Операция СУБД: " + std::to_string(r.operation) + ".";
        }
      }
      break;
    case 39:
    case 52:
    case 53:
    case 111:
      if (r.name.empty()) r.name = tableName;
      AppendNamed(r.message, "  Файл: ", r.name);
      break;
    case 72:
      if (r.name.empty()) r.name = tableName;
      AppendNamed(r.message, "  Таблица: ", r.name);
      break;
    default:
      AppendNamed(r.message, "  Таблица: ", tableName);
      break;
  }
  return r;
}

}  // namespace

EKSException::EKSException(int32_t code, const std::string& tableName) {
  tComposed r = Compose(code, tableName);
  SetMessage(std::move(r.message));
  code_ = std::abs(code);
  osCode_ = r.osCode;
  operation_ = r.operation;
  fileName_ = std::move(r.name);
  // A user's break is no fault worth a log entry.
  SetExceptionFlag(0, ksErrorInfo() != kErrorClassUserBreak);
}
