// The texts of the engine's statuses, file operations, progress kinds and
// informational messages, numbered as one text table, and the functions that
// read the thread's error record.
#include <algorithm>
#include <cstdlib>

#include "engine/api/api_call.h"
#include "engine/base/error_info.h"
#include "engine/io/os_code.h"

namespace {

// Where each group of texts starts in the text table.
constexpr int32_t kStatusTexts = 49152;     // + |status|
// Operations count from 1 and end before the progress texts, so the ids 49453 to 49472 leave room
// for operations 1 to 20.
constexpr int32_t kOperationTexts = 49452;  // + file operation
// Progress kinds count from 0: kind 10, the repair of a permanent part, has id 49483. The block
// ends before 49512, so kinds 0 to 38 fit without moving the informational texts.
constexpr int32_t kProgressTexts = 49473;   // + progress kind
constexpr int32_t kInfoTextsBase = 49512;   // + informational text number

// The highest status with a text of its own; any beyond reads as it.
constexpr int32_t kLastStatus = 112;

// The number is stored beside the text because statuses have gaps; a plain array would need empty
// slots for them.
struct tNumberedText {
  int32_t number;
  const char* text;
};

// Keys are statuses without their sign. StatusText compares numbers one by one, so the order is
// free, but of two entries with one number only the first would be found. The entry for
// kLastStatus must stay, since ksMessage falls back on it.
constexpr tNumberedText kStatusTextTable[] = {
    {1, "Kestar: ошибка В/В"},
    {2, "Нет памяти для работы"},
    {3, "Доступ к результату не открыт"},
    {4, "БДС не содержит результатов"},
    {5, "Неверный операнд (или не задан)"},
    {6, "Неверный тип операнда"},
    {7, "Неверный дескриптор таблицы"},
    {8, "Доступ к результатам уже открыт"},
    {9, "Доступ запрещен (неверный пароль)"},
    {10, "Ассоциатор поврежден"},
    {12, "Файл данных поврежден (некорректная длина)"},
    {13, "Недопустимое значение ключа"},
    {14, "Несовместимые ключи"},
    {15, "Нарушен порядок сортировки файла индексов"},
    {16, "Неверное имя диска"},
    {17, "Неверное описания элемента таблицы"},
    {18, "Неверный тип поля"},
    {19, "Неверный тип функции для операции GROUP BY"},
    {20, "Неверный номер ключа"},
    {25, "Найден дубликат уникального ключа"},
    {26, "Переполнение журнала изменений"},
    {28, "Нет постоянной части таблицы"},
    {29, "Нет области данных"},
    {30, "Нет дискового пространства для работы"},
    {31, "Нет одного из файлов Kestar (данных или ассоциатора, диф.частей)"},
    {32, "Нет доступных обработчиков"},
    {33, "Таблица не проиндексирована"},
    {35, "Группы таблиц не связаны"},
    {36, "Поиск по не ключу"},
    {37, "Разные таблицы операндов"},
    {38, "Не символьный ключ"},
    {39, "Не файл Kestar"},
    {40, "Невозможно обновить таблицу"},
    {41, "В сети имя таблицы должно быть уникальными"},
    {42, "Операнд устарел (сменилось состояние БД)"},
    {43, "Операция запрещена"},
    {44, "Неверный номер записи"},
    {45, "Запись(и) удалены"},
    {47, "Обрабатываемая запись не найдена"},
    {49, "Неверное условие поиска по ключу"},
    {50, "Неверное значение ключа для поиска"},
    {51, "Рассогласование данных в системных файлах"},
    {52, "Не тот тип файла Kestar"},
    {53, "Неверная версия файла Kestar"},
    {54, "Нарушена структура файла таблицы"},
    {55, "Такая таблица уже имеется"},
    {56, "Таблица уже открыта"},
    {57, "Таблица используется в сети"},
    {60, "Мало обработчиков для СУБД"},
    {61, "Слишком длинное ключевое поле"},
    {62, "Слишком длинное имя файла"},
    {63, "Слишком длинная запись"},
    {64, "Слишком много полей в таблице"},
    {66, "Превышено число таблиц для компоновки"},
    {68, "Каталог временных не может совпадать с каталогом таблицы"},
    {69, "Механизм транзакций не инициализирован"},
    {71, "Транзакция прервана необходимо завершение"},
    {72, "Таблица задействована в транзакциях"},
    {80, "Поврежден журнал изменений"},
    {85, "Слишком много связей таблиц"},
    {86, "Неверная связь таблиц"},
    {87, "Внутренняя ошибка: Сервис СУБД не инициализирован"},
    {88, "Внутренняя ошибка: массив данных пуст"},
    {92, "Недопустимое значение поля в постоянной части таблицы"},
    {93, "Неканонизированное NULL значение в постоянной части таблицы"},
    {94, "Странное значение суррогата в постоянной части таблицы"},
    {95, "Недопустимое значение поля в журнале изменений"},
    {96, "Неканонизированное NULL значение в журнале таблицы изменений"},
    {97, "Странное значение суррогата в журнале изменений"},
    {102, "Переполнение временного масива данных"},
    {103, "Неверное имя станции"},
    {104, "Журнал таблицы не пуст"},
    {105, "Файл журнала транзакций поврежден"},
    {106, "Ошибка программы: журнал транзакций поврежден перед записью"},
    {108, "Недопустимое NULL значение ключа"},
    {109, "Недопустимое значение суррогатного ключа"},
    {110, "Исключение: "},
    {111, "Устаревшая версия файла Kestar"},
    {112, "Неизвестный код завершения"},
};

// Kind 5 (a table copy) has no text.
constexpr const char* kProgressTextTable[] = {
    "Предварительная обработка таблицы %s . . .",
    "Индексирование данных ключа %s . . .",
    "Индексирование данных группы %s . . .",
    "Индексирование данных подстроки %s . . .",
    "Добавление в таблицу %s . . .",
    "",
    "Экспорт таблицы %s . . .",
    "Импорт в таблицу %s . . .",
    "Выгрузка таблицы %s . . .",
    "Вывод в таблицу %s . . .",
    "Восстановление пост.части таблицы %s . . .",
    "Восстановление журнала таблицы %s . . .",
    "Обновление таблицы %s . . .",
    "Проверка пост.части таблицы %s . . .",
    "Проверка журнала таблицы %s . . .",
    "Проверка индекса ключа %s . . .",
};

// The length is deduced from the array, so the bound follows when texts are added. An index
// outside the table gives an empty string, not a failure.
template <size_t N>
const char* Entry(const char* const (&table)[N], int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < N ? table[index] : "";
}

const char* StatusText(int32_t number) {
  for (const tNumberedText& t : kStatusTextTable) {
    if (t.number == number) return t.text;
  }
  // Empty means that the number has no text; ksMessage relies on this to choose its fallback.
  return "";
}

// The system part of an I/O failure's text.
std::string SystemText(int16_t osCode) { return osCode == 0 ? StatusText(1) : OsCodeText(osCode); }

// Points into the calling thread's context and copies nothing, so later errors on the thread can
// change what it shows. It is null when the thread has no context, which each caller has to
// handle.
const tErrorInfo* ThreadErrorRecord() {
  tKsContext* c = KsThreadContext();
  return c != nullptr ? &c->ErrorInfo().Info() : nullptr;
}

}  // namespace

// Finds the group by range and the text by its offset. Statuses and operations use a strict lower
// bound because their number 0 has no text, while progress and informational texts start at offset
// 0. Ids between the groups, such as 49300, give an empty string.
std::string ksStringEntry(int32_t id) {
  if (id > kStatusTexts && id <= kStatusTexts + kLastStatus) return StatusText(id - kStatusTexts);
  if (id > kOperationTexts && id < kProgressTexts) {
    return FileOperationName(static_cast<int16_t>(id - kOperationTexts));
  }
  if (id >= kProgressTexts && id < kInfoTextsBase) {
    return Entry(kProgressTextTable, id - kProgressTexts);
  }
  if (id >= kInfoTextsBase) return Entry(kInfoTexts, id - kInfoTextsBase);
  return "";
}

int16_t ksErrorInfo() {
  const tErrorInfo* info = ThreadErrorRecord();
  return info != nullptr ? info->ErrorClass : 0;
}

void ksExtError(tErrorInfo& info) {
  if (const tErrorInfo* own = ThreadErrorRecord()) {
    info = *own;
    return;
  }
  // Without a context only the strings are emptied; the numeric fields keep what the caller passed
  // in.
  info.FileName.clear();
  info.ErrorName.clear();
  info.InfoText.clear();
  info.ExceptionText.clear();
}

void ksMessage(int16_t code, std::string& text) {
  // Widened before abs, so that -32768 has a positive counterpart. The sign does not matter, and
  // larger codes are capped: -25 gives 25, and -200 gives 112.
  const int32_t b = std::min(std::abs(static_cast<int32_t>(code)), kLastStatus);
  // Status 1, an I/O failure, is the one text put together from the error record; the others come
  // from the table.
  if (b != 1) {
    text = ksStringEntry(kStatusTexts + b);
    // A gap in the table reads as the unknown status: 11 becomes id 49163, finds nothing and takes
    // the text of 112. Code 0 ends the same way.
    if (text.empty()) text = StatusText(kLastStatus);
    // The table holds only the lead-in for an exception; its own words come from the thread's
    // record, when there is one.
    if (b == -kKsException) {
      if (const tErrorInfo* info = ThreadErrorRecord()) text += info->ExceptionText;
    }
    return;
  }
  tErrorInfo info;
  ksExtError(info);
  text = info.FileName;
  // The operation's name goes before the file name and a full stop after it. With operation 0 the
  // file name stands alone, without the stop.
  if (info.Operation != 0) text = ksStringEntry(kOperationTexts + info.Operation) + text + ".";
  const std::string system = SystemText(info.OsCode);
  // The carriage return separates two parts, so it is added only when both have text.
  if (!text.empty() && !system.empty()) text += '\r';
  text += system;
}
