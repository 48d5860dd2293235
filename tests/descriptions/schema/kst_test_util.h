// Helpers of the description tests: streams over bytes, and the demo
// description that the resources' demo database is written from.
#pragma once

#include <stdexcept>
#include <string>

#include "descriptions/schema/kst_file.h"
#include "descriptions/schema/sub_schema.h"
#include "lib/objects/paged_stream.h"
#include "platform/rtl/object.h"

namespace ksttest {

// A memory stream holding `bytes`, positioned at 0.
inline Owned<objlib::tStream> StreamOf(const std::string& bytes) {
  Owned<objlib::tStream> s(new objlib::tRamStream(1, 4096));
  if (!bytes.empty())
    objlib::StreamWriteLargeBlock(*s, bytes.data(), static_cast<int32_t>(bytes.size()));
  s->Seek(0);
  return s;
}

inline std::string BytesOf(objlib::tStream& s) {
  std::string bytes(static_cast<size_t>(s.GetSize()), '\0');
  s.Seek(0);
  if (!bytes.empty())
    objlib::StreamReadLargeBlock(s, bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// The file image of a description.
inline std::string Written(TSchemaDef* def) {
  Owned<objlib::tStream> s = StreamOf("");
  SchemaDefToStream(def, s.get());
  return BytesOf(*s);
}

inline Owned<TSchemaDef> Read(const std::string& bytes) {
  Owned<objlib::tStream> s = StreamOf(bytes);
  return Owned<TSchemaDef>(SchemaDefFromStream(s.get()));
}

// A small hotel database: guests with record-identifier keys, a codifier of
// document kinds, visits with dates, settings outside every project, two
// projects with table properties, a database key and a table's own key; the
// users who log in (a login may occur twice, so that the login's own checks
// can be seen) in a hierarchy of departments, the two tables of the rights
// model that tell what a role is made of (elementary rights or sub-roles)
// with the roles, subjects, action objects and right objects they name, and
// the older scheme's table rights of users and departments ("TAB_RTS"
// over the table catalogue "S_TABLES") and access categories ("S_ACCESS").
// BuildDemoSchema adds the guest domain's groups of tables (persons,
// registrations, addresses) and the layouts' registry "LAYOUTS" to this
// core; the core alone already has every kind of record the description
// file stores.
inline Owned<TSchemaDef> BuildCoreDemoSchema();
inline Owned<TSchemaDef> BuildDemoSchema();

namespace demo {

inline tpSchemaField* AddField(TSchemaDef* def, tpSchemaField* f, const std::string& name,
                               const std::string& title, DataType type, uint16_t size,
                               uint8_t visual) {
  f->PutFieldName(name);
  f->PutFieldTitle(title);
  f->PutFieldType(type);
  f->PutFieldSize(size);
  f->PutFieldVisual(visual);
  if (type == indStr || type == indASCII) f->PutCharLength(size);
  def->AddSchemaField(f);
  return f;
}

// Flags of the demo tables' fields: an automatic primary key, a key that
// links to another table, a field typed in, and one also shown in the grid.
inline constexpr uint32_t kAutoKey = kSfPrimaryKey | kSfAutoAssign | kSfShowInDetails;
inline constexpr uint32_t kLink = kSfKey | kSfCanInput | kSfCanEdit;
inline constexpr uint32_t kInput = kSfData | kSfCanInput | kSfCanEdit;
inline constexpr uint32_t kData = kInput | kSfShowInGrid;

// The field Name of the description, added as a new F when the description
// has none yet: several groups of demo tables share fields by name, and each
// group may be the first to ask for one.
template <class F = tpSchemaField>
inline F* EnsureField(TSchemaDef* def, const std::string& name, const std::string& title,
                      DataType type, uint16_t size, uint8_t visual) {
  if (tpSchemaField* found = def->FindFieldAddr(name)) {
    auto* typed = dynamic_cast<F*>(found);
    if (typed == nullptr) throw std::logic_error("demo field of another kind: " + name);
    return typed;
  }
  return static_cast<F*>(AddField(def, new F(def), name, title, type, size, visual));
}

inline TSubSchema* AddTable(TSchemaDef* def, const std::string& name, const std::string& title,
                            uint8_t kind) {
  TSubSchema* t = nullptr;
  CreateSubSchema(t, def, name, title, "");
  t->PutSubSchemaKind(kind);
  // Written and shared by every station of the database: an exclusive mode
  // (3) would keep a second station, or the packager beside the program,
  // out of any table the first one holds open.
  t->PutModeOpen(7);
  t->PutSubFlag(kSubCanAdd | kSubCanEdit | kSubCanDelete);
  t->PutMaxDataNum(1);
  return t;
}

inline void Use(TSubSchema* t, tpSchemaField* f, uint32_t flags, const std::string& alias = "",
                const std::string& aliasTitle = "") {
  tpSubSchemaField* sf = nullptr;
  CreateSubSchemaField(sf, t, f, flags, alias, aliasTitle);
}

// Uses the field Name in table T, made when the description has none yet.
// The description's fields are found regardless of letter case, so a field
// that another group made under another case ("ФАМИЛИЯ") is used under Name
// as its alias: the records then carry exactly Name.
inline void UseNamed(TSubSchema* t, const std::string& name, const std::string& title,
                     DataType type, uint16_t size, uint8_t visual, uint32_t flags) {
  TSchemaDef* def = t->Schema();
  tpSchemaField* f = EnsureField(def, name, title, type, size, visual);
  if (f->GetFieldName() == name) {
    Use(t, f, flags);
  } else {
    Use(t, f, flags, name, title);
  }
}

}  // namespace demo
}  // namespace ksttest

// Tables of other groups, each with its own function (their headers use the
// helpers above).
#include "tests/support/demo_schema_addresses.h"
#include "tests/support/demo_schema_answers.h"
#include "tests/support/demo_schema_check.h"
#include "tests/support/demo_schema_deskmenu.h"
#include "tests/support/demo_schema_duplicates.h"
#include "tests/support/demo_schema_export.h"
#include "tests/support/demo_schema_person_cards.h"
#include "tests/support/demo_schema_ocr.h"
#include "tests/support/demo_schema_persons.h"
#include "tests/support/demo_schema_predreg_csv.h"
#include "tests/support/demo_schema_protocols.h"
#include "tests/support/demo_schema_colour.h"
#include "tests/support/demo_schema_registrations.h"
#include "tests/support/demo_schema_scans_cleaner.h"
#include "tests/support/demo_schema_sessions.h"
#include "tests/support/demo_schema_workspace.h"
#include "tests/support/demo_schema_predreg_creation.h"
#include "tests/support/registry_table_schema.h"

namespace ksttest {

inline Owned<TSchemaDef> BuildCoreDemoSchema() {
  Owned<TSchemaDef> def(new TSchemaDef);
  def->PutDataBaseName("DEMO");
  def->PutDataBaseTitle("Демонстрационная гостиница");
  def->PutDBCryptoKey("Kalo26");
  def->SetDataBaseWord(0x0102);
  TSchemaDef* d = def.get();

  auto* id = static_cast<TpSchemaSpecField*>(demo::AddField(
      d, new TpSchemaSpecField(d), "ИД", "Идентификатор", indRecordId, 8, kVisRight));
  id->PutCharacteristic(16);
  auto* kind = static_cast<TpSchemaSpecField*>(demo::AddField(
      d, new TpSchemaSpecField(d), "ВИДДОК", "&Вид документа", indCode, 3, kVisLeft));
  kind->PutCharacteristic(2);
  demo::AddField(d, new tpSchemaField(d), "ФАМИЛИЯ", "Фамилия", indASCII, 40, kVisLeft);
  demo::AddField(d, new tpSchemaField(d), "ИМЯ", "Имя", indASCII, 30, kVisLeft);
  demo::AddField(d, new tpSchemaField(d), "НАИМЕН", "Наименование", indASCII, 60, kVisLeft)
      ->PutFieldPicture("!");
  auto* arrive = static_cast<TpSchemaDiapField*>(demo::AddField(
      d, new TpSchemaDiapField(d), "ДАТАПРИБ", "Дата прибытия", indDate, 10, kVisCenter));
  arrive->PutFieldLow("01/01/00");
  auto* nights = static_cast<TpSchemaDiapField*>(
      demo::AddField(d, new TpSchemaDiapField(d), "НОЧЕЙ", "Число ночей", indInteger, 5,
                     kVisRight | kVisShowNull | kVisSummable));
  nights->PutFieldLow("0");
  nights->PutFieldHigh("365");
  auto* price = static_cast<TpSchemaRealField*>(demo::AddField(
      d, new TpSchemaRealField(d), "ЦЕНА", "Цена", indDouble, 12, kVisRight | kVisThousandSep));
  price->PutFieldDecimals(2);
  demo::AddField(d, new tpSchemaField(d), "ПРИЗНАК", "Признак кода", indByte, 3, kVisRight);
  demo::AddField(d, new tpSchemaField(d), "КлючНастр", "Ключ настройки", indASCII, 60, kVisLeft);
  demo::AddField(d, new tpSchemaField(d), "ЗначТекст", "Значение настройки", indASCII, 100,
                 kVisLeft);
  demo::AddField(d, new tpSchemaField(d), "ЛичныйКод", "Личный код", indLongInt, 11, kVisRight);
  demo::AddField(d, new tpSchemaField(d), "Логин", "Логин", indASCII, 20, kVisLeft);
  demo::AddField(d, new tpSchemaField(d), "ИмяПольз.", "Имя пользователя", indASCII, 40, kVisLeft);
  demo::AddField(d, new tpSchemaField(d), "ХешПароль", "Хеш пароля", indASCII, 32, kVisLeft);
  demo::AddField(d, new tpSchemaField(d), "Уровень", "Уровень доступа", indInteger, 5, kVisRight);
  auto* userCode = static_cast<TpSchemaSpecField*>(demo::AddField(
      d, new TpSchemaSpecField(d), "КодПольз.", "Код в иерархии", indCode, 3, kVisLeft));
  userCode->PutCharacteristic(3);
  demo::AddField(d, new tpSchemaField(d), "Заблокиров", "Заблокирован", indBoolean, 1, kVisCenter);
  demo::AddField(d, new tpSchemaField(d), "КодТаблицы", "Код таблицы", indInteger, 10, kVisRight);
  demo::AddField(d, new tpSchemaField(d), "Таблица", "Таблица", indASCII, 20, kVisLeft);
  demo::AddField(d, new tpSchemaField(d), "Ввод", "Ввод", indBoolean, 1, kVisCenter);
  demo::AddField(d, new tpSchemaField(d), "Изменение", "Изменение", indBoolean, 1, kVisCenter);
  demo::AddField(d, new tpSchemaField(d), "Удаление", "Удаление", indBoolean, 1, kVisCenter);
  demo::AddField(d, new tpSchemaField(d), "КатгДоступ", "Категория доступа", indInteger, 5,
                 kVisRight);
  demo::AddField(d, new tpSchemaField(d), "НазвРоли", "Название роли", indASCII, 60, kVisLeft);
  demo::AddField(d, new tpSchemaField(d), "ВидПримен", "Вид применения", indInteger, 5, kVisRight);
  demo::AddField(d, new tpSchemaField(d), "РазрабРоли", "Разработчик", indInteger, 5, kVisRight);
  // A real number: a new link goes between two others by a midpoint.
  static_cast<TpSchemaRealField*>(demo::AddField(d, new TpSchemaRealField(d), "ВесПодроли",
                                                 "Приоритет", indDouble, 12, kVisRight))
      ->PutFieldDecimals(4);
  demo::AddField(d, new tpSchemaField(d), "КодЭлПрава", "Код права", indLongInt, 11, kVisRight);
  demo::AddField(d, new tpSchemaField(d), "КодОбъПрав", "Объект права", indLongInt, 11, kVisRight);
  demo::AddField(d, new tpSchemaField(d), "КодВидПрав", "Вид права", indInteger, 5, kVisRight);
  demo::AddField(d, new tpSchemaField(d), "ОбъектДств", "Объект действия", indLongInt, 11,
                 kVisRight);
  demo::AddField(d, new tpSchemaField(d), "ВидОбДств", "Тип объекта", indInteger, 5, kVisRight);
  demo::AddField(d, new tpSchemaField(d), "СубъекДств", "Субъект действия", indLongInt, 11,
                 kVisRight);
  demo::AddField(d, new tpSchemaField(d), "НазвСубДей", "Название субъекта", indASCII, 60,
                 kVisLeft);
  demo::AddField(d, new tpSchemaField(d), "Код роли", "Код роли", indLongInt, 11, kVisRight);
  demo::AddField(d, new tpSchemaField(d), "Право", "Элементарное право", indInteger, 10, kVisRight);
  demo::AddField(d, new tpSchemaField(d), "Роль", "Роль", indLongInt, 11, kVisRight);
  demo::AddField(d, new tpSchemaField(d), "Подроль", "Подроль", indLongInt, 11, kVisRight);

  TSubSchema* guests = demo::AddTable(d, "GUESTS", "&Гости", kSubKindEngine);
  demo::Use(guests, id, kSfPrimaryKey | kSfAutoAssign | kSfShowInDetails);
  demo::Use(guests, d->FindFieldAddr("ФАМИЛИЯ"),
            kSfKey | kSfCanInput | kSfCanEdit | kSfShowInGrid | kSfIsMean | kSfNotNull);
  demo::Use(guests, d->FindFieldAddr("ИМЯ"), kSfData | kSfCanInput | kSfCanEdit | kSfShowInGrid);
  demo::Use(guests, kind, kSfKey | kSfCanInput | kSfGlobalAlias, "ДОКУМЕНТ", "Документ &гостя");

  TSubSchema* kinds = demo::AddTable(d, "DOCKINDS", "Виды документов", kSubKindCodifier);
  demo::Use(kinds, kind, kSfPrimaryKey);
  demo::Use(kinds, d->FindFieldAddr("НАИМЕН"), kSfData | kSfIsMean | kSfShowInGrid);
  demo::Use(kinds, d->FindFieldAddr("ПРИЗНАК"), kSfKey | kSfCodeService);
  kinds->PutSubSchemaAccessLevel(5);

  TSubSchema* visits = demo::AddTable(d, "VISITS", "Проживание", kSubKindEngine);
  demo::Use(visits, id, kSfKey, "ГОСТЬ", "Гость");
  demo::Use(visits, arrive, kSfKey | kSfCanInput | kSfShowInGrid | kSfNotNull);
  demo::Use(visits, nights, kSfData | kSfCanInput | kSfCanEdit | kSfShowInGrid);
  demo::Use(visits, price, kSfData | kSfCanInput | kSfCanEdit);
  visits->SetHasOwnKey(1);
  visits->PutSubSchCryptoKey("Visit7");
  visits->PutSubSchemaPath("VISITS");

  TSubSchema* settings = demo::AddTable(d, "SETTINGS", "Настройки", kSubKindEngine);
  demo::Use(settings, d->FindFieldAddr("КлючНастр"), kSfUnique | kSfCanInput);
  demo::Use(settings, d->FindFieldAddr("ЗначТекст"), kSfData | kSfCanInput | kSfCanEdit);

  TSubSchema* users = demo::AddTable(d, "USERS", "Пользователи", kSubKindEngine);
  demo::Use(users, d->FindFieldAddr("ЛичныйКод"), kSfPrimaryKey | kSfCanInput | kSfShowInGrid);
  demo::Use(users, d->FindFieldAddr("Логин"),
            kSfKey | kSfCanInput | kSfCanEdit | kSfShowInGrid | kSfNotNull);
  demo::Use(users, d->FindFieldAddr("ИмяПольз."),
            kSfData | kSfCanInput | kSfCanEdit | kSfShowInGrid | kSfIsMean);
  demo::Use(users, d->FindFieldAddr("ХешПароль"), kSfData | kSfCanInput | kSfCanEdit);
  demo::Use(users, d->FindFieldAddr("Уровень"), kSfData | kSfCanInput | kSfCanEdit);
  demo::Use(users, userCode, kSfData | kSfCanInput | kSfCanEdit);
  demo::Use(users, d->FindFieldAddr("Заблокиров"), kSfData | kSfCanInput | kSfCanEdit);
  demo::Use(users, d->FindFieldAddr("Код роли"), kSfData | kSfCanInput | kSfCanEdit);

  TSubSchema* roles = demo::AddTable(d, "RTROLES", "Роли", kSubKindEngine);
  demo::Use(roles, d->FindFieldAddr("Код роли"), kSfPrimaryKey | kSfCanInput | kSfShowInGrid);
  demo::Use(roles, d->FindFieldAddr("НазвРоли"),
            kSfData | kSfCanInput | kSfCanEdit | kSfShowInGrid | kSfIsMean);
  demo::Use(roles, d->FindFieldAddr("ВидПримен"), kSfData | kSfCanInput | kSfCanEdit);
  demo::Use(roles, d->FindFieldAddr("РазрабРоли"), kSfData | kSfCanInput);

  TSubSchema* elemRights =
      demo::AddTable(d, "RTELRIGT", "Элементарные права ролей", kSubKindEngine);
  demo::Use(elemRights, d->FindFieldAddr("Код роли"), kSfKey | kSfCanInput);
  demo::Use(elemRights, d->FindFieldAddr("Право"), kSfData | kSfCanInput);
  demo::Use(elemRights, d->FindFieldAddr("КодЭлПрава"), kSfKey | kSfCanInput);
  demo::Use(elemRights, d->FindFieldAddr("КодОбъПрав"), kSfData | kSfCanInput | kSfCanEdit);
  demo::Use(elemRights, d->FindFieldAddr("КодВидПрав"), kSfData | kSfCanInput | kSfCanEdit);

  TSubSchema* subRoles = demo::AddTable(d, "RTSUBROL", "Подроли", kSubKindEngine);
  demo::Use(subRoles, d->FindFieldAddr("Роль"), kSfKey | kSfCanInput);
  demo::Use(subRoles, d->FindFieldAddr("Подроль"), kSfData | kSfCanInput | kSfCanEdit);
  demo::Use(subRoles, d->FindFieldAddr("ВесПодроли"), kSfData | kSfCanInput | kSfCanEdit);

  TSubSchema* subjects = demo::AddTable(d, "RTSUBJ", "Субъекты действий", kSubKindEngine);
  demo::Use(subjects, d->FindFieldAddr("СубъекДств"), kSfPrimaryKey | kSfCanInput);
  demo::Use(subjects, d->FindFieldAddr("НазвСубДей"), kSfData | kSfCanInput | kSfIsMean);
  demo::Use(subjects, d->FindFieldAddr("ВидОбДств"), kSfData | kSfCanInput);

  TSubSchema* objects = demo::AddTable(d, "RTOBJ", "Объекты действий", kSubKindEngine);
  demo::Use(objects, d->FindFieldAddr("ОбъектДств"), kSfPrimaryKey | kSfAutoAssign | kSfCanInput);
  demo::Use(objects, d->FindFieldAddr("ВидОбДств"), kSfData | kSfCanInput);

  TSubSchema* rightObjects = demo::AddTable(d, "RTRTOBJ", "Объекты прав", kSubKindEngine);
  demo::Use(rightObjects, d->FindFieldAddr("КодОбъПрав"), kSfPrimaryKey | kSfCanInput);
  demo::Use(rightObjects, d->FindFieldAddr("ОбъектДств"), kSfData | kSfCanInput);
  demo::Use(rightObjects, d->FindFieldAddr("СубъекДств"), kSfData | kSfCanInput);

  TSubSchema* tables = demo::AddTable(d, "S_TABLES", "Таблицы", kSubKindEngine);
  demo::Use(tables, d->FindFieldAddr("КодТаблицы"), kSfPrimaryKey | kSfCanInput);
  demo::Use(tables, d->FindFieldAddr("Таблица"), kSfData | kSfCanInput | kSfIsMean);

  TSubSchema* tableRights = demo::AddTable(d, "TAB_RTS", "Права на таблицы", kSubKindEngine);
  demo::Use(tableRights, d->FindFieldAddr("ЛичныйКод"), kSfKey | kSfCanInput);
  demo::Use(tableRights, d->FindFieldAddr("КодТаблицы"), kSfKey | kSfCanInput);
  for (const char* right : {"Ввод", "Изменение", "Удаление"})
    demo::Use(tableRights, d->FindFieldAddr(right), kSfData | kSfCanInput | kSfCanEdit);

  TSubSchema* access = demo::AddTable(d, "S_ACCESS", "Категории доступа", kSubKindEngine);
  demo::Use(access, d->FindFieldAddr("Уровень"), kSfKey | kSfCanInput);
  demo::Use(access, d->FindFieldAddr("КатгДоступ"), kSfData | kSfCanInput);
  AddDeskMenuDemoTables(d);

  AddSessionDemoTables(d);

  auto& projects = def->EnsureProjects();
  projects.emplace_back(new TProject("HOTEL"));
  projects.back()->Tables = {guests, visits, kinds};
  projects.back()->TableProps = {{guests, kSubCanAdd | kSubCanEdit, 1}, {visits, kSubCanAdd, 2}};
  projects.emplace_back(new TProject("SPRAV"));
  projects.back()->Tables = {kinds};
  return def;
}

inline Owned<TSchemaDef> BuildDemoSchema() {
  Owned<TSchemaDef> def = BuildCoreDemoSchema();
  AddPersonDemoTables(def.get());
  AddSexDemoTable(def.get());
  AddRegistrationDemoTables(def.get());
  AddAddressDemoTables(def.get());
  AddExportDemoTables(def.get());
  AddSendOptionsDemoTable(def.get());
  AddAnswerDemoTables(def.get());
  AddWorkspaceDemoTables(def.get());
  AddPersonCardDemoTables(def.get());
  AddPredRegCSVDemoTables(def.get());
  AddProtocolDemoTables(def.get());
  AddCheckDemoTables(def.get());
  AddPreRegistrationCreationDemoTables(def.get());
  AddScansCleanerDemoFields(def.get());
  AddOcrDemoFields(def.get());
  // The store of the browsers' stored layouts and the saved desktops
  // (presentations), a registry kept in the database.
  DescribeRegistryTable(def.get(), "LAYOUTS", "Представления");
  AddDuplicateRuleDemoTables(def.get());
  AddColourDemoFields(def.get());
  return def;
}

}  // namespace ksttest
