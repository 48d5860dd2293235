// The demo database's side of the pre-registration imports: the import
// protocol ("PROT_IMP" with its errors "IMP_ER" and pre-registrations
// "IMP_REG"), the dictionaries that the CSV files code in the state
// system's codes ("S_PROF", "VIS_CATG", "VIS_MULT", "GR_PURP", "S_KPP",
// "S_PURPOS"), those codes ("КодППОТер", for states "Альфа3") and the
// flags that hide a record from choice on the dictionaries other groups
// describe, and the legal representative's fields of "PREDREG" that a CSV
// line fills. Fields shared with other groups are found or added by name.
// Included by tests/descriptions/schema/kst_test_util.h after its demo
// helpers; called after the workspace's tables, which it extends.
#pragma once

namespace ksttest {

inline void AddPredRegCSVDemoTables(TSchemaDef* d) {
  using demo::AddColumns;
  using demo::AddDemoTable;
  using demo::kAutoKey;
  using demo::kData;
  using demo::kInput;
  using demo::kLink;
  const auto table = [d](const char* name) {
    TSubSchema* t = d->FindSubSchemaAddr(name);
    if (t == nullptr) throw std::logic_error(std::string("demo table missing: ") + name);
    return t;
  };
  if (d->FindSubSchemaAddr("PROT_IMP") == nullptr) {
    AddDemoTable(d, "PROT_IMP", "Протокол приёма данных",
                 {{"ПротПриема", "Протокол", indLongInt, 11, kAutoKey},
                  {"ДатаПрием", "Дата приёма", indDate, 10, kData},
                  {"ВремПрием", "Время приёма", indTime, 8, kData},
                  {"КодЗагруз", "Результат загрузки", indByte, 3, kData},
                  {"XML-файл", "XML-файл", indASCII, 100, kData},
                  {"ZIP-архив", "ZIP-архив", indASCII, 100, kData}});
    AddDemoTable(d, "IMP_ER", "Ошибки приёма данных",
                 {{"КодОшИмп", "Код ошибки", indLongInt, 11, kAutoKey},
                  {"ПротПриема", "Протокол", indLongInt, 11, kLink},
                  {"ТекстОшиб", "Текст ошибки", indASCII, 250, kData}});
    AddDemoTable(d, "IMP_REG", "Принятые предварительные регистрации",
                 {{"КодИмпРег", "Код", indLongInt, 11, kAutoKey},
                  // A plain number: the row outlives the pre-registration.
                  {"КодПредРег", "Предварительная регистрация", indLongInt, 11, demo::kInput},
                  {"ПротПриема", "Протокол", indLongInt, 11, kLink}});
  }
  // A field the table does not have yet.
  const auto add = [d](TSubSchema* t, const demo::DemoColumn& c) {
    if (t->FindField(c.Name) < 0) AddColumns(d, t, {c});
  };
  // A state-system code and the two flags that hide a record from choice.
  const auto coded = [&](TSubSchema* t, const char* code) {
    add(t, {code, "Код в системе учёта", indASCII, 10, kInput});
    add(t, {"НеПоказыв.", "Не показывать", indBoolean, 1, kInput});
    add(t, {"НеВыбирать", "Не выбирать", indBoolean, 1, kInput});
  };
  const std::pair<const char*, const char*> dictionaries[][2] = {
      {{"S_PROF", "Профессии"}, {"КодПрофес", "Профессия"}},
      {{"VIS_CATG", "Категории виз"}, {"Категория", "Категория визы"}},
      {{"VIS_MULT", "Кратность виз"}, {"Кратность", "Кратность визы"}},
      {{"GR_PURP", "Цели поездки по визе"}, {"КодЦелиВиз", "Цель визы"}},
      {{"S_KPP", "Контрольно-пропускные пункты"}, {"КодКПП", "КПП"}},
      {{"S_PURPOS", "Цели въезда"}, {"КодЦели", "Цель въезда"}}};
  for (const auto& [name, key] : dictionaries) {
    if (d->FindSubSchemaAddr(name.first) != nullptr) continue;
    // Keyed by the values the dictionaries are delivered with.
    TSubSchema* t =
        AddDemoTable(d, name.first, name.second,
                     {{key.first, key.second, indLongInt, 11, kSfPrimaryKey | kSfCanInput}});
    coded(t, "КодППОТер");
  }
  add(table("S_PROF"), {"Профессия", "Профессия", indASCII, 60, kData});
  coded(table("S_DOCUM"), "КодППОТер");
  coded(table("S_FMS"), "КодППОТер");
  coded(table("S_STATE"), "Альфа3");
  add(table("S_STATE"), {"АльтНазв.", "Альтернативное название", indBoolean, 1, kInput});

  TSubSchema* pre = table("PREDREG");
  add(pre, {"Срок ДПП", "Срок действия ДПП", indDate, 10, kInput});
  for (const char* name :
       {"ЗФамилия", "ЗФамилЛат", "ЗИмя", "ЗИмяЛат", "ЗОтчество", "ЗОтчестЛат", "ЗСерия",
        "ЗНомерДок", "ЗКемВыдан", "ЗРегион", "ЗРайон", "ЗГород", "ЗНасПункт"})
    add(pre, {name, name, indASCII, 60, kInput});
  for (const char* name : {"ЗКодПола", "ЗКодГос-ва", "ЗКодВидДок", "ЗКодОргФМС", "ЗМестоРожд"})
    add(pre, {name, name, indLongInt, 11, kInput});
  for (const char* name : {"ЗДатаРожд", "ЗДатаВыдач", "ЗСрокДейст"})
    add(pre, {name, name, indDate, 10, kInput});
}

}  // namespace ksttest
