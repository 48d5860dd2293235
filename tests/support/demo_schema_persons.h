// The guest domain's persons and documents in the demo description: foreign
// guests ("PERSON"), citizens of Russia ("PERS_RF"), persons of the host side
// ("HOSTSIDE"), identity documents ("DOCUMENT") with the dictionary of
// document types ("S_DOCUM") and its groups ("GR_DOC"), and the dictionary of
// states ("S_STATE") with its groups ("GR_STATE"): the fields that the guest
// domain's cards, validators, triggers, look-ups and descriptions read or
// write on them. The dictionary of sexes ("S_SEX") is a group of its own:
// a description that has it makes every "КодПола" a look-up in it.
#pragma once

#include <string>

class TSchemaDef;
namespace ksttest {
// Declared before the demo description's header, which calls it and may be
// the one that included this file.
inline void AddPersonDemoTables(TSchemaDef* d);
inline void AddSexDemoTable(TSchemaDef* d);
}  // namespace ksttest

#include "tests/descriptions/schema/kst_test_util.h"

namespace ksttest {

inline void AddPersonDemoTables(TSchemaDef* d) {
  using demo::UseNamed;
  constexpr uint32_t kKey = kSfPrimaryKey | kSfAutoAssign | kSfCanInput | kSfShowInDetails;
  constexpr uint32_t kIn = kSfData | kSfCanInput | kSfCanEdit;
  constexpr uint32_t kGrid = kIn | kSfShowInGrid;

  // The person core of the three person tables.
  auto personCore = [&](TSubSchema* t) {
    UseNamed(t, "Фамилия", "Фамилия", indASCII, 40, kVisLeft, kGrid | kSfIsMean);
    UseNamed(t, "Имя", "Имя", indASCII, 30, kVisLeft, kGrid);
    UseNamed(t, "Отчество", "Отчество", indASCII, 40, kVisLeft, kGrid);
    UseNamed(t, "ДатаРожден", "Дата рождения", indDate, 10, kVisCenter, kGrid);
    UseNamed(t, "КодПола", "Пол", indByte, 3, kVisRight, kIn);
    UseNamed(t, "ТеррИд", "Идентификатор в системе учёта", indASCII, 32, kVisLeft,
             kSfData | kSfCanInput);
  };

  TSubSchema* person = demo::AddTable(d, "PERSON", "Иностранные граждане", kSubKindEngine);
  UseNamed(person, "КодЛица", "Код лица", indLongInt, 11, kVisRight, kKey);
  personCore(person);
  UseNamed(person, "ФамилияЛат", "Фамилия (лат.)", indASCII, 40, kVisLeft, kGrid);
  UseNamed(person, "ИмяЛат", "Имя (лат.)", indASCII, 30, kVisLeft, kGrid);
  UseNamed(person, "ОтчествЛат", "Отчество (лат.)", indASCII, 40, kVisLeft, kIn);
  UseNamed(person, "КодГос-ва", "Гражданство", indLongInt, 11, kVisRight, kIn);

  TSubSchema* personRF = demo::AddTable(d, "PERS_RF", "Граждане России", kSubKindEngine);
  UseNamed(personRF, "КодЛицаРФ", "Код лица РФ", indLongInt, 11, kVisRight, kKey);
  personCore(personRF);
  UseNamed(personRF, "КодГос-ва", "Гражданство", indLongInt, 11, kVisRight, kIn);

  TSubSchema* host = demo::AddTable(d, "HOSTSIDE", "Принимающая сторона", kSubKindEngine);
  UseNamed(host, "КодПрСтор", "Код принимающей стороны", indLongInt, 11, kVisRight, kKey);
  personCore(host);
  UseNamed(host, "ИНН", "ИНН", indASCII, 12, kVisLeft, kGrid);
  UseNamed(host, "НасПункт", "Населённый пункт", indASCII, 60, kVisLeft, kIn);
  UseNamed(host, "КодДокум", "Документ", indLongInt, 11, kVisRight, kIn);
  UseNamed(host, "ДокПодтПол", "Документ, подтверждающий полномочия", indLongInt, 11, kVisRight,
           kIn);
  UseNamed(host, "КодАктЗап", "Актуальность", indByte, 3, kVisRight, kIn);

  TSubSchema* document = demo::AddTable(d, "DOCUMENT", "Документы", kSubKindEngine);
  UseNamed(document, "КодДокум", "Документ", indLongInt, 11, kVisRight, kKey);
  UseNamed(document, "КодВидДок", "Вид документа", indByte, 3, kVisRight, kGrid);
  UseNamed(document, "Серия", "Серия", indASCII, 12, kVisLeft, kGrid);
  UseNamed(document, "НомерДокум", "Номер", indASCII, 20, kVisLeft, kGrid | kSfIsMean);
  UseNamed(document, "ДатаВыдачи", "Дата выдачи", indDate, 10, kVisCenter, kGrid);
  UseNamed(document, "СрокДейств", "Срок действия", indDate, 10, kVisCenter, kGrid);
  UseNamed(document, "КодГос-ва", "Государство выдачи", indLongInt, 11, kVisRight, kIn);
  UseNamed(document, "КодОргФМС", "Орган выдачи", indLongInt, 11, kVisRight, kIn);
  UseNamed(document, "КемВыдан", "Кем выдан", indASCII, 100, kVisLeft, kIn);
  UseNamed(document, "ИдентВизы", "Идентификатор визы", indASCII, 20, kVisLeft, kIn);
  UseNamed(document, "ТеррИд", "Идентификатор в системе учёта", indASCII, 32, kVisLeft,
           kSfData | kSfCanInput);

  TSubSchema* kinds = demo::AddTable(d, "S_DOCUM", "Виды документов", kSubKindEngine);
  UseNamed(kinds, "КодВидДок", "Вид документа", indByte, 3, kVisRight,
           kSfPrimaryKey | kSfCanInput | kSfShowInGrid);
  UseNamed(kinds, "ВидДокум", "Наименование вида документа", indASCII, 60, kVisLeft,
           kGrid | kSfIsMean);

  // The group of a document type or a state is a number that the program
  // and the code tables give a meaning, not a reference: its own schema
  // field, under the name the records carry. Built on the field of the
  // guests' groups' key ("V_GRUPP"), it would read as a reference to them.
  tpSchemaField* groupNumber =
      demo::EnsureField(d, "НомГруппы", "Номер группы", indLongInt, 11, kVisRight);
  TSubSchema* kindGroups = demo::AddTable(d, "GR_DOC", "Группы видов документов", kSubKindEngine);
  UseNamed(kindGroups, "КодВидДок", "Вид документа", indByte, 3, kVisRight,
           kSfKey | kSfCanInput | kSfShowInGrid);
  demo::Use(kindGroups, groupNumber, kSfKey | kSfCanInput | kSfShowInGrid, "КодГруппы", "Группа");

  TSubSchema* states = demo::AddTable(d, "S_STATE", "Государства", kSubKindEngine);
  UseNamed(states, "КодГос-ва", "Государство", indLongInt, 11, kVisRight,
           kSfPrimaryKey | kSfCanInput | kSfShowInGrid);
  UseNamed(states, "Гос-во", "Наименование государства", indASCII, 60, kVisLeft, kGrid | kSfIsMean);
  UseNamed(states, "КодВъезда", "Режим въезда", indByte, 3, kVisRight, kIn);

  TSubSchema* stateGroups = demo::AddTable(d, "GR_STATE", "Группы государств", kSubKindEngine);
  UseNamed(stateGroups, "КодГос-ва", "Государство", indLongInt, 11, kVisRight,
           kSfKey | kSfCanInput | kSfShowInGrid);
  demo::Use(stateGroups, groupNumber, kSfKey | kSfCanInput | kSfShowInGrid, "КодГруппы", "Группа");
}

// The sexes a person's "КодПола" names: the code the state system and the
// imports know (1 male, 2 female), the letter a clerk types and the imports
// read ("Пол", the dictionary's meaning), and its name.
inline void AddSexDemoTable(TSchemaDef* d) {
  using demo::UseNamed;
  TSubSchema* sexes = demo::AddTable(d, "S_SEX", "Пол", kSubKindEngine);
  UseNamed(sexes, "КодПола", "Пол", indByte, 3, kVisRight,
           kSfPrimaryKey | kSfCanInput | kSfShowInGrid);
  UseNamed(sexes, "Пол", "Обозначение пола", indASCII, 10, kVisLeft,
           kSfData | kSfCanInput | kSfCanEdit | kSfShowInGrid | kSfIsMean);
  UseNamed(sexes, "НаимПола", "Наименование пола", indASCII, 20, kVisLeft,
           kSfData | kSfCanInput | kSfCanEdit | kSfShowInGrid);
}

}  // namespace ksttest
