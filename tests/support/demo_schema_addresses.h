// The demo database's addresses: the guest addresses ("ADDRESS") with their
// free-text part ("A_N_FIAS") and house-number modifiers ("MDF_ADDR" over the
// modifier types "TP_MD_HS"), the hotel's own addresses ("ADDR_REG"), the
// address register ("ADDROBJ") and its district dictionary ("S_DISTR"); and
// the identifiers for the state system ("ТеррИд", for registrations also
// "ДППТеррИд" and "МКТеррИд") on the guest tables that other groups describe.
// Called last from ksttest::BuildDemoSchema, so that those tables exist;
// a table that is missing simply gets no identifier.
#pragma once

#include <string>

// Included by tests/descriptions/schema/kst_test_util.h, which callers include.
#include "tests/descriptions/schema/kst_test_util.h"

namespace ksttest {

inline void AddAddressDemoTables(TSchemaDef* d) {
  using demo::EnsureField;
  auto text = [d](const char* name, const char* title, uint16_t size) {
    return EnsureField(d, name, title, indASCII, size, kVisLeft);
  };
  auto number = [d](const char* name, const char* title, DataType type, uint16_t size) {
    return EnsureField(d, name, title, type, size, kVisRight);
  };
  auto date = [d](const char* name, const char* title) {
    return EnsureField(d, name, title, indDate, 10, kVisCenter);
  };
  constexpr uint32_t kEditable = kSfData | kSfCanInput | kSfCanEdit;

  tpSchemaField* address = number("КодАдреса", "Код адреса", indLongInt, 11);
  tpSchemaField* district = number("КодГрРайон", "Внутригородской район", indLongInt, 11);
  tpSchemaField* okato = text("ОКАТО", "ОКАТО", 11);
  tpSchemaField* aoid = text("AOID", "Идентификатор записи", 36);
  tpSchemaField* modifierType = number("ТипМодфДом", "Тип модификатора", indLongInt, 11);
  // "Регион" and "Улица" hold register identifiers in "ADDRESS" and texts in
  // "A_N_FIAS": one field wide enough for both.
  tpSchemaField* region = text("Регион", "Регион", 60);
  tpSchemaField* street = text("Улица", "Улица", 60);

  TSubSchema* addresses = demo::AddTable(d, "ADDRESS", "Адреса", kSubKindEngine);
  demo::Use(addresses, address, kSfPrimaryKey | kSfAutoAssign | kSfShowInGrid);
  demo::Use(addresses, number("ТипАдреса", "Тип адреса", indByte, 3), kEditable);
  demo::Use(addresses, region, kEditable);
  demo::Use(addresses, text("НаселПункт", "Населенный пункт", 36), kEditable);
  demo::Use(addresses, district, kEditable);
  demo::Use(addresses, street, kEditable);
  demo::Use(addresses, number("НомерДома", "Номер дома", indWord, 5), kEditable | kSfShowInGrid);
  demo::Use(addresses, text("ЛитераДома", "Литера дома", 10), kEditable | kSfShowInGrid);
  demo::Use(addresses, text("ДопАтрибут", "Корпус, строение", 100), kEditable | kSfShowInGrid);
  demo::Use(addresses, number("Квартира", "Квартира", indWord, 5), kEditable | kSfShowInGrid);
  demo::Use(addresses, text("ЛитераКв", "Литера квартиры", 10), kEditable | kSfShowInGrid);
  demo::Use(addresses, text("Индекс", "Почтовый индекс", 6), kEditable | kSfShowInGrid);

  TSubSchema* freeText = demo::AddTable(d, "A_N_FIAS", "Адреса вне ФИАС", kSubKindEngine);
  demo::Use(freeText, address, kSfKey | kSfCanInput);
  demo::Use(freeText, region, kEditable);
  demo::Use(freeText, text("Район", "Район", 60), kEditable);
  demo::Use(freeText, text("Город", "Город", 60), kEditable | kSfShowInGrid);
  demo::Use(freeText, text("НасПункт", "Населенный пункт", 60), kEditable | kSfShowInGrid);
  demo::Use(freeText, text("ГорРайон", "Район города", 60), kEditable);
  demo::Use(freeText, street, kEditable | kSfShowInGrid);

  TSubSchema* modifiers = demo::AddTable(d, "MDF_ADDR", "Модификаторы адресов", kSubKindEngine);
  demo::Use(modifiers, address, kSfKey | kSfCanInput);
  demo::Use(modifiers, number("Порядок", "Порядок", indInteger, 5), kEditable);
  demo::Use(modifiers, modifierType, kEditable);
  demo::Use(modifiers, text("Модификат", "Модификатор", 20), kEditable | kSfShowInGrid);

  TSubSchema* types = demo::AddTable(d, "TP_MD_HS", "Типы модификаторов дома", kSubKindEngine);
  demo::Use(types, modifierType, kSfPrimaryKey | kSfCanInput);
  demo::Use(types, text("КорНазв", "Краткое название", 10), kEditable | kSfIsMean | kSfShowInGrid);

  TSubSchema* hotel = demo::AddTable(d, "ADDR_REG", "Адреса гостиницы", kSubKindEngine);
  demo::Use(hotel, number("КодАдрРег", "Код", indLongInt, 11),
            kSfPrimaryKey | kSfAutoAssign | kSfShowInGrid);
  demo::Use(hotel, address, kEditable);
  demo::Use(hotel, number("КодАктуал", "Актуальный", indByte, 3), kEditable | kSfShowInGrid);

  TSubSchema* actuality = demo::AddTable(d, "S_ACTUAL", "Актуальность", kSubKindEngine);
  demo::Use(actuality, number("КодАктуал", "Актуальный", indByte, 3), kSfPrimaryKey | kSfCanInput);
  demo::Use(actuality, text("НаимАктуал", "Актуальность", 20),
            kEditable | kSfIsMean | kSfShowInGrid);

  tpSchemaField* objectType = number("КодТипАдр", "Тип адреса", indByte, 3);
  tpSchemaField* level = number("КодУровИер", "Уровень", indByte, 3);
  TSubSchema* objectTypes = demo::AddTable(d, "SOCRBASE", "Типы адресных объектов", kSubKindEngine);
  demo::Use(objectTypes, objectType, kSfPrimaryKey | kSfCanInput);
  demo::Use(objectTypes, level, kEditable);
  demo::Use(objectTypes, text("КорНазв", "Краткое название", 10),
            kEditable | kSfIsMean | kSfShowInGrid);
  demo::Use(objectTypes, text("ПолнНазв", "Полное название", 50), kEditable | kSfShowInGrid);

  TSubSchema* objects = demo::AddTable(d, "ADDROBJ", "Адресные объекты ФИАС", kSubKindEngine);
  demo::Use(objects, aoid, kSfPrimaryKey | kSfCanInput);
  demo::Use(objects, text("AOGUID", "Идентификатор объекта", 36), kSfKey | kSfCanInput);
  demo::Use(objects, text("PARENTGUID", "Родительский объект", 36), kSfKey | kSfCanInput);
  demo::Use(objects, level, kSfKey | kSfCanInput);
  demo::Use(objects, number("КодАктОбкт", "Актуальность", indByte, 3), kEditable);
  demo::Use(objects, objectType, kEditable);
  demo::Use(objects, okato, kEditable);
  demo::Use(objects, text("FORMALNAME", "Наименование", 120), kEditable | kSfShowInGrid);
  demo::Use(objects, text("ПолнНазвОб", "Полное наименование", 250),
            kEditable | kSfIsMean | kSfShowInGrid);
  demo::Use(objects, date("UPDATEDATE", "Дата изменения"), kEditable);
  demo::Use(objects, date("STARTDATE", "Начало действия"), kEditable);
  // The position codes, from the region down, each as long as FIAS keeps it.
  const std::pair<const char*, uint16_t> codes[] = {
      {"REGIONCODE", 2}, {"AUTOCODE", 1},   {"AREACODE", 3}, {"CITYCODE", 3}, {"CTARCODE", 3},
      {"PLACECODE", 3},  {"STREETCODE", 4}, {"EXTRCODE", 4}, {"SEXTCODE", 3}};
  for (const auto& [name, size] : codes)
    demo::Use(objects, text(name, name, size), kSfKey | kSfCanInput);

  TSubSchema* districts = demo::AddTable(d, "S_DISTR", "Внутригородские районы", kSubKindEngine);
  demo::Use(districts, district, kSfPrimaryKey | kSfCanInput);
  demo::Use(districts, text("НаимРайона", "Наименование", 60),
            kEditable | kSfIsMean | kSfShowInGrid);
  demo::Use(districts, okato, kEditable);
  demo::Use(districts, aoid, kEditable);

  // Identifiers for the state system: 32 hexadecimal digits of a GUID; a
  // table whose own group described one already keeps it.
  auto identify = [&](const char* table, const char* name, const char* title) {
    TSubSchema* t = d->FindSubSchemaAddr(table);
    if (t != nullptr && t->FindField(name) < 0) demo::Use(t, text(name, title, 32), kEditable);
  };
  for (const char* table :
       {"COMPANY", "DOCUMENT", "HOSTSIDE", "PERS_RF", "PERSON", "REG_RF", "REGISTRY"}) {
    identify(table, "ТеррИд", "Идентификатор в системе учёта");
  }
  identify("REGISTRY", "ДППТеррИд", "Идентификатор ДПП в системе учёта");
  identify("REGISTRY", "МКТеррИд", "Идентификатор МК в системе учёта");
}

}  // namespace ksttest
