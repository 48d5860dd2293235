// The demo description's tables of the login with roles: the working
// stations, the sessions and the work done in them, and the parts of the
// rights model that the roles' rights are computed from (algorithms, table
// and desk-item action objects, subjects with their internal identifiers,
// attributes of right objects, and the small catalogues of kinds). Fields the
// computation needs on the rights tables that BuildDemoSchema already has
// are added to those tables here.
//
// Included by kst_test_util.h after its demo:: helpers; not on its own.
#pragma once

#include <string>

#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"

namespace ksttest {

inline void AddSessionDemoTables(TSchemaDef* d) {
  using demo::EnsureField;
  using demo::Use;
  auto integer = [&](const char* name, const char* title) {
    return EnsureField(d, name, title, indLongInt, 11, kVisRight);
  };
  auto text = [&](const char* name, const char* title, uint16_t size) {
    return EnsureField(d, name, title, indASCII, size, kVisLeft);
  };
  tpSchemaField* station = integer("КодСтанции", "Код станции");
  tpSchemaField* stationName = text("ИмяСтанции", "Имя станции", 20);
  tpSchemaField* session = integer("КодСеанса", "Код сеанса");
  tpSchemaField* inDate = EnsureField(d, "ДатаВхода", "Дата входа", indDate, 10, kVisCenter);
  tpSchemaField* inTime = EnsureField(d, "ВремяВхода", "Время входа", indTime, 8, kVisCenter);
  tpSchemaField* outDate = EnsureField(d, "ДатаВыхода", "Дата выхода", indDate, 10, kVisCenter);
  tpSchemaField* outTime = EnsureField(d, "ВремяВыход", "Время выхода", indTime, 8, kVisCenter);
  tpSchemaField* workDate = EnsureField(d, "ДатаРаботы", "Дата работы", indDate, 10, kVisCenter);
  tpSchemaField* workTime = EnsureField(d, "ВремяРабот", "Время работы", indTime, 8, kVisCenter);
  tpSchemaField* changeDate =
      EnsureField(d, "ДатаИзмен.", "Дата изменения", indDate, 10, kVisCenter);
  auto* menuCode =
      EnsureField<TpSchemaSpecField>(d, "КодМеню", "Код элемента меню", indCode, 6, kVisLeft);
  if (menuCode->GetCharacteristic() == 0) menuCode->PutCharacteristic(3);
  tpSchemaField* level = d->FindFieldAddr("Уровень");
  tpSchemaField* developer = d->FindFieldAddr("РазрабРоли");
  tpSchemaField* actionObject = d->FindFieldAddr("ОбъектДств");
  tpSchemaField* subject = d->FindFieldAddr("СубъекДств");
  tpSchemaField* rightObject = d->FindFieldAddr("КодОбъПрав");
  tpSchemaField* tableCode = d->FindFieldAddr("КодТаблицы");
  tpSchemaField* kind = d->FindFieldAddr("ВидОбДств");
  tpSchemaField* use = d->FindFieldAddr("ВидПримен");
  tpSchemaField* inner = text("ВнутрИдент", "Внутренний идентификатор", 38);
  tpSchemaField* algorithm = integer("КодАлгорС", "Код алгоритма");
  tpSchemaField* algorithmName = text("НазвАлгорС", "Название алгоритма", 60);
  tpSchemaField* attribute = integer("АтрибСуб", "Атрибут");
  tpSchemaField* attributeValue = text("Знач.Атриб", "Значение атрибута", 60);
  tpSchemaField* objectName = text("НазвОбъДей", "Название объекта действия", 60);
  tpSchemaField* title = text("Название", "Название", 60);
  const uint32_t input = kSfData | kSfCanInput | kSfCanEdit;

  TSubSchema* stations = demo::AddTable(d, "STATIONS", "Рабочие станции", kSubKindEngine);
  Use(stations, station, kSfPrimaryKey | kSfAutoAssign | kSfShowInGrid);
  Use(stations, stationName, kSfKey | kSfCanInput | kSfCanEdit | kSfShowInGrid | kSfIsMean);
  Use(stations, level, input);

  TSubSchema* sessions = demo::AddTable(d, "SEANS", "Сеансы", kSubKindEngine);
  Use(sessions, session, kSfPrimaryKey | kSfAutoAssign | kSfShowInGrid);
  Use(sessions, station, kSfKey | kSfCanInput);
  for (tpSchemaField* f : {inDate, inTime, outDate, outTime}) Use(sessions, f, input);

  TSubSchema* details = demo::AddTable(d, "DETAILS", "Работа в сеансах", kSubKindEngine);
  Use(details, session, kSfKey | kSfCanInput);
  Use(details, menuCode, input);
  Use(details, workDate, input);
  Use(details, workTime, input);
  // Stamped by the data layer on every write: the clock check at log-in
  // reads it as the last activity.
  Use(details, changeDate, kSfData);

  // What the rights computation reads beyond the tables' first fields, and
  // the sub-role links' own key (an identifier of the station that made
  // the link).
  Use(d->FindSubSchemaAddr("RTSUBROL"), developer, kSfData | kSfCanInput);
  Use(d->FindSubSchemaAddr("RTSUBROL"), integer("id_RTSUBRO", "Код"), kSfKey);
  Use(d->FindSubSchemaAddr("RTELRIGT"), developer, kSfData | kSfCanInput);
  Use(d->FindSubSchemaAddr("RTSUBJ"), inner, input);
  Use(d->FindSubSchemaAddr("RTOBJ"), objectName, input);
  // Whose action object it is: the integrity check's repairs delete only
  // their own developer's records.
  Use(d->FindSubSchemaAddr("RTOBJ"), developer, kSfData | kSfCanInput);
  Use(d->FindSubSchemaAddr("S_TABLES"), title, input);

  TSubSchema* algorithms = demo::AddTable(d, "RTALGS", "Алгоритмы", kSubKindEngine);
  Use(algorithms, algorithm, kSfPrimaryKey | kSfCanInput);
  Use(algorithms, inner, input);
  Use(algorithms, algorithmName, input | kSfIsMean);

  TSubSchema* attributes = demo::AddTable(d, "RTATTR", "Атрибуты", kSubKindEngine);
  Use(attributes, attribute, kSfPrimaryKey | kSfCanInput);
  Use(attributes, inner, input);
  // Its name, as a refused binding names it, and whether a right object's
  // value of it must be given.
  Use(attributes, text("НазвАтрСуб", "Название атрибута", 40), input | kSfIsMean);
  Use(attributes, EnsureField(d, "Треб.знач.", "Требует значения", indBoolean, 1, kVisCenter),
      input);

  // The concrete parts of action objects, keyed by their abstract part.
  const std::pair<const char*, tpSchemaField*> parts[] = {
      {"RTOBJALG", algorithm}, {"RTOBJTAB", tableCode}, {"RTOBJDSK", menuCode}};
  for (const auto& [name, target] : parts) {
    TSubSchema* part = demo::AddTable(d, name, "Объекты действий", kSubKindEngine);
    Use(part, actionObject, kSfKey | kSfCanInput);
    Use(part, target, input);
    Use(part, developer, kSfData | kSfCanInput);
  }

  TSubSchema* objectAttributes = demo::AddTable(d, "RTRTOBAT", "Атрибуты прав", kSubKindEngine);
  Use(objectAttributes, integer("id_RTRTOBA", "Код"), kSfPrimaryKey | kSfAutoAssign);
  Use(objectAttributes, rightObject, kSfKey | kSfCanInput);
  Use(objectAttributes, attribute, input);
  Use(objectAttributes, attributeValue, input);

  TSubSchema* objectSubjects = demo::AddTable(d, "RTOBJSBJ", "Субъекты объектов", kSubKindEngine);
  Use(objectSubjects, integer("id_RTOBJSB", "Код"), kSfPrimaryKey | kSfAutoAssign);
  Use(objectSubjects, actionObject, kSfKey | kSfCanInput);
  Use(objectSubjects, subject, input);

  TSubSchema* subjectAttributes =
      demo::AddTable(d, "RTATOBSB", "Атрибуты субъектов", kSubKindEngine);
  Use(subjectAttributes, integer("id_RTATOBS", "Код"), kSfPrimaryKey | kSfAutoAssign);
  Use(subjectAttributes, attribute, input);
  // For which subject, action object and desk-menu section the attribute
  // is bound; empty is any.
  Use(subjectAttributes, subject, input);
  Use(subjectAttributes, actionObject, input);
  Use(subjectAttributes, d->FindFieldAddr("Раздел"), input);

  // Catalogues of kinds, keyed by the code they name.
  const std::pair<const char*, tpSchemaField*> kinds[] = {
      {"RTOBJTYP", kind}, {"RTROLDEV", developer}, {"RTROLETP", use}, {"RTROLUSE", use}};
  for (const auto& [name, key] : kinds) {
    TSubSchema* catalogue = demo::AddTable(d, name, "Виды", kSubKindEngine);
    Use(catalogue, key, kSfPrimaryKey | kSfCanInput);
    Use(catalogue, title, input | kSfIsMean);
  }
  // The kinds of action objects are chosen from a list, so they show there.
  for (tpSubSchemaField* field : d->FindSubSchemaAddr("RTOBJTYP")->Fields())
    field->PutFieldFlag(field->GetFieldFlag() | kSfShowInGrid);
}

}  // namespace ksttest
