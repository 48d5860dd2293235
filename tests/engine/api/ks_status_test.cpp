// Status texts, the texts of the error record and the engine exception's
// message.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/ks_context.h"
#include "engine/ks.h"
#include "tests/support/temp_dir.h"

namespace {

// The text starts out non-empty so that a ksMessage call which appended to it, or left it alone,
// would show up in the comparison.
std::string Message(int16_t code) {
  std::string text = "stale";
  ksMessage(code, text);
  return text;
}

// A context in this thread's slot whose error record the test fills; it
// needs no start for the texts.
class ErrorRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { ksCreate(context_); }
  void TearDown() override { ksShut(context_); }
  // The record belongs to the context that ksCreate put in the thread's slot, so this may be
  // called only between SetUp and TearDown.
  tDBErrorInfo& Record() { return KsThreadContext()->ErrorInfo(); }

  tKsContextRef context_ = nullptr;
};

// This is also the proper text of -112, so for that code a known and an unknown status read the
// same.
const char* const kUnknown = "Неизвестный код завершения";

}  // namespace

// Walks all numbers from 1 to 112 rather than the rows, so the gaps are checked too. For a gap
// such as -11, ksStringEntry gives an empty string, while ksMessage turns that into the
// unknown-code text.
TEST(KsStatusTexts, EveryCodeHasItsText) {
  const struct {
    int16_t code;
    const char* text;
  } table[] = {
      {-1, "Kestar: ошибка В/В"},
      {-2, "Нет памяти для работы"},
      {-3, "Доступ к результату не открыт"},
      {-4, "БДС не содержит результатов"},
      {-5, "Неверный операнд (или не задан)"},
      {-6, "Неверный тип операнда"},
      {-7, "Неверный дескриптор таблицы"},
      {-8, "Доступ к результатам уже открыт"},
      {-9, "Доступ запрещен (неверный пароль)"},
      {-10, "Ассоциатор поврежден"},
      {-12, "Файл данных поврежден (некорректная длина)"},
      {-13, "Недопустимое значение ключа"},
      {-14, "Несовместимые ключи"},
      {-15, "Нарушен порядок сортировки файла индексов"},
      {-16, "Неверное имя диска"},
      {-17, "Неверное описания элемента таблицы"},
      {-18, "Неверный тип поля"},
      {-19, "Неверный тип функции для операции GROUP BY"},
      {-20, "Неверный номер ключа"},
      {-25, "Найден дубликат уникального ключа"},
      {-26, "Переполнение журнала изменений"},
      {-28, "Нет постоянной части таблицы"},
      {-29, "Нет области данных"},
      {-30, "Нет дискового пространства для работы"},
      {-31, "Нет одного из файлов Kestar (данных или ассоциатора, диф.частей)"},
      {-32, "Нет доступных обработчиков"},
      {-33, "Таблица не проиндексирована"},
      {-35, "Группы таблиц не связаны"},
      {-36, "Поиск по не ключу"},
      {-37, "Разные таблицы операндов"},
      {-38, "Не символьный ключ"},
      {-39, "Не файл Kestar"},
      {-40, "Невозможно обновить таблицу"},
      {-41, "В сети имя таблицы должно быть уникальными"},
      {-42, "Операнд устарел (сменилось состояние БД)"},
      {-43, "Операция запрещена"},
      {-44, "Неверный номер записи"},
      {-45, "Запись(и) удалены"},
      {-47, "Обрабатываемая запись не найдена"},
      {-49, "Неверное условие поиска по ключу"},
      {-50, "Неверное значение ключа для поиска"},
      {-51, "Рассогласование данных в системных файлах"},
      {-52, "Не тот тип файла Kestar"},
      {-53, "Неверная версия файла Kestar"},
      {-54, "Нарушена структура файла таблицы"},
      {-55, "Такая таблица уже имеется"},
      {-56, "Таблица уже открыта"},
      {-57, "Таблица используется в сети"},
      {-60, "Мало обработчиков для СУБД"},
      {-61, "Слишком длинное ключевое поле"},
      {-62, "Слишком длинное имя файла"},
      {-63, "Слишком длинная запись"},
      {-64, "Слишком много полей в таблице"},
      {-66, "Превышено число таблиц для компоновки"},
      {-68, "Каталог временных не может совпадать с каталогом таблицы"},
      {-69, "Механизм транзакций не инициализирован"},
      {-71, "Транзакция прервана необходимо завершение"},
      {-72, "Таблица задействована в транзакциях"},
      {-80, "Поврежден журнал изменений"},
      {-85, "Слишком много связей таблиц"},
      {-86, "Неверная связь таблиц"},
      {-87, "Внутренняя ошибка: Сервис СУБД не инициализирован"},
      {-88, "Внутренняя ошибка: массив данных пуст"},
      {-92, "Недопустимое значение поля в постоянной части таблицы"},
      {-93, "Неканонизированное NULL значение в постоянной части таблицы"},
      {-94, "Странное значение суррогата в постоянной части таблицы"},
      {-95, "Недопустимое значение поля в журнале изменений"},
      {-96, "Неканонизированное NULL значение в журнале таблицы изменений"},
      {-97, "Странное значение суррогата в журнале изменений"},
      {-102, "Переполнение временного масива данных"},
      {-103, "Неверное имя станции"},
      {-104, "Журнал таблицы не пуст"},
      {-105, "Файл журнала транзакций поврежден"},
      {-106, "Ошибка программы: журнал транзакций поврежден перед записью"},
      {-108, "Недопустимое NULL значение ключа"},
      {-109, "Недопустимое значение суррогатного ключа"},
      {-110, "Исключение: "},
      {-111, "Устаревшая версия файла Kestar"},
      {-112, "Неизвестный код завершения"},
  };
  int listed = 0;
  for (int n = 1; n <= 112; ++n) {
    const auto* row = std::find_if(std::begin(table), std::end(table),
                                   [&](const auto& r) { return r.code == -n; });
    const std::string want = row != std::end(table) ? row->text : "";
    // A status text has the id 49152 plus the code without its sign: -5 is looked up as 49157.
    EXPECT_EQ(ksStringEntry(49152 + n), want) << n;  // codes without a text are empty
    if (n == 1) continue;                            // -1 describes the error record (below)
    EXPECT_EQ(Message(static_cast<int16_t>(-n)), want.empty() ? kUnknown : want) << n;
    // The sign does not matter to ksMessage: 5 and -5 give the same text.
    EXPECT_EQ(Message(static_cast<int16_t>(n)), Message(static_cast<int16_t>(-n))) << n;
    listed += want.empty() ? 0 : 1;
  }
  // One row is missing from the count because -1 leaves the loop early. The check also guards the
  // table itself: a repeated code, or one outside 1 to 112, would not be reached by the search and
  // the count would fall short.
  EXPECT_EQ(listed, static_cast<int>(std::size(table)) - 1);
  // Codes at the edges: zero, a gap, the first number past the table, and both ends of int16_t.
  // -32768 matters because its positive value does not fit in 16 bits.
  for (int16_t code : {0, -11, -113, -300, -32768, 32767}) {
    EXPECT_EQ(Message(code), kUnknown) << code;
  }
}

// These ids lie outside the status texts, apart from the two bounds at the end: 49152 is code 0
// and 49265 is 49152 + 113, one past the last status. Operation names start after 49452, so
// operation 1 is 49453 and operation 16 is 49468, with empty strings on either side. Placeholders
// such as %s come back unfilled.
TEST(KsStatusTexts, ProgressAndInformationTexts) {
  const struct {
    int32_t id;
    const char* text;
  } table[] = {
      {49473, "Предварительная обработка таблицы %s . . ."},
      {49477, "Добавление в таблицу %s . . ."},
      {49478, ""},  // a table copy shows no text
      {49488, "Проверка индекса ключа %s . . ."},
      {49489, ""},
      {49512, "Требуется %d Кб свободного дискового пространства на диске \"%s\"."},
      {49526, "Требуется %d Кб на рабочем и %d Kб на временном диске"},
      {49527, ""},
      {49452, ""},
      {49453, "Позиционирование файла: "},
      {49468, "Операция с кэшем: "},
      {49469, ""},
      {49152, ""},
      {49265, ""},
  };
  for (const auto& row : table) EXPECT_EQ(ksStringEntry(row.id), row.text) << row.id;
}

// The text is built from the operation name, the file and a reason, with a carriage return before
// the reason. Parts without a value drop out: operation 0 leaves just the file, and with no file
// either just the reason remains. System code 0 falls back to the general text of -1. The codes
// follow Windows numbering, where 5 is denied access and 112 a full disk; 37 and 38 get the
// engine's own texts.
TEST_F(ErrorRecordTest, AnIOFailureNamesTheOperationTheFileAndTheSystemText) {
  const struct {
    int16_t operation;
    int16_t osCode;
    const char* file;
    std::string want;
  } cases[] = {
      {2, 5, "/db/GUESTS.KDT", "Чтение файла: /db/GUESTS.KDT.\rPermission denied"},
      {0, 0, "", "Kestar: ошибка В/В"},
      {0, 0, "/db/X", "/db/X\rKestar: ошибка В/В"},
      {3, 37, "/db/X", "Запись в файл: /db/X.\rПрервано пользователем"},
      {2, 38, "/db/X", "Чтение файла: /db/X.\rНеожиданный конец файла"},
      {0, 112, "", "No space left on device"},
      {1, 0, "F", "Позиционирование файла: F.\rKestar: ошибка В/В"},
      {2, 0, "F", "Чтение файла: F.\rKestar: ошибка В/В"},
      {3, 0, "F", "Запись в файл: F.\rKestar: ошибка В/В"},
      {4, 0, "F", "Создание файла: F.\rKestar: ошибка В/В"},
      {5, 0, "F", "Удаление файла: F.\rKestar: ошибка В/В"},
      {6, 0, "F", "Открытие файла: F.\rKestar: ошибка В/В"},
      {7, 0, "F", "Закрытие файла: F.\rKestar: ошибка В/В"},
      {8, 0, "F", "Сброс буферов файла: F.\rKestar: ошибка В/В"},
      {9, 0, "F", "Переименование файла: F.\rKestar: ошибка В/В"},
      {10, 0, "F", "Создание каталога: F.\rKestar: ошибка В/В"},
      {11, 0, "F", "Захват файла: F.\rKestar: ошибка В/В"},
      {12, 0, "F", "Снятие захвата файла: F.\rKestar: ошибка В/В"},
      {13, 0, "F", "Определение свободного места: F.\rKestar: ошибка В/В"},
      {14, 0, "F", "Определение размера кластера: F.\rKestar: ошибка В/В"},
      {15, 0, "F", "Определение размера файла: F.\rKestar: ошибка В/В"},
      {16, 0, "F", "Операция с кэшем: F.\rKestar: ошибка В/В"},
  };
  for (const auto& c : cases) {
    // The record is shared by all cases of the loop, so it is emptied first to keep one case's
    // file or codes out of the next.
    Record().Clear();
    Record().IoError(c.file, c.operation, c.osCode);
    EXPECT_EQ(Message(-1), c.want) << c.operation << " " << c.osCode;
    EXPECT_EQ(Message(1), c.want) << c.operation << " " << c.osCode;
  }
  // After a user break the operation is -1, which has no name.
  Record().Clear();
  // Unlike operation 0, which gives "/db/X" and the reason, -1 still puts a full stop after the
  // file name.
  Record().IoError("/db/X", -1, 37);
  EXPECT_EQ(Message(-1), "/db/X.\rПрервано пользователем");
}

TEST_F(ErrorRecordTest, AnExceptionStatusCarriesTheExceptionText) {
  try {
    throw EError("Сбой");
  } catch (...) {
    // SaveException takes no argument and is called inside the handler, while the exception is
    // still the current one. It stores the text and returns the status to report, and ksMessage
    // later appends the stored text to the prefix of -110.
    EXPECT_EQ(Record().SaveException(), -110);
  }
  EXPECT_EQ(Message(-110), "Исключение: Сбой");
}

TEST_F(ErrorRecordTest, TheRecordIsCopiedOut) {
  Record().IoError("/db/X", 6, 32);
  // The name is set after the I/O failure and must not disturb it: operation, system code and file
  // are all still there when the record is copied out.
  Record().SetErrorName("GUESTS");
  EXPECT_EQ(ksErrorInfo(), 2);
  tErrorInfo info;
  ksExtError(info);
  EXPECT_EQ(info.Operation, 6);
  EXPECT_EQ(info.ErrorClass, 2);
  EXPECT_EQ(info.OsCode, 32);
  EXPECT_EQ(info.FileName, "/db/X");
  EXPECT_EQ(info.ErrorName, "GUESTS");
}

// Uses TEST without the fixture, so the thread has no context and no error record. ksExtError then
// leaves the three numbers as the caller set them but empties the four strings, and the messages
// shrink to their fixed parts.
TEST(KsErrorRecord, WithoutAContextTheCallerKeepsItsNumbers) {
  tErrorInfo info;
  info.Operation = 4;
  info.ErrorClass = 5;
  info.OsCode = 9;
  info.FileName = info.ErrorName = info.InfoText = info.ExceptionText = "x";
  ksExtError(info);
  EXPECT_EQ(info.Operation, 4);
  EXPECT_EQ(info.ErrorClass, 5);
  EXPECT_EQ(info.OsCode, 9);
  EXPECT_EQ(info.FileName + info.ErrorName + info.InfoText + info.ExceptionText, "");
  EXPECT_EQ(ksErrorInfo(), 0);
  EXPECT_EQ(Message(-1), "Kestar: ошибка В/В");
  EXPECT_EQ(Message(-110), "Исключение: ");
}

// The code decides how the name is labelled: 39, 53 and 111 speak of a file, 56 and 72 of a table.
// For the file codes the record's name comes before the caller's, so -111 reports /db/R.KSB and
// not ROOMS. FileName() can differ from the message: it is empty for -56 although GUESTS is
// printed, and holds ROOMS for -25 although the message names nothing.
TEST_F(ErrorRecordTest, ExceptionMessagesNameTheTableOrTheFile) {
  const struct {
    const char* what;
    int32_t code;
    const char* table;
    const char* errorName;
    std::string message;
    std::string fileName;
  } cases[] = {
      {"a table", -56, "GUESTS", "",
       "Ошибка Kestar\rТаблица уже открыта.\rКод: 56.  Таблица: GUESTS.", ""},
      {"neither", -25, "", "ROOMS", "Ошибка Kestar\rНайден дубликат уникального ключа.\rКод: 25.",
       "ROOMS"},
      {"a file from the record", -39, "", "/db/ROOMS.KSB",
       "Ошибка Kestar\rНе файл Kestar.\rКод: 39.  Файл: /db/ROOMS.KSB.", "/db/ROOMS.KSB"},
      {"a file from the caller", 53, "ROOMS", "",
       "Ошибка Kestar\rНеверная версия файла Kestar.\rКод: 53.  Файл: ROOMS.", "ROOMS"},
      {"a file, record first", -111, "ROOMS", "/db/R.KSB",
       "Ошибка Kestar\rУстаревшая версия файла Kestar.\rКод: 111.  Файл: /db/R.KSB.", "/db/R.KSB"},
      {"a table in a transaction", -72, "ROOMS", "",
       "Ошибка Kestar\rТаблица задействована в транзакциях.\rКод: 72.  Таблица: ROOMS.", "ROOMS"},
  };
  for (const auto& c : cases) {
    Record().Clear();
    Record().SetErrorName(c.errorName);
    // The record has to be filled before this line, since the exception takes its details from it
    // while being built.
    const EKSException e(c.code, c.table);
    EXPECT_EQ(e.Message(), c.message) << c.what;
    // Code() drops the sign, so -56 and 53 are reported as 56 and 53.
    EXPECT_EQ(e.Code(), std::abs(c.code)) << c.what;
    EXPECT_EQ(e.FileName(), c.fileName) << c.what;
    EXPECT_EQ(e.OsCode(), 0) << c.what;
    EXPECT_EQ(e.Operation(), 0) << c.what;
    EXPECT_TRUE(e.GetExceptionFlag(0)) << c.what;  // goes to the exception log
  }
}

TEST_F(ErrorRecordTest, AnIOExceptionNamesTheFileAndTheSystemDetails) {
  Record().IoError("/db/GUESTS.KDT", 2, 5);
  // With no table from the caller, the file of the I/O record takes its place, in the message
  // under the table label and in FileName().
  const EKSException file(-1, "");
  EXPECT_EQ(file.Message(),
            "Ошибка Kestar\rЧтение файла: /db/GUESTS.KDT.\rPermission denied.\rКод: 1."
            "  Таблица: /db/GUESTS.KDT.\rКод ОС: 5. Операция СУБД: 2.");
  EXPECT_EQ(file.FileName(), "/db/GUESTS.KDT");
  EXPECT_EQ(file.OsCode(), 5);
  EXPECT_EQ(file.Operation(), 2);

  const EKSException table(-1, "GUESTS");  // the caller's table wins
  EXPECT_EQ(table.FileName(), "GUESTS");
  EXPECT_NE(table.Message().find("  Таблица: GUESTS.\r"), std::string::npos);

  Record().Clear();
  // The last line of the message lists just the numbers that are set: operation 7 appears, the
  // zero system code does not. The empty file name still leaves its colon and full stop.
  Record().IoError("", 7, 0);  // an operation without a system code
  EXPECT_EQ(EKSException(-1, "").Message(),
            "Ошибка Kestar\rЗакрытие файла: .\rKestar: ошибка В/В.\rКод: 1.\rОперация СУБД: 7.");
  Record().Clear();
  // With a cleared record, -1 has no details to add and reads like any other status without a
  // name.
  EXPECT_EQ(EKSException(-1, "").Message(), "Ошибка Kestar\rKestar: ошибка В/В.\rКод: 1.");
}

// No context exists here either, so the constructor must cope without an error record and rely on
// its two arguments.
TEST(KsException, WithoutAContextOnlyTheStatusAndTheTableAreNamed) {
  const EKSException e(-7, "GUESTS");
  EXPECT_EQ(e.Message(), "Ошибка Kestar\rНеверный дескриптор таблицы.\rКод: 7.  Таблица: GUESTS.");
  EXPECT_EQ(e.ClassName(), "EKSException");
  // Code that catches ESException must also receive engine errors, so the base class is part of
  // what callers rely on.
  EXPECT_NE(dynamic_cast<const ESException*>(&e), nullptr);
}
