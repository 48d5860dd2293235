#include "app/demo_guests.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "app/cards/predreg_scan_card.h"
#include "app/cards/registry_residence_document.h"
#include "app/demo_database.h"
#include "app/sections/scan_section.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "guestdomain/cards/company_validators.h"
#include "guestdomain/common/guest_lookups.h"
#include "guestdomain/forms/document_card.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/variant.h"

namespace {

using Values = std::initializer_list<std::pair<const char*, Variant>>;

void AddRows(TMeridDB_Connection* Connection, const char* Table,
             std::initializer_list<Values> Rows) {
  Owned<TMeridDB_Table> t(Connection->OpenDataSet(Table, true));
  for (const Values& row : Rows) {
    t->Append();
    for (const auto& [name, value] : row) t->FieldByName(name)->SetAsVariant(value);
    t->Post();
  }
}

// The codes of the passport's machine-readable zone (a state's three
// letters, a document's type letter) in Table's CodeField, by Key, where
// the dictionary has that field.
void SetZoneCodes(TMeridDB_Connection* Connection, const char* Table, const char* Key,
                  const char* CodeField, std::initializer_list<std::pair<int, const char*>> Codes) {
  Owned<TMeridDB_Table> t(Connection->OpenDataSet(Table, true));
  if (t->FindField(CodeField) == nullptr) return;
  for (t->First(); !t->Eof(); t->Next()) {
    for (const auto& [key, code] : Codes) {
      if (t->FieldByName(Key)->AsInteger() != key) continue;
      t->Edit();
      t->FieldByName(CodeField)->SetAsString(code);
      t->Post();
    }
  }
}

Variant Day(int Y, int M, int D) {
  TDateTime day = 0;
  TryEncodeDate(Y, M, D, day);
  return Variant(day);
}

// The demo's stays are dated around the day the demo is made, so that they
// are current and its registrations fall in the export's default period
// (the current year) whatever the day.
TDateTime Today() { return std::floor(Now()); }

// Days days before today (after it when negative).
Variant DaysAgo(int Days) { return Variant(Today() - Days); }

// A registration's date Days days ago, kept inside the current year.
Variant RegisteredDaysAgo(int Days) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Today(), year, month, day);
  TDateTime newYear = 0;
  TryEncodeDate(year, 1, 1, newYear);
  return Variant(std::max(Today() - Days, newYear));
}

// A passport issued Years years ago (and Months months more), valid for ten
// years.
Variant IssuedAgo(int Years, int Months) {
  return Variant(IncMonth(Today(), -12 * Years - Months));
}
Variant ValidTill(int Years, int Months) {
  return Variant(IncMonth(Today(), 120 - 12 * Years - Months) - 1);
}

constexpr int kRussia = 172;
constexpr int kHotelAddress = 1;
// The passport of the host side's responsible person.
constexpr int kHostDocument = 6;

}  // namespace

void FillDemoGuests(TMeridDB_Connection* Connection) {
  // The sexes a clerk chooses by their letter.
  AddRows(Connection, "S_SEX",
          {{{"КодПола", 1}, {"Пол", "М"}, {"НаимПола", "мужской"}},
           {{"КодПола", 2}, {"Пол", "Ж"}, {"НаимПола", "женский"}}});
  AddRows(Connection, "S_STATE",
          {{{"КодГос-ва", kRussia}, {"Гос-во", "Россия"}, {"КодВъезда", 0}},
           {{"КодГос-ва", 156}, {"Гос-во", "Китай"}, {"КодВъезда", 2}},
           {{"КодГос-ва", 276}, {"Гос-во", "Германия"}, {"КодВъезда", 2}},
           {{"КодГос-ва", 860}, {"Гос-во", "Узбекистан"}, {"КодВъезда", 1}}});
  SetZoneCodes(Connection, "S_STATE", "КодГос-ва", "Альфа3",
               {{kRussia, "RUS"}, {156, "CHN"}, {276, "DEU"}, {860, "UZB"}});
  // The identity documents of citizens (group 1; a Russian passport has no
  // expiry date, group 57) and of foreigners (group 2), and the documents
  // of a foreigner's right of stay (group 3) that the registration card
  // offers: the visa, which a guest of a visa-regime state needs, is the
  // type the program knows as the visa. A foreign passport is the
  // document of the machine-readable zone's type "P" whose number a scan's
  // zone gives (group 29). A migration card's scans carry a type of their
  // own.
  AddRows(Connection, "S_DOCUM",
          {{{"КодВидДок", kVisaDocumentType}, {"ВидДокум", "Виза"}},
           {{"КодВидДок", 5}, {"ВидДокум", "Вид на жительство"}},
           {{"КодВидДок", 6}, {"ВидДокум", "Разрешение на временное проживание"}},
           {{"КодВидДок", 21}, {"ВидДокум", "Паспорт гражданина Российской Федерации"}},
           {{"КодВидДок", 103}, {"ВидДокум", "Паспорт иностранного гражданина"}},
           {{"КодВидДок", kMigrationCardDocumentType}, {"ВидДокум", "Миграционная карта"}}});
  SetZoneCodes(Connection, "S_DOCUM", "КодВидДок", "КодВМЧЗ", {{103, "P"}});
  AddRows(Connection, "GR_DOC",
          {{{"КодВидДок", 21}, {"КодГруппы", 1}},
           {{"КодВидДок", 21}, {"КодГруппы", kNoExpiryDocumentGroup}},
           {{"КодВидДок", 103}, {"КодГруппы", 2}},
           {{"КодВидДок", 103}, {"КодГруппы", kMRZIdentityGroup}},
           {{"КодВидДок", kVisaDocumentType}, {"КодГруппы", kForeignResidenceGroup}},
           {{"КодВидДок", 5}, {"КодГруппы", kForeignResidenceGroup}},
           {{"КодВидДок", 6}, {"КодГруппы", kForeignResidenceGroup}}});
  // What a visa's category, number of entries and purpose are chosen from,
  // with the state system's codes of them.
  AddRows(Connection, "VIS_CATG", {{{"Категория", 1}, {"КодППОТер", "1"}}});
  AddRows(Connection, "VIS_MULT",
          {{{"Кратность", 1}, {"КодППОТер", "1"}}, {{"Кратность", 2}, {"КодППОТер", "2"}}});
  AddRows(Connection, "GR_PURP", {{{"КодЦелиВиз", 1}, {"КодППОТер", "1"}}});
  AddRows(Connection, "ANS_TYPE",
          {{{"ТипОтвета", 2}, {"Название", "Постановка на учёт ИГ"}},
           {{"ТипОтвета", 3}, {"Название", "Снятие с учёта ИГ"}},
           {{"ТипОтвета", 5}, {"Название", "Исправление сведений ИГ"}}});

  AddRows(Connection, "PERSON",
          {{{"КодЛица", 1},
            {"Фамилия", "Ли"},
            {"Имя", "Вэй"},
            {"ФамилияЛат", "LI"},
            {"ИмяЛат", "WEI"},
            {"ДатаРожден", Day(1985, 3, 14)},
            {"КодПола", 1},
            {"КодГос-ва", 156}},
           {{"КодЛица", 2},
            {"Фамилия", "Шмидт"},
            {"Имя", "Анна"},
            {"ФамилияЛат", "SCHMIDT"},
            {"ИмяЛат", "ANNA"},
            {"ДатаРожден", Day(1990, 7, 2)},
            {"КодПола", 2},
            {"КодГос-ва", 276}},
           {{"КодЛица", 3},
            {"Фамилия", "Каримов"},
            {"Имя", "Рустам"},
            {"ФамилияЛат", "KARIMOV"},
            {"ИмяЛат", "RUSTAM"},
            {"ДатаРожден", Day(1978, 11, 30)},
            {"КодПола", 1},
            {"КодГос-ва", 860}}});
  AddRows(Connection, "PERS_RF",
          {{{"КодЛицаРФ", 1},
            {"Фамилия", "Иванов"},
            {"Имя", "Пётр"},
            {"Отчество", "Сергеевич"},
            {"ДатаРожден", Day(1982, 5, 21)},
            {"КодПола", 1},
            {"КодГос-ва", kRussia}},
           {{"КодЛицаРФ", 2},
            {"Фамилия", "Смирнова"},
            {"Имя", "Елена"},
            {"Отчество", "Викторовна"},
            {"ДатаРожден", Day(1995, 1, 9)},
            {"КодПола", 2},
            {"КодГос-ва", kRussia}}});
  // The hotel's side of a registration, as the configuration names it (the
  // demo's configuration, demo_config.h): the organisation, the ministry's
  // unit the notifications go to, the modes of packages and exports, and
  // the responsible person with a valid INN and a default document.
  AddRows(Connection, "COMPANY",
          {{{"КодОрганиз", kDemoCompany},
            {"НазвОрганз", kDemoCompanyName},
            {"ВидОрганиз", kLegalEntity},
            {"ИНН", "6901009874"},
            {"ОГРН", "1026900001237"},
            {"КодПричПос", "690101001"},
            {"ЮрАдрес", kHotelAddress},
            {"ФактАдрес", kHotelAddress},
            {"КодАктЗап", 1}}});
  AddRows(Connection, "S_FMS",
          {{{"КодОргФМС", kDemoFmsUnit},
            {"НазвОргФМС", "ОВМ УМВД России по г. Твери"},
            {"НеВыбВКонф", false}}});
  AddRows(Connection, "S_EXPSPL", {{{"КодРежПос", 1}}, {{"КодРежПос", 2}}});
  AddRows(Connection, "S_EXPMOD", {{{"КодРежВыгр", 1}}, {{"КодРежВыгр", 2}}});
  AddRows(Connection, "HOSTSIDE",
          {{{"КодПрСтор", kDemoHostSide},
            {"Фамилия", "Орлова"},
            {"Имя", "Мария"},
            {"Отчество", "Ивановна"},
            {"ДатаРожден", Day(1975, 9, 12)},
            {"ИНН", "690100123458"},
            {"КодДокум", kHostDocument},
            {"КодАктЗап", 1}}});

  AddRows(Connection, "DOCUMENT",
          {{{"КодДокум", 1},
            {"КодВидДок", 103},
            {"Серия", "E"},
            {"НомерДокум", "12345678"},
            {"ДатаВыдачи", IssuedAgo(7, 9)},
            {"СрокДейств", ValidTill(7, 9)},
            {"КодГос-ва", 156}},
           {{"КодДокум", 2},
            {"КодВидДок", 103},
            {"НомерДокум", "C01X00T47"},
            {"ДатаВыдачи", IssuedAgo(5, 6)},
            {"СрокДейств", ValidTill(5, 6)},
            {"КодГос-ва", 276}},
           {{"КодДокум", 3},
            {"КодВидДок", 103},
            {"Серия", "FA"},
            {"НомерДокум", "7654321"},
            {"ДатаВыдачи", IssuedAgo(6, 10)},
            {"СрокДейств", ValidTill(6, 10)},
            {"КодГос-ва", 860}},
           {{"КодДокум", 4},
            {"КодВидДок", 21},
            {"Серия", "2805"},
            {"НомерДокум", "123456"},
            {"ДатаВыдачи", Day(2005, 6, 1)},
            {"КемВыдан", "ОВД Центрального района г. Твери"},
            {"КодГос-ва", kRussia}},
           {{"КодДокум", 5},
            {"КодВидДок", 21},
            {"Серия", "4515"},
            {"НомерДокум", "654321"},
            {"ДатаВыдачи", Day(2015, 2, 1)},
            {"КемВыдан", "ОУФМС района Арбат г. Москвы"},
            {"КодГос-ва", kRussia}},
           {{"КодДокум", kHostDocument},
            {"КодВидДок", 21},
            {"Серия", "2803"},
            {"НомерДокум", "456789"},
            {"ДатаВыдачи", Day(2003, 10, 1)},
            {"КемВыдан", "ОВД Заволжского района г. Твери"},
            {"КодГос-ва", kRussia}}});

  // Where the Russian guests live: one street of the register, one address
  // typed outside it.
  AddRows(Connection, "ADDRESS",
          {{{"КодАдреса", 2},
            {"ТипАдреса", 1},
            {"Регион", "d0000001-0000-4000-8000-000000000001"},
            {"НаселПункт", "d0000001-0000-4000-8000-000000000001"},
            {"Улица", "d0000003-0000-4000-8000-000000000003"},
            {"НомерДома", 12},
            {"Квартира", 5}},
           {{"КодАдреса", 3}, {"ТипАдреса", 2}, {"НомерДома", 3}, {"Квартира", 17}}});
  AddRows(Connection, "A_N_FIAS",
          {{{"КодАдреса", 3},
            {"Регион", "Псковская обл"},
            {"Город", "Великие Луки"},
            {"Улица", "ул Ленина"}}});

  // The reasons a registration is locked for, so that it is not sent to
  // the state system.
  AddRows(Connection, "S_BLOK",
          {{{"КодБлок", 1}, {"НазвБлок", "Ошибка ввода данных"}},
           {{"КодБлок", 2}, {"НазвБлок", "Гость не заселился"}},
           {{"КодБлок", 3}, {"НазвБлок", "Повторная регистрация"}},
           {{"КодБлок", 4}, {"НазвБлок", "Документы на проверке"}}});

  AddRows(Connection, "REGISTRY",
          {{{"КодРегистр", 1},
            {"N регистр", 1},
            {"ДатаРегист", RegisteredDaysAgo(4)},
            {"КодЛица", 1},
            {"ДокумИГ", 1},
            {"АдрРегистр", kHotelAddress},
            {"Комната", "204"},
            {"ДатаВъезда", DaysAgo(8)},
            {"СрокПребыв", DaysAgo(-6)},
            {"КодПрСтор", 1}},
           {{"КодРегистр", 2},
            {"N регистр", 2},
            {"ДатаРегист", RegisteredDaysAgo(3)},
            {"КодЛица", 2},
            {"ДокумИГ", 2},
            {"АдрРегистр", kHotelAddress},
            {"Комната", "311"},
            {"ДатаВъезда", DaysAgo(3)},
            {"СрокПребыв", DaysAgo(-2)},
            {"КодПрСтор", 1}},
           {{"КодРегистр", 3},
            {"N регистр", 3},
            {"ДатаРегист", RegisteredDaysAgo(2)},
            {"КодЛица", 3},
            {"ДокумИГ", 3},
            {"АдрРегистр", kHotelAddress},
            {"Комната", "105"},
            {"ДатаВъезда", DaysAgo(17)},
            {"СрокПребыв", DaysAgo(-72)},
            {"КодПрСтор", 1},
            // Uzbekistan is a visa-regime state of the demo: the guest stays
            // on a visa.
            {"КодВидДок", kVisaDocumentType},
            {"Серия", "UZ"},
            {"НомерДокум", "30219874"},
            {"ДатаВыдачи", DaysAgo(28)},
            {"ДействС", DaysAgo(23)},
            {"СрокДейств", DaysAgo(-72)},
            {"Категория", 1},
            {"Кратность", 1},
            {"КодЦелиВиз", 1}}});
  AddRows(Connection, "REG_RF",
          {{{"КодРегРФ", 1},
            {"N регистр", 4},
            {"ДатаРегист", RegisteredDaysAgo(2)},
            {"КодЛицаРФ", 1},
            {"ДокумРФ", 4},
            {"КодАдреса", 3},
            {"АдрРегистр", kHotelAddress},
            {"Комната", "207"}},
           {{"КодРегРФ", 2},
            {"N регистр", 5},
            {"ДатаРегист", RegisteredDaysAgo(1)},
            {"КодЛицаРФ", 2},
            {"ДокумРФ", 5},
            {"КодАдреса", 2},
            {"АдрРегистр", kHotelAddress},
            {"Комната", "208"}}});
}
