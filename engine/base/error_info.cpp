// The engine's last-error record and informational texts.
#include "engine/base/error_info.h"

#include <exception>
#include <iterator>

#include "engine/base/exceptions.h"
#include "platform/rtl/logging.h"

const char* const kInfoTexts[kInfoTextCount] = {
    "Требуется %d Кб свободного дискового пространства на диске \"%s\".",
    "Требуется %d Кб на диске \"%s\" и %d Kб на диске \"%s\".",
    "Операция выполнена успешно. Ключей нет",
    "Проиндексировано %d ключа(ей)",
    "Проиндексировано  %d ключа(ей). %d отвергнутых записей выведено в таблицу %s",
    "Изменен тип %d ключа. Отвергнуто %d записей. Имя элемента - %s",
    "Изменен тип %d ключа. %d отвергнутых записей выведено таблицу %s",
    "Экспортировано %d записи(ей)",
    "Импортировано %d записи(ей)",
    "Импортировано %d записи(ей).%d отвергнутых записей выведено в таблицу %s",
    "Выведено %d записи(ей)",
    "Выведено %d записи(ей). %d отвергнутых записей выведено в таблицу %s",
    "Восстановлено %d записи(ей)",
    "Требуется %d Кб свободного дискового пространства",
    "Требуется %d Кб на рабочем и %d Kб на временном диске",
};

namespace {

// Numbered from kFileOpSeek.
constexpr const char* kOperationNames[] = {
    "Позиционирование файла: ",
    "Чтение файла: ",
    "Запись в файл: ",
    "Создание файла: ",
    "Удаление файла: ",
    "Открытие файла: ",
    "Закрытие файла: ",
    "Сброс буферов файла: ",
    "Переименование файла: ",
    "Создание каталога: ",
    "Захват файла: ",
    "Снятие захвата файла: ",
    "Определение свободного места: ",
    "Определение размера кластера: ",
    "Определение размера файла: ",
    "Операция с кэшем: ",
};

int16_t ErrorClassOf(int16_t osCode) {
  switch (osCode) {
    case 5:   // access denied
    case 32:  // sharing violation
    case 33:  // lock violation
    case 59:  // unexpected network error
      return kErrorClassBusy;
    case kOsCodeUserBreak:
      return kErrorClassUserBreak;
    case kOsCodeEndOfFile:
      return kErrorClassEndOfFile;
    case 8:    // not enough memory
    case 14:   // out of memory
    case 39:   // disk full
    case 84:   // out of structures
    case 112:  // not enough space on the disk
      return kErrorClassExhausted;
    default:
      return kErrorClassOther;
  }
}

// Each %d or %s takes the next argument and shows it as it is (a number or a
// text), so a text whose placeholders do not match its caller's arguments
// still reads and never fails; %% is a percent sign.
std::string FormatInfo(const char* text, std::initializer_list<tInfoArg> args) {
  std::string out;
  auto next = args.begin();
  for (const char* p = text; *p != 0; ++p) {
    if (p[0] == '%' && (p[1] == 'd' || p[1] == 's')) {
      if (next != args.end()) {
        if (const auto* n = std::get_if<int64_t>(&*next)) {
          out += std::to_string(*n);
        } else {
          out += std::get<std::string>(*next);
        }
        ++next;
      }
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

const char* FileOperationName(int16_t operation) {
  const int index = operation - kFileOpSeek;
  return index >= 0 && index < static_cast<int>(std::size(kOperationNames)) ? kOperationNames[index]
                                                                            : "";
}

void tDBErrorInfo::IoError(const std::string& fileName, int16_t operation, int16_t osCode) {
  info_.Operation = operation;
  info_.FileName = fileName;
  info_.OsCode = osCode == 18 ? 2 : osCode;
  info_.ErrorClass = ErrorClassOf(info_.OsCode);
}

void tDBErrorInfo::InfoMessage(int16_t kind, std::initializer_list<tInfoArg> args) {
  if (kind < 0 || kind >= kInfoTextCount) return;
  info_.InfoText += "\r\n";
  info_.InfoText += FormatInfo(kInfoTexts[kind], args);
}

void tDBErrorInfo::GetInfoMessage(std::string& s) {
  s = std::move(info_.InfoText);
  info_.InfoText.clear();
}

tKsStatus tDBErrorInfo::SaveException() {
  try {
    throw;
  } catch (EKSCException& e) {
    LogExceptionIfNeed(e);
    info_.ExceptionText = e.Message();
    return e.Status();
  } catch (EDBUserBreak& e) {
    LogExceptionIfNeed(e);
    info_.ExceptionText = e.Message();
    info_.Operation = -1;
    info_.OsCode = kOsCodeUserBreak;
    info_.ErrorClass = kErrorClassUserBreak;
    return kKsIOError;
  } catch (EDBFileStream& e) {
    LogExceptionIfNeed(e);
    info_.ExceptionText = e.Message();
    return kKsIOError;
  } catch (Exception& e) {
    LogExceptionIfNeed(e);
    info_.ExceptionText = e.Message();
  } catch (const std::exception& e) {
    LogMessage(std::string("std::exception: ") + e.what());
    info_.ExceptionText = e.what();
  } catch (...) {
    LogMessage("Исключение неизвестного типа.");
    info_.ExceptionText.clear();
  }
  return kKsException;
}
