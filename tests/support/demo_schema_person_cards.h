// The demo database's groups of guests ("V_GRUPP"): a group of one state,
// with the data of a Russian group (the address of residence) or of a
// foreign one (date and crossing point of entry, purpose), as its card
// shows them. Fields shared with other groups are found or added by name.
// Included by tests/descriptions/schema/kst_test_util.h after its demo
// helpers.
#pragma once

namespace ksttest {

inline void AddPersonCardDemoTables(TSchemaDef* d) {
  using demo::kAutoKey;
  using demo::kData;
  using demo::kInput;
  using demo::kLink;
  demo::AddDemoTable(d, "V_GRUPP", "Группы гостей",
                     {
                         {"КодГруппы", "Код группы", indLongInt, 11, kAutoKey},
                         {"НазвГруппы", "Наименование группы", indASCII, 60, kData | kSfIsMean},
                         {"КодГос-ва", "Гражданство", indLongInt, 11, kLink | kSfShowInGrid},
                         {"КодАдреса", "Адрес места жительства", indLongInt, 11, kLink},
                         {"ДатаВъезда", "Дата въезда", indDate, 10, kInput},
                         {"КодЦели", "Цель въезда", indLongInt, 11, kInput},
                         {"КодКПП", "КПП въезда", indLongInt, 11, kInput},
                     });
}

}  // namespace ksttest
