// What the demo database needs for making registrations from pre-
// registrations: the legal representative's fields ("З…") and the term of
// the residence document on "PREDREG", the birth place and settlement of
// the guests ("PERSON", "PERS_RF", the citizens also with their region,
// district and town), and the import's list of accepted pre-registrations
// ("IMP_REG") with the registration made from each; its pre-registration
// is a plain number there, not a link, since the row outlives the
// pre-registration it names. Fields and tables that
// another group made are used as they are. Included by
// tests/descriptions/schema/kst_test_util.h after its demo helpers.
#pragma once

#include <initializer_list>

namespace ksttest {

namespace demo {

// Uses Name in T unless T has it already; a new field is text of Size.
inline void UseIfMissing(TSchemaDef* d, TSubSchema* t, std::initializer_list<const char*> names,
                         uint16_t size = 60) {
  for (const char* name : names) {
    if (t->FindField(name) < 0 && t->FindAliasField(name) < 0)
      Use(t, EnsureField(d, name, name, indASCII, size, kVisLeft), kInput);
  }
}

}  // namespace demo

inline void AddPreRegistrationCreationDemoTables(TSchemaDef* d) {
  using demo::kAutoKey;
  using demo::kLink;
  using demo::UseIfMissing;
  for (const char* date : {"Срок ДПП", "ЗДатаРожд", "ЗДатаВыдач", "ЗСрокДейст"})
    demo::EnsureField(d, date, date, indDate, 10, kVisCenter);
  if (TSubSchema* pre = d->FindSubSchemaAddr("PREDREG")) {
    UseIfMissing(d, pre,
                 {"Срок ДПП",   "ЗКодГос-ва", "ЗФамилия",  "ЗИмя",       "ЗОтчество",  "ЗФамилЛат",
                  "ЗИмяЛат",    "ЗОтчестЛат", "ЗДатаРожд", "ЗКодПола",   "ЗМестоРожд", "ЗНасПункт",
                  "ЗРегион",    "ЗРайон",     "ЗГород",    "ЗКодВидДок", "ЗСерия",     "ЗНомерДок",
                  "ЗДатаВыдач", "ЗСрокДейст", "ЗКемВыдан", "ЗКодОргФМС"});
  }
  if (TSubSchema* person = d->FindSubSchemaAddr("PERSON"))
    UseIfMissing(d, person, {"МестоРожд", "НасПункт"});
  if (TSubSchema* citizen = d->FindSubSchemaAddr("PERS_RF"))
    UseIfMissing(d, citizen, {"МестоРожд", "Регион", "Район", "Город", "НасПункт"});
  TSubSchema* accepted = d->FindSubSchemaAddr("IMP_REG");
  if (accepted == nullptr) {
    accepted = demo::AddDemoTable(
        d, "IMP_REG", "Принятые предварительные регистрации",
        {{"КодИмпРег", "Код", indLongInt, 11, kAutoKey},
         {"КодПредРег", "Предварительная регистрация", indLongInt, 11, demo::kInput},
         {"ПротПриема", "Протокол", indLongInt, 11, kLink}});
  }
  for (const char* key : {"КодРегистр", "КодРегРФ"}) {
    if (accepted->FindField(key) < 0)
      demo::Use(accepted, demo::EnsureField(d, key, key, indLongInt, 11, kVisRight), kLink);
  }
}

}  // namespace ksttest
