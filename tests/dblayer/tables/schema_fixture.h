// A small hand-made description shared by the data-layer tests: a codifier
// "КОДЫ" whose main key is a code, and a table "ГОСТИ" with a record
// identifier, a text with its OSK and phonetic companions, an aliased field,
// a real field, a date and a number; and "ТИПЫ", keyed by that number.
#pragma once

#include <string>

#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/object.h"

namespace dbtest {

inline tpSchemaField* AddSchemaField(TSchemaDef* def, tpSchemaField* f, const std::string& name,
                                     const std::string& title, DataType type, uint16_t size) {
  f->PutFieldName(name);
  f->PutFieldTitle(title);
  f->PutFieldType(type);
  f->PutFieldSize(size);
  if (type == indStr || type == indASCII) f->PutCharLength(size);
  def->AddSchemaField(f);
  return f;
}

// field(name, type, size) adds an untitled field to `def`: the short form
// the hand-made descriptions of the tests use.
inline auto FieldAdder(TSchemaDef* def) {
  return [def](const std::string& name, DataType type, uint16_t size) {
    return AddSchemaField(def, new tpSchemaField(def), name, "", type, size);
  };
}

inline TSubSchema* AddTable(TSchemaDef* def, const std::string& name, const std::string& title,
                            uint8_t kind, uint8_t flags = kSubCanAdd | kSubCanEdit) {
  TSubSchema* t = nullptr;
  CreateSubSchema(t, def, name, title, "");
  t->PutSubSchemaKind(kind);
  // Shared by the stations of the database, as a hotel's tables are.
  t->PutModeOpen(7);
  t->PutSubFlag(flags);
  return t;
}

inline tpSubSchemaField* Use(TSubSchema* t, tpSchemaField* f, uint32_t flags,
                             const std::string& alias = "", const std::string& aliasTitle = "") {
  tpSubSchemaField* sf = nullptr;
  CreateSubSchemaField(sf, t, f, flags, alias, aliasTitle);
  return sf;
}

struct Schema {
  Owned<TSchemaDef> def = MakeOwned<TSchemaDef>();
  TSubSchema* codes = nullptr;
  TSubSchema* guests = nullptr;
  TSubSchema* kinds = nullptr;
};

// Guests' fields: 1 ИД (record identifier 8/16, main key), 2 ФАМИЛИЯ (text
// 20), 3 ОСК (text 8), 4 Звучание (text 9), 5 ВИДДОК aliased "ДОКУМЕНТ"
// (code 3/2), 6 ЦЕНА (double, 2 decimals), 7 ДАТА, 8 КОЛВО (long).
inline Schema MakeSchema() {
  Schema s;
  TSchemaDef* d = s.def.get();
  d->PutDataBaseName("HOTEL");
  d->PutDataBaseTitle("Гостиница");
  auto* id = static_cast<TpSchemaSpecField*>(
      AddSchemaField(d, new TpSchemaSpecField(d), "ИД", "Идентификатор", indRecordId, 8));
  id->PutCharacteristic(16);
  auto* code = static_cast<TpSchemaSpecField*>(
      AddSchemaField(d, new TpSchemaSpecField(d), "ВИДДОК", "Вид документа", indCode, 3));
  code->PutCharacteristic(2);
  tpSchemaField* name = AddSchemaField(d, new tpSchemaField(d), "ФАМИЛИЯ", "Фамилия", indASCII, 20);
  tpSchemaField* osk = AddSchemaField(d, new tpSchemaField(d), "ОСК", "", indASCII, 8);
  tpSchemaField* snd = AddSchemaField(d, new tpSchemaField(d), "Звучание", "", indASCII, 9);
  auto* price = static_cast<TpSchemaRealField*>(
      AddSchemaField(d, new TpSchemaRealField(d), "ЦЕНА", "Цена", indDouble, 12));
  price->PutFieldDecimals(2);
  tpSchemaField* date = AddSchemaField(d, new tpSchemaField(d), "ДАТА", "Дата", indDate, 10);
  tpSchemaField* count = AddSchemaField(d, new tpSchemaField(d), "КОЛВО", "", indLongInt, 11);
  tpSchemaField* title =
      AddSchemaField(d, new tpSchemaField(d), "НАЗВАНИЕ", "Название", indASCII, 30);

  s.codes = AddTable(d, "КОДЫ", "Виды документов", kSubKindCodifier, 2);
  Use(s.codes, code, kSfMain | kSfUnique | kSfCanEdit);
  Use(s.codes, title, kSfIsMean);

  s.guests = AddTable(d, "ГОСТИ", "Гости", kSubKindEngine);
  Use(s.guests, id, kSfMain);
  Use(s.guests, name, kSfKey | kSfCanEdit | kSfIsMean);
  Use(s.guests, osk, kSfKey);
  Use(s.guests, snd, kSfKey);
  Use(s.guests, code, kSfData, "ДОКУМЕНТ", "Документ");
  Use(s.guests, price, kSfData);
  Use(s.guests, date, kSfData);
  Use(s.guests, count, kSfData);

  // Kinds: 1 КОЛВО (unique), 2 ВИДДОК.
  s.kinds = AddTable(d, "ТИПЫ", "Типы", kSubKindEngine);
  Use(s.kinds, count, kSfMain | kSfUnique);
  Use(s.kinds, code, kSfData);
  return s;
}

}  // namespace dbtest
