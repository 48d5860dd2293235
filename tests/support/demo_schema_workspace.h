// The demo database's tables of the front desk's daily work: pre-
// registrations ("PREDREG") with every field a document scan fills, the
// sends of Russian citizens' registrations ("REGPR_RF") and the state
// system's answers to both kinds of send ("TER_ANSW", "ANSW_RF"), the
// regions' ways of sending ("REG_INTR"), the document attributes of
// registrations ("ATTR_IG"), the edit history of persons ("EDIT_IG") and
// the dictionaries the hotel's configuration chooses from (the ministry's
// bodies "S_FMS", the modes of a package "S_EXPSPL" and of the export
// "S_EXPMOD"), and the events whose visitors stay on a document of the
// event ("S_EVENT", which the registration card reads for its date), and
// the scans of registrations ("REG_FILE", which the card's post reads for
// the scans a visa regime needs) and of pre-registrations ("PR_FILE").
// Fields shared with other groups are found or added by name, so the order
// of the groups does not matter. Included by
// tests/descriptions/schema/kst_test_util.h after its demo helpers.
#pragma once

#include <string>

namespace ksttest {

// A table of scans keyed by Key and linked to its record by Link: one
// record a file, its bytes the record's binary data.
inline TSubSchema* AddScanFileDemoTable(TSchemaDef* d, const char* Table, const char* Title,
                                        const char* Key, const char* Link, const char* LinkTitle) {
  using demo::AddDemoTable;
  using demo::kAutoKey;
  using demo::kData;
  using demo::kInput;
  using demo::kLink;
  return AddDemoTable(d, Table, Title,
                      {{Key, "Код файла", indLongInt, 11, kAutoKey},
                       {Link, LinkTitle, indLongInt, 11, kLink},
                       {"ИмяФайла", "Имя файла", indASCII, 60, kData},
                       {"ДатаФайла", "Дата файла", indDate, 10, kInput},
                       {"ВремяФайла", "Время файла", indTime, 8, kInput},
                       {"Нач.Данных", "Начало данных", indLongInt, 11, kSfData},
                       {"Размер", "Размер", indLongInt, 11, kSfData},
                       {"СохрРазмер", "Сохранённый размер", indLongInt, 11, kSfData},
                       {"CRCресурса", "Контрольная сумма", indLongInt, 11, kSfData}});
}

// The scans of registrations and of pre-registrations, each with the type
// of the document it shows: the cards' scan sections and checks select by
// it, and the export sends each document's scans.
inline void AddRegFileDemoTable(TSchemaDef* d) {
  TSubSchema* scans = AddScanFileDemoTable(d, "REG_FILE", "Сканы регистраций", "КодФайла",
                                           "КодРегистр", "Регистрация");
  demo::AddColumns(d, scans, {{"КодВидДок", "Вид документа", indByte, 3, demo::kLink}});
}

inline void AddPrFileDemoTable(TSchemaDef* d) {
  TSubSchema* scans =
      AddScanFileDemoTable(d, "PR_FILE", "Сканы предварительных регистраций", "КодФайлаПР",
                           "КодПредРег", "Предварительная регистрация");
  demo::AddColumns(d, scans, {{"КодВидДок", "Вид документа", indByte, 3, demo::kLink}});
}

inline void AddWorkspaceDemoTables(TSchemaDef* d) {
  using demo::AddDemoTable;
  using demo::kAutoKey;
  using demo::kData;
  using demo::kInput;
  using demo::kLink;

  TSubSchema* pre =
      AddDemoTable(d, "PREDREG", "Предварительные регистрации",
                   {
                       {"КодПредРег", "Код предварительной регистрации", indLongInt, 11, kAutoKey},
                       {"КодРежВвод", "Режим ввода", indByte, 3, kInput},
                       {"Отчество", "Отчество", indASCII, 40, kData},
                       {"ДатаРожден", "Дата рождения", indDate, 10, kData},
                       {"КодГос-ва", "Гражданство", indLongInt, 11, kLink},
                       {"Срок ДУЛ", "Срок действия документа", indDate, 10, kInput},
                   });
  // Under the names the card asks for, whatever case the guests' list gave
  // the shared fields.
  demo::UseNamed(pre, "Фамилия", "Фамилия", indASCII, 40, kVisLeft, kData);
  demo::UseNamed(pre, "Имя", "Имя", indASCII, 30, kVisLeft, kData);
  // The guest's sex and the identity and residence documents, typed in or
  // imported alike.
  demo::AddColumns(d, pre,
                   {{"КодПола", "Пол", indByte, 3, kInput},
                    {"Вид ДУЛ", "Вид ДУЛ", indByte, 3, kInput},
                    {"Серия ДУЛ", "Серия ДУЛ", indASCII, 12, kInput},
                    {"Номер ДУЛ", "Номер ДУЛ", indASCII, 20, kInput},
                    {"Вид ДПП", "Вид ДПП", indByte, 3, kInput},
                    {"Серия ДПП", "Серия ДПП", indASCII, 12, kInput},
                    {"Номер ДПП", "Номер ДПП", indASCII, 20, kInput}});
  // What a document scan fills (a hand-typed pre-registration never keeps
  // it); fields of other tables keep their own types.
  for (const char* name :
       {"ФамилияЛат", "ИмяЛат",     "ОтчествЛат", "НасПункт",   "Город",      "Район",
        "Регион",     "КодАдреса",  "АдрПрежРег", "МестоРожд",  "ТипСвязи",   "Выдан ДУЛ",
        "ПКодОргФМС", "КодОргФМС",  "ПКемВыдан",  "КемВыдан",   "ЗКодОргФМС", "ЗКемВыдан",
        "Выдан ДПП",  "ПДействС",   "ПКратность", "ПКодЦелиВ",  "ПИдентиф",   "ПДатаРеш",
        "ПНомерРеш",  "АдрМЖСтрок", "Адрес М/П",  "Комната",    "ДатаУбытия", "ДатаРегист",
        "ПСрок",      "МСерия",     "МНомер",     "МКодКПП",    "МДатаВъезд", "МСрокПреб",
        "МКодЦели",   "ПКатегория", "ППрКодПодр", "ЛПрКодПодр", "КодПрофес"}) {
    demo::AddColumns(d, pre, {{name, name, indASCII, 60, kInput}});
  }

  AddDemoTable(d, "REGPR_RF", "Протокол выгрузок регистраций граждан РФ",
               {{"КодЗаписРФ", "Код записи", indLongInt, 11, kAutoKey},
                {"КодПроток", "Код протокола", indLongInt, 11, kLink},
                {"ПослВыгр", "Последняя выгрузка", indBoolean, 1, kData},
                {"КодРегРФ", "Код регистрации", indLongInt, 11, kLink},
                {"КодПрВыгРФ", "Код подготовленной выгрузки", indLongInt, 11, kLink},
                {"ДатаОбраб", "Дата обработки", indDate, 10, kData},
                {"ВремяОбраб", "Время обработки", indTime, 8, kData}});
  AddDemoTable(d, "TER_ANSW", "Ответы на выгрузки регистраций ИГ",
               {{"КодОтвИГ", "Код ответа", indLongInt, 11, kAutoKey},
                {"КодЗаписи", "Код записи", indLongInt, 11, kLink},
                {"ТипОтвета", "Тип ответа", indByte, 3, kData},
                {"КодЗагруз", "Результат загрузки", indByte, 3, kData}});
  AddDemoTable(d, "ANSW_RF", "Ответы на выгрузки регистраций граждан РФ",
               {{"КодОтвРФ", "Код ответа", indLongInt, 11, kAutoKey},
                {"КодЗаписРФ", "Код записи", indLongInt, 11, kLink},
                {"КодЗагруз", "Результат загрузки", indByte, 3, kData}});
  AddDemoTable(d, "REG_INTR", "Способы передачи данных регионов",
               {{"КодРегИнт", "Код", indLongInt, 11, kAutoKey},
                {"КодИзОКАТО", "Код региона по ОКАТО", indASCII, 11, kData},
                {"Схема", "Схема передачи", indByte, 3, kData}});
  AddDemoTable(d, "ATTR_IG", "Атрибуты документов регистраций ИГ",
               {{"КодАтрИГ", "Код атрибута", indLongInt, 11, kAutoKey},
                {"КодРегистр", "Код регистрации", indLongInt, 11, kLink},
                {"КодРегАтр", "Атрибут", indByte, 3, kData}});
  AddDemoTable(d, "EDIT_IG", "История исправлений лиц",
               {{"КодИспрИГ", "Код исправления", indLongInt, 11, kAutoKey},
                {"КодЛица", "Лицо", indLongInt, 11, kLink},
                {"Text", "Текст", indASCII, 250, kData}});
  AddDemoTable(d, "S_FMS", "Подразделения МВД",
               {{"КодОргФМС", "Подразделение МВД", indLongInt, 11, kAutoKey},
                {"НазвОргФМС", "Наименование", indASCII, 60, kData | kSfIsMean},
                {"НеВыбВКонф", "Не выбирать в конфигурации", indBoolean, 1, kInput},
                {"Дата по", "Действует по", indDate, 10, kInput}});
  AddDemoTable(d, "S_EXPSPL", "Режимы формирования посылки",
               {{"КодРежПос", "Режим формирования посылки", indByte, 3, kAutoKey}});
  AddDemoTable(d, "S_EXPMOD", "Режимы выгрузки",
               {{"КодРежВыгр", "Режим выгрузки", indByte, 3, kAutoKey}});
  AddDemoTable(d, "S_EVENT", "События",
               {{"КодСобыт", "Код события", indLongInt, 11, kAutoKey},
                {"Дата с", "Дата начала", indDate, 10, kData},
                {"Дата по", "Дата окончания", indDate, 10, kData}});
  AddRegFileDemoTable(d);
  AddPrFileDemoTable(d);
}

}  // namespace ksttest
