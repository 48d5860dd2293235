// The demo database's registrations and what they point at: registrations of
// foreign guests ("REGISTRY") and of Russian citizens ("REG_RF"), legal
// representatives ("LEG_REPR"), foreign addresses ("FRG_ADDR"), organisations
// ("COMPANY") with their kinds of activity ("COMP_ACT"), the reasons of a
// user's lock of a registration ("S_BLOK"), and insurance
// numbers of host-side persons ("SNILS"). Fields shared with the person and
// document tables are found or added by name (demo::EnsureField), so the
// order in which the demo's groups are added does not matter. The identifiers
// for the state system ("ТеррИд" and the registration's two more) come with
// the address group, which puts them on every guest table. Included by
// tests/descriptions/schema/kst_test_util.h after its demo helpers.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace ksttest {

namespace demo {

// One field of a demo table: its domain and its flags in the table.
struct DemoColumn {
  const char* Name;
  const char* Title;
  DataType Type;
  uint16_t Size;
  uint32_t Flags;
};

inline void AddColumns(TSchemaDef* d, TSubSchema* t, std::initializer_list<DemoColumn> columns) {
  for (const DemoColumn& c : columns) {
    const uint8_t visual = c.Type == indASCII  ? kVisLeft
                           : c.Type == indDate ? kVisCenter
                                               : kVisRight;
    Use(t, EnsureField(d, c.Name, c.Title, c.Type, c.Size, visual), c.Flags);
  }
}

inline TSubSchema* AddDemoTable(TSchemaDef* d, const char* name, const char* title,
                                std::initializer_list<DemoColumn> columns) {
  TSubSchema* t = AddTable(d, name, title, kSubKindEngine);
  AddColumns(d, t, columns);
  return t;
}

}  // namespace demo

inline void AddRegistrationDemoTables(TSchemaDef* d) {
  using demo::AddDemoTable;
  using demo::kAutoKey;
  using demo::kData;
  using demo::kInput;
  using demo::kLink;

  // The document of stay of a registration: one set of fields whatever its
  // type; the card shows and requires those that the type uses.
  const std::initializer_list<demo::DemoColumn> stayDocument = {
      {"КодВидДок", "Вид документа на право пребывания", indByte, 3, kInput},
      {"Серия", "Серия", indASCII, 10, kInput},
      {"НомерДокум", "Номер документа", indASCII, 20, kInput},
      {"ДатаВыдачи", "Дата выдачи", indDate, 10, kInput},
      {"Срок", "Срок пребывания по визе", indInteger, 5, kInput},
      {"СрокДейств", "Срок действия", indDate, 10, kInput},
      {"Категория", "Категория визы", indByte, 3, kInput},
      {"Кратность", "Кратность визы", indByte, 3, kInput},
      {"КодЦелиВиз", "Цель визы", indLongInt, 11, kInput},
      {"ИдентВизы", "Идентификатор визы", indASCII, 20, kInput},
      {"КодОргФМС", "Орган выдачи", indLongInt, 11, kInput},
      {"КемВыдан", "Кем выдан", indASCII, 120, kInput},
      {"ДатаРеш", "Дата решения", indDate, 10, kInput},
      {"НомерРеш", "Номер решения", indASCII, 20, kInput},
      {"ДействС", "Действует с", indDate, 10, kInput},
      {"ВидДокум", "Наименование документа", indASCII, 60, kInput},
  };
  // What both kinds of registration share: number and date, room, the
  // organisation, the state system's answers and the user lock.
  const std::initializer_list<demo::DemoColumn> registration = {
      {"N регистр", "Номер регистрации", indLongInt, 11, kSfKey | kSfCanInput | kSfShowInGrid},
      {"ДатаРегист", "Дата регистрации", indDate, 10, kSfKey | kSfCanInput | kSfShowInGrid},
      {"АдрРегистр", "Адрес регистрации", indLongInt, 11, kLink},
      {"Комната", "Комната", indASCII, 10, kData},
      {"КодОрганиз", "Организация", indLongInt, 11, kLink},
      {"КодРегТер", "Идентификатор регистрации", indASCII, 36, kSfData},
      {"КодБлок", "Причина блокировки", indLongInt, 11, kSfData},
      {"КтоБлокир", "Кто блокировал", indLargeInt, 20, kSfData},
      {"ДатаБлок", "Дата блокировки", indDate, 10, kSfData},
      {"ВремяБлок", "Время блокировки", indTime, 8, kSfData},
  };

  TSubSchema* registry =
      AddDemoTable(d, "REGISTRY", "Регистрации ИГ",
                   {
                       {"КодРегистр", "Код регистрации", indLongInt, 11, kAutoKey},
                       {"КодЛица", "Лицо", indLongInt, 11, kLink | kSfShowInGrid},
                       {"СвязьИГ", "Связь лица с регистрацией", indByte, 3, kInput},
                       {"ДокумИГ", "Документ, удостоверяющий личность", indLongInt, 11, kLink},
                       {"КодЗакПред", "Законный представитель", indLongInt, 11, kLink},
                       {"МК_Серия", "Серия миграционной карты", indASCII, 4, kInput},
                       {"МК_Номер", "Номер миграционной карты", indASCII, 12, kInput},
                       {"КодКПП", "КПП въезда", indLongInt, 11, kInput},
                       {"ДатаВъезда", "Дата въезда", indDate, 10, kInput},
                       {"КодПрофес", "Профессия", indLongInt, 11, kInput},
                       {"КодЦели", "Цель въезда", indLongInt, 11, kInput},
                       {"СрокПребыв", "Срок пребывания до", indDate, 10, kInput},
                       {"ДатаУбытПл", "Дата убытия по плану", indDate, 10, kData},
                       {"ДатаУбытия", "Дата убытия", indDate, 10, kData},
                       {"ВремяУбыт", "Время убытия", indTime, 8, kInput},
                       {"АдрПрежРег", "Адрес прежнего пребывания", indLongInt, 11, kLink},
                       {"КодПрСтор", "Принимающая сторона", indLongInt, 11, kLink},
                       {"ДокПрСтор", "Документ принимающей стороны", indLongInt, 11, kLink},
                       {"ДокПодтПол", "Документ, подтверждающий полномочия", indLongInt, 11, kLink},
                       {"ДатаПечати", "Дата печати уведомления", indDate, 10, kSfData},
                       {"ВремяПечат", "Время печати уведомления", indTime, 8, kSfData},
                       {"N уведомл", "Номер уведомления", indASCII, 20, kSfData},
                       {"КодУбытТер", "Идентификатор убытия", indASCII, 36, kSfData},
                       {"ПричинаИзм", "Причина изменения", indASCII, 100, kSfData},
                       // Stamped by the data layer when a registration is
                       // entered; a guest's latest registration is the
                       // last entered.
                       {"ДатаПост.", "Дата ввода", indDate, 10, kSfData},
                       {"ВремяПост.", "Время ввода", indTime, 8, kSfData},
                   });
  demo::AddColumns(d, registry, stayDocument);
  demo::AddColumns(d, registry, registration);

  TSubSchema* regRF =
      AddDemoTable(d, "REG_RF", "Регистрации граждан РФ",
                   {
                       {"КодРегРФ", "Код регистрации", indLongInt, 11, kAutoKey},
                       {"КодЛицаРФ", "Гражданин РФ", indLongInt, 11, kLink | kSfShowInGrid},
                       {"СвязьРФ", "Связь лица с регистрацией", indByte, 3, kInput},
                       {"ДокумРФ", "Документ, удостоверяющий личность", indLongInt, 11, kLink},
                       {"КодАдреса", "Адрес места жительства", indLongInt, 11, kLink},
                       {"КодИнАдрес", "Иностранный адрес", indLongInt, 11, kLink},
                       {"ДатаВыбыт", "Дата выбытия", indDate, 10, kData},
                   });
  demo::AddColumns(d, regRF, registration);
  // The reasons a user chooses from when locking a registration; the
  // registration's "КодБлок" holds one of their codes, 0 when not locked.
  AddDemoTable(
      d, "S_BLOK", "Причины блокировки",
      {{"КодБлок", "Причина блокировки", indLongInt, 11, kAutoKey},
       {"НазвБлок", "Наименование причины", indASCII, 60, kInput | kSfShowInGrid | kSfIsMean}});
  // The notes of a citizen's registration, which its correction copies.
  AddDemoTable(d, "RNOTE_RF", "Отметки регистраций гр. РФ",
               {{"КодОтмРФ", "Код отметки", indLongInt, 11, kAutoKey},
                {"КодРегРФ", "Код регистрации", indLongInt, 11, kLink},
                {"Отметка", "Отметка", indASCII, 60, kData}});

  AddDemoTable(d, "LEG_REPR", "Законные представители",
               {
                   {"КодЗакПред", "Законный представитель", indLongInt, 11, kAutoKey},
                   {"КодЛица", "Лицо", indLongInt, 11, kLink | kSfShowInGrid},
                   {"КодЛицаРФ", "Гражданин РФ", indLongInt, 11, kLink | kSfShowInGrid},
                   {"КодДокум", "Документ", indLongInt, 11, kLink},
               });

  // The three captions are those of the message that asks for at least one
  // of them.
  AddDemoTable(d, "FRG_ADDR", "Иностранные адреса",
               {
                   {"КодИнАдрес", "Иностранный адрес", indLongInt, 11, kAutoKey},
                   {"КодГос-ва", "Государство", indLongInt, 11, kLink | kSfShowInGrid},
                   {"ИносРегион", "Регион", indASCII, 60, kData},
                   {"ИнострНП", "Населённый пункт", indASCII, 60, kData},
                   {"ДополАдрес", "Дополнение адреса", indASCII, 120, kData},
               });

  AddDemoTable(d, "COMPANY", "Организации",
               {
                   {"КодОрганиз", "Организация", indLongInt, 11, kAutoKey},
                   {"НазвОрганз", "Наименование организации", indASCII, 160, kData | kSfIsMean},
                   {"ВидОрганиз", "Вид организации", indByte, 3, kData},
                   {"ИНН", "ИНН", indASCII, 12, kData},
                   {"ОГРН", "ОГРН", indASCII, 15, kInput},
                   {"КодПричПос", "КПП", indASCII, 9, kInput},
                   {"ЮрАдрес", "Юридический адрес", indLongInt, 11, kLink},
                   {"КодИнАдрес", "Иностранный адрес", indLongInt, 11, kLink},
                   {"ФактАдрес", "Фактический адрес", indLongInt, 11, kLink},
                   {"КодАктЗап", "Актуальность записи", indByte, 3, kData},
               });

  AddDemoTable(d, "COMP_ACT", "Виды деятельности организаций",
               {
                   {"КодОрганиз", "Организация", indLongInt, 11, kLink},
                   {"ТипДеятел", "Тип деятельности", indByte, 3, kData},
                   {"КодОКВЭД", "Код ОКВЭД", indASCII, 8, kData | kSfIsMean},
               });

  AddDemoTable(d, "SNILS", "СНИЛС принимающих сторон",
               {
                   {"КодПрСтор", "Принимающая сторона", indLongInt, 11, kLink | kSfShowInGrid},
                   {"СНИЛС", "СНИЛС", indASCII, 14, kData | kSfIsMean},
               });
}

}  // namespace ksttest
